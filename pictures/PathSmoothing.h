// The smoothing of the drawing's contours (command 642): the selection, or the active layer when
// nothing is selected, smoothed like traced contours at a pixel size the user gives as a
// resolution.
#pragma once

#include "kernel/paths/TracedPathSmoothing.h"

#include <cstdint>

namespace vumo {

// A smoothing failure shown as the run ends (vectorising shares it); false when the result cannot
// be used.
bool SmoothingSucceeded(TSmoothError e);

void SmoothDrawingContours();
// The dialog on group 23: resolution (dpi), smoothing mode 0..3 and whether the paths are joined
// and sorted; false when cancelled.
bool SmoothContoursDialog(float& resolution, uint8_t& mode, bool& sortPaths);

} // namespace vumo
