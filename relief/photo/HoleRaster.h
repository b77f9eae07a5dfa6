// The marks of a hole pattern: every grid point of a relief (but its last column) becomes a point
// mark in the level that its height falls into, n levels evenly over the relief's height range.
#pragma once

#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <vector>

namespace vumo {

// The level 0 .. n - 1 of a height between the lowest and the highest: the nearest whole level,
// halves to the even one; a point without height and a relief without range fall to level 0.
int HoleLevel(double value, double lowest, double highest, bool empty, int n);

// The point marks (op 11 and op 10, Z 0) of each of the n levels. A point of file row d (0 the
// top) and column c lies at (c + 1/2) pitches in X and (rows - d - 1/2) pitches in Y. Rows that
// the grid does not hold are left out.
std::vector<std::vector<TVectorRecord>> HoleLevelMarks(const TReliefGrid& grid, int n);

} // namespace vumo
