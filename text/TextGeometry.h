// Small geometric services on text lines that several text features share: where the next line
// of a block goes, which text line lies under a point, picking a drawing object as a reference
// box, placing a line beside such an object and choosing the layer of a line.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "state/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <vector>

namespace vumo {

// Position of line b as the next line below line a: from b's height and line pitch (raised by
// 0.3 of the height difference when a is higher), turned about a's reference point by a's angle.
void NextLinePosition(const TTextLine& a, const TTextLine& b, float& x, float& y);
// Line b placed there.
void PlaceBelow(const TTextLine& a, TTextLine& b);

// ---- Hit tests -----------------------------------------------------------------------------
// Even-odd test with a horizontal ray; a point level with a vertex is decided a little higher.
bool PointInPolygon(const std::vector<TH2RRecord>& polygon, float x, float y);
// Points along an arc that begins at the start point (its centre lies the radius back along the
// start direction), then its end point; the density follows the view scale.
void AddArcPolygonPoints(std::vector<TH2RRecord>& polygon, double sweep, double start,
                         double radius, float startX, float startY);
// The outline of a frame as a closed polygon (empty for a frame not computed).
std::vector<TH2RRecord> TextFramePolygon(const TTextFrame& frame);
bool PointInTextFrame(const TTextFrame& frame, float x, float y);
// The first line of the store on the layer (any layer for -1) whose frame holds the point;
// 0 when none.
int32_t FindTextLineAtPoint(int16_t layer, float x, float y);
// Waits for a button in the view: -1 for the right button, otherwise the line under the mouse
// (0 none); the point clicked comes back.
int32_t PickTextLineAtMouse(TH2RRecord& point);

// ---- Objects as reference boxes ------------------------------------------------------------
// Lets the user pick a drawing object; its extents come back. False (and message 1854) when
// nothing was picked.
bool PickObjectExtents(TExtentsPairH2R& box);
// The six guide lines around a box at the distance: X left - d, centre, right + d; Y top + d,
// middle, bottom - d.
void ObjectGuides(const TExtentsPairH2R& box, float distance, float (&xs)[3], float (&ys)[3]);
// The alignment of a straight line whose reference point was picked on the guides of a box.
uint8_t AlignmentAtGuidePoint(const TExtentsPairH2R& box, float distance, float x, float y);
// Command 1302: the distance in a value box, an object picked, a point on its guide lines; the
// point and the alignment go into the line. True when the line changed.
bool PlaceTextBesideObject(TTextLine& line);

// ---- Layers --------------------------------------------------------------------------------
// The layer list starting at the line's layer; the chosen layer comes back in place.
bool ChooseTextLineLayer(int16_t& layer);
// The layer under the mouse in the layer strip becomes the line's layer.
bool TakeTextLineLayerFromPanel(int16_t& layer);

} // namespace vumo
