// The line patterns that cover a box for the wall and the lattice generators: the joints of a
// running bond, and the bars of a woven lattice passing over and under one another at their
// crossings. Both are built axis-parallel and, for an angle, turned about the centre of the box
// afterwards. The records are streamed into a vector file through a small buffer; file failures
// stay in ResultCode.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Records collected before they are written.
inline constexpr int32_t kPatternFileBlock = 5000;

// The joints: bed joints (moves and lines, Z 0) from the top of the box down by the course
// height, head joints a brick length apart, every second course shifted by half a brick.
void WriteWallLines(std::string_view file, const TExtentsPairH2R& bounds, float brickLength,
                    float courseHeight, float angleDegrees);

// The bars: rows along X from the top and columns along Y from the left, spacing apart, each a
// move and lines with Z (op 12) whose height alternates between 0 and crossingHeight from
// crossing to crossing, with flats of flatWidth at the crossings. Shape mode 1 rounds the slopes
// between the flats with curves; any other mode keeps them straight.
void WriteLatticeLines(std::string_view file, const TExtentsPairH2R& bounds, uint8_t shapeMode,
                       float spacing, float angleDegrees, float crossingHeight, float flatWidth);

// The axis-parallel box around the four corners of bounds turned about its centre by minus the
// angle (degrees): a pattern built in it and turned by plus the angle covers the bounds.
void RotateBoundsBox(TExtentsPairH2R& bounds, float angleDegrees);

} // namespace vumo
