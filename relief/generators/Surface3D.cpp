// The 3D surface's kernels: the body of walls and face built from the contours and turned, the
// relief patch turned cell by cell, and the scan fill of turned polygons with their heights.
#include "relief/generators/Surface3D.h"

#include "kernel/PointRotation.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vumo {

namespace {

constexpr double kRadiansPerDegree = kPi / 180;
constexpr size_t kCrossingRoom = 10001;

bool IsLine(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The line records, each run of them behind the move that came last before it.
std::vector<TVectorRecord> CompactLines(const std::vector<TVectorRecord>& in) {
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    const TVectorRecord* move = nullptr;
    bool inRun = false;
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            move = &r;
            inRun = false;
        } else if (IsLine(r.Op)) {
            if (!inRun && move != nullptr) out.push_back(*move);
            inRun = true;
            out.push_back(r);
        }
    }
    return out;
}

void Turn(TVectorRecord& r, const TVectorRecord& centre, const TSurface3DSettings& s) {
    float x = r.X, y = r.Y, z = r.Z;
    RotatePointXYThenYZ(x, y, z, centre, float(s.TurnAngle * kRadiansPerDegree),
                        float(s.TiltAngle * kRadiansPerDegree));
    r.X = x, r.Y = y, r.Z = z;
}

TExtentsPairH2R XYBounds(const TVectorRecord* records, size_t count) {
    TExtentsPairH2R b{{0, 1e30f, 1e30f}, {0, -1e30f, -1e30f}};
    for (size_t k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        if (r.Op == kSurfaceFaceOp) continue;
        b.Min.X = std::min(+b.Min.X, +r.X), b.Max.X = std::max(+b.Max.X, +r.X);
        b.Min.Y = std::min(+b.Min.Y, +r.Y), b.Max.Y = std::max(+b.Max.Y, +r.Y);
    }
    return b;
}

int16_t GridValue(double mm, float zStep) {
    const double v = RoundHalfEven(mm / zStep);
    // -32767 marks an empty point: the lowest value stays one above it.
    return int16_t(std::clamp(v == v ? v : 0.0, -32766.0, 32767.0));
}

struct TCrossing {
    double X, Z;
    size_t Order;
};

} // namespace

