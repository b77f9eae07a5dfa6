// The construction dispatcher: every construction command (codes 90-399) runs on the active
// layer file through one construction context: points, lines, free-hand paths, circles,
// ellipses, arcs, polygons, stars, rectangles, boxes, spline curves and slots, built with the
// mouse and typed values and appended to the file.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Runs the construction of the code on the layer file (codes outside 90-236 only set up and
// close the context).
void ConstructionDispatcher(const Str255& layerFile, uint16_t command);

// Records a free-hand path while the mouse button is held into a new file. Flags bit 0 draws each
// segment as it is recorded; bit 1 rebuilds the path with corners and arcs afterwards. closed is
// 1 when the path ended by returning to its start.
void DrawFreehandPath(std::string_view file, uint16_t flags, uint8_t& closed);

// The construction codes that the dispatcher acts on, in table order.
int ConstructionCodeCount();
uint16_t ConstructionCode(int index);

// The input toggles back at their start.
void ResetConstructionInputState();

} // namespace vumo
