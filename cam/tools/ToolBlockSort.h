// The paths of a path file reordered by a value of the tools of their blocks, the file's own
// records in front of the first block kept in front.
#pragma once

#include "platform/DefaultRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The most blocks a file may hold to be sorted.
constexpr int32_t kMaxSortedBlocks = 199;

// Sort keys: 1 tool number ascending, 2 descending, 3 name, 4 cutter radius, 5 FrS, 6 ball
// radius, 7 flank angle, 8 Z offset, 9 cutting depth, 10 feed, 11 plunge feed, 12 spindle
// speed, 13 StZ (all ascending), 14 the reverse of the file order.
enum TToolSortResult { ToolSortDone, ToolSortNoBlock, ToolSortOneBlock, ToolSortTooManyBlocks };

// The tools of the blocks of the file in file order (all of them).
std::vector<TToolRecord> ToolsOfBlocks(std::string_view file);
// Reorders the blocks of the file by the key; among equal values the later block comes first.
// A file without blocks, with one, or with more than 199 is left as it is.
TToolSortResult SortToolBlocks(std::string_view file, int key);
// Asks for the sort key, warns about tool numbers that stand for different tools, and sorts.
void SortToolBlocksOfFile(std::string_view file);

} // namespace vumo
