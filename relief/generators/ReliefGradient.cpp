// The gradient generator's kernel: the marks split the contour into reference and contour
// records, the scan lines give the points inside, and every point takes its height from the ray
// out of its nearest reference point.
#include "relief/generators/ReliefGradient.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/CellWalk.h"
#include "relief/core/ReliefCombine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vumo {

namespace {

constexpr float kStartMarkZ = -1.0f;
constexpr float kEndMarkZ = -2.0f;

struct TPlanePoint {
    double X, Y, Z;
};

// A point of a list and the step to the next point (zero for the last), in the doubles every
// point's height works with, worked out once for all points.
struct TSegment {
    double AX, AY, Z;
    double EX = 0, EY = 0, DZ = 0, Length2 = 0;
};

std::vector<TSegment> Segments(const std::vector<TVectorRecord>& r) {
    std::vector<TSegment> s(r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        TSegment& e = s[i];
        e.AX = r[i].X, e.AY = r[i].Y, e.Z = r[i].Z;
        if (i + 1 == r.size()) break;
        e.EX = double(r[i + 1].X) - e.AX, e.EY = double(r[i + 1].Y) - e.AY;
        e.DZ = double(r[i + 1].Z) - r[i].Z;
        e.Length2 = e.EX * e.EX + e.EY * e.EY;
    }
    return s;
}

// The contour's edges bucketed by square cells, so that a ray meets only the edges of the cells
// it passes through. An edge lies in every cell that comes within Margin of it, so a walk that
// rounds past a cell's corner still meets it in the cell beside.
struct TEdgeCells {
    double X0 = 0, Y0 = 0, Cell = 1, Margin = 0;
    int32_t NX = 0, NY = 0;
    std::vector<uint32_t> First; // cell c holds Edges[First[c] .. First[c + 1])
    std::vector<uint32_t> Edges;

    explicit TEdgeCells(const std::vector<TSegment>& k) {
        const size_t n = k.size() - 1;
        double x1 = k[0].AX, y1 = k[0].AY, x2 = x1, y2 = y1;
        for (const TSegment& e : k) {
            x1 = std::min(x1, e.AX), x2 = std::max(x2, e.AX);
            y1 = std::min(y1, e.AY), y2 = std::max(y2, e.AY);
        }
        const double extent = std::max({x2 - x1, y2 - y1, 1e-3});
        Margin = extent * 1e-7;
        X0 = x1 - 2 * Margin, Y0 = y1 - 2 * Margin;
        // About four cells an edge over the square of the larger side.
        const double side = std::clamp(std::ceil(2 * std::sqrt(double(n))), 1.0, 1024.0);
        Cell = (extent + 4 * Margin) / side;
        NX = std::clamp(int32_t(std::ceil((x2 - x1 + 4 * Margin) / Cell)), 1, 1024);
        NY = std::clamp(int32_t(std::ceil((y2 - y1 + 4 * Margin) / Cell)), 1, 1024);
        std::vector<uint32_t> count(size_t(NX) * NY + 1, 0);
        auto each = [&](auto&& put) {
            for (size_t i = 0; i < n; ++i) ForCells(k[i], [&](size_t c) { put(c, uint32_t(i)); });
        };
        each([&](size_t c, uint32_t) { ++count[c + 1]; });
        for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
        First = count;
        Edges.resize(count.back());
        each([&](size_t c, uint32_t i) { Edges[count[c]++] = i; });
    }

    int32_t ColumnOf(double x) const {
        return std::clamp(int32_t(std::floor((x - X0) / Cell)), 0, NX - 1);
    }
    int32_t RowOf(double y) const {
        return std::clamp(int32_t(std::floor((y - Y0) / Cell)), 0, NY - 1);
    }

