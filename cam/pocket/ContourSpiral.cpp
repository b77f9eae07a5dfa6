/*
 * Makes a spiral by scaling the contour about a seed point, with a factor that grows from 0 to 1
 * with the length travelled. ContourSpiral clears the output, chooses a starting seed and normally
 * splits the records at their moves, one run for each contour. A run centres the seed, checks that
 * straight spokes reach the vertices without crossing the contour, and then sends its points
 * through AppendSpiralPoint, which thins, stores and optionally draws them. SpiralRun carries the
 * state between these steps, and failures are reported through PendingErrorCode.
 */
#include "cam/pocket/ContourSpiral.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/PendingError.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vumo {

namespace {

struct Pt {
    double x, y;
};

bool IsPoint(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}
// A move is left out: it can begin an edge of the contour, but the jump leading to it is not one.
bool IsSegmentEnd(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The state of one spiral run.
struct SpiralRun {
    std::vector<TVectorRecord>& out;
    TVectorRecord& start;
    Pt seed{};
    bool entryDone = false;
    bool penUp = true;
    bool startTaken = false;
    Pt last{-9999.999, -9999.999};
    float minSpacing = 0;
    float entryRadius = 0;
    int16_t colour = -1;
    bool tooLong = false;
};

void AppendSpiralPoint(SpiralRun& run, Pt p) {
    // Points within the entry radius are skipped, and the first of them is kept as the start
    // position. Once one point lies outside, entryDone stops the test, so later points are kept
    // even if they come nearer again.
    if (!run.entryDone && run.entryRadius > 0.1f) {
        if (std::hypot(p.x - run.seed.x, p.y - run.seed.y) > run.entryRadius) {
            run.entryDone = true;
        } else {
            if (!run.startTaken) {
                run.start =
                    TVectorRecord{OpMove, static_cast<float>(p.x), static_cast<float>(p.y), 0.0f};
                run.startTaken = true;
            }
            return;
        }
    }
    // Measured from the last point kept, not the last one offered, so short moves add up until
    // they count. With a spacing of 0 only exact repeats are dropped.
    if (!(std::hypot(p.x - run.last.x, p.y - run.last.y) > run.minSpacing)) return;
    const TVectorRecord r{static_cast<uint8_t>(run.penUp ? OpMove : OpLine),
                          static_cast<float>(p.x), static_cast<float>(p.y), 0.0f};
    if (!run.startTaken) {
        run.start = r;
        run.start.Op = OpMove;
        run.startTaken = true;
    }
    if (static_cast<int32_t>(run.out.size()) >= kContourSpiralMaxPoints) {
        run.tooLong = true;
        return;
    }
    run.out.push_back(r);
    if (run.colour >= 0) {
        if (run.penUp)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }
    run.penUp = false;
    run.last = p;
}

// The crossing of the segments a-b and c-d, parameters along both; false when parallel.
bool Cross(Pt a, Pt b, Pt c, Pt d, double& t, double& u) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    if (std::fabs(den) < 1e-18) return false;
    t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    return true;
}

// Calls f(a, b) for every segment of the vertices.
template <class F> void ForEachSegment(const TVectorRecord* v, int32_t n, F f) {
    // No segment is added from the last vertex back to the first, so a closed contour has to
    // repeat its first point.
    for (int32_t i = 1; i < n; ++i)
        if (IsSegmentEnd(v[i].Op) && IsPoint(v[i - 1].Op))
            f(Pt{v[i - 1].X, v[i - 1].Y}, Pt{v[i].X, v[i].Y});
}

// The mean of the smallest and largest crossing of the test line a-b with the contour, along
// the line's own axis; false without a crossing.
bool ChordMiddle(const TVectorRecord* v, int32_t n, Pt a, Pt b, bool alongX, double& middle) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    ForEachSegment(v, n, [&](Pt c, Pt d) {
        double t = 0, u = 0;
        if (!Cross(a, b, c, d, t, u) || t < 0 || t > 1 || u < 0 || u > 1) return;
        const double at = alongX ? a.x + t * (b.x - a.x) : a.y + t * (b.y - a.y);
        lo = std::min(lo, at), hi = std::max(hi, at);
    });
    if (!(lo <= hi)) return false;
    middle = (lo + hi) / 2;
    return true;
}