std::vector<TVectorRecord> TurnedSurface3DBody(const std::vector<TVectorRecord>& selection,
                                               const TSurface3DSettings& s,
                                               TVectorRecord (&reference)[3]) {
    std::vector<TVectorRecord> body;
    if (selection.size() < 2) return body;
    std::vector<TVectorRecord> input = CompactLines(selection);
    const float h = s.HeightFactor;
    body.reserve(input.size() * 7 + 4);
    for (size_t k = 1; k < input.size(); ++k) {
        TVectorRecord& r = input[k];
        if (!IsLine(r.Op)) continue;
        const TVectorRecord& p = input[k - 1];
        body.push_back({OpMove, p.X, p.Y, 0});
        body.push_back({OpLine, p.X, p.Y, 0});
        body.push_back({OpLine, r.X, r.Y, 0});
        body.push_back({OpLine, r.X, r.Y, h});
        body.push_back({OpLine, p.X, p.Y, h});
        body.push_back({OpLine, p.X, p.Y, 0});
        r.Op = OpLine;
    }
    for (TVectorRecord& r : input) r.Z = 0;
    if (s.Form == SurfaceWallsAndFace) {
        body.push_back({kSurfaceFaceOp, 0, 0, 0});
        body.insert(body.end(), input.begin(), input.end());
    }

    // The centre of the line records' bounds, Z counted from 0; a span under 1 mm is widened.
    float x0 = 100000, x1 = -100000, y0 = 100000, y1 = -100000, z0 = 0, z1 = 0;
    for (const TVectorRecord& r : body) {
        if (!IsLine(r.Op)) continue;
        x0 = std::min(+x0, +r.X), x1 = std::max(+x1, +r.X);
        y0 = std::min(+y0, +r.Y), y1 = std::max(+y1, +r.Y);
        z0 = std::min(+z0, +r.Z), z1 = std::max(+z1, +r.Z);
    }
    if (x1 - x0 < 1) x0 -= 0.5f, x1 += 0.5f;
    if (y1 - y0 < 1) y0 -= 0.5f, y1 += 0.5f;
    const TVectorRecord centre{OpLine, (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
    reference[0] = {kSurfaceReferenceOp, x0, y1, h};
    reference[1] = {kSurfaceReferenceOp, x1, y1, h};
    reference[2] = {kSurfaceReferenceOp, (x0 + x1) / 2, y0, h};

    float highest = -99999;
    for (TVectorRecord& r : body) {
        if (r.Op == kSurfaceFaceOp) continue;
        if (r.Op == OpMove) r.Z = 0;
        Turn(r, centre, s);
        if (r.Op != OpMove) highest = std::max(+highest, +r.Z);
    }
    for (TVectorRecord& r : reference) {
        Turn(r, centre, s);
        highest = std::max(+highest, +r.Z);
    }
    for (TVectorRecord& r : body)
        if (r.Op != kSurfaceFaceOp) r.Z = highest - r.Z;
    for (TVectorRecord& r : reference) r.Z = highest - r.Z;
    return body;
}

TSurfacePlane PlaneOfReferencePoints(const TVectorRecord (&reference)[3],
                                     const TExtentsPairH2R& box) {
    TSurfacePlane plane;
    TH2RRecord p[3];
    for (int k = 0; k < 3; ++k) p[k] = {OpLine, reference[k].X, reference[k].Y};
    float riseX = 0, riseY = 0;
    PlaneRiseAcrossBox(p[0], p[1], p[2], reference[0].Z, reference[1].Z, reference[2].Z, box.Min,
                       box.Max, riseX, riseY, plane.Valid);
    if (!plane.Valid) return plane;
    const double spanX = double(box.Max.X) - box.Min.X, spanY = double(box.Max.Y) - box.Min.Y;
    plane.SX = spanX > 0 ? riseX / spanX : 0;
    plane.SY = spanY > 0 ? riseY / spanY : 0;
    plane.C = reference[0].Z - (plane.SX * reference[0].X + plane.SY * reference[0].Y);
    return plane;
}

void LaySurfaceFlat(std::vector<TVectorRecord>& records, const TVectorRecord (&reference)[3],
                    const TExtentsPairH2R& box) {
    const TSurfacePlane plane = PlaneOfReferencePoints(reference, box);
    if (!plane.Valid) return;
    for (TVectorRecord& r : records)
        if (r.Op != kSurfaceFaceOp) r.Z = float(r.Z - (plane.SX * r.X + plane.SY * r.Y + plane.C));
}

std::vector<TVectorRecord> BuildSurface3DBody(const std::vector<TVectorRecord>& selection,
                                              const TSurface3DSettings& s) {
    TVectorRecord reference[3];
    std::vector<TVectorRecord> body = TurnedSurface3DBody(selection, s, reference);
    if (body.empty()) return body;
    if (s.LayFlat) {
        // The box of the body and its reference points, so that the plane always meets it.
        TExtentsPairH2R box = XYBounds(body.data(), body.size());
        for (const TVectorRecord& r : reference) {
            box.Min.X = std::min(+box.Min.X, +r.X), box.Max.X = std::max(+box.Max.X, +r.X);
            box.Min.Y = std::min(+box.Min.Y, +r.Y), box.Max.Y = std::max(+box.Max.Y, +r.Y);
        }
        LaySurfaceFlat(body, reference, box);
    }
    for (TVectorRecord& r : body)
        if (r.Op == OpMove || IsLine(r.Op)) r.Z = r.Z * s.ZScale + s.BaseHeight;
    return body;
}

TGeneratorInputError FillSurfacePolygon(TGeneratorGrid& grid, const TVectorRecord* records,
                                        int32_t count, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    if (count < 2 || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0) ||
        !(h.ZStep > 0))
        return TGeneratorInputError::None;
    const TExtentsPairH2R bounds = XYBounds(records, size_t(count));
    if (!(bounds.Max.Y >= bounds.Min.Y)) return TGeneratorInputError::None;
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, bounds);
    // Lines above the grid would only be left out: the scan starts at its top row.
    const float top = h.OriginY + float(grid.Rows - 1) * h.PitchY + 0.1f * h.PitchY;
    if (first > top) first = top;
    const double lower = double(h.PitchY) / 20;
    std::vector<TCrossing> crossings;
    crossings.reserve(kCrossingRoom);
    for (float y = first;;) {
        bool found = false;
        for (int attempt = 0; attempt < 11 && !found; ++attempt) {
            const double at = double(y) - attempt * lower;
            crossings.clear();
            bool onVertex = false;
            for (int32_t k = 0; k < count && crossings.size() < kCrossingRoom; ++k) {
                const TVectorRecord& a = records[k];
                if (double(a.Y) == at) onVertex = true;
                if (k + 1 >= count || records[k + 1].Op == OpMove) continue;
                const TVectorRecord& b = records[k + 1];
                if (a.Y == b.Y) continue;
                const double t = (at - a.Y) / (double(b.Y) - a.Y);
                if (t > 0 && t < 1)
                    crossings.push_back({a.X + t * (double(b.X) - a.X),
                                         a.Z + t * (double(b.Z) - a.Z), crossings.size()});
            }
            found = !onVertex && crossings.size() % 2 == 0 && crossings.size() < kCrossingRoom;
        }
        const double rowAt = RoundHalfEven((double(y) - h.OriginY) / h.PitchY);
        if (found && !crossings.empty() && rowAt >= 0 && rowAt < grid.Rows) {
            int16_t* row = grid.Row(int32_t(rowAt));
            // From the largest X down; of equal ones the later first.
            std::sort(crossings.begin(), crossings.end(),
                      [](const TCrossing& a, const TCrossing& b) {
                          return a.X != b.X ? a.X > b.X : a.Order > b.Order;
                      });
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const TCrossing& right = crossings[k];
                const TCrossing& left = crossings[k + 1];
                const double i0 = RoundHalfEven((left.X - h.OriginX) / h.PitchX);
                const double i1 = RoundHalfEven((right.X - h.OriginX) / h.PitchX);
                if (!(i0 < grid.Columns) || !(i1 >= 0)) continue;
                const double slope = i1 > i0 ? (right.Z - left.Z) / (i1 - i0) : 0;
                const int32_t from = int32_t(std::max(i0, 0.0));
                const int32_t to = int32_t(std::min(i1, double(grid.Columns - 1)));
                for (int32_t c = from; c <= to; ++c) {
                    const int16_t v = GridValue(left.Z + slope * (c - i0), h.ZStep);
                    if (v > row[c]) row[c] = v;
                }
            }
            if (progress.Cancelled()) return TGeneratorInputError::Cancelled;
        }
        const float next = y - h.PitchY;
        if (!(next >= last) || !(next < y)) break;
        y = next;
    }
    return TGeneratorInputError::None;
}

