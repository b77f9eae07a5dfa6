// The cord's kernel: the rope swept into the grid, the strands placed at the ends of the dashes
// of every contour and swept into a second grid, and the rope kept only under the strands.
#include "relief/generators/Cord.h"

#include "kernel/ProfileShapePoints.h"
#include "relief/generators/ProfileSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr uint8_t kStrandShape = 6;

double DistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

TVectorRecord PointAt(const TVectorRecord& a, const TVectorRecord& b, double f) {
    return TVectorRecord{OpLine, float(a.X + (double(b.X) - a.X) * f),
                         float(a.Y + (double(b.Y) - a.Y) * f), 0};
}

// A strand across the direction from `from` to its point, turned further by the angle.
TCordStrand StrandAt(const TVectorRecord& from, const TVectorRecord& at, double halfLength,
                     double angleDegrees) {
    double dx = double(at.X) - from.X;
    const double dy = double(at.Y) - from.Y;
    if (std::fabs(dx) < 0.0001) dx = 0.0001;
    double a = std::atan(dy / dx);
    if (dx < 0) a += std::numbers::pi;
    a += std::numbers::pi / 2 + angleDegrees * std::numbers::pi / 180;
    const double ux = std::cos(a) * halfLength, uy = std::sin(a) * halfLength;
    return {TVectorRecord{OpMove, float(at.X - ux), float(at.Y - uy), 0},
            TVectorRecord{OpLine, float(at.X + ux), float(at.Y + uy), 0}};
}

// The ends of the dashes of one path with the points of the dash before each end (its start and
// the path's corners passed in it): the strand's direction comes from them.
struct TDashEnd {
    TVectorRecord At, Before, TwoBefore;
    bool HasTwoBefore = false;
};

void PathDashEnds(const TVectorRecord* path, int32_t count, double period,
                  std::vector<TDashEnd>& out) {
    double length = 0;
    for (int32_t i = 1; i < count; ++i) length += DistanceXY(path[i - 1], path[i]);
    if (!(length > 0)) return;
    const double k = std::nearbyint(length / period);
    const double step = k >= 2 ? length / k : period;
    const double half = step / 2;
    // Walk the path: dash j is drawn from j step to j step + half.
    double walked = 0; // path length at the start of segment i
    std::vector<TVectorRecord> dash;
    int32_t i = 1;
    bool drawing = true;
    double mark = half; // where the current stretch ends
    dash.push_back(path[0]);
    while (i < count) {
        const double seg = DistanceXY(path[i - 1], path[i]);
        const double segEnd = walked + seg;
        if (mark < segEnd) {
            const TVectorRecord p =
                PointAt(path[i - 1], path[i], seg > 0 ? (mark - walked) / seg : 0);
            if (drawing) {
                dash.push_back(p);
                const size_t n = dash.size();
                out.push_back(
                    {dash[n - 1], dash[n - 2], n >= 3 ? dash[n - 3] : dash[n - 2], n >= 3});
                dash.clear();
            } else {
                dash.assign(1, p);
            }
            drawing = !drawing;
            mark += half;
            continue;
        }
        if (drawing) dash.push_back(path[i]);
        walked = segEnd;
        ++i;
    }
    // A dash cut short by the path's end ends there.
    if (drawing && dash.size() >= 2 && DistanceXY(dash.front(), dash.back()) > 0) {
        const size_t n = dash.size();
        out.push_back({dash[n - 1], dash[n - 2], n >= 3 ? dash[n - 3] : dash[n - 2], n >= 3});
    }
}

} // namespace

TCordSizes CordStrandSizes(float profileLength, const TCordSettings& s) {
    const double l = profileLength, p = s.StrandSize;
    TCordSizes z;
    z.HalfLength = float(std::max(0.01, l - p * l / 100));
    const double spacing = std::max(0.01, double(s.StrandSpacing) / 100 * p * l / 50);
    z.Period = float(std::max(l / 10, p * l / 50 + spacing));
    z.Height = float(std::max(0.01, p * l / 100));
    return z;
}

std::vector<TCordStrand> PlaceCordStrands(const std::vector<TVectorRecord>& records,
                                          const TCordSizes& sizes, float angleDegrees) {
    std::vector<TDashEnd> ends;
    if (!(sizes.Period > 0)) return {};
    size_t start = 0;
    for (size_t i = 1; i <= records.size(); ++i) {
        if (i < records.size() && records[i].Op != OpMove) continue;
        PathDashEnds(records.data() + start, int32_t(i - start), sizes.Period, ends);
        start = i;
    }
    std::vector<TCordStrand> strands;
    const double near = double(sizes.Period) / 20;
    for (size_t i = 0; i < ends.size(); ++i) {
        const TDashEnd& e = ends[i];
        // The last dash closes the list: it gets a strand only well away from the one before.
        if (i + 1 == ends.size() && i > 0 &&
            DistanceXY(ends[i - 1].At, e.At) < 0.9 * double(sizes.Period))
            break;
        const TVectorRecord& from =
            DistanceXY(e.Before, e.At) < near && e.HasTwoBefore ? e.TwoBefore : e.Before;
        strands.push_back(StrandAt(from, e.At, sizes.HalfLength, angleDegrees));
    }
    return strands;
}

TCordError RasterizeCordGrid(const std::vector<TVectorRecord>& records, const TProfileCurve& rope,
                             const TCordSettings& s, TGeneratorGrid& grid, TProgress& progress) {
    if (ProfileCurveEmpty(rope)) return TCordError::NoProfile;
    TSweepSettings ropeSet;
    ropeSet.RoundEnds = true;
    ropeSet.Offset = s.BaseHeight;
    if (SweepProfileAlongPath(records.data(), int32_t(records.size()), rope, ropeSet, grid,
                              progress) != TSweepEnd::Done)
        return TCordError::Cancelled;

    const TCordSizes sizes = CordStrandSizes(rope.Length, s);
    TProfileCurve strand;
    BuildProfileCurveFromShape(kStrandShape, strand, 1, 1, sizes.Height, 0);
    TGeneratorGrid strands;
    strands.Header = grid.Header;
    strands.Rows = grid.Rows, strands.Columns = grid.Columns;
    strands.Cells.assign(grid.Cells.size(), kEmptyReliefHeight);
    const TSweepSettings strandSet;
    for (const TCordStrand& c : PlaceCordStrands(records, sizes, s.StrandAngle)) {
        StampProfileDisc(c.Start, strand, strandSet, strands);
        SweepProfileSegment(c.Start, c.End, true, strand, strandSet, strands);
        if (progress.Cancelled()) return TCordError::Cancelled;
    }
    // The rope stays only under the strands, raised by them.
    for (size_t i = 0; i < grid.Cells.size(); ++i) {
        int16_t& v = grid.Cells[i];
        if (v == kEmptyReliefHeight) continue;
        const int16_t add = strands.Cells[i];
        v = add == kEmptyReliefHeight ? kEmptyReliefHeight
                                      : int16_t(std::clamp(int32_t(v) + add, -32766, 32767));
    }
    return TCordError::None;
}

} // namespace vumo
