// The slope's kernels: the contours scanned row by row, each span inside them filled with the
// plane through three corners or with the surface ruled between the four corners' edges.
#include "relief/generators/Slope.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vumo {

namespace {

int16_t SlopeSteps(double z, float zStep) {
    const double v = RoundHalfEven(z / zStep);
    return int16_t(v == v ? std::clamp(v, -32766.0, 32767.0) : 0.0);
}

bool IsZeroCorner(const TVectorRecord& p) {
    return p.X == 0 && p.Y == 0 && p.Z == 0;
}

// A span of one row between the crossings xl < xr: its first and last column (a start left of
// the grid at column 0, an end right of it at the last column), and the X the span's ends stand
// for there (the column's own X where the grid cut the span). False when the span misses the
// grid.
struct TSlopeSpan {
    int32_t First, Last;
    double XFirst, XLast;
};
bool SlopeSpan(const TGeneratorGrid& grid, double xl, double xr, TSlopeSpan& s) {
    const TReliefHeader& h = grid.Header;
    double c1 = RoundHalfEven((xl - h.OriginX) / h.PitchX);
    double c2 = RoundHalfEven((xr - h.OriginX) / h.PitchX);
    if (!(c1 == c1) || !(c2 == c2) || c1 >= grid.Columns || c2 < 0) return false;
    s.XFirst = xl, s.XLast = xr;
    if (c1 < 0) c1 = 0, s.XFirst = h.OriginX;
    if (c2 >= grid.Columns)
        c2 = grid.Columns - 1, s.XLast = double(h.OriginX) + double(c2) * h.PitchX;
    if (c1 > c2) return false;
    s.First = int32_t(c1), s.Last = int32_t(c2);
    return true;
}

// The scan of the contours' rows from the top down with a percent progress: every row that has
// crossings gets its grid row, its Y and its crossings in pairs from the largest X down.
template <class SpanFill>
TSlopeError ScanSlopeRows(TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                          const TExtentsPairH2R& bounds, TProgress& progress, SpanFill fill) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0) || !(h.ZStep > 0))
        return TSlopeError::None;
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, bounds);
    TPercentProgress percent;
    StartPercentProgress(percent, progress, first, last);
    std::vector<TRowCrossing> crossings;
    crossings.reserve(size_t(kScanCrossingCap) + 1);
    std::vector<float> xs;
    for (float y = first; y >= last;) {
        // A line off the grid has no row of its own: it is left out rather than drawn into the
        // edge row.
        const double at = RoundHalfEven((double(y) - h.OriginY) / h.PitchY);
        if (at >= 0 && at < grid.Rows &&
            IntersectContourWithRow(records.data(), int32_t(records.size()), crossings,
                                    double(h.PitchY) / 20, y) == TGeneratorInputError::None &&
            !crossings.empty()) {
            int16_t* row = grid.Row(int32_t(at));
            xs.clear();
            for (const TRowCrossing& c : crossings)
                if (c.X >= -10000.0f) xs.push_back(+c.X);
            std::sort(xs.begin(), xs.end(), [](float a, float b) { return a > b; });
            for (size_t k = 0; k + 1 < xs.size(); k += 2) fill(row, double(y), xs[k + 1], xs[k]);
        }
        StepPercentProgress(percent, progress, y);
        if (progress.Cancelled()) return TSlopeError::Cancelled;
        const float next = y - h.PitchY;
        if (!(next < y)) break;
        y = next;
    }
    return TSlopeError::None;
}

} // namespace

bool IsThreePointSlope(const TSlopeCorners& c) {
    return IsZeroCorner(c.P4);
}

bool SlopePlane(const TSlopeCorners& c, const TExtentsPairH2R& box, double& a, double& b,
                double& cz) {
    float riseX = 0, riseY = 0;
    bool valid = false;
    PlaneRiseAcrossBox(TH2RRecord{OpLine, c.P1.X, c.P1.Y}, TH2RRecord{OpLine, c.P2.X, c.P2.Y},
                       TH2RRecord{OpLine, c.P3.X, c.P3.Y}, c.P1.Z, c.P2.Z, c.P3.Z, box.Min, box.Max,
                       riseX, riseY, valid);
    if (!valid) return false;
    const double width = double(box.Max.X) - box.Min.X, height = double(box.Max.Y) - box.Min.Y;
    a = width > 0 ? riseX / width : 0.0;
    b = height > 0 ? riseY / height : 0.0;
    cz = double(c.P1.Z) - (a * c.P1.X + b * c.P1.Y);
    return true;
}

