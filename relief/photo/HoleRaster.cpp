/*
 * Sorts the points of a relief by height into n lists of point marks. HoleLevelMarks takes the
 * height range from the header, walks the int16 or the float rows, and lets HoleLevel pick the
 * list for each point. The level is always within 0 .. n - 1, so it can index the lists directly.
 */
#include "relief/photo/HoleRaster.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vumo {

int HoleLevel(double value, double lowest, double highest, bool empty, int n) {
    const double range = highest - lowest;
    if (empty || n < 2 || !(range > 0)) return 0;
    // With n = 5 and heights 0 .. 100, 37.5 gives 1.5 and goes to level 2; 62.5 gives 2.5 and also
    // goes to level 2.
    const double k = RoundHalfEven((value - lowest) / range * (n - 1));
    return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
}

std::vector<std::vector<TVectorRecord>> HoleLevelMarks(const TReliefGrid& grid, int n) {
    std::vector<std::vector<TVectorRecord>> levels(static_cast<size_t>(std::max(n, 0)));
    if (n < 1) return levels;
    const TReliefHeader& h = grid.Header;
    const bool floats = h.Kind == 10;
    const double lowest = floats ? h.ZMin : h.MinHeight;
    const double highest = floats ? h.ZMax : h.MaxHeight;
    const size_t rows = floats ? grid.FloatRows.size() : grid.Rows.size();
    const float px = h.PitchX, py = h.PitchY;
    for (size_t d = 0; d < rows && d < h.Rows; ++d) {
        for (int c = 0; c + 1 < h.Columns; ++c) {
            double v = 0;
            bool empty = false;
            if (floats) {
                if (static_cast<size_t>(c) >= grid.FloatRows[d].size()) break;
                v = grid.FloatRows[d][static_cast<size_t>(c)];
            } else {
                // A row shorter than the header's column count ends early instead of being read
                // past its end.
                if (static_cast<size_t>(c) >= grid.Rows[d].size()) break;
                const int16_t s = grid.Rows[d][static_cast<size_t>(c)];
                empty = s <= kEmptyReliefHeight;
                v = s;
            }
            const int k = HoleLevel(v, lowest, highest, empty, n);
            const float x = static_cast<float>(c) * px + px / 2;
            const float y = static_cast<float>(h.Rows) * py - py / 2 - static_cast<float>(d) * py;
            // A move and a line to the same place make a mark without length.
            levels[static_cast<size_t>(k)].push_back({OpMove, x, y, 0});
            levels[static_cast<size_t>(k)].push_back({OpLine, x, y, 0});
        }
    }
    return levels;
}

} // namespace vumo
