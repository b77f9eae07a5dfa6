// The per-edge half of stage 1: for every edge, the border segments that other edges closer than
// the working distance put into its swept area (bisectors, or mid-lines of facing edges), and a
// walk along them from the edge's start corner to its end corner that gives the boundary of the
// area the edge governs, written with depth ratios to "VekAR6.TMP" and indexed in "VekAR5.TMP".
#include "kernel/offset/OffsetEngine_internal.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"

#include <algorithm>

namespace vumo::offset {

namespace {

constexpr double kNearEnd = 0.00033;
constexpr double kAheadTolerance = 0.00022;
constexpr size_t kMaxHits = 299;
constexpr size_t kInsertionSorted = 32;
constexpr int32_t kMaxWalk = kOffsetChainPoints - 1; // 7998
// Working arrays longer than this are indexed by place for the walks; the margin covers the
// tolerances of the tests a step makes.
constexpr size_t kIndexedBorders = 48;
constexpr double kIndexMargin = 0.001;

struct TPoint {
    double x, y;
};

bool Same(const TPoint& a, const TPoint& b, double tolerance) {
    return Near(a.x, a.y, b.x, b.y, tolerance);
}

// ---- Border segments
// -----------------------------------------------------------------------------

// A segment on a line: its two ends.
struct TSpan {
    TPoint a, b;
};

// Where the line (x, y) + t (dx, dy) meets the segment (s): the point, when it lies on s.
bool CrossSide(double x, double y, double dx, double dy, const TOffsetEdge& side, TPoint& p) {
    double t, u;
    if (!IntersectParams(x, y, dx, dy, side.X, side.Y, side.Dx, side.Dy, t, u)) return false;
    p = {x + t * dx, y + t * dy};
    return OnEdge(side, p.x, p.y);
}

// A side of a swept area: the clipping needs its ends and its dominant axis only.
TOffsetEdge Segment(double x0, double y0, double x1, double y1) {
    TOffsetEdge e{};
    e.X = x0, e.Y = y0;
    e.Dx = x1 - x0, e.Dy = y1 - y0;
    e.Steep = std::fabs(e.Dy) >= std::fabs(e.Dx) ? 1 : 0;
    return e;
}

// The stretch of the bisector X1 -> X2 inside an edge's swept area: between the outermost of the
// points where it crosses the area's end and start sides, reaches the offset edge (X2) and the
// contour edge (X1). All of them are taken, so that a bisector entering right at a corner of the
// area, where a side's crossing and X2 nearly coincide, still reaches across to X1.
struct TSides {
    TOffsetEdge end, start;
};
TSides SidesOf(const TOffsetEdge& p, const TOffsetEdge& o) {
    return {Segment(EndX(p), EndY(p), EndX(o), EndY(o)), Segment(p.X, p.Y, o.X, o.Y)};
}
bool ClipBisector(const TOffsetEdge& p, const TOffsetEdge& o, const TSides& sides, const TPoint& x1,
                  const TPoint& x2, TSpan& span) {
    const double dx = x2.x - x1.x, dy = x2.y - x1.y;
    TPoint pts[4];
    int n = 0;
    for (const TOffsetEdge* side : {&sides.end, &sides.start}) {
        TPoint q;
        if (CrossSide(x1.x, x1.y, dx, dy, *side, q)) pts[n++] = q;
    }
    if (OnEdge(o, x2.x, x2.y)) pts[n++] = x2;
    if (OnEdge(p, x1.x, x1.y)) pts[n++] = x1;
    if (n < 2) return false;
    auto along = [&](const TPoint& q) { return (q.x - x1.x) * dx + (q.y - x1.y) * dy; };
    const auto [lo, hi] = std::minmax_element(
        pts, pts + n, [&](const TPoint& a, const TPoint& b) { return along(a) < along(b); });
    if (Same(*lo, *hi, 1e-4)) return false;
    span = {*lo, *hi};
    return true;
}

// An edge's swept area in the frame of the edge: along it (u) and across it (v), from its start.
// It tells cheaply when a bisector cannot meet the area. The points the clipping takes lie on the
// bisector and on the area's outline within its tolerances (under 0.0006 mm), so within the
// area's corners' ranges widened by that; the bisector meets that widened band across the edge
// in one stretch, and when the stretch lies wholly before or beyond the area along the edge,
// the clipping finds no point. The margin is far beyond the tolerances and the rounding.
struct TAreaFrame {
    static constexpr double kMargin = 0.01;
    TAreaFrame(const TOffsetEdge& p, const TOffsetEdge& o) {
        const double l = std::sqrt(p.Dx * p.Dx + p.Dy * p.Dy);
        usable = l > 1e-6 && std::isfinite(l);
        if (!usable) return;
        x = p.X, y = p.Y, tx = p.Dx / l, ty = p.Dy / l;
        const double cx[4] = {p.X, p.X + p.Dx, o.X, o.X + o.Dx};
        const double cy[4] = {p.Y, p.Y + p.Dy, o.Y, o.Y + o.Dy};
        u0 = v0 = HUGE_VAL, u1 = v1 = -HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
            double u, v;
            At(cx[i], cy[i], u, v);
            u0 = std::min(u0, u), u1 = std::max(u1, u);
            v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        u0 -= kMargin, v0 -= kMargin, u1 += kMargin, v1 += kMargin;
        usable = std::isfinite(u0 + u1 + v0 + v1);
    }
    void At(double px, double py, double& u, double& v) const {
        const double rx = px - x, ry = py - y;
        u = rx * tx + ry * ty, v = ry * tx - rx * ty;
    }
    // Whether the line through a and b stays clear of the area.
    bool Misses(const TPoint& a, const TPoint& b) const {
        if (!usable) return false;
        double ua, va, ub, vb;
        At(a.x, a.y, ua, va);
        At(b.x, b.y, ub, vb);
        const double dv = vb - va;
        if (!(std::fabs(dv) > 1e-6) || !std::isfinite(ua + ub + va + vb)) return false;
        // Where the line enters and leaves the band across the edge, along the edge.
        const double s0 = (v0 - va) / dv, s1 = (v1 - va) / dv;
        const double w0 = ua + s0 * (ub - ua), w1 = ua + s1 * (ub - ua);
        return std::max(w0, w1) < u0 || std::min(w0, w1) > u1;
    }
    bool usable = false;
    double x = 0, y = 0, tx = 0, ty = 0, u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// The stretch of a line inside an edge's swept area (its crossings with the four sides, the
// outermost two along the line).
bool ClipLine(const TOffsetEdge& p, const TOffsetEdge& o, const TPoint& a, double dx, double dy,
              TSpan& span) {
    const TOffsetEdge sides[4] = {p, o, Segment(EndX(p), EndY(p), EndX(o), EndY(o)),
                                  Segment(p.X, p.Y, o.X, o.Y)};
    const bool steep = std::fabs(dy) >= std::fabs(dx);
    bool found = false;
    TPoint lo{}, hi{};
    int n = 0;
    for (const TOffsetEdge& side : sides) {
        TPoint q;
        if (!CrossSide(a.x, a.y, dx, dy, side, q)) continue;
        const double v = steep ? q.y : q.x;
        if (!found) {
            lo = hi = q, found = true;
        } else {
            if (v < (steep ? lo.y : lo.x)) lo = q;
            if (v > (steep ? hi.y : hi.x)) hi = q;
        }
        ++n;
    }
    if (n < 2 || Same(lo, hi, 1e-4)) return false;
    span = {lo, hi};
    return true;
}

// The overlap of two stretches of one line along its dominant axis, as a border segment that
// runs the way edge e runs; false when they do not overlap.
bool Overlap(const TSpan& a, const TSpan& b, const TOffsetEdge& e, TOffsetEdge& out) {
    const double dx = a.b.x - a.a.x, dy = a.b.y - a.a.y;
    const bool steep = std::fabs(dy) >= std::fabs(dx);
    auto v = [&](const TPoint& p) { return steep ? p.y : p.x; };
    const TPoint aLo = v(a.a) <= v(a.b) ? a.a : a.b, aHi = v(a.a) <= v(a.b) ? a.b : a.a;
    const TPoint bLo = v(b.a) <= v(b.b) ? b.a : b.b, bHi = v(b.a) <= v(b.b) ? b.b : b.a;
    const TPoint lo = v(aLo) >= v(bLo) ? aLo : bLo, hi = v(aHi) <= v(bHi) ? aHi : bHi;
    if (!(v(hi) > v(lo))) return false;
    // Directed along e on the axis where both run most, so that it never depends on a component
    // of e that is 0.
    const double ux = hi.x - lo.x, uy = hi.y - lo.y;
    const bool alongX = std::fabs(ux * e.Dx) >= std::fabs(uy * e.Dy);
    const bool forward = alongX ? ux * e.Dx >= 0 : uy * e.Dy >= 0;
    out = {};
    const TPoint s = forward ? lo : hi, t = forward ? hi : lo;
    out.X = s.x, out.Y = s.y;
    SetEdgeEnd(out, t.x, t.y);
    return true;
}

// The border segments of one edge by place: a grid of buckets over their boxes, so that a step of
// the walk looks only at the segments near the stretch it crosses. A query gives the numbers in
// ascending order, as a scan of the whole working array would meet them.
class TSegmentIndex {
  public:
    // Segments are entered with their boxes widened by the margin.
    void Build(const std::vector<TOffsetEdge>& work, double margin) {
        n_ = static_cast<int32_t>(work.size());
        stamp_.assign(work.size(), -1);
        tick_ = 0;
        x0_ = y0_ = HUGE_VAL;
        double x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        boxes_.resize(work.size());
        for (size_t i = 0; i < work.size(); ++i) {
            const TOffsetEdge& e = work[i];
            // The packed fields are taken by value.
            const double ax = e.X, ay = e.Y, bx = EndX(e), by = EndY(e);
            TBox& b = boxes_[i];
            b = {std::min(ax, bx) - margin, std::min(ay, by) - margin, std::max(ax, bx) + margin,
                 std::max(ay, by) + margin};
            x0_ = std::min(x0_, b.x0), y0_ = std::min(y0_, b.y0);
            x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
        }
        const int32_t side = std::clamp(static_cast<int32_t>(std::sqrt(n_ / 2.0)), 1, 256);
        nx_ = ny_ = side;
        cw_ = std::max((x1 - x0_) / nx_, 1e-9);
        ch_ = std::max((y1 - y0_) / ny_, 1e-9);
        // Counts, then the buckets in one array; segments over many buckets are always looked at.
        start_.assign(static_cast<size_t>(nx_ * ny_) + 1, 0);
        always_.clear();
        auto range = [&](const TBox& b, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
            c0 = Col(b.x0), c1 = Col(b.x1), r0 = Row(b.y0), r1 = Row(b.y1);
        };
        for (size_t i = 0; i < work.size(); ++i) {
            int32_t c0, c1, r0, r1;
            range(boxes_[i], c0, c1, r0, r1);
            if ((c1 - c0 + 1) * (r1 - r0 + 1) > kWideSegment) continue;
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c) ++start_[static_cast<size_t>(r * nx_ + c) + 1];
        }
        for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
        items_.assign(static_cast<size_t>(start_.back()), 0);
        std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < work.size(); ++i) {
            int32_t c0, c1, r0, r1;
            range(boxes_[i], c0, c1, r0, r1);
            if ((c1 - c0 + 1) * (r1 - r0 + 1) > kWideSegment) {
                always_.push_back(static_cast<int32_t>(i));
                continue;
            }
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c)
                    items_[static_cast<size_t>(fill[static_cast<size_t>(r * nx_ + c)]++)] =
                        static_cast<int32_t>(i);
        }
    }
    // The segments whose boxes meet the query box, ascending.
    void Query(const TBox& q, std::vector<int32_t>& out) {
        out.clear();
        ++tick_;
        auto take = [&](int32_t i) {
            if (stamp_[static_cast<size_t>(i)] == tick_) return;
            stamp_[static_cast<size_t>(i)] = tick_;
            if (boxes_[static_cast<size_t>(i)].Meets(q)) out.push_back(i);
        };
        for (int32_t i : always_) take(i);
        if (q.x1 >= x0_ && q.y1 >= y0_) {
            const int32_t c0 = Col(q.x0), c1 = Col(q.x1), r0 = Row(q.y0), r1 = Row(q.y1);
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c) {
                    const size_t cell = static_cast<size_t>(r * nx_ + c);
                    for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k)
                        take(items_[static_cast<size_t>(k)]);
                }
        }
        std::sort(out.begin(), out.end());
    }

  private:
    static constexpr int32_t kWideSegment = 64;
    int32_t Col(double x) const {
        return std::clamp(static_cast<int32_t>(std::floor((x - x0_) / cw_)), 0, nx_ - 1);
    }
    int32_t Row(double y) const {
        return std::clamp(static_cast<int32_t>(std::floor((y - y0_) / ch_)), 0, ny_ - 1);
    }
    int32_t n_ = 0, nx_ = 1, ny_ = 1, tick_ = 0;
    double x0_ = 0, y0_ = 0, cw_ = 1, ch_ = 1;
    std::vector<TBox> boxes_;
    std::vector<int32_t> start_, items_, always_, stamp_;
};

} // namespace

