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

// Two points picked (prompts 11 and 12), each moved to the nearest vertex of the data: snap 0
// the active layer, 1 the visible layers, 2 the selection. False when cancelled.
bool PickTwoPoints(TH2RRecord& first, TH2RRecord& second, uint8_t snap);
// The angle (radians) that turns the line from a to b horizontal (kind 2) or vertical (kind 3).
double AngleToAxis(int kind, const TH2RRecord& a, const TH2RRecord& b);
// Rotates the drawing: bits 0-1 kind (1 by a typed angle, 2 a picked line becomes horizontal,
// 3 vertical), bits 2-3 centre (0 the lower left corner of the data or the first picked point,
// 1 the centre of the data, 2 the centre of the work area), bits 4-5 data (0 the active layer,
// 1 all layers, 2 the selection).
void RotateDrawing(uint8_t flags);

void ScalePercentCommand(); // 400
void DistortXYZCommand();   // 401

} // namespace vumo
