// What the Clipper anchor benchmark needs beside the engines: records turned into Clipper's
// integer paths and back (1e5 units per mm), the signed area and length of paths, the distance
// of sampled output points to the input contours, and the alternating timing with medians.
#pragma once

#include "construct/ContourMerge.h"
#include "state/VecRecords.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

namespace vumo::bench {

// Integer units per mm: the text of a million points is about 8,300 mm wide, 8.3e8 units, below
// Clipper's fast range (2^30), and a unit (10 nm) is far below a float record's resolution.
constexpr double kClipperScale = 1e5;

// The closed paths of the records (a move starts one, lines continue it) as Clipper paths; a
// last point equal to the first is left out, as Clipper closes every path itself.
inline ClipperLib::Paths ToClipper(const std::vector<TVectorRecord>& recs) {
    ClipperLib::Paths out;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove)
            out.emplace_back();
        else if (!IsLineOp(r.Op) || out.empty())
            continue;
        out.back().push_back({static_cast<ClipperLib::cInt>(std::llround(r.X * kClipperScale)),
                              static_cast<ClipperLib::cInt>(std::llround(r.Y * kClipperScale))});
    }
    for (ClipperLib::Path& p : out)
        if (p.size() > 1 && p.front() == p.back()) p.pop_back();
    return out;
}

// Clipper paths as records, each closed (its first point repeated at the end) unless open.
inline std::vector<TVectorRecord> FromClipper(const ClipperLib::Paths& paths, bool closed) {
    std::vector<TVectorRecord> out;
    for (const ClipperLib::Path& p : paths) {
        for (size_t i = 0; i < p.size(); ++i)
            out.push_back({static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                           static_cast<float>(p[i].X / kClipperScale),
                           static_cast<float>(p[i].Y / kClipperScale), 0.0f});
        if (closed && !p.empty())
            out.push_back({OpLine, static_cast<float>(p[0].X / kClipperScale),
                           static_cast<float>(p[0].Y / kClipperScale), 0.0f});
    }
    return out;
}

// Clipper's offsets may hold a ring that touches itself where the area pinches to a point, as
// two rings there in the engine's output, and the engine's may run along a line of no width and
// back: for comparing counts, the rings of both are split there (a union that makes the paths
// strictly simple and drops what has no width; the area stays).
inline ClipperLib::Paths StrictlySimple(const ClipperLib::Paths& paths) {
    ClipperLib::Clipper c;
    c.StrictlySimple(true);
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// The rings of an offset split where the area narrows below twice eps and those narrower than
// that left out (an opening: in by eps, out again), strictly simple.
inline ClipperLib::Paths Opened(const ClipperLib::Paths& paths, double eps) {
    ClipperLib::ClipperOffset in, out;
    ClipperLib::Paths a, b;
    in.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    in.Execute(a, -eps * kClipperScale);
    out.AddPaths(a, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    out.Execute(b, eps * kClipperScale);
    return StrictlySimple(b);
}

// The paths of a record list: where each begins and ends (one past its last record).
struct TPathSpan {
    size_t Begin, End;
};
inline std::vector<TPathSpan> PathSpans(const std::vector<TVectorRecord>& recs) {
    std::vector<TPathSpan> out;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].Op == OpMove)
            out.push_back({i, i + 1});
        else if (IsLineOp(recs[i].Op) && !out.empty())
            out.back().End = i + 1;
    }
    return out;
}

// Signed area (counter-clockwise positive) of one path taken as closed, in mm^2.
inline double SignedArea(const std::vector<TVectorRecord>& recs, TPathSpan s) {
    double a = 0;
    for (size_t i = s.Begin; i < s.End; ++i) {
        const TVectorRecord &p = recs[i], &q = recs[i + 1 < s.End ? i + 1 : s.Begin];
        a += static_cast<double>(p.X) * q.Y - static_cast<double>(q.X) * p.Y;
    }
    return a / 2;
}

// Length of one path as it runs (open), in mm.
inline double PathLength(const std::vector<TVectorRecord>& recs, TPathSpan s) {
    double l = 0;
    for (size_t i = s.Begin + 1; i < s.End; ++i)
        l += std::hypot(static_cast<double>(recs[i].X) - recs[i - 1].X,
                        static_cast<double>(recs[i].Y) - recs[i - 1].Y);
    return l;
}

