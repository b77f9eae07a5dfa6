// The layers in use and the active layer: the layer settings that the view and the record layer
// read.
#pragma once

#include <cstdint>

namespace vumo {

struct TLayerFilesState {
    // The highest layer number in use, 0..49 (the layer count of parameter group 3 less one).
    uint8_t HighestLayer = 49;
    // The layer that new drawing goes to.
    int16_t ActiveLayer = 0;
};
extern TLayerFilesState LayerFiles;

constexpr int kLayerListSize = 51; // layer numbers in output order, ended by 255

} // namespace vumo
