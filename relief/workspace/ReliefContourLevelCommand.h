// The contour-level machining command (1761) and its level loop as the command runs it.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// 1761: the tool-offset relief of a reduced copy cut at levels, each level's contour milled into
// path layer file 0 behind the tool's block.
void MillReliefSingleLayer();

// The level loop with the work files of the program: its levels shown in the command bar when
// colour is 0 or more, errors shown at the end. The relief's own header places the contours.
void MillReliefContourLevels(std::string_view relief, std::string_view output, int16_t colour,
                             float wallAngle, const TExtentsPair& extents, bool reverse,
                             int32_t levels, int16_t smoothing, int32_t dilations, float allowance);

} // namespace vumo