    // The cells within Margin of the edge from e: column by column, the rows its stretch in that
    // column spans.
    template <typename F> void ForCells(const TSegment& e, F&& put) const {
        const double bx = e.AX + e.EX, by = e.AY + e.EY;
        const double xa = std::min(e.AX, bx) - Margin, xb = std::max(e.AX, bx) + Margin;
        const double ya = std::min(e.AY, by) - Margin, yb = std::max(e.AY, by) + Margin;
        const bool steep = std::fabs(e.EX) <= std::fabs(e.EY) * 1e-3;
        const double slope = steep ? 0 : e.EY / e.EX;
        const double widen = Margin * (1 + std::fabs(slope));
        for (int32_t cx = ColumnOf(xa), last = ColumnOf(xb); cx <= last; ++cx) {
            double lo = ya, hi = yb;
            if (!steep) {
                const double l = std::max(xa, X0 + cx * Cell),
                             r = std::min(xb, X0 + (cx + 1) * Cell);
                const double yl = e.AY + (l - e.AX) * slope, yr = e.AY + (r - e.AX) * slope;
                lo = std::max(lo, std::min(yl, yr) - widen),
                hi = std::min(hi, std::max(yl, yr) + widen);
            }
            for (int32_t cy = RowOf(lo), top = RowOf(hi); cy <= top; ++cy)
                put(size_t(cy) * NX + size_t(cx));
        }
    }
};

// Below this many contour edges a ray tries them all: the cells would cost more than they save.
constexpr size_t kEdgeCellsFrom = 24;

// The two lists as the height of a point takes them; with cells, the contour's edges bucketed.
struct TGradientShape {
    std::vector<TSegment> Reference, Contour;
    std::optional<TEdgeCells> Cells;
    TGradientShape(const TGradientLists& lists, bool withCells)
        : Reference(Segments(lists.Reference)), Contour(Segments(lists.Contour)) {
        if (withCells && Contour.size() > kEdgeCellsFrom) Cells.emplace(Contour);
    }
};

// The nearest reference point: one record is the point itself; otherwise the nearest of the
// vertices and of the feet on the edges that fall within their edge (only a strictly nearer
// candidate replaces the best, the first record being the first best).
TPlanePoint NearestReference(const std::vector<TSegment>& ref, double px, double py) {
    TPlanePoint best{ref[0].AX, ref[0].AY, ref[0].Z};
    if (ref.size() == 1) return best;
    double bestD = std::hypot(px - best.X, py - best.Y);
    auto take = [&](double x, double y, double z) {
        const double d = std::hypot(px - x, py - y);
        if (d < bestD) bestD = d, best = {x, y, z};
    };
    for (size_t i = 0; i < ref.size(); ++i) {
        const TSegment& e = ref[i];
        take(e.AX, e.AY, e.Z);
        if (i + 1 == ref.size()) break;
        if (!(e.Length2 > 0)) continue;
        const double u = ((px - e.AX) * e.EX + (py - e.AY) * e.EY) / e.Length2;
        if (u < 0 || u > 1) continue;
        take(e.AX + u * e.EX, e.AY + u * e.EY, e.Z + u * e.DZ);
    }
    return best;
}

double HeightAt(const TGradientShape& shape, double px, double py) {
    const TPlanePoint r = NearestReference(shape.Reference, px, py);
    const double dx = px - r.X, dy = py - r.Y;
    const double distance = std::hypot(dx, dy);
    // A point on the reference itself carries the reference height (the ray has no direction).
    if (distance < 0.001) return r.Z;
    TPlanePoint c{};
    bool found = false;
    const std::vector<TSegment>& k = shape.Contour;
    if (k.size() == 1) {
        c = {k[0].AX, k[0].AY, k[0].Z};
        found = true;
    } else {
        const TVectorRecord at{OpLine, float(r.X), float(r.Y), 0};
        double best = 9999;
        size_t bestEdge = 0;
        // The nearest crossing to the point; of equally near ones, the first edge's.
        auto cross = [&](size_t i) {
            const TSegment& e = k[i];
            const double den = dx * e.EY - dy * e.EX;
            if (den == 0) return; // parallel
            const double wx = e.AX - r.X, wy = e.AY - r.Y;
            const double u = (wx * dy - wy * dx) / den; // along the edge
            if (u < 0 || u > 1) return;
            const double t = (wx * e.EY - wy * e.EX) / den; // along the ray, 1 at the point
            if (t < 0) return;
            const double cx = e.AX + u * e.EX, cy = e.AY + u * e.EY;
            if (SamePointXY(TVectorRecord{OpLine, float(cx), float(cy), 0}, at)) return;
            const double d = std::hypot(cx - px, cy - py);
            if (d < best || (d == best && found && i < bestEdge)) {
                best = d, bestEdge = i;
                c = {cx, cy, e.Z + u * e.DZ};
                found = true;
            }
        };
        if (!shape.Cells) {
            for (size_t i = 0; i + 1 < k.size(); ++i) cross(i);
        } else {
            // Out from the point along the ray and back towards the reference, each walk ending
            // where its cells lie farther than the nearest crossing found.
            const TEdgeCells& g = *shape.Cells;
            const double ux = dx / distance, uy = dy / distance;
            auto visit = [&](int32_t column, int32_t row, double s) {
                if (s > best + g.Margin) return false;
                const size_t cell = size_t(row) * size_t(g.NX) + size_t(column);
                for (uint32_t j = g.First[cell]; j < g.First[cell + 1]; ++j) cross(g.Edges[j]);
                return true;
            };
            WalkCellsAlongLine(g.X0, g.Y0, g.Cell, g.NX, g.NY, px, py, ux, uy, 1e300, visit);
            WalkCellsAlongLine(g.X0, g.Y0, g.Cell, g.NX, g.NY, px, py, -ux, -uy,
                               distance + g.Margin, visit);
        }
    }
    if (!found || c.Z < 0) return 0;
    const double length = std::hypot(c.X - r.X, c.Y - r.Y);
    if (!(length > 0)) return r.Z;
    return r.Z + (c.Z - r.Z) * distance / length;
}

} // namespace

