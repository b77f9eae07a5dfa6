// The relief that the insert relief tests place: 9 x 7 heights that no plane fits, the lowest
// (10 steps) at the bottom left corner only.
#pragma once

#include "tests/relief/ReliefTestFiles.h"

#include <cstdint>
#include <vector>

namespace vumo::test::insert_relief {

inline constexpr int kColumns = 9, kRows = 7, kLowest = 10;

// The height of column c, row rb counted from the bottom.
inline int16_t SourceHeight(int c, int rb) {
    return int16_t(kLowest + 5 * c + 11 * rb + (c * rb) % 7);
}

// The rows in file order (top row first).
inline TRows SourceRows() {
    TRows rows(kRows, std::vector<int16_t>(kColumns));
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c)
            rows[size_t(kRows - 1 - rb)][size_t(c)] = SourceHeight(c, rb);
    return rows;
}

} // namespace vumo::test::insert_relief