// ---- Tracing
// -------------------------------------------------------------------------------------

namespace {

struct TTracer {
    TTracer(TStage1& stage, TGuardedFile<TOffsetPointRecord>& boundary,
            TGuardedFile<int32_t>& starts)
        : s(stage), points(boundary), index(starts) {}
    TStage1& s;
    TGuardedFile<TOffsetPointRecord>& points;
    TGuardedFile<int32_t>& index;
    TLargeArray<int32_t> edgeStamp;
    std::vector<int32_t> candidates;
    std::vector<TOffsetEdge> work;
    TSegmentIndex byPlace;
    std::vector<int32_t> near; // the segments a step looks at
    std::vector<TPoint> fw, bw;
    std::vector<int32_t> fwSeg, bwSeg;
    std::vector<TPoint> chain;
    struct THit {
        double dist;
        int32_t i;
        TPoint x;
    };
    std::vector<THit> hits;
    // Orders the hits by distance, equal ones as they were found (a stable sort, without the
    // buffer std::stable_sort asks for on every call: the lists are a few hits long).
    void SortHits() {
        if (hits.size() > kInsertionSorted) {
            std::stable_sort(hits.begin(), hits.end(),
                             [](const THit& a, const THit& b) { return a.dist < b.dist; });
            return;
        }
        for (size_t i = 1; i < hits.size(); ++i) {
            const THit h = hits[i];
            size_t j = i;
            for (; j > 0 && h.dist < hits[j - 1].dist; --j) hits[j] = hits[j - 1];
            hits[j] = h;
        }
    }
    double nu = 0;
    std::vector<double> turnFromNu;  // DiffNu of every border segment's angle, set with nu
    double normalX = 0, normalY = 0; // the unit offset normal of the edge being traced

