// Geometric checks of flat milling patterns: the segments of their passes, the distance of a
// point from them, how far the worst point of a region lies from the pattern, the passes.
#pragma once

#include "relief/machining/AreaPatterns.h"
#include "state/VecRecords.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace vumo::test {

struct TSeg {
    double x0, y0, x1, y1;
};

inline std::vector<TSeg> PatternSegments(const std::vector<TVectorRecord>& r) {
    std::vector<TSeg> out;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Op == OpLine && (r[i - 1].Op == OpLine || r[i - 1].Op == OpMove))
            out.push_back({r[i - 1].X, r[i - 1].Y, r[i].X, r[i].Y});
    // A pass of a single point still marks its place.
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].Op == OpMove && (i + 1 == r.size() || r[i + 1].Op != OpLine))
            out.push_back({r[i].X, r[i].Y, r[i].X, r[i].Y});
    return out;
}

inline double SegmentDistance(const TSeg& s, double x, double y) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

inline double DistanceToPattern(const std::vector<TSeg>& segs, double x, double y) {
    double best = 1e300;
    for (const TSeg& s : segs) best = std::min(best, SegmentDistance(s, x, y));
    return best;
}

// The largest distance from the pattern of the points of a grid over the area that the region
// test accepts (every point when there is none).
inline double WorstCoverage(const std::vector<TVectorRecord>& records, const TPatternArea& area,
                            const std::function<bool(double, double)>& region = nullptr,
                            int samples = 61) {
    const std::vector<TSeg> segs = PatternSegments(records);
    double worst = 0;
    size_t nearest = 0; // the segment nearest to the last point: the next one is usually near it
    for (int i = 0; i < samples; ++i)
        for (int j = 0; j < samples; ++j) {
            const double x = area.Xmin + (area.Xmax - area.Xmin) * i / (samples - 1);
            const double y = area.Ymin + (area.Ymax - area.Ymin) * j / (samples - 1);
            if (region && !region(x, y)) continue;
            // A point within the worst distance of any segment cannot raise the worst: the search
            // stops there. Only points farther than it from every segment are measured whole.
            double best = 1e300;
            const size_t first = nearest;
            for (size_t k = 0; k < segs.size() && best > worst; ++k) {
                const size_t s = k == 0 ? first : (k == first ? 0 : k);
                const double d = SegmentDistance(segs[s], x, y);
                if (d < best) best = d, nearest = s;
            }
            worst = std::max(worst, best);
        }
    return worst;
}

inline bool AllPointsWithin(const std::vector<TVectorRecord>& r, const TPatternArea& a,
                            double tol = 1e-3) {
    return std::all_of(r.begin(), r.end(), [&](const TVectorRecord& p) {
        return p.X >= a.Xmin - tol && p.X <= a.Xmax + tol && p.Y >= a.Ymin - tol &&
               p.Y <= a.Ymax + tol;
    });
}

inline int PassCount(const std::vector<TVectorRecord>& r) {
    return static_cast<int>(
        std::count_if(r.begin(), r.end(), [](const TVectorRecord& p) { return p.Op == OpMove; }));
}

// The passes as point lists.
inline std::vector<std::vector<TVectorRecord>> Passes(const std::vector<TVectorRecord>& r) {
    std::vector<std::vector<TVectorRecord>> out;
    for (const TVectorRecord& p : r) {
        if (p.Op == OpMove) out.emplace_back();
        if (!out.empty()) out.back().push_back(p);
    }
    return out;
}

inline bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.Op == y.Op && x.X == y.X && x.Y == y.Y && x.Z == y.Z;
           });
}

} // namespace vumo::test
