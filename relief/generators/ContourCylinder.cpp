// The contour cylinder's kernel: the contours scanned row by row, every point inside taking the
// profile's height at its distance from the axis segment.
#include "relief/generators/ContourCylinder.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// The distance is to the segment, not the endless line, so the shape gets rounded ends. For an
// axis from (0,0) to (10,0), the point (4,3) has s = 0.4 and distance 30 / 10 = 3; the point
// (13,4) has s = 1.3 and takes the nearer end, at 5.
double CylinderAxisDistance(const TCylinderAxis& axis, double x, double y) {
    const double px = axis.P.X, py = axis.P.Y;
    const double dx = double(axis.Q.X) - px, dy = double(axis.Q.Y) - py;
    const double len2 = dx * dx + dy * dy;
    const double qx = x - px, qy = y - py;
    // Coinciding axis ends give no direction to divide by; the distance to that point is used,
    // which makes a round dome.
    if (!(len2 > 0)) return std::hypot(qx, qy);
    const double s = (qx * dx + qy * dy) / len2;
    if (s >= 0 && s <= 1) return std::fabs(qx * dy - qy * dx) / std::sqrt(len2);
    return std::min(std::hypot(qx, qy), std::hypot(x - axis.Q.X, y - axis.Q.Y));
}

namespace {

double CylinderProfileHeight(const TProfileCurve& c, double d) {
    // From the profile's length outwards the end height holds, so contours wider than the profile
    // continue level.
    if (!(d < c.Length)) return c.EndHeight;
    if (!(c.Step > 0)) return c.Samples[0];
    const double k = std::trunc(d / c.Step);
    return c.Samples[size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)))];
}

} // namespace

TGeneratorInputError RasterizeContourCylinderGrid(TGeneratorGrid& grid,
                                                  const std::vector<TVectorRecord>& records,
                                                  const TExtentsPairH2R& bounds,
                                                  const TCylinderAxis& axis,
                                                  const TProfileCurve& curve, float base,
                                                  TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    if (records.size() < 2 || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) ||
        !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    return ScanContourRows(
        grid, records.data(), int32_t(records.size()), bounds, TRowScanCrossingRule::SkipLine,
        progress, threads, [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
            for (const TColumnSpan& s : spans)
                for (int32_t col = s.First; col <= s.Last; ++col) {
                    const double x = double(h.OriginX) + double(col) * h.PitchX;
                    const double p = CylinderProfileHeight(curve, CylinderAxisDistance(axis, x, y));
                    // This tests the profile height before the base is added, so such points stay
                    // untouched and get no base either.
                    if (!(p > kCylinderLeastHeight)) continue;
                    const double v =
                        std::clamp(RoundHalfEven((p + base) / h.ZStep), -32766.0, 32767.0);
                    // Keeping the higher value means a point is never lowered, whatever the grid
                    // already holds.
                    if (v > row[col]) row[col] = int16_t(v);
                }
        });
}

} // namespace vumo