void SplitGradientRecords(const TVectorRecord* records, int32_t count, float referenceHeight,
                          float contourHeight, TGradientLists& lists) {
    lists.Contour.clear();
    lists.Reference.clear();
    int phase = 0; // 0 before the start mark, 1 between the marks, 2 after the end mark
    const int32_t n = std::min(std::max(count, 0), kGradientRecordCap);
    for (int32_t i = 0; i < n; ++i) {
        TVectorRecord r = records[i];
        if (r.Z == kStartMarkZ && phase == 0) {
            phase = 1;
            continue;
        }
        if (r.Z == kEndMarkZ && phase == 1) {
            phase = 2;
            continue;
        }
        if (r.Op == OpLine3D) r.Op = OpLine;
        r.Z = phase == 1 ? referenceHeight : contourHeight;
        lists.Contour.push_back(r);
        if (phase == 1) lists.Reference.push_back(r);
    }
    GetRecordListBounds(lists.Contour.data(), int32_t(lists.Contour.size()), lists.Bounds);
}

double GradientHeightAt(const TGradientLists& lists, double px, double py) {
    if (lists.Reference.empty() || lists.Contour.empty()) return 0;
    return HeightAt(TGradientShape(lists, false), px, py);
}

TGeneratorInputError RasterizeGradientGrid(TGeneratorGrid& grid, const TGradientLists& lists,
                                           TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    if (lists.Reference.empty() || lists.Contour.size() < 2) return TGeneratorInputError::None;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    const TGradientShape shape(lists, true);
    return ScanContourRows(grid, lists.Contour.data(), int32_t(lists.Contour.size()), lists.Bounds,
                           TRowScanCrossingRule::Fail, progress, threads,
                           [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
                               for (const TColumnSpan& s : spans)
                                   for (int32_t col = s.First; col <= s.Last; ++col) {
                                       const double x = double(col) * h.PitchX + h.OriginX;
                                       const double height = HeightAt(shape, x, y);
                                       if (!(height >= kGradientLeastHeight)) continue;
                                       const double v =
                                           std::min(RoundHalfEven(height / h.ZStep), 32767.0);
                                       if (v > row[col]) row[col] = int16_t(v);
                                   }
                           });
}

// ---- The selection and its reference marks ------------------------------------------------------

void PrepareGradientSelection(std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> kept;
    kept.reserve(records.size());
    for (TVectorRecord r : records) {
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        if (r.Op == OpLine3D) r.Op = OpLine;
        r.Z = 0;
        if (!kept.empty() && SamePointXY(kept.back(), r)) continue;
        kept.push_back(r);
    }
    records.swap(kept);
}

