// The inner state of stage 1 of the offset engine and the edge arithmetic shared by its parts:
// the contour store, the edge grid and the per-edge tracing.
#pragma once

#include "kernel/EngineFiles.h"
#include "kernel/OffsetEngine.h"
#include "platform/host/LargeArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace vumo::offset {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kOneDegree = 0.01745329;
constexpr double kFacingLimit = 3.1398473; // 179.9 degrees

// ---- Edge arithmetic ---------------------------------------------------------------------------

// Sets the vector to the end point and recomputes steep, slope and angle. The angle comes from
// the 32-bit slope, as the tests between edges compare it.
inline void SetEdgeVector(TOffsetEdge& e, double dx, double dy) {
    e.Dx = dx, e.Dy = dy;
    e.Steep = std::fabs(dy) >= std::fabs(dx) ? 1 : 0;
    if (e.Steep)
        e.Slope = dy != 0 ? static_cast<float>(dx / dy) : 0.0f;
    else
        e.Slope = dx != 0 ? static_cast<float>(dy / dx) : 0.0f;
    const double at = std::atan(static_cast<double>(e.Slope));
    double a;
    if (e.Steep)
        a = dy >= 0 ? kPi / 2 - at : 3 * kPi / 2 - at;
    else if (dx >= 0)
        a = dy >= 0 ? at : at + kTwoPi;
    else
        a = at + kPi;
    float f = static_cast<float>(a);
    if (!(f < static_cast<float>(kTwoPi))) f = 0.0f; // 2 pi less a little can round up to 2 pi
    e.Angle = f;
}
inline void SetEdgeEnd(TOffsetEdge& e, double x, double y) {
    SetEdgeVector(e, x - e.X, y - e.Y);
}
inline double EndX(const TOffsetEdge& e) {
    return e.X + e.Dx;
}
inline double EndY(const TOffsetEdge& e) {
    return e.Y + e.Dy;
}

// An angle brought into -pi .. pi.
inline double Normalised(double a) {
    while (a > kPi) a -= kTwoPi;
    while (a < -kPi) a += kTwoPi;
    return a;
}
// The turn from angle a to angle b, in -pi .. pi.
inline double Turn(double a, double b) {
    return Normalised(b - a);
}

// The offset normal of a vector for the offset side: (-dy, dx) for side 1, (dy, -dx) for 0,
// scaled to the length; a vector of length 0 has none.
inline void OffsetNormal(double dx, double dy, uint8_t offsetSide, double length, double& nx,
                         double& ny) {
    const double l = std::hypot(dx, dy);
    if (l == 0) {
        nx = ny = 0;
        return;
    }
    nx = (offsetSide ? -dy : dy) / l * length;
    ny = (offsetSide ? dx : -dx) / l * length;
}

// The intersection of the lines (p, d) and (q, e); the determinant is guarded so that parallel
// lines give a far point.
inline void IntersectGuarded(double px, double py, double dx, double dy, double qx, double qy,
                             double ex, double ey, double& x, double& y) {
    double det = dx * ey - dy * ex;
    if (std::fabs(det) < 1e-19) det = det < 0 ? -1e-19 : 1e-19;
    const double t = ((qx - px) * ey - (qy - py) * ex) / det;
    x = px + t * dx, y = py + t * dy;
}

// The intersection parameters t (along (p, d)) and u (along (q, e)); false when parallel.
inline bool IntersectParams(double px, double py, double dx, double dy, double qx, double qy,
                            double ex, double ey, double& t, double& u) {
    const double det = dx * ey - dy * ex;
    if (det == 0) return false;
    t = ((qx - px) * ey - (qy - py) * ex) / det;
    u = ((qx - px) * dy - (qy - py) * dx) / det;
    return true;
}

// Whether a point on the line of the edge lies on the edge: on the edge's dominant axis strictly
// between its ends widened by the tolerance.
inline bool OnEdge(const TOffsetEdge& e, double x, double y, double tolerance = 0.0004) {
    const double a = e.Steep ? e.Y : e.X, d = e.Steep ? e.Dy : e.Dx, v = e.Steep ? y : x;
    const double lo = std::min(a, a + d), hi = std::max(a, a + d);
    return v > lo - tolerance && v < hi + tolerance;
}

