// Boxes of a given width and height whose corners are rounded outward, rounded inward,
// chamfered or notched, and the rhombus and the ellipse in such a box: placed by one of nine
// reference points, turned about it, and asked for in a dialog whose values are kept in
// parameter group 59.
#pragma once

#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

constexpr int16_t kBoxShapeGroup = 59;
// The most records a box shape returns.
constexpr int kBoxShapeCapacity = 5001;

#pragma pack(push, 1)
struct TBoxShapeSettings {
    float Width;      // mm
    float Height;     // mm
    float CornerSize; // mm, boxes only
    uint8_t Position; // 1 top left .. 9 bottom right, row by row
    float X;          // the reference point
    float Y;
    float Angle; // degrees, about the reference point
};
#pragma pack(pop)
static_assert(sizeof(TBoxShapeSettings) == 25, "parameter group 59 is 25 bytes");
static_assert(offsetof(TBoxShapeSettings, Position) == 12 && offsetof(TBoxShapeSettings, X) == 13 &&
                  offsetof(TBoxShapeSettings, Angle) == 21,
              "the fields of parameter group 59");

enum TBoxCornerKind : int {
    BoxCornerRoundOut = 1,
    BoxCornerRoundIn = 2,
    BoxCornerChamfer = 3,
    BoxCornerNotch = 4
};
enum TBoxInset : int { InsetEllipse = 1, InsetRhombus = 2 };

// The lower left corner of the box from its reference point.
void BoxLowerLeft(const TBoxShapeSettings& s, float& x0, float& y0);
// The closed contour of a box with corners of the kind, clockwise from its left side.
std::vector<TVectorRecord> BoxContour(int kind, const TBoxShapeSettings& s);
// The ellipse or the rhombus inscribed in the box.
std::vector<TVectorRecord> InsetContour(int shape, const TBoxShapeSettings& s);
// Corners that meet or cross: twice the corner size reaches the width or the height.
bool CornersTooLarge(const TBoxShapeSettings& s);

// The dialogs: the values are asked for (a point may be picked for the reference point) and the
// shape returned; no records when cancelled.
std::vector<TVectorRecord> BoxWithCorners(int kind);
std::vector<TVectorRecord> ShapeInBox(int shape);

} // namespace vumo
