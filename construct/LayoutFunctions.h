// Transformations of the whole drawing: all layers or the active layer, by one switch that the
// layout menu and the layout panel share. Each writes one journal line with its values.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TLayoutState {
    uint8_t LayoutAllLayers = 0; // 1: all layers 0 .. HighestLayer; else the active layer
    uint16_t LayoutLogCode = 0;  // the journal code of the running function
    ShortString<40> LayoutLogName;
};
extern TLayoutState Layout;

// Scales the records' geometry by (fx, fy) about the origin and their depths (op 12) by fz;
// tool blocks, settings and the links of path starts are kept.
void ScaleDrawingRecords(std::vector<TVectorRecord>& records, double fx, double fy, double fz);
// The distortion factors held to 0.001 .. 1000.
float ClampDistortionFactor(float f);

void ScalePercentCommand(); // 400
void DistortXYZCommand();   // 401

} // namespace vumo