inline bool Near(double ax, double ay, double bx, double by, double tolerance) {
    return std::fabs(ax - bx) <= tolerance && std::fabs(ay - by) <= tolerance;
}

// ---- Stage 1 state
// -------------------------------------------------------------------------------

// The box round an edge's swept area, widened by a margin that covers the tolerances of the
// clipping: a border segment lies inside the boxes of both its edges.
struct TBox {
    double x0, y0, x1, y1;
    bool Meets(const TBox& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
};
inline TBox SweptBox(const TOffsetEdge& p, const TOffsetEdge& o) {
    const double xs[4] = {p.X, EndX(p), o.X, EndX(o)}, ys[4] = {p.Y, EndY(p), o.Y, EndY(o)};
    constexpr double m = 0.001;
    return {*std::min_element(xs, xs + 4) - m, *std::min_element(ys, ys + 4) - m,
            *std::max_element(xs, xs + 4) + m, *std::max_element(ys, ys + 4) + m};
}

// The edges of all contours in one array each, by global edge number.
struct TContourStore {
    std::vector<int32_t> First; // first global edge number of each contour, then the total
    TLargeArray<TOffsetEdge> Prepared, Offset;
    TLargeArray<TBox> Boxes; // the swept box of every edge, filled once all are stored
};

// A uniform grid over the edges' swept boxes, sized by the number of edges and the extent: each
// cell lists, in ascending order, the edges whose boxes reach into it. The lists lie one after
// the other in one array (Start holds where each cell's list begins, then the total).
struct TEdgeGrid {
    double OriginX = 0, OriginY = 0, Cell = 1;
    int32_t Columns = 0, Rows = 0;
    TLargeArray<int64_t> Start;
    TLargeArray<int32_t> Entries;
    std::vector<int32_t> Wide; // edges whose boxes reach into too many cells to be entered
    int32_t Column(double x) const {
        return static_cast<int32_t>(
            std::clamp(std::floor((x - OriginX) / Cell), 0.0, static_cast<double>(Columns - 1)));
    }
    int32_t Row(double y) const {
        return static_cast<int32_t>(
            std::clamp(std::floor((y - OriginY) / Cell), 0.0, static_cast<double>(Rows - 1)));
    }
};

struct TStage1 {
    double Dw = 0;
    uint8_t OffsetSide = 1;
    double RoundStep = 0, CornerLimit = 0;
    ErrorCode Error = ErrorCode::None; // the first failure, which ends the run
    TProgress* Progress = nullptr;
    const TOffsetStore* Files = nullptr;
    double MinX = 1e6, MinY = 1e6, MaxX = -1e6, MaxY = -1e6;
    TContourStore Store;
    int32_t EdgeTotal = 0;
    TEdgeGrid Grid;

    bool Failed() const { return Error != ErrorCode::None; }
    void Widen(double x, double y) {
        MinX = std::min(MinX, x), MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y), MaxY = std::max(MaxY, y);
    }
    int32_t ContourCount() const { return static_cast<int32_t>(Store.First.size()) - 1; }
    int32_t EdgesOf(int32_t c) const {
        return Store.First[static_cast<size_t>(c) + 1] - Store.First[static_cast<size_t>(c)];
    }
    // Lists the swept box of every edge, for the grid and the per-edge work.
    void MapEdges();
};

// Corner preparation of one contour (every outer corner turning by at least the rounding step
// becomes a fan of tiny edges).
void PrepareCorners(TStage1& s, std::vector<TOffsetEdge>& c, double roundStep);
// The offset copies of the prepared edges of one contour, appended to out.
void OffsetEdges(TStage1& s, std::span<const TOffsetEdge> c, TLargeArray<TOffsetEdge>& out);

// Grid: sizes it over the extents and enters every edge's swept box, then traces every edge into
// the store's boundary and index files (the grid and tracing part of stage 1).
void BuildGrid(TStage1& s);
// The edges whose swept boxes meet edge g's, in ascending order; stamp holds an entry per edge
// (the last g that took it).
void Neighbours(const TStage1& s, int32_t g, TLargeArray<int32_t>& stamp,
                std::vector<int32_t>& out);
void TraceAllEdges(TStage1& s, TGuardedFile<TOffsetPointRecord>& points,
                   TGuardedFile<int32_t>& index);

} // namespace vumo::offset
