// Geometric checks of path records: the paths of a record list, their signed areas, the distance
// of a point from a set of paths, even-odd containment, and the length of a path.
#pragma once

#include "state/VecRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo::test::pathgeo {

using TRecs = std::vector<TVectorRecord>;

// The paths of the records, each starting at its move.
inline std::vector<TRecs> PathsOf(const TRecs& v) {
    std::vector<TRecs> out;
    for (const TVectorRecord& r : v) {
        if (r.Op == OpMove || out.empty()) out.emplace_back();
        out.back().push_back(r);
    }
    return out;
}

// Counter-clockwise positive.
inline double SignedArea(const TRecs& p) {
    double a = 0;
    for (size_t k = 0; k + 1 < p.size(); ++k)
        a += static_cast<double>(p[k].X) * p[k + 1].Y - static_cast<double>(p[k + 1].X) * p[k].Y;
    return a / 2;
}

inline double SegmentDistance(double x, double y, const TVectorRecord& a, const TVectorRecord& b) {
    const double vx = b.X - a.X, vy = b.Y - a.Y, l2 = vx * vx + vy * vy;
    double t = l2 > 0 ? ((x - a.X) * vx + (y - a.Y) * vy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.X + t * vx - x, a.Y + t * vy - y);
}

// The distance of (x, y) from the nearest segment (or lone point) of the records.
inline double DistanceToPaths(double x, double y, const TRecs& v) {
    double best = 1e30;
    for (size_t k = 0; k < v.size(); ++k) {
        if (v[k].Op == OpMove || k == 0)
            best = std::min(best, std::hypot(v[k].X - x, v[k].Y - y));
        else
            best = std::min(best, SegmentDistance(x, y, v[k - 1], v[k]));
    }
    return best;
}

// Even-odd: inside the closed paths of the records.
inline bool InsideOf(double x, double y, const TRecs& v) {
    bool in = false;
    for (size_t k = 1; k < v.size(); ++k) {
        if (v[k].Op == OpMove) continue;
        const TVectorRecord &a = v[k - 1], &b = v[k];
        if ((a.Y > y) != (b.Y > y)) {
            const double cx = a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
            if (cx < x) in = !in;
        }
    }
    return in;
}

inline double PathLength(const TRecs& p) {
    double l = 0;
    for (size_t k = 1; k < p.size(); ++k) l += std::hypot(p[k].X - p[k - 1].X, p[k].Y - p[k - 1].Y);
    return l;
}

// Samples every segment of the records at n points (ends included).
template <class F> void ForEachSample(const TRecs& v, int n, F f) {
    for (size_t k = 1; k < v.size(); ++k) {
        if (v[k].Op == OpMove) continue;
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            f(v[k - 1].X + t * (v[k].X - v[k - 1].X), v[k - 1].Y + t * (v[k].Y - v[k - 1].Y));
        }
    }
}

} // namespace vumo::test::pathgeo
