// Views of one path file for the CAM data editor: the parts of the path at one depth level, and
// the position along the path of a picked point.
#pragma once

#include <string_view>

namespace vumo {

// Mode 0: the parts of the path at its deepest level drawn highlighted; mode 1: the user picks a
// level (1 the shallowest) and the parts at that level are drawn. Nothing when the file is
// missing or empty or the pick is cancelled. The levels of the file, 0 when it has none.
int ShowPathAtDepth(std::string_view file, int mode);
// The user picks a point; the nearest record of the file is marked and its distance along its
// path (from the path's start, in X and Y) and its depth are shown. False when cancelled.
bool ShowPositionAlongPath(std::string_view file);
// The distance along the path from its start to the record (in X and Y).
float DistanceAlongPath(std::string_view file, int32_t index);

} // namespace vumo
