// Stage 1 of the offset engine: the contours read one at a time, their outer corners rounded
// into fans of tiny edges, every edge offset and the neighbours joined where their corner is
// plain; then the grid and the tracing write the boundaries of the edges' areas.
#include "kernel/offset/OffsetEngine_internal.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"

#include <new>
#include <span>

namespace vumo {

namespace offset {

namespace {

constexpr double kArcRadius = 0.001;
constexpr double kArcCentreLimit = 0.0017;

// The centre of the corner's rounding circle: the crossing of the two edges moved by the circle's
// radius to the inside of the corner, pulled towards the corner when it lies too far off.
void ArcCentre(const TStage1& s, const TOffsetEdge& prev, const TOffsetEdge& cur, double& x,
               double& y) {
    double px, py, qx, qy;
    OffsetNormal(prev.Dx, prev.Dy, s.OffsetSide ^ 1, kArcRadius, px, py);
    OffsetNormal(cur.Dx, cur.Dy, s.OffsetSide ^ 1, kArcRadius, qx, qy);
    IntersectGuarded(prev.X + px, prev.Y + py, prev.Dx, prev.Dy, cur.X + qx, cur.Y + qy, cur.Dx,
                     cur.Dy, x, y);
    const double d = std::hypot(x - cur.X, y - cur.Y);
    if (d > kArcCentreLimit) {
        x = cur.X + (x - cur.X) * kArcCentreLimit / d;
        y = cur.Y + (y - cur.Y) * kArcCentreLimit / d;
    }
}

} // namespace

void TStage1::MapEdges() {
    Store.Boxes.clear();
    Store.Boxes.reserve(static_cast<size_t>(EdgeTotal));
    for (size_t g = 0; g < static_cast<size_t>(EdgeTotal); ++g)
        Store.Boxes.push_back(SweptBox(Store.Prepared[g], Store.Offset[g]));
}

// The corners are prepared in one pass that appends to the output: the edge before a corner is
// the last one written (for the first corner, the contour's last edge), and the end of the last
// edge is the first point written, which a fan at the first corner has moved.
void PrepareCorners(TStage1& s, std::vector<TOffsetEdge>& c, double roundStep) {
    const std::vector<TOffsetEdge> points = std::move(c);
    const size_t n = points.size();
    c.clear();
    c.reserve(n + n / 4);
    // The edge through point k with its end at the following point as it stands now.
    auto edge = [&](size_t k) {
        TOffsetEdge e = points[k];
        const TOffsetEdge& to = k + 1 < n ? points[k + 1] : c.empty() ? points[0] : c[0];
        SetEdgeEnd(e, to.X, to.Y);
        return e;
    };
    bool prevArc = false;
    TOffsetEdge savedPrev{};
    TOffsetEdge lastOriginal = points[n - 1];
    SetEdgeEnd(lastOriginal, points[0].X, points[0].Y);
    for (size_t k = 0; k < n; ++k) {
        const TOffsetEdge prev = c.empty() ? lastOriginal : c.back();
        TOffsetEdge cur = edge(k);
        const double e = Turn(prev.Angle, cur.Angle);
        if ((e > 0) == (s.OffsetSide == 1)) {
            // The offset lies inside the turn: a concave corner.
            const double a = std::fabs(e);
            cur.Kind = a < kOneDegree ? 0 : a > s.CornerLimit ? 1 : 2;
            c.push_back(cur);
            prevArc = false;
            continue;
        }
        cur.Kind = 0;
        if (std::fabs(e) < roundStep) {
            c.push_back(cur);
            prevArc = false;
            continue;
        }
        const TOffsetEdge before = prevArc ? savedPrev : prev;
        const TOffsetEdge corner = cur;
        double cx, cy;
        ArcCentre(s, before, corner, cx, cy);
        const size_t m = static_cast<size_t>(std::trunc(std::fabs(e) / roundStep)) + 1;
        // The fan's radius: at least the centre's distance from the corner point, over the
        // cosine of half a step, so that the middle of every chord keeps that distance and no
        // edge of the offset fan comes nearer to the corner than the offset distance.
        const double radius = std::max(kArcRadius, std::hypot(cx - corner.X, cy - corner.Y)) /
                              std::cos(std::fabs(e) / static_cast<double>(m) / 2);
        const double a0 = before.Angle + (s.OffsetSide == 1 ? kPi / 2 : -kPi / 2);
        const size_t fan = c.size();
        for (size_t f = 0; f <= m; ++f) {
            const double a = a0 + static_cast<double>(f) * e / static_cast<double>(m);
            TOffsetEdge p = corner;
            p.X = cx + radius * std::cos(a);
            p.Y = cy + radius * std::sin(a);
            p.Kind = 0;
            c.push_back(p);
        }
        // The edge before the fan now ends at its first point (the contour's last edge is
        // built with that end when its turn comes); the fan's edges run point to point.
        if (fan > 0) SetEdgeEnd(c[fan - 1], c[fan].X, c[fan].Y);
        for (size_t f = fan; f < fan + m; ++f) SetEdgeEnd(c[f], c[f + 1].X, c[f + 1].Y);
        const TOffsetEdge& to = k + 1 < n ? points[k + 1] : c[0];
        SetEdgeEnd(c[fan + m], to.X, to.Y);
        savedPrev = corner;
        prevArc = true;
    }
}

void OffsetEdges(TStage1& s, std::span<const TOffsetEdge> c, TLargeArray<TOffsetEdge>& out) {
    const size_t base = out.size();
    out.insert(out.end(), c.begin(), c.end());
    const std::span<TOffsetEdge> o(out.data() + base, c.size());
    const size_t n = o.size();
    for (TOffsetEdge& e : o) {
        s.Widen(e.X, e.Y);
        double nx, ny;
        OffsetNormal(e.Dx, e.Dy, s.OffsetSide, s.Dw, nx, ny);
        e.X += nx, e.Y += ny;
    }
    // Neighbours across a plain corner meet where their offset lines cross, when that crossing
    // lies well along both of them.
    auto join = [&](size_t prev, size_t b) {
        if (o[b].Kind != 0) return;
        double t, u;
        TOffsetEdge &p = o[prev], &q = o[b];
        if (!IntersectParams(p.X, p.Y, p.Dx, p.Dy, q.X, q.Y, q.Dx, q.Dy, t, u)) return;
        if (!(t > 0.1 && u < 0.9)) return;
        const double x = p.X + t * p.Dx, y = p.Y + t * p.Dy;
        const double ex = EndX(q), ey = EndY(q);
        q.X = x, q.Y = y;
        SetEdgeEnd(q, ex, ey);
        SetEdgeEnd(p, x, y);
    };
    if (n >= 2) {
        join(n - 1, 0);
        for (size_t b = 1; b < n; ++b) join(b - 1, b);
        if (o[0].Kind == 0) SetEdgeEnd(o[n - 1], o[0].X, o[0].Y);
    }
    for (const TOffsetEdge& e : o) s.Widen(e.X, e.Y);
}

namespace {

// Corner preparation, storing and offsetting of one contour read.
void ProcessContour(TStage1& s, std::vector<TOffsetEdge>& points, std::vector<TOffsetEdge>& c,
                    TGuardedFile<TOffsetPointRecord>& prepared) {
    points.pop_back(); // every contour is taken as closed: its last point repeats its first
    c.swap(points);
    PrepareCorners(s, c, s.RoundStep);
    // Edge numbers are 32-bit, as are the places in the boundary's index.
    if (static_cast<int64_t>(s.EdgeTotal) + static_cast<int64_t>(c.size()) > kOffsetMaxEdges) {
        s.Error = ErrorCode::OffsetTooManyPoints;
        return;
    }
    for (size_t k = 0; k < c.size(); ++k)
        prepared.Put(TOffsetPointRecord{static_cast<uint8_t>(k == 0 ? OpMove : OpLine), c[k].X,
                                        c[k].Y, 0.0});
    s.Store.Prepared.insert(s.Store.Prepared.end(), c.begin(), c.end());
    OffsetEdges(s, c, s.Store.Offset);
    s.EdgeTotal += static_cast<int32_t>(c.size());
    s.Store.First.push_back(s.EdgeTotal);
    s.Progress->Step(s.EdgeTotal);
    SetDrawModeColour(7, 12);
    if (s.Progress->Cancelled()) s.Error = ErrorCode::Cancelled;
}

void RunStage1(TStage1& s, std::span<const TVectorRecord> records) {
    if (records.size() < 4) {
        s.Error = ErrorCode::ChainNoData;
        return;
    }
    s.Progress->Begin(static_cast<int32_t>(records.size()));
    TGuardedFile<TOffsetPointRecord> prepared(1024);
    if (!prepared.Create(s.Files->Prepared.view())) {
        s.Error = ErrorCode::FileCreateRecords;
        return;
    }
    s.Store.First.assign(1, 0);
    // Room for the points and a share of corner fans at once, so that the arrays seldom grow.
    s.Store.Prepared.reserve(records.size() + records.size() / 8 + 64);
    s.Store.Offset.reserve(records.size() + records.size() / 8 + 64);
    std::vector<TOffsetEdge> points, work;
    auto addPoint = [&](const TVectorRecord& r) {
        TOffsetEdge p{};
        p.X = r.X, p.Y = r.Y;
        points.push_back(p);
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            if (points.size() >= 3) ProcessContour(s, points, work, prepared);
            if (s.Failed()) break;
            points.clear();
            addPoint(r);
        } else if (r.Op == OpLine) {
            if (!points.empty() && std::fabs(r.X - points.back().X) <= 0.003 &&
                std::fabs(r.Y - points.back().Y) <= 0.003)
                continue;
            addPoint(r);
        }
    }
    if (!s.Failed() && points.size() >= 3) ProcessContour(s, points, work, prepared);
    prepared.Put(TOffsetPointRecord{OpMove, 0.0, 0.0, 0.0});
    prepared.Close();
    if (s.Failed()) return;