// What the checks compare of a set of closed paths.
struct TRingFigures {
    int64_t Rings = 0;     // paths of three points or more
    int64_t Countable = 0; // of those, the ones whose area is above the sliver limit
    double Area = 0;       // sum of the signed areas
    double Perimeter = 0;  // sum of the lengths (closed)
};
inline TRingFigures RingFigures(const std::vector<TVectorRecord>& recs, double sliverArea) {
    TRingFigures f;
    for (TPathSpan s : PathSpans(recs)) {
        if (s.End - s.Begin < 3) continue;
        ++f.Rings;
        const double a = SignedArea(recs, s);
        f.Area += a;
        if (std::fabs(a) > sliverArea) ++f.Countable;
        f.Perimeter += PathLength(recs, s) + std::hypot(recs[s.End - 1].X - recs[s.Begin].X,
                                                        recs[s.End - 1].Y - recs[s.Begin].Y);
    }
    return f;
}

// The total turning (radians) of the closed contours at their corners: an offset's rounding
// joins turn by at most this much in all, so the area between their arcs and the chords of an
// arc step is bounded by it.
inline double TotalTurning(const std::vector<TVectorRecord>& recs) {
    double t = 0;
    for (TPathSpan s : PathSpans(recs)) {
        size_t n = s.End - s.Begin;
        if (n > 1 && recs[s.Begin].X == recs[s.End - 1].X && recs[s.Begin].Y == recs[s.End - 1].Y)
            --n;
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord &a = recs[s.Begin + (i + n - 1) % n], &b = recs[s.Begin + i],
                                &c = recs[s.Begin + (i + 1) % n];
            const double a1 =
                std::atan2(static_cast<double>(b.Y) - a.Y, static_cast<double>(b.X) - a.X);
            const double a2 =
                std::atan2(static_cast<double>(c.Y) - b.Y, static_cast<double>(c.X) - b.X);
            double d = a2 - a1;
            while (d > M_PI) d -= 2 * M_PI;
            while (d < -M_PI) d += 2 * M_PI;
            t += std::fabs(d);
        }
    }
    return t;
}

// The distance of a point to the nearest segment of the contours, looked for within reach;
// infinity when no segment lies within reach.
inline double DistanceToContours(const TContourIndex& index, double x, double y, double reach,
                                 std::vector<int32_t>& scratch) {
    index.Segments(x - reach, y - reach, x + reach, y + reach, scratch);
    const TPath& c = index.Contours();
    double best = std::numeric_limits<double>::infinity();
    for (int32_t k : scratch) {
        const double ax = c[k - 1].X, ay = c[k - 1].Y, bx = c[k].X, by = c[k].Y;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

// The distance check of output points: every sampled point's distance to the contours must be
// one of the allowed distances first + k * step (k = 0 only when step is 0; k >= 0 else)
// within the tolerance plus slope times that distance. At most about `samples` points, spread
// evenly over the output.
struct TDistanceCheck {
    int64_t Sampled = 0, Off = 0;
    double Worst = 0; // the largest deviation seen
    double WorstX = 0, WorstY = 0;
};
inline TDistanceCheck CheckDistances(const TContourIndex& index,
                                     const std::vector<TVectorRecord>& out, double first,
                                     double step, double reach, double tolerance, int64_t samples,
                                     double slope = 0) {
    TDistanceCheck c;
    std::vector<int32_t> scratch;
    int64_t points = 0;
    for (const TVectorRecord& r : out) points += IsMoveOrLineOp(r.Op) ? 1 : 0;
    const int64_t every = std::max<int64_t>(1, points / std::max<int64_t>(1, samples));
    int64_t seen = 0;
    for (const TVectorRecord& r : out) {
        if (!IsMoveOrLineOp(r.Op) || seen++ % every != 0) continue;
        ++c.Sampled;
        const double d = DistanceToContours(index, r.X, r.Y, reach, scratch);
        double level = first;
        if (step > 0) level = first + std::max(0.0, std::round((d - first) / step)) * step;
        const double dev = std::fabs(d - level);
        if (!(dev <= tolerance + slope * level)) {
            ++c.Off;
            if (!(dev <= c.Worst)) c.Worst = dev, c.WorstX = r.X, c.WorstY = r.Y;
        } else if (dev > c.Worst && c.Off == 0) {
            c.Worst = dev;
        }
    }
    return c;
}

// The CPU time of this process in ms (the benchmark runs pinned to one core).
inline double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
template <class F> double TimeMs(F&& f) {
    const double t0 = CpuMs();
    f();
    return CpuMs() - t0;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace vumo::bench