    // The edge being traced.
    int32_t g = 0, ci = 0, k = 0, n = 0, first = 0;
    const TOffsetEdge* pe = nullptr;
    const TOffsetEdge* oe = nullptr;

    // The first point written for the current contour; whether any was written at all.
    bool contourStarted = false, anyWritten = false;
    TOffsetPointRecord contourFirst{};

    const TOffsetEdge& Prepared(int32_t j) const {
        return s.Store.Prepared[static_cast<size_t>(j)];
    }
    const TOffsetEdge& Offset(int32_t j) const { return s.Store.Offset[static_cast<size_t>(j)]; }
    double DiffNu(float angle) const { return std::fabs(Normalised(angle - nu)); }

    bool CollectCandidates();
    bool BuildBorders();
    bool Trace(std::vector<TPoint>& chain, int32_t& startSeg, int32_t& endSeg);
    int32_t FindCornerSegment(bool atEnd);
    bool Step(bool forward, int32_t p, int32_t q, const TPoint& c, int32_t& next, TPoint& x);
    // The segments whose boxes meet the box, all of them when the working array is small.
    const std::vector<int32_t>& Near(const TBox& box);
    void Write(const TPoint& p);
    void TraceEdge();
};

bool TTracer::CollectCandidates() {
    Neighbours(s, g, edgeStamp, candidates);
    if (candidates.size() > static_cast<size_t>(kOffsetMaxCandidates)) {
        s.Error = ErrorCode::OffsetCrossing;
        return false;
    }
    return true;
}

bool TTracer::BuildBorders() {
    work.clear();
    const int32_t next = first + (k + 1) % n, prev = first + (k + n - 1) % n;
    const TSides sides = SidesOf(*pe, *oe);
    const TAreaFrame frame(*pe, *oe);
    // The candidates are the edges whose swept areas can meet e's, in ascending order.
    for (int32_t j : candidates) {
        const TOffsetEdge& pj = Prepared(j);
        const TOffsetEdge& oj = Offset(j);
        const double a = Turn(pe->Angle, pj.Angle);
        if (std::fabs(a) < kOneDegree) continue; // running the same way
        if (j == next && pj.Kind == 0) continue; // already joined
        if (j == prev && pe->Kind == 0) continue;
        TOffsetEdge border{};
        if (std::fabs(a) > kFacingLimit) {
            // Facing edges: the mid-line between the two contour lines.
            double px, py;
            const double ex = EndX(*pe), ey = EndY(*pe);
            auto project = [&](double x, double y, double& qx, double& qy) {
                const double l2 = pj.Dx * pj.Dx + pj.Dy * pj.Dy;
                const double w = l2 > 0 ? ((x - pj.X) * pj.Dx + (y - pj.Y) * pj.Dy) / l2 : 0;
                qx = pj.X + w * pj.Dx, qy = pj.Y + w * pj.Dy;
            };
            project(pe->X, pe->Y, px, py);
            const TPoint m0{(pe->X + px) / 2, (pe->Y + py) / 2};
            project(ex, ey, px, py);
            const TPoint m1{(ex + px) / 2, (ey + py) / 2};
            TSpan se, sj;
            if (!ClipLine(*pe, *oe, m0, m1.x - m0.x, m1.y - m0.y, se)) continue;
            if (!ClipLine(pj, oj, m0, m1.x - m0.x, m1.y - m0.y, sj)) continue;
            if (!Overlap(se, sj, *pe, border)) continue;
        } else {
            TPoint x1, x2;
            IntersectGuarded(pe->X, pe->Y, pe->Dx, pe->Dy, pj.X, pj.Y, pj.Dx, pj.Dy, x1.x, x1.y);
            IntersectGuarded(oe->X, oe->Y, oe->Dx, oe->Dy, oj.X, oj.Y, oj.Dx, oj.Dy, x2.x, x2.y);
            if (Same(x1, x2, 0)) continue;
            if (frame.Misses(x1, x2)) continue;
            TSpan se, sj;
            if (!ClipBisector(*pe, *oe, sides, x1, x2, se)) continue;
            if (!ClipBisector(pj, oj, SidesOf(pj, oj), x1, x2, sj)) continue;
            if (!Overlap(se, sj, *pe, border)) continue;
        }
        border.Id = j;
        if (work.size() >= static_cast<size_t>(kOffsetMaxBorders)) {
            s.Error = ErrorCode::OffsetTooManyControlVectors;
            return false;
        }
        work.push_back(border);
    }
    TOffsetEdge own = *oe;
    own.Kind = 0;
    own.Id = g;
    work.push_back(own);
    return true;
}

// The border segment where the area starts (or ends): across a concave corner the one that came
// from the neighbour; across a plain corner the one met first on the line from the contour's
// corner to the offset corner, the one turning most away from (at the start: closest to) the
// inward normal among those met there.
int32_t TTracer::FindCornerSegment(bool atEnd) {
    const int32_t next = (k + 1) % n, prev = (k + n - 1) % n;
    const uint8_t kind = atEnd ? Prepared(first + next).Kind : pe->Kind;
    if (kind != 0) {
        const int32_t id = first + (atEnd ? next : prev);
        for (size_t i = 0; i + 1 < work.size(); ++i)
            if (work[i].Id == id) return static_cast<int32_t>(i);
        s.Error = ErrorCode::OffsetContourFault;
        return -1;
    }
    const TPoint corner = atEnd ? TPoint{EndX(*pe), EndY(*pe)} : TPoint{pe->X, pe->Y};
    const TPoint target =
        atEnd ? TPoint{Offset(first + next).X, Offset(first + next).Y} : TPoint{oe->X, oe->Y};
    const double lx = target.x - corner.x, ly = target.y - corner.y;
    const double length = std::hypot(lx, ly);
    hits.clear();
    for (size_t i = 0; i < work.size(); ++i) {
        const TOffsetEdge& b = work[i];
        double t, u;
        if (!IntersectParams(corner.x, corner.y, lx, ly, b.X, b.Y, b.Dx, b.Dy, t, u)) continue;
        const TPoint x{corner.x + t * lx, corner.y + t * ly};
        const TPoint end = atEnd ? TPoint{EndX(b), EndY(b)} : TPoint{b.X, b.Y};
        if (!Same(end, x, kNearEnd)) continue;
        hits.push_back({t * length, static_cast<int32_t>(i), x});
    }
    if (hits.empty()) return static_cast<int32_t>(work.size()) - 1; // the edge's own offset
    SortHits();
    const double nearest = hits[0].dist;
    int32_t best = -1;
    double bestDiff = 0;
    for (size_t h = 0; h < hits.size() && h < kMaxHits && hits[h].dist <= nearest + kNearEnd; ++h) {
        const double d = turnFromNu[static_cast<size_t>(hits[h].i)];
        const bool better = best < 0 || (atEnd ? d >= bestDiff : d < bestDiff);
        if (better) best = hits[h].i, bestDiff = d;
    }
    return best;
}

// One step of a walk from point c on border segment p (coming from q): forward to the nearest
// crossing ahead with a segment turning more towards the edge, backward to the nearest behind
// with one turning less.
const std::vector<int32_t>& TTracer::Near(const TBox& box) {
    if (work.size() <= kIndexedBorders) {
        near.resize(work.size());
        for (size_t i = 0; i < work.size(); ++i) near[i] = static_cast<int32_t>(i);
    } else {
        byPlace.Query(box, near);
    }
    return near;
}

bool TTracer::Step(bool forward, int32_t p, int32_t q, const TPoint& c, int32_t& next, TPoint& x) {
    const TOffsetEdge& P = work[static_cast<size_t>(p)];
    const bool ys = P.Steep != 0;
    const double comp = ys ? P.Dy : P.Dx;
    if (comp == 0) return false;
    const double sgn = comp > 0 ? 1.0 : -1.0;
    auto along = [&](double px, double py) { return (ys ? py : px) * sgn; };
    const double cc = along(c.x, c.y);
    const double limit = forward ? along(EndX(P), EndY(P)) : along(P.X, P.Y);
    const double dP = turnFromNu[static_cast<size_t>(p)];
    hits.clear();
    // A hit lies on p between c and p's far end, and on the segment hit: only segments near that
    // stretch can give one.
    const TPoint far = forward ? TPoint{EndX(P), EndY(P)} : TPoint{P.X, P.Y};
    const TBox stretch{std::min(c.x, far.x) - kIndexMargin, std::min(c.y, far.y) - kIndexMargin,
                       std::max(c.x, far.x) + kIndexMargin, std::max(c.y, far.y) + kIndexMargin};
    for (int32_t i : Near(stretch)) {
        if (i == p || i == q) continue;
        // The turn is known per segment and rules most of them out before any crossing.
        const double d = turnFromNu[static_cast<size_t>(i)];
        if (forward ? !(d < dP) : !(d > dP)) continue;
        const TOffsetEdge& I = work[static_cast<size_t>(i)];
        double t, u;
        if (!IntersectParams(P.X, P.Y, P.Dx, P.Dy, I.X, I.Y, I.Dx, I.Dy, t, u)) continue;
        const TPoint X{P.X + t * P.Dx, P.Y + t * P.Dy};
        const double ax = along(X.x, X.y);
        const double dist = forward ? ax - cc : cc - ax;
        if (!(dist > 0)) continue;
        if (forward ? !(ax - limit < kAheadTolerance) : !(ax - limit > -kAheadTolerance)) continue;
        if (!OnEdge(I, X.x, X.y)) continue;
        hits.push_back({dist, i, X});
    }
    if (hits.empty()) {
        // Nothing crosses: a segment that begins where this one ends (or ends where it begins).
        const TPoint from = far;
        const TBox around{from.x - kIndexMargin, from.y - kIndexMargin, from.x + kIndexMargin,
                          from.y + kIndexMargin};
        for (int32_t i : Near(around)) {
            if (i == p || i == q) continue;
            const TOffsetEdge& I = work[static_cast<size_t>(i)];
            const TPoint other = forward ? TPoint{I.X, I.Y} : TPoint{EndX(I), EndY(I)};
            if (Same(other, from, kNearEnd)) hits.push_back({0, i, from});
        }
    } else {
        SortHits();
        const double nearest = hits[0].dist;
        size_t keep = 0;
        while (keep < hits.size() && keep < kMaxHits && hits[keep].dist <= nearest + kNearEnd)
            ++keep;
        hits.resize(keep);
    }
    if (hits.empty()) return false;
    size_t best = 0;
    double bestDiff = turnFromNu[static_cast<size_t>(hits[0].i)];
    for (size_t h = 1; h < hits.size(); ++h) {
        const double d = turnFromNu[static_cast<size_t>(hits[h].i)];
        if (forward ? d < bestDiff : d > bestDiff) best = h, bestDiff = d;
    }
    next = hits[best].i;
    x = hits[best].x;
    return true;
}

// The chain of points between the start and the end point; false with an error set.
bool TTracer::Trace(std::vector<TPoint>& chain, int32_t& startSeg, int32_t& endSeg) {
    chain.clear();
    const int32_t own = static_cast<int32_t>(work.size()) - 1;
    nu = pe->Angle + (s.OffsetSide == 1 ? -kPi / 2 : kPi / 2);
    while (nu < 0) nu += kTwoPi;
    while (nu >= kTwoPi) nu -= kTwoPi;
    turnFromNu.resize(work.size());
    for (size_t i = 0; i < work.size(); ++i) turnFromNu[i] = DiffNu(work[i].Angle);
    endSeg = FindCornerSegment(true);
    if (endSeg < 0) return false;
    startSeg = FindCornerSegment(false);
    if (startSeg < 0) return false;
    const TOffsetEdge &S = work[static_cast<size_t>(startSeg)],
                      &E = work[static_cast<size_t>(endSeg)];
    fw.assign(1, TPoint{S.X, S.Y});
    fwSeg.assign(1, startSeg);
    bw.assign(1, TPoint{EndX(E), EndY(E)});
    bwSeg.assign(1, endSeg);

    // Walks one way until it ends, reaches the limit or meets the target point; the number of
    // steps made, and whether it met.
    auto walk = [&](bool forward, const TPoint* target, double tolerance, bool& met) {
        std::vector<TPoint>& pts = forward ? fw : bw;
        std::vector<int32_t>& seg = forward ? fwSeg : bwSeg;
        met = false;
        int32_t steps = 0;
        while (static_cast<int32_t>(pts.size()) - 1 < kMaxWalk) {
            const size_t m = pts.size();
            const int32_t q = m >= 2 ? seg[m - 2] : -1;
            int32_t nextSeg;
            TPoint x;
            if (!Step(forward, seg[m - 1], q, pts[m - 1], nextSeg, x)) break;
            pts.push_back(x);
            seg.push_back(nextSeg);
            ++steps;
            if (target && Same(x, *target, tolerance)) {
                met = true;
                break;
            }
        }
        return steps;
    };
    auto limitReached = [](const std::vector<TPoint>& pts) {
        return static_cast<int32_t>(pts.size()) - 1 >= kMaxWalk;
    };

    bool met = false;
    int32_t stepSeg = -1;
    TPoint stepPoint{};
    const bool backFirst = Step(false, endSeg, -1, bw[0], stepSeg, stepPoint);
    if (backFirst) bw.push_back(stepPoint), bwSeg.push_back(stepSeg);
    if (startSeg == endSeg && startSeg != own) return true; // the start and end point alone
    if (!backFirst) {
        if (startSeg != endSeg) {
            walk(true, nullptr, 0, met);
            if (limitReached(fw)) {
                s.Error = ErrorCode::OffsetCrossingWalk;
                return false;
            }
        }
        chain.assign(fw.begin() + 1, fw.end());
        return true;
    }
    const TPoint b1 = bw[1];
    const int32_t forwardSteps = walk(true, &b1, 0.0001, met);
    if (met) {
        chain.assign(fw.begin() + 1, fw.end());
        return true;
    }
    if (forwardSteps == 0) {
        walk(false, nullptr, 0, met);
        if (limitReached(bw)) {
            s.Error = ErrorCode::OffsetCrossingWalk;
            return false;
        }
        chain.assign(bw.rbegin(), bw.rend() - 1);
        return true;
    }
    const TPoint f1 = fw[1];
    walk(false, &f1, 0.0003, met);
    if (met) {
        chain.assign(bw.rbegin(), bw.rend() - 1);
        return true;
    }
    auto forwardThenBackward = [&] {
        chain.assign(fw.begin() + 1, fw.end());
        chain.insert(chain.end(), bw.rbegin(), bw.rend() - 1);
    };
    if (fw.size() < 3 || bw.size() < 3) {
        forwardThenBackward();
        return true;
    }
    // The first point common to both walks joins them.
    for (size_t l = 2; l < bw.size(); ++l)
        for (size_t kf = 2; kf < fw.size(); ++kf) {
            if (!Same(fw[kf], bw[l], 0.0001)) continue;
            chain.assign(fw.begin() + 1, fw.begin() + static_cast<std::ptrdiff_t>(kf) + 1);
            for (size_t b = l - 1; b >= 1; --b) {
                if (static_cast<int32_t>(chain.size()) >= kMaxWalk) {
                    s.Error = ErrorCode::OffsetTooMany3DVectors;
                    return false;
                }
                chain.push_back(bw[b]);
            }
            return true;
        }
    // Two walks that never met and together hold more points than a chain: the boundary is
    // longer than the chain holds, which is reported rather than cut short.
    if (fw.size() + bw.size() - 2 >= static_cast<size_t>(kOffsetChainPoints)) {
        s.Error = ErrorCode::OffsetTooMany3DVectors;
        return false;
    }
    forwardThenBackward();
    return true;
}

void TTracer::Write(const TPoint& p) {
    const double ratio = ((p.x - pe->X) * normalX + (p.y - pe->Y) * normalY) / s.Dw;
    TOffsetPointRecord r{OpLine, p.x, p.y, ratio};
    if (!contourStarted) {
        r.Op = OpMove;
        contourStarted = anyWritten = true;
        contourFirst = r;
    }
    points.Put(r);
}

void TTracer::TraceEdge() {
    if (!CollectCandidates() || !BuildBorders()) return;
    const int32_t next = (k + 1) % n;
    const bool writeStart = pe->Kind != 2, writeEnd = Prepared(first + next).Kind != 2;
    OffsetNormal(pe->Dx, pe->Dy, s.OffsetSide, 1.0, normalX, normalY);
    if (work.size() == 1) {
        if (writeStart) Write({oe->X, oe->Y});
        if (writeEnd) Write({EndX(*oe), EndY(*oe)});
        return;
    }
    if (work.size() > kIndexedBorders) byPlace.Build(work, kIndexMargin);
    int32_t startSeg = -1, endSeg = -1;
    if (!Trace(chain, startSeg, endSeg)) return;
    const TOffsetEdge &S = work[static_cast<size_t>(startSeg)],
                      &E = work[static_cast<size_t>(endSeg)];
    if (writeStart) Write({S.X, S.Y});
    for (const TPoint& p : chain) Write(p);
    if (writeEnd) Write({EndX(E), EndY(E)});
}

} // namespace