    TGuardedFile<TOffsetPointRecord> boundary(512);
    TGuardedFile<int32_t> index(512);
    if (!boundary.Create(s.Files->Boundary.view()) || !index.Create(s.Files->Index.view())) {
        s.Error = ErrorCode::FileCreateRecords;
        return;
    }
    s.Progress->Begin(std::max(s.EdgeTotal, 1));
    s.MapEdges();
    BuildGrid(s);
    if (!s.Failed()) TraceAllEdges(s, boundary, index);
    if (s.Failed()) {
        boundary.Discard();
        index.Discard();
        return;
    }
    if (!boundary.Close()) s.Error = ErrorCode::OffsetDiskError;
    index.Close();
}

} // namespace
} // namespace offset

namespace offset {
namespace {

// The store's three files emptied after a cancelled run, so that no stage 2 takes a part for a
// result. Quietly: a file that could not be made has been told about already.
void EmptyStore(const TOffsetStore& files) {
    for (const Str255* name : {&files.Prepared, &files.Boundary, &files.Index}) {
        TBlockFile<QuietIo, uint8_t> f(1);
        f.Create(name->view());
        f.Close();
    }
}

} // namespace
} // namespace offset

ErrorCode PrepareOffsets(std::span<const TVectorRecord> contours,
                         const TOffsetPreparation& settings, const TOffsetStore& store,
                         TProgress& progress) {
    using namespace offset;
    const float Dw = settings.Dw;
    // A working distance that is not positive has no offset and no grid.
    if (!(Dw > 0) || !std::isfinite(Dw) || !(settings.RoundStep > 0))
        return ErrorCode::OffsetContourFault;
    auto s = std::make_unique<TStage1>();
    s->Dw = Dw;
    s->OffsetSide = static_cast<uint8_t>((settings.Side ^ 1) & 1);
    s->RoundStep = settings.RoundStep;
    s->CornerLimit = settings.CornerLimit;
    s->Progress = &progress;
    s->Files = &store;
    bool started = false;
    try {
        started = contours.size() >= 4;
        RunStage1(*s, contours);
    } catch (const std::bad_alloc&) {
        s->Error = ErrorCode::OffsetOutOfMemory;
    }
    const ErrorCode error = s->Error;
    s.reset();
    if (error == ErrorCode::Cancelled && started) EmptyStore(store);
    return error;
}

} // namespace vumo