TGeneratorInputError FillSurface3DBody(TGeneratorGrid& grid, const std::vector<TVectorRecord>& body,
                                       TProgress& progress) {
    const int32_t n = int32_t(body.size());
    auto fill = [&](int32_t from, int32_t to) {
        if (to - from <= 3) return TGeneratorInputError::None;
        return FillSurfacePolygon(grid, body.data() + from, to - from, progress);
    };
    int32_t start = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (body[size_t(k)].Op == kSurfaceFaceOp) {
            if (const auto e = fill(start, k); e != TGeneratorInputError::None) return e;
            return fill(k + 1, n);
        }
        if (body[size_t(k)].Op == OpMove && k > start) {
            if (const auto e = fill(start, k); e != TGeneratorInputError::None) return e;
            start = k;
        }
    }
    return fill(start, n);
}

namespace {

// The patch's centre (the middle of its corners, heights with the Z offset) and its corners.
TVectorRecord PatchCentre(const TReliefHeader& h, TExtentsPair& corners) {
    GetReliefHeaderExtents(h, corners, true);
    return {OpLine, (corners.Min.X + corners.Max.X) / 2, (corners.Min.Y + corners.Max.Y) / 2,
            (corners.Min.Z + corners.Max.Z) / 2};
}

// Every cell of the patch that has a point inside the contours, as five records (its corners
// from the upper left round to it again, a missing or negative point at height 0) with the
// heights times the factor, turned about the centre; visit returns false to stop.
bool ForEachTurnedPatchCell(const TReliefGrid& patch, const TSurface3DSettings& s, double factor,
                            const TVectorRecord& centre,
                            const std::function<bool(TVectorRecord (&quad)[5])>& visit) {
    const TReliefHeader& ph = patch.Header;
    const int32_t rows = int32_t(patch.Rows.size());
    const int32_t columns = rows > 0 ? int32_t(patch.Rows[0].size()) : 0;
    auto height = [&](int32_t r, int32_t c, bool& set) {
        int16_t v = 0;
        if (r >= 0 && r < rows && c >= 0 && c < columns) {
            v = patch.Rows[size_t(r)][size_t(c)];
            set = set || v >= 0;
        }
        return double(ph.ZOffset) + double(ph.ZStep) * std::max<int16_t>(v, 0);
    };
    TVectorRecord quad[5];
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 1; c <= columns; ++c) {
            const int32_t at[5][2] = {
                {r - 1, c - 1}, {r - 1, c}, {r, c}, {r, c - 1}, {r - 1, c - 1}};
            bool set = false;
            for (int k = 0; k < 5; ++k) {
                const int32_t pr = at[k][0], pc = at[k][1];
                const double z = height(pr, pc, set);
                quad[k] = {uint8_t(k == 0 ? kSurfaceReferenceOp : OpLine3D),
                           float(double(ph.OriginX) + double(pc) * ph.PitchX),
                           float(double(ph.OriginY) + double(ph.Rows - 1 - pr) * ph.PitchY),
                           float(z * factor)};
            }
            if (!set) continue;
            for (TVectorRecord& q : quad) Turn(q, centre, s);
            if (!visit(quad)) return false;
        }
    }
    return true;
}

} // namespace

