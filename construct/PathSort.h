// Contour sorting: the order of the paths of a vector file (the order a machine cuts them)
// changed without changing any path. The shortest of five candidate orders, one picked path to
// the start, the end, one place earlier or later, the whole order reversed, and nested contours
// ordered inside first or level by level from the outside in. Command 645 offers them for the
// active layer with the path numbers shown.
#pragma once

#include "construct/EditCommon.h"
#include "kernel/paths/PathTravelSort.h"

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int32_t kReverseMaxPaths = 65536;

// The shortest-travel sort as a command runs it: the progress bar shows it and Esc cancels it.
int16_t SortPathsShortestTravel(TPath& records, int* winner = nullptr);
// The file rewritten by SortPathsShortestTravel; PendingErrorCode as its result.
void AutoSortPaths(std::string_view file);

// The paths from the last to the first. False with PendingErrorCode 101 (more than 65,536 paths,
// records unchanged).
bool ReversePathOrder(TPath& records);
void ReversePathOrder(std::string_view file);
// Mode 0: every closed contour after all the contours inside it, the open paths first (the
// outermost contours' starts marked with Z 10009); mode 1: level by level from the outside in,
// each level joined into one path, the open paths last.
int16_t SortInsideFirst(const TPath& closed, const TPath& open, uint8_t mode, TPath& out);
void SortInsideFirst(std::string_view file, std::string_view auxiliary, uint8_t mode);
// Path k exchanged with the one before (later false) or after it; records in front stay.
bool MovePathOneStep(TPath& records, int32_t recordIndex, bool later);
void MovePathOneStep(std::string_view file, bool later);
void MovePathToStartOrEnd(bool toStart);
void DrawPathNumbers(std::string_view file);
int16_t GetSortState();
void ClearSortState();
void SortPathsCommand(); // 645

} // namespace vumo
