// Stage 1 of the offset engine: the contours read one at a time, their outer corners rounded
// into fans of tiny edges, every edge offset and the neighbours joined where their corner is
// plain; then the grid and the tracing write the boundaries of the edges' areas.
#include "kernel/offset/OffsetEngine_internal.h"

#include "kernel/paths/PathChain.h"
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
// Tries of one contour's corner preparation: the tolerance grows at least by half each time, so
// a contour that still does not fit after this many is beyond cure.
constexpr int kMaxPreparationTries = 40;

// The edges of a closed contour through the points.
std::vector<TOffsetEdge> EdgesOf(const std::vector<TOffsetEdge>& points) {
    std::vector<TOffsetEdge> c = points;
    const size_t n = c.size();
    for (size_t k = 0; k < n; ++k) SetEdgeEnd(c[k], c[(k + 1) % n].X, c[(k + 1) % n].Y);
    return c;
}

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

int32_t TStage1::ContourSearch(int32_t g) const {
    const auto it = std::upper_bound(Store.First.begin(), Store.First.begin() + ContourCount(), g);
    return static_cast<int32_t>(it - Store.First.begin()) - 1;
}

void TStage1::MapEdges() {
    Store.ContourOfEdge.resize(static_cast<size_t>(EdgeTotal));
    for (int32_t c = 0; c < ContourCount(); ++c)
        std::fill(Store.ContourOfEdge.begin() + Store.First[static_cast<size_t>(c)],
                  Store.ContourOfEdge.begin() + Store.First[static_cast<size_t>(c) + 1], c);
}

bool PrepareCorners(TStage1& s, std::vector<TOffsetEdge>& c, double roundStep) {
    c = EdgesOf(c);
    bool prevArc = false;
    TOffsetEdge savedPrev{};
    for (size_t i = 0; i < c.size();) {
        const size_t n = c.size();
        const TOffsetEdge& prev = c[(i + n - 1) % n];
        const double e = Turn(prev.Angle, c[i].Angle);
        if ((e > 0) == (s.OffsetSide == 1)) {
            // The offset lies inside the turn: a concave corner.
            const double a = std::fabs(e);
            c[i].Kind = a < kOneDegree ? 0 : a > s.CornerLimit ? 1 : 2;
            prevArc = false;
            ++i;
            continue;
        }
        c[i].Kind = 0;
        if (std::fabs(e) < roundStep) {
            prevArc = false;
            ++i;
            continue;
        }
        const TOffsetEdge before = prevArc ? savedPrev : prev;
        const TOffsetEdge corner = c[i];
        double cx, cy;
        ArcCentre(s, before, corner, cx, cy);
        const size_t m = static_cast<size_t>(std::trunc(std::fabs(e) / roundStep)) + 1;
        if (n + m >= static_cast<size_t>(kOffsetContourPoints)) {
            s.Error = ErrorCode::OffsetTooManyPointsPerPath;
            return false;
        }
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(i) + 1, m, corner);
        // The fan's radius: at least the centre's distance from the corner point, over the
        // cosine of half a step, so that the middle of every chord keeps that distance and no
        // edge of the offset fan comes nearer to the corner than the offset distance.
        const double radius = std::max(kArcRadius, std::hypot(cx - corner.X, cy - corner.Y)) /
                              std::cos(std::fabs(e) / static_cast<double>(m) / 2);
        const double a0 = before.Angle + (s.OffsetSide == 1 ? kPi / 2 : -kPi / 2);
        for (size_t k = 0; k <= m; ++k) {
            const double a = a0 + static_cast<double>(k) * e / static_cast<double>(m);
            c[i + k].X = cx + radius * std::cos(a);
            c[i + k].Y = cy + radius * std::sin(a);
            c[i + k].Kind = 0;
        }
        const size_t total = c.size();
        for (size_t k = 0; k <= m + 1; ++k) {
            const size_t j = (i + total - 1 + k) % total;
            SetEdgeEnd(c[j], c[(j + 1) % total].X, c[(j + 1) % total].Y);
        }
        savedPrev = corner;
        prevArc = true;
        i += m + 1;
    }
    return true;
}

