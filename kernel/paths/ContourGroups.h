// Closed contours divided into groups to be cleared one after the other: every outer contour
// with the holes that lie directly inside it. Islands inside a hole start groups of their own.
#pragma once

#include "state/VecRecords.h"

#include <string_view>
#include <vector>

namespace vumo {

// The op that closes a group in a group file.
constexpr uint8_t kContourGroupEnd = 128;

// The groups of the contours (paths of a move and at least three lines; shorter paths and other
// records are left out), each an outer contour followed by its holes, in the order of the outer
// contours.
std::vector<std::vector<TVectorRecord>> GroupContours(const std::vector<TVectorRecord>& contours);

// The groups written one after the other, each closed by an op-128 record; false when the target
// could not be written.
bool GroupContoursForClearing(std::string_view source, std::string_view target);

// The records of a group file cut at its op-128 records (a last group without one counts too).
std::vector<std::vector<TVectorRecord>>
SplitContourGroups(const std::vector<TVectorRecord>& records);

} // namespace vumo