// The order matters: the vertical chord is taken through the x just found. A chord that misses the
// contour leaves its coordinate as it was.
Pt SeedFromChords(const TVectorRecord* v, int32_t n, Pt seedStart) {
    Pt s = seedStart;
    double m = 0;
    if (ChordMiddle(v, n, {-9999, s.y}, {9999, s.y}, true, m)) s.x = m;
    if (ChordMiddle(v, n, {s.x, -9999}, {s.x, 9999}, false, m)) s.y = m;
    return s;
}

// How often the leftward horizontal line from the seed crosses the contour; the line is raised
// a little while it runs exactly through a vertex.
int LeftCrossingCount(const TVectorRecord* v, int32_t n, Pt s) {
    double y = s.y;
    for (int tries = 0; tries < 1000; ++tries) {
        bool onVertex = false;
        for (int32_t i = 0; i < n && !onVertex; ++i)
            onVertex = IsPoint(v[i].Op) && static_cast<double>(v[i].Y) == y;
        if (onVertex) {
            y += 0.00002;
            continue;
        }
        int count = 0;
        ForEachSegment(v, n, [&](Pt c, Pt d) {
            // Skips segments with both ends on the same side, level ones included, so the division
            // below never has a zero divisor.
            if ((c.y < y) == (d.y < y)) return;
            const double t = (y - c.y) / (d.y - c.y);
            if (t > 0 && t < 1 && c.x + t * (d.x - c.x) < s.x) ++count;
        });
        return count;
    }
    return 0;
}

// The first place where a spoke from the seed to a vertex meets the contour away from that
// vertex; false when every spoke stays inside.
bool SpokeCrossing(const TVectorRecord* v, int32_t n, Pt s, Pt& where, int32_t& vertex) {
    for (int32_t i = 1; i < n; ++i) {
        if (!IsPoint(v[i].Op)) continue;
        const Pt target{v[i].X, v[i].Y};
        bool found = false;
        ForEachSegment(v, n, [&](Pt c, Pt d) {
            double t = 0, u = 0;
            if (found || !Cross(s, target, c, d, t, u)) return;
            // The small margin on u catches a spoke that passes exactly through a vertex where two
            // segments join. The spoke's own target is excluded afterwards by the 0.01 distance
            // test.
            if (t < 0 || t > 1 || u < -1e-9 || u > 1 + 1e-9) return;
            const Pt p{s.x + t * (target.x - s.x), s.y + t * (target.y - s.y)};
            if (std::fabs(p.x - target.x) > 0.01 || std::fabs(p.y - target.y) > 0.01) {
                where = p;
                found = true;
            }
        });
        if (found) {
            vertex = i;
            return true;
        }
    }
    return false;
}

// One run on the vertices v[0..n-1] from the seed start.
void ContourSpiralRun(SpiralRun& run, const TVectorRecord* v, int32_t n, Pt seedStart, float step,
                      bool finalContour) {
    const Pt s = SeedFromChords(v, n, seedStart);
    run.seed = s;
    // Exactly one crossing is asked for, not just an odd number: with three the seed may be
    // inside, but the contour folds back between it and the left side.
    if (LeftCrossingCount(v, n, s) != 1) {
        PendingErrorCode = SpiralErrorNotInside;
        return;
    }
    Pt where{};
    int32_t vertex = 0;
    if (SpokeCrossing(v, n, s, where, vertex)) {
        SetDrawModeColour(13, 12);
        DrawMarker(1, static_cast<float>(where.x), static_cast<float>(where.y));
        DrawMarker(2, static_cast<float>(s.x), static_cast<float>(s.y));
        DrawMarker(6, v[vertex].X, v[vertex].Y);
        if (run.colour >= 0) SetDrawModeColour(13, run.colour);
        PendingErrorCode = SpiralErrorCrossing;
        return;
    }
    double dmax = 0, ltot = 0;
    std::vector<double> along(static_cast<size_t>(n), 0.0);
    for (int32_t i = 0; i < n; ++i) {
        dmax = std::max(dmax, std::hypot(v[i].X - s.x, v[i].Y - s.y));
        if (i > 0) ltot += std::hypot(v[i].X - v[i - 1].X, v[i].Y - v[i - 1].Y);
        along[static_cast<size_t>(i)] = ltot;
    }
    // A step-over of 0 or a contour without length gives no revolutions: refused, never divided
    // by.
    const double ratio = step > 0 ? dmax / step : 0;
    if (!(step > 0) || !std::isfinite(ratio) || !(ltot > 0)) {
        PendingErrorCode = SpiralErrorNoSpiral;
        return;
    }
    // Rounds up to whole turns, with a little slack for rounding: a largest distance of 25 with
    // step 10 gives 2.5 and so 3 turns, while 2.0005 stays 2.
    double k = std::floor(ratio);
    if (ratio - k > 0.001) k += 1;
    if (k < 1) {
        PendingErrorCode = SpiralErrorNoSpiral;
        return;
    }
    // A spiral of more loop steps than any kept spiral could need is refused before it is made.
    if (k * n > 50.0 * kContourSpiralMaxPoints) {
        PendingErrorCode = SpiralErrorTooLong;
        return;
    }
    const size_t before = run.out.size();
    const double q = 1.0 / k;
    const double T = finalContour ? 1 - 0.8 * q : 1;
    run.penUp = true;
    run.last = {-9999.999, -9999.999};
    // Each turn starts where the one before ended: with 3 turns at 0, 1/3 and 2/3. The 1e-9 keeps
    // a rounding error from adding a turn that starts at 1.
    for (int64_t j = 0;; ++j) {
        const double t0 = static_cast<double>(j) * q;
        if ((j > 0 && !(t0 < T - 1e-9)) || run.tooLong) break;
        for (int32_t i = 0; i < n && !run.tooLong; ++i) {
            // The factor grows with contour length, not vertex number, so uneven vertex spacing
            // does not distort the spiral. Half way along the second of 3 turns it is 1/3 + 1/6 =
            // 0.5.
            const double t = std::min(t0 + q * along[static_cast<size_t>(i)] / ltot, 1.0);
            AppendSpiralPoint(run, {s.x + t * (v[i].X - s.x), s.y + t * (v[i].Y - s.y)});
        }
    }
    if (finalContour)
        for (int32_t i = 0; i < n && !run.tooLong; ++i) AppendSpiralPoint(run, {v[i].X, v[i].Y});
    // A spiral cut short would leave the pocket half done: the whole run is refused instead.
    if (run.tooLong) {
        // Only this contour's points are dropped; those of earlier contours stay in the output.
        run.out.resize(before);
        PendingErrorCode = SpiralErrorTooLong;
    }
}