std::vector<TOffsetEdge> OffsetEdges(TStage1& s, const std::vector<TOffsetEdge>& c) {
    std::vector<TOffsetEdge> o = c;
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
    return o;
}

namespace {

// Corner preparation with its retries, storing and offsetting of one contour read.
void ProcessContour(TStage1& s, std::vector<TOffsetEdge> points,
                    TGuardedFile<TOffsetPointRecord>& prepared) {
    points.pop_back(); // every contour is taken as closed: its last point repeats its first
    double t = 0.0005, step = s.RoundStep;
    std::vector<TOffsetEdge> c;
    bool ready = false;
    for (int tries = 0; tries < kMaxPreparationTries && !ready; ++tries) {
        s.Error = ErrorCode::None;
        c = points;
        if (PrepareCorners(s, c, step)) {
            ready = true;
            break;
        }
        if (s.Error != ErrorCode::OffsetTooManyPointsPerPath) return;
        // Too long with its corner fans: fewer points and coarser fans, then try again.
        t = t < 0.0045 ? t * 3.333 : t * 1.5;
        if (step < 0.6981317) step += 0.0872664626;
        if (points.size() > static_cast<size_t>(kOffsetContourPoints - 1))
            points.resize(static_cast<size_t>(kOffsetContourPoints - 1));
        std::vector<TVectorRecord> path;
        path.reserve(points.size() + 1);
        for (size_t k = 0; k < points.size(); ++k)
            path.push_back(TVectorRecord{static_cast<uint8_t>(k == 0 ? OpMove : OpLine),
                                         static_cast<float>(points[k].X),
                                         static_cast<float>(points[k].Y), 0.0f});
        const std::vector<TVectorRecord> reduced =
            ReducePathInMemory(path, static_cast<float>(t), 1.0);
        points.clear();
        for (size_t k = 0; k + 1 < reduced.size(); ++k) {
            TOffsetEdge p{};
            p.X = reduced[k].X, p.Y = reduced[k].Y;
            points.push_back(p);
        }
        if (points.size() < 2) {
            // Reduced to nothing: the contour is left out.
            s.Error = ErrorCode::None;
            return;
        }
    }
    if (!ready) {
        s.Error = ErrorCode::OffsetTooManyPointsPerPath;
        return;
    }
    s.Store.First.push_back(s.EdgeTotal);
    for (size_t k = 0; k < c.size(); ++k)
        prepared.Put(TOffsetPointRecord{static_cast<uint8_t>(k == 0 ? OpMove : OpLine), c[k].X,
                                        c[k].Y, 0.0});
    std::vector<TOffsetEdge> o = OffsetEdges(s, c);
    s.Store.Prepared.push_back(std::move(c));
    s.Store.Offset.push_back(std::move(o));
    if (s.ContourCount() >= kOffsetMaxContours) s.Error = ErrorCode::OffsetTooManyContours;
    s.EdgeTotal += static_cast<int32_t>(s.Store.Prepared.back().size());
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
    std::vector<TOffsetEdge> points;
    auto addPoint = [&](const TVectorRecord& r) {
        TOffsetEdge p{};
        p.X = r.X, p.Y = r.Y;
        points.push_back(p);
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            if (points.size() >= 3) ProcessContour(s, std::move(points), prepared);
            if (s.Failed()) break;
            points.clear();
            addPoint(r);
        } else if (r.Op == OpLine) {
            if (!points.empty() && std::fabs(r.X - points.back().X) <= 0.003 &&
                std::fabs(r.Y - points.back().Y) <= 0.003)
                continue;
            addPoint(r);
            if (points.size() >= static_cast<size_t>(kOffsetContourPoints)) {
                s.Error = ErrorCode::OffsetTooManyPointsPerPath;
                break;
            }
        }
    }
    if (!s.Failed() && points.size() >= 3) ProcessContour(s, std::move(points), prepared);
    if (!s.Failed()) s.Store.First.push_back(s.EdgeTotal);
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
    s->Cell = 1.1 * static_cast<double>(Dw);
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
    const bool overflowUsed = s->Grid.OverflowUsed;
    s.reset();
    if (overflowUsed) DeleteFileQ(store.Overflow.view());
    if (error == ErrorCode::Cancelled && started) EmptyStore(store);
    return error;
}

} // namespace vumo
