// The line blend's kernel: the contours scanned row by row, every computed point inside taking the
// level scaled by the blend of its distances to the contours and to the guide.
#include "relief/generators/LineBlend.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Turns the place of a grid point between the contours and the guide into a height. The row scan
// hands over the spans inside the contours; for a computed column the contour distance and the
// guide distance go through the blend factor, and the level times that factor, counted in Z steps,
// raises the cell. Columns passed over because of the column step are filled along the rows once
// the scan has ended without an error.
double LineBlendFactor(double d, double f, uint8_t mode) {
    const double g = d + f;
    // Where a contour touches the guide both distances are 0 and the ratio would be 0 / 0; the
    // negated test also stops a sum that is no number.
    if (!(g > 0)) return 0;
    const double t = d / g;
    switch (mode) {
    case BlendLinear:
        return t;
    case BlendParabolic: {
        const double u = f / g;
        // With d 1 and f 3, u is 0.75 and the factor 0.4375, against 0.25 for linear and 0.15625
        // for cubic.
        return 1 - u * u;
    }
    default:
        return 3 * t * t - 2 * t * t * t;
    }
}

namespace {

// The squared distance to the segment a-b where the foot falls on it, else to b.
double SegmentOrEndDistanceSq(double ax, double ay, double bx, double by, double x, double y) {
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    if (l2 > 0) {
        const double s = ((x - ax) * dx + (y - ay) * dy) / l2;
        if (s >= 0 && s <= 1) {
            const double c = (x - ax) * dy - (y - ay) * dx;
            // Cross product over length, both squared: a (0, 0), b (4, 0) and the point (1, 3)
            // give 144 / 16 = 9.
            return c * c / l2;
        }
    }
    // The start a can be left out on a closed contour, because there it is also the end of another
    // draw.
    return (x - bx) * (x - bx) + (y - by) * (y - by);
}

} // namespace

double LineBlendContourDistance(const std::vector<TVectorRecord>& r, double x, double y) {
    double best = 100000000.0;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        best = std::min(best, SegmentOrEndDistanceSq(r[i - 1].X, r[i - 1].Y, r[i].X, r[i].Y, x, y));
    }
    return std::sqrt(best);
}

double LineBlendGuideDistance(const TGuideLine& g, double x, double y) {
    const double ax = g.Start.X, ay = g.Start.Y, bx = g.End.X, by = g.End.Y;
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    if (l2 > 0) {
        const double s = ((x - ax) * dx + (y - ay) * dy) / l2;
        if (s >= 0 && s <= 1) return std::fabs((x - ax) * dy - (y - ay) * dx) / std::sqrt(l2);
    }
    return std::min(std::hypot(x - ax, y - ay), std::hypot(x - bx, y - by));
}

TGeneratorInputError RasterizeLineBlendGrid(TGeneratorGrid& grid,
                                            const std::vector<TVectorRecord>& records,
                                            const TExtentsPairH2R& bounds, const TGuideLine& guide,
                                            int32_t columnStep, uint8_t blendMode, float level,
                                            TProgress& progress, int threads) {
    const TReliefHeader& h = grid.Header;
    if (records.size() < 2 || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) ||
        !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    const int32_t step = std::max<int32_t>(columnStep, 1);
    const TGeneratorInputError e = ScanContourRows(
        grid, records.data(), int32_t(records.size()), bounds, TRowScanCrossingRule::SkipLine,
        progress, threads, [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
            for (const TColumnSpan& s : spans)
                for (int32_t j = s.First; j <= s.Last; ++j) {
                    // Step 4 on the span 10 to 21 computes the columns 10, 11, 12, 16, 20 and 21.
                    if (step > 1 && j % step != 0 && j > s.First + 1 && j < s.Last - 1) continue;
                    const double x = double(j) * h.PitchX + h.OriginX;
                    const double d = LineBlendContourDistance(records, x, y);
                    const double f = LineBlendGuideDistance(guide, x, y);
                    const double v =
                        RoundHalfEven(level * LineBlendFactor(d, f, blendMode) / h.ZStep);
                    // The clamp comes before the cast, so a level beyond the grid's range ends at
                    // the limit instead of wrapping round.
                    if (v > row[j]) row[j] = int16_t(std::clamp(v, -32766.0, 32767.0));
                }
        });
    if (e == TGeneratorInputError::None && step > 1) FillGapsAlongRows(grid, step);
    return e;
}

} // namespace vumo
