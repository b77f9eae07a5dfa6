// Chaining and point reduction: the open pieces that the offset engine writes joined into closed
// paths, and the points of every path thinned out before the offset engine reads them.
#pragma once

#include "state/ErrorCodes.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Records of a reduced path at most; a longer result is reduced again more coarsely.
constexpr int32_t kMaxReducedRecords = 32766;
// The most that the point reduction may move a contour that a tool mills beside: a tenth of the
// thousandth that a cut may reach into the part, so that the flattening of curves and the
// rounding of the program's numbers keep their share.
constexpr float kMillingReductionBound = 0.0001f;
// Points of a path that the reduction holds in memory; longer paths go through a scratch file.
constexpr int32_t kReductionBuffer = 49150;

// Writes the closed sub-paths of the input and the chains built from the others into a new
// output file, every Z 0. Returns ChainNoData for an input of fewer than 4 records or an empty
// result, ChainPieceLeftOver when a sub-path was left over; a file error shows through
// PendingErrorCode as usual. The sub-paths are as many as the file holds; the nearest start is
// found in about the logarithm of their number.
ErrorCode ChainOpenPaths(std::string_view input, std::string_view output, float joinTolerance);

// Writes the paths of the input with their points thinned into a new output file. Scale codes
// -1 .. -4 measure against the input's width or height divided by 50, 100, 200 or 500, -5 and
// others at scale 1; -6 copies the file unchanged. A multiplier above 1 multiplies the scale
// (not for -5). The output is drawn in the colour when it is above 0. A mostDeviation above 0
// bounds how far (in millimetres) any dropped point may lie from the reduced path, whatever the
// scale: contours that a tool mills beside keep their shape within it. A path too long for
// memory goes through the scratch file.
void ReducePathPoints(std::string_view input, std::string_view output, std::string_view scratch,
                      int16_t colour, float tolerance, float scaleCode, float scaleMultiplier,
                      float mostDeviation = 0);

// One closed path held in memory (start record first, then its points), reduced at tolerance t
// and scale s: the first and second pass and the closing step. The result starts with the move
// and ends on the start point; t is raised while the result would exceed 32,766 records.
std::vector<TVectorRecord> ReducePathInMemory(const std::vector<TVectorRecord>& path, float t,
                                              double s);

} // namespace vumo
