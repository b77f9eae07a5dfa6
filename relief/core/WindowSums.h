// Weighted sums over a window, symmetric in both axes, at every cell of a rectangle of a grid, by a
// convolution through the discrete Fourier transform: the cost grows with the rectangle's area (and
// its logarithm), not with the window's, so that a smoothing window of hundreds of cells across
// costs no more than a small one.
#pragma once

#include "platform/host/LargeArray.h"

#include <cstdint>

namespace vumo {

// The window: W[i * Ex + j] is the weight of the offsets (+-i rows, +-j columns), 0 <= i < Ey,
// 0 <= j < Ex.
struct TWindowQuarter {
    int32_t Ex = 1, Ey = 1;
    const float* W = nullptr;
};

// Set the cells' values and member weights (0 where nothing is set), run, then read for every cell
// (r, c) of the rectangle of rows x columns cells: Sum, the sum of W(|dr|, |dc|) x the value at
// (r + dr, c + dc), and Total, the same over the member weights, both over the offsets that stay
// inside the rectangle. The transforms are in double: each result lies within about 1e-12 of the
// largest sum of absolute terms of the exact sum.
class TWindowSums {
  public:
    TWindowSums(int32_t rows, int32_t columns, const TWindowQuarter& window);
    void Set(int32_t r, int32_t c, double value, double member) {
        double* at = data_.data() + 2 * (size_t(r) * size_t(q_) + size_t(c));
        at[0] = value;
        at[1] = member;
    }
    void Run();
    double Sum(int32_t r, int32_t c) const {
        return data_[2 * (size_t(r) * size_t(q_) + size_t(c))] * scale_;
    }
    double Total(int32_t r, int32_t c) const {
        return data_[2 * (size_t(r) * size_t(q_) + size_t(c)) + 1] * scale_;
    }

  private:
    int32_t rows_, columns_, p_, q_;
    double scale_;
    TWindowQuarter window_;
    // The values as real and the members as imaginary parts, p_ x q_ (both even) complex numbers.
    TLargeArray<double> data_;
};

// Whether the transform costs less than summing `points` windows of the given size cell by cell,
// in a rectangle of rows x columns cells.
bool WindowSumsPayOff(int64_t points, int32_t ex, int32_t ey, int32_t rows, int32_t columns);

} // namespace vumo
