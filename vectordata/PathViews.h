// A view of one path file for the CAM data editor: the position along the path of a picked
// point.
#pragma once

#include <string_view>

namespace vumo {

// The user picks a point; the nearest record of the file is marked and its distance along its
// path (from the path's start, in X and Y) and its depth are shown. False when cancelled.
bool ShowPositionAlongPath(std::string_view file);
// The distance along the path from its start to the record (in X and Y).
float DistanceAlongPath(std::string_view file, int32_t index);

} // namespace vumo
