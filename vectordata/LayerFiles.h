// The layer work files: the layer settings that the record layer reads.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TLayerFilesState {
    // The highest layer number in use, 0..49 (the layer count of parameter group 3 less one).
    uint8_t HighestLayer = 49;
    // The layer that new drawing goes to.
    int16_t ActiveLayer = 0;
};
extern TLayerFilesState LayerFiles;

// The layer number of a layer marker's X: rounded (halves to even), then wrapped at the layer
// count (HighestLayer + 1), so that the top layer is reachable; with HighestLayer 0 the only
// layer is 0.
int16_t LayerOfMarker(float x);

// WorkFolder + "Layer" + n + ".TMP"; a negative n is taken as 0.
Str255 LayerFileName(int n);

} // namespace vumo