namespace {

bool IsMark(const TVectorRecord& r) {
    return r.Z == kStartMarkZ || r.Z == kEndMarkZ;
}

TVectorRecord Mark(const TVectorRecord& at, float z) {
    return {OpLine3D, at.X, at.Y, z};
}

// The start record turned into a line behind a new start at the last point: the first vertex is
// then no longer the path's start.
void TurnStartInward(std::vector<TVectorRecord>& r) {
    TVectorRecord start = r.back();
    start.Op = OpMove;
    r[0].Op = OpLine;
    r.insert(r.begin(), start);
}

// The first record dropped, the second the new start, and a line back to it closing the path: the
// last vertex is then no longer the path's end.
void TurnEndInward(std::vector<TVectorRecord>& r) {
    r.erase(r.begin());
    r[0].Op = OpMove;
    TVectorRecord close = r[0];
    close.Op = OpLine;
    r.push_back(close);
}

} // namespace

bool GradientReferencePickable(const std::vector<TVectorRecord>& records) {
    return records.size() > 3 && SamePointXY(records.front(), records.back());
}

bool ClearGradientMarks(std::vector<TVectorRecord>& records) {
    const TVectorRecord* start = nullptr;
    bool point = false;
    for (const TVectorRecord& r : records) {
        if (r.Z == kStartMarkZ) start = &r;
        if (r.Z == kEndMarkZ && start != nullptr && SamePointXY(*start, r)) point = true;
    }
    std::erase_if(records, IsMark);
    return point;
}

uint8_t GradientReferenceKind(const std::vector<TVectorRecord>& records) {
    int32_t inside = -1;
    for (const TVectorRecord& r : records) {
        if (r.Z == kStartMarkZ)
            inside = 0;
        else if (r.Z == kEndMarkZ)
            return uint8_t(std::clamp(inside, 0, 3));
        else if (inside >= 0)
            ++inside;
    }
    return 0;
}

bool MarkGradientVertex(std::vector<TVectorRecord>& r, int32_t v) {
    if (!GradientReferencePickable(r) || v < 0 || v >= int32_t(r.size())) return false;
    if (v == 0)
        TurnStartInward(r), v = 1;
    else if (v == int32_t(r.size()) - 1)
        TurnEndInward(r), v -= 1;
    const TVectorRecord at = r[size_t(v)];
    r.insert(r.begin() + v + 1, Mark(at, kEndMarkZ));
    r.insert(r.begin() + v, Mark(at, kStartMarkZ));
    return true;
}

bool MarkGradientRun(std::vector<TVectorRecord>& r, int32_t first, int32_t last) {
    const int32_t n = int32_t(r.size());
    if (!GradientReferencePickable(r) || first < 1 || last < 1 || first >= n || last >= n)
        return false;
    if (last < first) {
        // The run goes over the path's end: the path is turned to start at the first edge's start.
        std::vector<TVectorRecord> turned;
        turned.reserve(r.size());
        TVectorRecord start = r[size_t(first - 1)];
        start.Op = OpMove;
        turned.push_back(start);
        for (int32_t i = first; i < n; ++i) turned.push_back(r[size_t(i)]);
        for (int32_t i = 1; i < first; ++i) turned.push_back(r[size_t(i)]);
        for (TVectorRecord& t : turned)
            if (&t != &turned.front()) t.Op = OpLine;
        last += n - first;
        first = 1;
        r.swap(turned);
    } else if (first == 1) {
        TurnStartInward(r), ++first, ++last;
    }
    if (last == int32_t(r.size()) - 1) TurnEndInward(r), --first, --last;
    const TVectorRecord from = r[size_t(first - 1)], to = r[size_t(last)];
    r.insert(r.begin() + last + 1, Mark(to, kEndMarkZ));
    r.insert(r.begin() + first - 1, Mark(from, kStartMarkZ));
    return true;
}

bool MarkGradientEdge(std::vector<TVectorRecord>& r, int32_t e) {
    return MarkGradientRun(r, e, e);
}

} // namespace vumo
