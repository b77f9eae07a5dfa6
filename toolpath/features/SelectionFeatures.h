// Milling features of the selection (command 856): path codes for cutting out inside or outside
// and for support points, and feature sections for drilling, spiral drilling, countersinks and
// pockets, which the conversion of the drawing into tool paths honours.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

void EditMillingFeatures();
// kind 1: -1 cut out inside, 2: -2 outside, 3: 0 none, 4: -4 support points; into every path
// start of the selection, which then goes back into the active layer.
void SetPathMarkCode(int kind);
void SetPocketFeature();
// kind 1 "BOHRUN", 2 "SPIRBO" variant 2, 3 "SENKUN", 4 "SPIRBO" variant 4.
void SetDrillFeature(int kind);
// Each path of the file becomes a point element (a move and a line) at its box's centre.
void ConvertPathsToCentrePoints(std::string_view file);
// Outer contours one way and holes the other, then every path reversed when asked.
void OrientSelectionPaths(bool reverse);

} // namespace vumo
