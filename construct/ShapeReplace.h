// Picked paths of the active layer replaced by a simple shape of their extents (the bounding
// rectangle, a circle or the inscribed ellipse), or each by a drill point at its box centre.
#pragma once

#include "construct/EditCommon.h"

#include <cstdint>

namespace vumo {

enum TShapeKind : uint8_t {
    ShapeRectangle = 10,
    ShapeCircle = 11,
    ShapeEllipse = 12,
};

// The shape of the kind for the extents, counter-clockwise or clockwise; records with Z 0, the
// first a start.
TPath ShapeOfExtents(uint8_t kind, float x1, float y1, float x2, float y2, bool counterClockwise);
// One drill point (a start and a line at one place) at the centre of each path's bounding box.
TPath DrillPointsOf(const TPath& records);

void ReplaceByShape(uint8_t kind); // 633 (10), 634 (11), 635 (12)
void ContoursToDrillPoints();      // 622

} // namespace vumo