// Without any point among the records the bounds stay inverted, with the lower ends at plus
// infinity.
void BoundsOf(const TVectorRecord* v, int32_t n, double& x0, double& y0, double& x1, double& y1) {
    x0 = y0 = std::numeric_limits<double>::infinity();
    x1 = y1 = -x0;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsPoint(v[i].Op)) continue;
        x0 = std::min(x0, static_cast<double>(v[i].X));
        x1 = std::max(x1, static_cast<double>(v[i].X));
        y0 = std::min(y0, static_cast<double>(v[i].Y));
        y1 = std::max(y1, static_cast<double>(v[i].Y));
    }
}

} // namespace

void ContourSpiral(const TVectorRecord* records, int32_t count, std::vector<TVectorRecord>& out,
                   TVectorRecord& start, int seedMode, float step, float minSpacing,
                   float entryRadius, bool finalContour, int16_t colour) {
    out.clear();
    start = TVectorRecord{OpMove, 0, 0, 0};
    if (colour >= 0) SetDrawModeColour(13, colour);
    SpiralRun run{out, start};
    run.minSpacing = minSpacing;
    run.entryRadius = entryRadius;
    run.colour = colour;
    if (count <= 0 || records == nullptr) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Here all records count as one contour, and the seed starts in the middle of the square at
    // the left or lower end of the box. A box 100 wide and 40 high from the origin gives (20, 20).
    // A square box falls through to the split below.
    if (seedMode == 1) {
        BoundsOf(records, count, x0, y0, x1, y1);
        const double bw = x1 - x0, bh = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        if (bw != bh) {
            const Pt seedStart = bw > bh ? Pt{cx - (bw - bh) / 2, cy} : Pt{cx, cy - (bh - bw) / 2};
            ContourSpiralRun(run, records, count, seedStart, step, finalContour);
            return;
        }
    }
    int32_t begin = 0;
    while (begin < count) {
        int32_t end = begin + 1;
        while (end < count && records[end].Op != OpMove) ++end;
        if (end - begin > 1) {
            BoundsOf(records + begin, end - begin, x0, y0, x1, y1);
            // Reset so that each contour skips its own entry circle. startTaken is not reset, so
            // the start position stays that of the first contour.
            run.entryDone = false;
            ContourSpiralRun(run, records + begin, end - begin, {(x0 + x1) / 2, (y0 + y1) / 2},
                             step, finalContour);
            // One refused contour ends the whole call, and the contours after it are not tried.
            if (PendingErrorCode > 0) return;
        }
        begin = end;
    }
}

} // namespace vumo
