// The small closed shapes that the twisted band sweeps along its paths and the ornament elements
// place: rectangle, regular polygons, stars, ellipse and elliptic ring, as one move and its lines.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The shape types: 0 rectangle, 1 .. 8 regular polygons of 3 .. 10 corners, 9 .. 16 stars of
// 3 .. 10 points, 17 ellipse, 18 elliptic ring.
enum : int16_t {
    kShapeRectangle = 0,
    kShapeFirstPolygon = 1,
    kShapeLastPolygon = 8,
    kShapeFirstStar = 9,
    kShapeLastStar = 16,
    kShapeEllipse = 17,
    kShapeRing = 18,
};
constexpr float kShapeMinRadius = 0.01f;

// The outline of the shape about (cx, cy) with the radii rx (across) and ry: a move, then lines,
// every record at Z 0, each contour closed on its first point. The ring is two contours, each
// beginning with a move. Empty for an unknown type, a radius below 0.01, and a star or ring whose
// inner radii would not be positive.
std::vector<TVectorRecord> ShapeOutline(int16_t type, float cx, float cy, float rx, float ry);

} // namespace vumo