void SlopeEdgeCrossings(const TSlopeCorners& c, double y, std::vector<TSlopeCrossing>& out) {
    out.clear();
    const TVectorRecord* edges[4][2] = {
        {&c.P1, &c.P2}, {&c.P2, &c.P4}, {&c.P3, &c.P4}, {&c.P1, &c.P3}};
    std::vector<TSlopeCrossing> found;
    for (const auto& e : edges) {
        const TVectorRecord &p = *e[0], &q = *e[1];
        if (p.Y == q.Y) continue;
        const double t = (y - p.Y) / (double(q.Y) - p.Y);
        const double x = p.X + t * (double(q.X) - p.X);
        if (!(x <= 10000.0)) continue;
        found.push_back({x, p.Z + t * (double(q.Z) - p.Z)});
    }
    std::vector<size_t> order(found.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        return found[i].X != found[j].X ? found[i].X < found[j].X : i > j;
    });
    for (size_t i : order) out.push_back(found[i]);
}

bool RuledSlopeHeight(const std::vector<TSlopeCrossing>& s, double x, double& z) {
    if (s.empty()) return false;
    if (s.size() == 1) {
        z = s[0].Z;
        return true;
    }
    size_t i = 0;
    while (i + 2 < s.size() && s[i + 1].X <= x) ++i;
    const TSlopeCrossing &a = s[i], &b = s[i + 1];
    // Two crossings at one X (a row through a corner): no slope between them to follow.
    if (a.X == b.X) {
        z = std::max(a.Z, b.Z);
        return true;
    }
    z = a.Z + (x - a.X) / (b.X - a.X) * (b.Z - a.Z);
    return true;
}

TSlopeError RasterizeSlope3PtGrid(TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                  const TExtentsPairH2R& bounds, const TSlopeCorners& corners,
                                  const TExtentsPairH2R& reliefBox, TProgress& progress) {
    if (records.size() <= 3) return TSlopeError::TooFewRecords;
    double a = 0, b = 0, c = 0;
    if (!SlopePlane(corners, reliefBox, a, b, c)) return TSlopeError::NoPlane;
    const TReliefHeader& h = grid.Header;
    return ScanSlopeRows(
        grid, records, bounds, progress, [&](int16_t* row, double y, double xl, double xr) {
            TSlopeSpan s;
            if (!SlopeSpan(grid, xl, xr, s) || s.First == s.Last) return;
            const double z1 = a * s.XFirst + b * y + c;
            const double z2 = a * s.XLast + b * y + c;
            const double n = double(s.Last - s.First);
            for (int32_t col = s.First; col <= s.Last; ++col)
                row[col] = SlopeSteps(z1 + (z2 - z1) * double(col - s.First) / n, h.ZStep);
        });
}

TSlopeError RasterizeSlope4PtGrid(TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                  const TExtentsPairH2R& bounds, const TSlopeCorners& c,
                                  TProgress& progress) {
    if (c.P1.X >= c.P2.X && c.P3.X < c.P4.X && c.P4.Y < c.P1.Y) return TSlopeError::NoPlane;
    if (records.size() <= 3) return TSlopeError::TooFewRecords;
    const TReliefHeader& h = grid.Header;
    std::vector<TSlopeCrossing> edges;
    return ScanSlopeRows(
        grid, records, bounds, progress, [&](int16_t* row, double y, double xl, double xr) {
            TSlopeSpan s;
            if (xl == xr || !SlopeSpan(grid, xl, xr, s)) return;
            SlopeEdgeCrossings(c, y, edges);
            for (int32_t col = s.First; col <= s.Last; ++col) {
                double z = 0;
                if (!RuledSlopeHeight(edges, double(col) * h.PitchX + h.OriginX, z)) return;
                const int16_t v = SlopeSteps(z, h.ZStep);
                if (row[col] < v) row[col] = v;
            }
        });
}

} // namespace vumo
