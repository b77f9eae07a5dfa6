// Geometry of our own for checking offset paths: paths from records, distances from points to
// contours, proper crossings of segments, areas and point-in-polygon tests. Independent of the
// engines under test.
#pragma once

#include "state/VecRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vumo::test {

struct Pt {
    double x = 0, y = 0;
};
using Polyline = std::vector<Pt>;

// The paths of a record list: a move starts one, lines and 3D lines continue it.
inline std::vector<Polyline> PathsOf(const std::vector<TVectorRecord>& records) {
    std::vector<Polyline> paths;
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove)
            paths.emplace_back();
        else if (r.Op != OpLine && r.Op != OpLine3D)
            continue;
        if (paths.empty()) paths.emplace_back();
        paths.back().push_back({r.X, r.Y});
    }
    return paths;
}

inline std::vector<TVectorRecord> RecordsOf(const std::vector<Polyline>& paths) {
    std::vector<TVectorRecord> out;
    for (const Polyline& p : paths)
        for (size_t i = 0; i < p.size(); ++i)
            out.push_back({static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                           static_cast<float>(p[i].x), static_cast<float>(p[i].y), 0.0f});
    return out;
}

inline double SegmentDistance(const Pt& p, const Pt& a, const Pt& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from a point to the nearest segment of the paths.
inline double DistanceTo(const Pt& p, const std::vector<Polyline>& paths) {
    double best = std::numeric_limits<double>::infinity();
    for (const Polyline& l : paths) {
        if (l.size() == 1) best = std::min(best, std::hypot(p.x - l[0].x, p.y - l[0].y));
        for (size_t i = 1; i < l.size(); ++i)
            best = std::min(best, SegmentDistance(p, l[i - 1], l[i]));
    }
    return best;
}

// Points along every segment of the paths: the ends and steps of at most the given length.
inline std::vector<Pt> Samples(const std::vector<Polyline>& paths, double step) {
    std::vector<Pt> out;
    for (const Polyline& l : paths) {
        if (!l.empty()) out.push_back(l[0]);
        for (size_t i = 1; i < l.size(); ++i) {
            const double len = std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
            const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
            for (int k = 1; k <= n; ++k) {
                const double t = static_cast<double>(k) / n;
                out.push_back({l[i - 1].x + t * (l[i].x - l[i - 1].x),
                               l[i - 1].y + t * (l[i].y - l[i - 1].y)});
            }
        }
    }
    return out;
}

// Whether two segments cross properly: each one's ends strictly on both sides of the other.
inline bool ProperCross(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
    auto side = [](const Pt& p, const Pt& q, const Pt& r) {
        const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        const double scale = std::hypot(q.x - p.x, q.y - p.y);
        return std::fabs(v) <= 1e-9 * std::max(scale, 1.0) ? 0 : v > 0 ? 1 : -1;
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The number of proper crossings between segments of the paths (a path with itself, leaving out
// neighbouring segments and the closing segment against the first, and paths with each other).
inline int CountCrossings(const std::vector<Polyline>& paths) {
    struct Seg {
        Pt a, b;
        size_t path, index, count;
        bool closed;
    };
    std::vector<Seg> segs;
    for (size_t p = 0; p < paths.size(); ++p) {
        const Polyline& l = paths[p];
        const bool closed =
            l.size() > 2 && std::hypot(l[0].x - l.back().x, l[0].y - l.back().y) < 1e-6;
        for (size_t i = 1; i < l.size(); ++i)
            segs.push_back({l[i - 1], l[i], p, i, l.size() - 1, closed});
    }
    int crossings = 0;
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size(); ++j) {
            const Seg &s = segs[i], &t = segs[j];
            if (s.path == t.path) {
                const size_t gap = t.index - s.index;
                if (gap <= 1 || (s.closed && gap == s.count - 1)) continue;
            }
            if (ProperCross(s.a, s.b, t.a, t.b)) ++crossings;
        }
    return crossings;
}

// The same count for many segments: only segments whose X ranges overlap are compared.
inline int CountCrossingsSwept(const std::vector<Polyline>& paths) {
    struct Seg {
        Pt a, b;
        double x0, x1;
        size_t path, index, count;
        bool closed;
    };
    std::vector<Seg> segs;
    for (size_t p = 0; p < paths.size(); ++p) {
        const Polyline& l = paths[p];
        const bool closed =
            l.size() > 2 && std::hypot(l[0].x - l.back().x, l[0].y - l.back().y) < 1e-6;
        for (size_t i = 1; i < l.size(); ++i)
            segs.push_back({l[i - 1], l[i], std::min(l[i - 1].x, l[i].x),
                            std::max(l[i - 1].x, l[i].x), p, i, l.size() - 1, closed});
    }
    std::sort(segs.begin(), segs.end(), [](const Seg& s, const Seg& t) { return s.x0 < t.x0; });
    int crossings = 0;
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size() && segs[j].x0 <= segs[i].x1; ++j) {
            const Seg &s = segs[i], &t = segs[j];
            if (s.path == t.path) {
                const size_t lo = std::min(s.index, t.index), hi = std::max(s.index, t.index);
                if (hi - lo <= 1 || (s.closed && hi - lo == s.count - 1)) continue;
            }
            if (ProperCross(s.a, s.b, t.a, t.b)) ++crossings;
        }
    return crossings;
}

inline double SignedArea(const Polyline& l) {
    double a = 0;
    for (size_t i = 0; i + 1 < l.size(); ++i) a += l[i].x * l[i + 1].y - l[i + 1].x * l[i].y;
    if (!l.empty()) a += l.back().x * l[0].y - l[0].x * l.back().y;
    return a / 2;
}

inline bool IsClosed(const Polyline& l, double tolerance = 1e-4) {
    return l.size() > 2 && std::hypot(l[0].x - l.back().x, l[0].y - l.back().y) <= tolerance;
}

// Even-odd containment of a point in the closed paths.
inline bool Inside(const Pt& p, const std::vector<Polyline>& paths) {
    bool in = false;
    for (const Polyline& l : paths)
        for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
            if (((l[i].y > p.y) != (l[j].y > p.y)) &&
                p.x < (l[j].x - l[i].x) * (p.y - l[i].y) / (l[j].y - l[i].y) + l[i].x)
                in = !in;
        }
    return in;
}

// A closed polygon through the points, its first point repeated at the end.
inline Polyline Closed(std::vector<Pt> pts) {
    pts.push_back(pts.front());
    return pts;
}

inline Polyline Rectangle(double x0, double y0, double x1, double y1) {
    return test::Closed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

} // namespace vumo::test
