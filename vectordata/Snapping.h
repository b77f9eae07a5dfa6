// Snapping of the points that constructions and edits take from the mouse: to the nearest element
// point of a reference layer or of the selection, and to the guide lines, horizontal and vertical
// lines at fixed positions that the user places, moves and deletes through the guide-line menu.
// The guide lines are kept in parameter group 1 (state/DrawingAids.h).
#pragma once

#include "state/DrawingAids.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

// The snap codes of a point: 10 when it was moved onto something, 0 when nothing was in reach.
constexpr uint8_t kSnapped = 10;

// Layer codes of the point searches: the selection file, the active layer.
constexpr int16_t kSnapSelection = -2;
constexpr int16_t kSnapActiveLayer = -1;

// ---- Guide lines as values -------------------------------------------------------------------
// The slot of the list (scanned until its first free slot) whose value is nearest to v and
// strictly nearer than the threshold (the first on ties); -1 for none.
int NearestGuideLine(const float* list, int slots, float v, float threshold);
// Moves the point onto the nearest vertical and the nearest horizontal guide line within the
// threshold (each axis on its own); true when either moved.
bool SnapToGuideLinesWithin(const TGuideLines& lines, float threshold, float& x, float& y);
// The file's nearest point of ops 10, 11 and 12 within the radius (in X, in Y and by distance);
// false when none.
bool NearestObjectPoint(std::string_view file, float radius, float& x, float& y);

// The layer code of object snapping: the reference layer, the active layer when it is negative.
int16_t ReferenceLayerCode();

// ---- Snapping ------------------------------------------------------------------------------
// point := the mouse point, snapped with the reference layer; yields its op.
uint8_t SnapCursorPoint(TH2RRecord& point);
// The nearer of the guide-line snap and the snap to the layer's points (an element point wins a
// tie); the op becomes 10 when snapped and 0 otherwise.
uint8_t SnapPoint(TH2RRecord& point, int16_t layer);
// SnapPoint with the layer of the flags; bit 0x8000 takes the selection file.
uint8_t SnapPointToLayer(TH2RRecord& point, uint16_t flags);
// The guide lines (while they are shown and snapping is on) within 10 pixels.
void SnapToGuideLines(TH2RRecord& point);
// The nearest element point within the pick radius: layer -2 the selection, -1 the active layer,
// 0 .. 50 that layer, anything else nothing.
void SnapToLayerPoints(TH2RRecord& point, int16_t layer);
void SnapToObjectPoint(std::string_view file, TH2RRecord& point, float radius);
// point := the mouse point snapped to the reference layer's points (no guide lines).
void SnapToReferencePoint(TH2RRecord& point);
// One step of the command bar's line editor, then the mouse point snapped in place; yields the
// op of the snap.
uint8_t ReadSnappedPoint(Str255& text);
// The same; with Shift held the mouse point is first made horizontal or vertical to ref.
uint8_t ReadSnappedPointOrtho(const TH2RRecord& ref, Str255& text);

// ---- The guide-line commands -----------------------------------------------------------------
// True when the guide lines are shown, snapping is on and one lies within 10 pixels of the mouse.
bool GuideLineNearMouse();
// 0 the guide-line menu, 1 a new horizontal line, 2 a new vertical line, 3 move or delete the
// line nearest to the mouse; bit 0x100: no redraw of the drawing.
void GuideLineCommand(int16_t n);

} // namespace vumo
