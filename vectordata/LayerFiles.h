// The layer work files: their names and the layer of a layer marker.
#pragma once

#include "state/LayerState.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The layer number of a layer marker's X: rounded (halves to even), then wrapped at the layer
// count (HighestLayer + 1), so that the top layer is reachable; with HighestLayer 0 the only
// layer is 0.
int16_t LayerOfMarker(float x);

// WorkFolder + "Layer" + n + ".TMP"; a negative n is taken as 0.
Str255 LayerFileName(int n);

} // namespace vumo
