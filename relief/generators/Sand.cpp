/*
 * Scatters grains of random height over the grid points inside closed contours. The scan walks y
 * down by one row pitch; at each y the contour crossings become column spans, and the columns of a
 * span draw in turn from one random sequence. The number and order of the draws decide the
 * pattern, so changing the loops changes the result for a given seed.
 */
#include "relief/generators/Sand.h"

#include "kernel/GeneratorRandom.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

TGeneratorInputError RasterizeSandGrid(TGeneratorGrid& grid,
                                       const std::vector<TVectorRecord>& records,
                                       const TExtentsPairH2R& bounds, const TSandSettings& s,
                                       uint32_t seed, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    // The negated comparisons also turn away a pitch or Z step that is NaN; the grid is then left
    // as it came.
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    TGeneratorRandom random{seed};
    const bool everyPoint = s.Density <= 1;
    const uint32_t density = everyPoint ? 1u : uint32_t(s.Density);
    float y = 0, last = 0;
    GetRowScanRange(y, last, h, bounds);
    const double step = double(h.PitchY) / 20;
    // With y 10, last 0 and a pitch of 0.5 this gives 21 lines, as both ends are scanned.
    const double lines = std::floor((double(y) - last) / h.PitchY) + 1;
    progress.Begin(lines >= 1 && lines < 2e9 ? int32_t(lines) : 1);
    std::vector<TRowCrossing> crossings;
    crossings.reserve(size_t(kScanCrossingCap) + 1);
    std::vector<float> xs;
    std::vector<TColumnSpan> spans;
    int32_t done = 0;
    // The scan goes down one row's pitch at a time, at least once; a line that the pitch no
    // longer moves (far from the origin) ends it.
    for (;;) {
        const TGeneratorInputError e =
            IntersectContourWithRow(records.data(), int32_t(records.size()), crossings, step, y);
        if (e != TGeneratorInputError::None) return e;
        GetRowSpans(h, grid.Columns, crossings, xs, spans);
        if (!spans.empty()) {
            int16_t* row = grid.Row(SelectGridRow(grid, y));
            for (const TColumnSpan& span : spans)
                for (int32_t col = span.First; col <= span.Last; ++col) {
                    // At density 3 an empty point takes one draw and a grain two; at 1 or less
                    // this draw is left out altogether.
                    if (!everyPoint && RandomBelow(random, density) != 0) continue;
                    const double r = RandomFloat(random);
                    const double v = RoundHalfEven((r * s.ScatterHeight + s.BaseHeight) / h.ZStep);
                    // A NaN becomes height 0. With scatter 0.2, base 0, Z step 0.001 and r 0.5 the
                    // value is 100.
                    row[col] = int16_t(std::clamp(v == v ? v : 0.0, -32766.0, 32767.0));
                }
        }
        progress.Step(++done);
        if (progress.Cancelled()) return TGeneratorInputError::Cancelled;
        const float next = y - h.PitchY;
        // A NaN ends the scan as well.
        if (!(next >= last) || !(next < y)) break;
        y = next;
    }
    return TGeneratorInputError::None;
}

} // namespace vumo
