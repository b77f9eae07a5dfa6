// Measuring: the distance between two picked points, a rubber-band measure from a kept origin, and
// the position of a picked point in the work area. Picked points snap to the nearest node of the
// shown layers; nothing in the drawing changes.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

// "dx=" dx "  dy=" dy "  R=" distance "  Wi=" direction in degrees, 4 decimals each.
Str255 FormatDistanceReadout(const TVectorRecord& from, const TVectorRecord& to);
// The direction from one point to another in degrees as the readout gives it (-90 .. 270).
double ReadoutAngle(double dx, double dy);
// The two lines of the position readout of a point in the work area.
void FormatPositionReadout(const TVectorRecord& p, Str255& line1, Str255& line2);

// The origin of the rubber-band measure, kept in parameter group 0.
TVectorRecord MeasureOriginSetting();
void StoreMeasureOrigin(const TVectorRecord& origin);

void MeasurePoints(uint8_t mode); // 600 (12): two points, 606 (13): position in the work area
void MeasureFromOrigin();         // 601

} // namespace vumo
