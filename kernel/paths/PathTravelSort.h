// The shortest-travel order of the paths of a record list: the order a machine cuts them changed
// without changing any path, the shortest of five candidate orders. The drawing's path sort offers
// it as a command; the stamp clearing sorts its clearing paths with it before they are linked by
// nearest neighbour.
#pragma once

#include "platform/host/LargeArray.h"
#include "state/Progress.h"
#include "vectordata/LayerEdit.h"

#include <cstdint>
#include <vector>

namespace vumo {

constexpr int32_t kSortMaxPaths = 262031;

// The paths as the sorts see them, shared with the nesting sort of the drawing.
namespace pathsort {

// One path of a record list as the sorts see it: its records, start, end and box.
struct TSortPath {
    int32_t first, last; // records [first, last]
    float sx, sy, ex, ey;
    float box[4];
};

// The paths of a drawing: one for every path of its records, in large pages.
using TSortPaths = TLargeArray<TSortPath>;

// The paths of the records (a lone move is no path); head is the number of records in front of
// the first move.
TSortPaths CollectPaths(const TPath& r, int32_t& head);

} // namespace pathsort

// The records of the paths in the order of the shortest travel among the candidates (band
// order, start Y, start X, distance from the top left corner, nearest neighbour), or unchanged
// when the present order is strictly shorter. Records in front of the first path stay in front.
// Result: 0 done, 1 cancelled (records unchanged), 1101 too many paths, 1103 no paths; winner
// the candidate taken (0 for the present order).
int16_t SortPathsShortestTravel(TPath& records, TProgress& progress, int* winner = nullptr);
// The travel of rapid moves of the present order.
float PresentTravel(const TPath& records);

} // namespace vumo
