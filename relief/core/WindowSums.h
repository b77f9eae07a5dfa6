// Weighted sums over a window, symmetric in both axes, at every cell of a rectangle of a grid, by a
// convolution through the discrete Fourier transform: the cost grows with the rectangle's area (and
// its logarithm), not with the window's, so that a smoothing window of hundreds of cells across
// costs no more than a small one.
#pragma once

#include <cstdint>
#include <vector>

namespace vumo {

// The window: W[i * Ex + j] is the weight of the offsets (+-i rows, +-j columns), 0 <= i < Ey,
// 0 <= j < Ex.
struct TWindowQuarter {
    int32_t Ex = 1, Ey = 1;
    const float* W = nullptr;
};

// For every cell (r, c) of a rectangle of rows x columns cells (row by row): sums is the sum of
// W(|dr|, |dc|) x values at (r + dr, c + dc), totals the same over members, both over the offsets
// that stay inside the rectangle. The transforms are in double: each result lies within about
// 1e-12 of the largest sum of absolute terms of the exact sum.
void WindowSums(int32_t rows, int32_t columns, const TWindowQuarter& window,
                const std::vector<double>& values, const std::vector<double>& members,
                std::vector<double>& sums, std::vector<double>& totals);

// Whether the transform costs less than summing `points` windows of the given size cell by cell,
// in a rectangle of rows x columns cells.
bool WindowSumsPayOff(int64_t points, int32_t ex, int32_t ey, int32_t rows, int32_t columns);

} // namespace vumo
