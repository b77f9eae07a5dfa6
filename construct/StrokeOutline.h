// Stroke outlines and contour rounding, two pipelines of the offset engines: the selected paths
// turned into the outline of a stroke of a given width (a single line becomes a closed contour),
// and the selected contours rounded by an inward offset, loop removal and gap closing.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// 0.5 above 5000 mm of largest coordinate, 0.05 above 500, else 0.01.
float OutlineTolerance(std::string_view file);
// False when the loop removal failed (the target is not written then).
bool StrokeOutline(std::string_view source, std::string_view target, float width);
void OutlineStrokes(std::string_view source, std::string_view target, bool rounded, float width);
// False (target unchanged) when the loop removal failed or nothing was left.
bool RoundContours(std::string_view source, std::string_view target, float distance);
void RoundContoursCommand(); // 712

} // namespace vumo
