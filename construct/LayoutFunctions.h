// Transformations of the whole drawing: all layers or the active layer, by one switch that the
// layout menu and the layout panel share. Each writes one journal line with its values.
#pragma once

#include "construct/Transform.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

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

// ---- The layout menu (command 26) and its functions ----------------------------------------

void LayoutFunctionsCommand(); // 26
void MirrorDialog();
// Bits 0-1: 2 mirrors X, 3 mirrors Y; bit 3 all layers; bit 4 every path reversed afterwards;
// bit 5 only the active layer redrawn; bit 6 about the work area instead of the data.
void MirrorDrawing(uint8_t flags);
// Bits 0-2 kind (1 size in X, 2 size in Y, 4 distort to an X size, 5 to a Y size, 6 distort X by
// percent), bit 3 all layers.
void ScaleToSize(uint8_t flags);
// Bits 0-2 kind (1 by dX, dY; 2 the lower left corner of the data to a point), bit 3 all layers.
void MoveDrawing(uint8_t flags);
void MoveToReferencePoint();

// The alignment code (text alignment codes: 12/26/18 left/centre/right, 64/128/192 bottom/middle/
// top) of the point of the area that lies on the origin; 0 when none does.
uint8_t WorkAreaAlignmentCode(const TAreaRect& area);
// The shift that brings the point of the area named by the code onto the origin.
void AlignmentShift(uint8_t code, const TAreaRect& area, double& dx, double& dy);
// The map that mirrors across the box's centre line: axis 2 turns X over, 3 turns Y over.
TAffine2D BoxMirrorMap(int axis, double x0, double y0, double x1, double y1);

// ---- Shared by the layout functions and the layout panel ------------------------------------

// The layer files the functions work on: all, or the active one.
std::vector<int16_t> LayoutLayers();
// The layer of the text lines that go along: -1 all, or the active layer.
int16_t LayoutTextLayer();
// The box of the data: the visible layers or the active layer, with their text lines when
// asked; the work area when nothing holds data.
void LayoutDataBox(bool withText, double& x0, double& y0, double& x1, double& y1);
// Applies the map to every layout layer file and, with texts, to their text lines.
void TransformLayout(const TAffine2D& m, bool texts);
// The undo step of a layout function: all layers or the active layer, with the text lines.
void SaveLayoutUndo(uint16_t extra = 0);
// One journal line: the function's name, " . ", the details.
void LayoutJournal(std::string_view details);

} // namespace vumo
