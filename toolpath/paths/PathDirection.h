// The direction of paths: every path of a file, or one path in memory, turned around.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The longest path these routines turn in one piece.
constexpr int32_t kLongestReversedPath = 200000;

// Reverses one path of n records (at most 200,001): the old last point becomes the move that
// starts it, with the Z of the old move (a feature link or mark stays at the path's start);
// every other record becomes a line. A colour whose low 16 bits are 0 or more as a signed number
// draws the reversed path in that colour.
void ReversePathInMemory(TVectorRecord* records, int32_t n, int32_t colour);
// Reverses every path of the file in place; records other than moves and lines are left out.
// ResultCode 1101 when a path was longer than 200,000 records (its last place overwritten).
void ReversePaths(std::string_view file, int32_t colour);

} // namespace vumo