namespace {

// The place of the next boundary point in the index; the index holds 32-bit places.
bool PutPlace(TStage1& s, TGuardedFile<int32_t>& index, TGuardedFile<TOffsetPointRecord>& points) {
    const int64_t place = static_cast<int64_t>(points.Written());
    if (place > kOffsetMaxEdges) {
        s.Error = ErrorCode::OffsetTooManyPoints;
        return false;
    }
    index.Put(static_cast<int32_t>(place));
    return true;
}

} // namespace

void TraceAllEdges(TStage1& s, TGuardedFile<TOffsetPointRecord>& points,
                   TGuardedFile<int32_t>& index) {
    if (s.Grid.Columns <= 0) return;
    TTracer t(s, points, index);
    t.edgeStamp.assign(static_cast<size_t>(s.EdgeTotal), -1);
    for (int32_t ci = 0; ci < s.ContourCount(); ++ci) {
        t.ci = ci;
        t.first = s.Store.First[static_cast<size_t>(ci)];
        t.n = s.EdgesOf(ci);
        t.contourStarted = false;
        for (int32_t k = 0; k < t.n; ++k) {
            t.k = k;
            t.g = t.first + k;
            t.pe = &t.Prepared(t.g);
            t.oe = &t.Offset(t.g);
            if (!PutPlace(s, index, points)) return;
            s.Progress->Step(t.g);
            SetDrawModeColour(7, 12);
            if (s.Progress->Cancelled()) s.Error = ErrorCode::Cancelled;
            if (s.Failed()) return;
            t.TraceEdge();
            if (!points.Ok()) s.Error = ErrorCode::OffsetDiskError;
            if (s.Failed()) return;
        }
        if (t.contourStarted) {
            TOffsetPointRecord closing = t.contourFirst;
            closing.Op = OpLine;
            points.Put(closing);
        }
    }
    if (!PutPlace(s, index, points)) return;
    if (t.anyWritten) {
        TOffsetPointRecord last = t.contourFirst;
        last.Op = OpMove;
        points.Put(last);
    }
    points.Flush();
    if (!points.Ok()) s.Error = ErrorCode::OffsetDiskError;
}

} // namespace vumo::offset