TGeneratorInputError RasterizeSurface3DPatch(TGeneratorGrid& grid, const TReliefGrid& patch,
                                             const TSurface3DSettings& s, TProgress& progress) {
    if (patch.Rows.empty() || patch.Rows[0].empty()) return TGeneratorInputError::None;
    TExtentsPair corners{};
    const TVectorRecord centre = PatchCentre(patch.Header, corners);
    TVectorRecord reference[3] = {
        {kSurfaceReferenceOp, corners.Min.X, corners.Max.Y, 0},
        {kSurfaceReferenceOp, corners.Max.X, corners.Max.Y, 0},
        {kSurfaceReferenceOp, (corners.Min.X + corners.Max.X) / 2, corners.Min.Y, 0}};
    for (TVectorRecord& r : reference) Turn(r, centre, s);
    // One plane for the whole patch, so that every cell is laid flat alike.
    TSurfacePlane plane;
    if (s.LayFlat) {
        TExtentsPairH2R box = XYBounds(reference, 3);
        box.Min.X = std::min(+box.Min.X, +corners.Min.X),
        box.Max.X = std::max(+box.Max.X, +corners.Max.X);
        box.Min.Y = std::min(+box.Min.Y, +corners.Min.Y),
        box.Max.Y = std::max(+box.Max.Y, +corners.Max.Y);
        plane = PlaneOfReferencePoints(reference, box);
    }
    TGeneratorInputError e = TGeneratorInputError::None;
    ForEachTurnedPatchCell(patch, s, s.HeightFactor, centre, [&](TVectorRecord(&quad)[5]) {
        for (TVectorRecord& q : quad) {
            if (plane.Valid) q.Z = float(q.Z - (plane.SX * q.X + plane.SY * q.Y + plane.C));
            q.Z += s.BaseHeight;
        }
        e = FillSurfacePolygon(grid, quad, 5, progress);
        return e == TGeneratorInputError::None;
    });
    return e;
}

std::vector<TVectorRecord> TurnedSurfacePatchCells(const TReliefGrid& patch,
                                                   const TSurface3DSettings& s) {
    std::vector<TVectorRecord> cells;
    if (patch.Rows.empty() || patch.Rows[0].empty()) return cells;
    TExtentsPair corners{};
    const TVectorRecord centre = PatchCentre(patch.Header, corners);
    ForEachTurnedPatchCell(patch, s, -double(s.HeightFactor), centre, [&](TVectorRecord(&quad)[5]) {
        quad[0].Op = OpMove;
        cells.insert(cells.end(), quad, quad + 5);
        return true;
    });
    return cells;
}

} // namespace vumo
