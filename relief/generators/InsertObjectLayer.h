// The insert-object-layer generator: the relief that the objects of another relief object layer
// build, alone on a relief of the working relief's size, kept as one object's cache and combined
// into the working relief by the object's combine mode. Its contour is the work area's rectangle.
#pragma once

#include "relief/core/ReliefCombine.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>

namespace vumo {

struct TInsertLayerState {
    // Set while another layer is built: an object of that layer that inserts a layer again is
    // refused.
    uint8_t InsertLayerBusy = 0;
};
extern TInsertLayerState InsertLayer;

// The closed path of the work area's rectangle (Z 0): the object's contour.
std::array<TVectorRecord, 5> WorkAreaContour();

// Builds the layer's objects on a relief of height 0 at the working relief's size (the working
// relief kept aside meanwhile), makes the result object n's cache and combines it into the
// working relief by the logic code. Nothing for layer 0 or the relief object layer itself; a
// nested insert is refused with a box. redraw 1 redraws the view when the layers are switched.
void InsertObjectLayerObjects(int16_t layer, TReliefLogic logic, uint8_t redraw, int32_t n);
// Whether object n's cache was made for a relief of the working relief's geometry.
bool CacheMatchesWorkRelief(int32_t n);

void EditInsertObjectLayerObject(uint8_t create);
void RecomputeInsertObjectLayerObject(int32_t objectNumber);

} // namespace vumo
