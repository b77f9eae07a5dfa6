// The gradient generator's kernel: the marks split the contour into reference and contour
// records, the scan lines give the points inside, and every point takes its height from the ray
// out of its nearest reference point.
#include "relief/generators/ReliefGradient.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/ReliefCombine.h"

#include <algorithm>
#include <cmath>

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

// The two lists as the height of a point takes them.
struct TGradientShape {
    std::vector<TSegment> Reference, Contour;
    explicit TGradientShape(const TGradientLists& lists)
        : Reference(Segments(lists.Reference)), Contour(Segments(lists.Contour)) {}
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
        for (size_t i = 0; i + 1 < k.size(); ++i) {
            const TSegment& e = k[i];
            const double den = dx * e.EY - dy * e.EX;
            if (den == 0) continue; // parallel
            const double wx = e.AX - r.X, wy = e.AY - r.Y;
            const double u = (wx * dy - wy * dx) / den; // along the edge
            if (u < 0 || u > 1) continue;
            const double t = (wx * e.EY - wy * e.EX) / den; // along the ray, 1 at the point
            if (t < 0) continue;
            const double cx = e.AX + u * e.EX, cy = e.AY + u * e.EY;
            if (SamePointXY(TVectorRecord{OpLine, float(cx), float(cy), 0}, at)) continue;
            const double d = std::hypot(cx - px, cy - py);
            if (d < best) {
                best = d;
                c = {cx, cy, e.Z + u * e.DZ};
                found = true;
            }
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
    return HeightAt(TGradientShape(lists), px, py);
}

TGeneratorInputError RasterizeGradientGrid(TGeneratorGrid& grid, const TGradientLists& lists,
                                           TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    if (lists.Reference.empty() || lists.Contour.size() < 2) return TGeneratorInputError::None;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    const TGradientShape shape(lists);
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
