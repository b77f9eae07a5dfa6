// The direction of paths: every path of a file, or one path in memory, turned around; a file
// turned into one single path; the paths of a file oriented by an even-odd test so that outer
// contours run counter-clockwise and holes clockwise; the working distance of the contour offset
// engine.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The longest path these routines turn in one piece.
constexpr int32_t kLongestReversedPath = 200000;
// The marks an oriented path may carry in its move's Z.
constexpr float kOuterContourMark = -4.0f;
constexpr float kHoleContourMark = -5.0f;

// The working distance of the offset engine for an offset d over a drawing of that size: a
// little more than d, at least 0.03 and at least 0.0002 of the drawing's width and height.
float OffsetWorkDistance(const TExtentsPairH2R& extents, float d);
// The same rule without the size terms.
float OffsetWorkDistanceNoBox(float d);

// Rewrites the file with all its records in reverse order as one single path (every record takes
// part, whatever its op).
void ReverseFileAsOnePath(std::string_view file);
// Reverses one path of n records (at most 200,001): the old last point becomes the move that
// starts it, with the Z of the old move (a feature link or mark stays at the path's start);
// every other record becomes a line. A colour whose low 16 bits are 0 or more as a signed number
// draws the reversed path in that colour.
void ReversePathInMemory(TVectorRecord* records, int32_t n, int32_t colour);
// Reverses every path of the file in place; records other than moves and lines are left out.
// A path longer than 200,000 records leaves the file as it was, with ResultCode 1101.
void ReversePaths(std::string_view file, int32_t colour);

// Appends every path of A of four records or more to B (which must exist), turned so that outer
// contours run counter-clockwise and holes clockwise. With mark set, the moves carry -4 (outer)
// or -5 (hole) in Z. The tolerance variant decides how a crossing right at the path's own left
// side counts (set: left out, clear: counted). ResultCode 1101 after a path of more than 199,999
// records (the walk stops there), 1 when the progress was cancelled (it is asked after each
// path). The records walked are the progress's steps when the paths are displayed or more than
// 200,000.
void OrientPathsAppend(std::string_view source, std::string_view target, uint8_t mark, bool display,
                       bool toleranceVariant, TProgress& progress);

} // namespace vumo
