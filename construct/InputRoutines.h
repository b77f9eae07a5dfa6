// Small interactive routines that several features share: snapping a moved rectangle to the
// guide lines, centring the selection on another element, a point with Z in a text field, one
// snapped point, and a cubic Bezier curve by its four points.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

struct TGuideLines;

// Moves the rectangle (corner 1, corner 2) so that the corner or the centre nearest to a guide
// line lies on it, in X and in Y on their own (corner 2 before the centre before corner 1 on
// ties); nothing unless the guide lines are shown and snapping is on.
void SnapRectToGuideLines(TExtentsPairH2R& rect);
void SnapRectToGuideLinesOf(const TGuideLines& lines, float threshold, TExtentsPairH2R& rect);
// Command 703: the selection is moved so that its centre lies on the centre of the element
// clicked (in X and Y, or only one of them).
void CentreSelectionOnElement();
// The point's X, Y and Z in a text field of the command bar: two numbers give a line to (X, Y),
// three a line with Z. False when cancelled (the point unchanged).
bool EditPointXYZ(TVectorRecord& point);
// One point: two typed numbers or the snapped mouse point; true when ended with the left button.
bool InputSnappedPoint(const Str255& prompt, TVectorRecord& point);
// The four points of a cubic Bezier curve; p0's op: 16 when given, 0 when cancelled.
void InputCubicBezier(TVectorRecord& p0, TVectorRecord& c1, TVectorRecord& c2, TVectorRecord& p3);

} // namespace vumo
