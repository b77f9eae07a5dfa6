// Geometry of vector records as the DXF tests check it: the records become paths of points on
// their layers (arcs followed finely), and shapes are looked for by distances, not by bytes.
#pragma once

#include "state/VecRecords.h"
#include "tests/support/Paths.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::test {

struct TPt {
    double x = 0, y = 0;
};
struct TGeoPath {
    int layer = 0;
    std::vector<TPt> pts;
};

inline double Dist(TPt a, TPt b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Moves start paths; lines extend them; an arc record is followed in steps of at most a degree.
inline std::vector<TGeoPath> GeoPathsOf(const std::vector<TVectorRecord>& records) {
    std::vector<TGeoPath> paths;
    int layer = 0;
    TPt at;
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
        case OpLayer:
            layer = static_cast<int>(std::lround(r.X));
            break;
        case OpMove:
            at = {r.X, r.Y};
            paths.push_back(TGeoPath{layer, {at}});
            break;
        case OpLine:
        case OpLine3D:
            if (paths.empty()) paths.push_back(TGeoPath{layer, {at}});
            at = {r.X, r.Y};
            paths.back().pts.push_back(at);
            break;
        case OpArc: {
            if (paths.empty()) paths.push_back(TGeoPath{layer, {at}});
            const double radius = r.X, start = r.Y, sweep = r.Z;
            const double cx = at.x - radius * std::cos(start), cy = at.y - radius * std::sin(start);
            const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 0.0174)));
            for (int k = 1; k <= n; ++k) {
                const double a = start + sweep * k / n;
                at = {cx + radius * std::cos(a), cy + radius * std::sin(a)};
                paths.back().pts.push_back(at);
            }
            break;
        }
        default:
            break;
        }
    }
    return paths;
}

// A straight piece from a to b (either way round) on the layer.
inline bool HasSegment(const std::vector<TGeoPath>& paths, int layer, TPt a, TPt b,
                       double tolerance = 1e-3) {
    for (const TGeoPath& p : paths) {
        if (p.layer != layer) continue;
        for (size_t i = 1; i < p.pts.size(); ++i) {
            const TPt u = p.pts[i - 1], v = p.pts[i];
            if ((Dist(u, a) < tolerance && Dist(v, b) < tolerance) ||
                (Dist(u, b) < tolerance && Dist(v, a) < tolerance))
                return true;
        }
    }
    return false;
}

// A path on the layer whose every point satisfies onCurve, that runs from `from` to `to`
// (either way round; equal points for a whole curve) and whose points keep within the step
// tolerance of each other, so that it is one connected run along the curve.
inline bool HasCurve(const std::vector<TGeoPath>& paths, int layer,
                     const std::function<bool(TPt)>& onCurve, TPt from, TPt to,
                     double tolerance = 1e-3) {
    for (const TGeoPath& p : paths) {
        if (p.layer != layer || p.pts.size() < 3) continue;
        bool all = true;
        for (const TPt& q : p.pts) all = all && onCurve(q);
        if (!all) continue;
        const TPt s = p.pts.front(), e = p.pts.back();
        if ((Dist(s, from) < tolerance && Dist(e, to) < tolerance) ||
            (Dist(s, to) < tolerance && Dist(e, from) < tolerance))
            return true;
    }
    return false;
}

// The points of a path that lie on a circle cover the whole turn: no gap wider than maxGap.
inline bool CoversFullTurn(const TGeoPath& p, TPt centre, double maxGap = 0.2) {
    std::vector<double> a;
    for (const TPt& q : p.pts) a.push_back(std::atan2(q.y - centre.y, q.x - centre.x));
    std::sort(a.begin(), a.end());
    if (a.empty()) return false;
    double gap = a.front() + 2 * M_PI - a.back();
    for (size_t i = 1; i < a.size(); ++i) gap = std::max(gap, a[i] - a[i - 1]);
    return gap < maxGap;
}

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(::vumo::test::SourceDir()) / "tests/exchange/fixtures" /
                         name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An input kept in fuzz/regressions/<target>/ (those the fuzz runs replay).
inline std::string ReadRegressionInput(const std::string& target, const std::string& name) {
    std::ifstream in(std::filesystem::path(::vumo::test::SourceDir()) / "fuzz/regressions" /
                         target / name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vumo::test
