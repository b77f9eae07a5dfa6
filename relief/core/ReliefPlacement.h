// Placing the working relief in the drawing: the view fitted to it, the relief centred on the work
// area or on the origin, moved by dragging its outline, and its zero point chosen on a picture of
// 27 spots (corners, edge middles and centre at the top, middle or bottom of its height) or on
// one of its grid points. Only the header moves (origin and Z offset); the heights stay. The
// header arithmetic is pure and comes first.
#pragma once

#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo {

// ---- Zero-point codes
// ---------------------------------------------------------------------------- X part 0 left edge,
// 1 centre, 2 right edge at X 0; Y part 0 bottom, 4 centre, 8 top at Y 0; Z part 0 highest point,
// 16 middle, 32 lowest point at Z 0; 128 a picked grid point.
constexpr uint8_t kZeroPointOther = 128;
bool IsValidZeroPointCode(int code);
// The code that the relief's box (X, Y in mm, Z of its heights) stands on now; 128 when no X
// part fits.
int ZeroPointCodeOf(const TExtentsPair& box);
// The header placed by a valid code: origin and Z offset so that the code's point lies at 0.
void ApplyZeroPointCode(TReliefHeader& header, const TExtentsPair& box, int code);
// The header moved so that the grid point (row 0 the top row) lies at X 0, Y 0 and its height at
// Z 0.
void PlaceGridPointAtZero(TReliefHeader& header, int32_t column, int32_t row, int16_t height);

// The spots of the picture "_RELIEFNULLPUNKT" (101 x 85 pixels) and their codes.
struct TZeroPointSpot {
    int16_t X, Y;
    uint8_t Code;
};
inline constexpr int kZeroPointSpots = 28;
extern const TZeroPointSpot kZeroPointSpotTable[kZeroPointSpots];
// The spot of a code (an invalid code the "other" spot), and the code of the spot within 3
// pixels of a point in the picture (-1 when none is).
TZeroPointSpot ZeroPointSpotOf(int code);
int ZeroPointSpotAt(int x, int y);

// ---- Centring and moving
// ------------------------------------------------------------------------- The header moved so
// that the box's middle lies on the middle of the area.
void CentreHeaderOnArea(TReliefHeader& header, const TExtentsPair& box, const TAreaRect& area);
// The header moved so that the relief's middle lies on the origin; the area becomes symmetric
// about the origin with its old size.
void CentreHeaderAtZero(TReliefHeader& header, const TExtentsPair& box, TAreaRect& area);

// ---- The commands
// --------------------------------------------------------------------------------- The placement
// menu; message 42 without a working relief.
void ReliefPlacementMenu();
void CentreReliefOnWorkArea();
void CentreReliefAtZero();
void MoveReliefByDrag();
void ReliefZeroPointDialog();
// Once the relief's Z offset moved: heights are from then on shown with it (a notice says so).
void ShowZOffsetNotice();

} // namespace vumo
