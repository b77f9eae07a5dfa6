// Slots: an elongated hole with half-round ends, straight or bent along an arc, asked for in a
// dialog whose values are kept in parameter group 57 and returned as one closed contour.
#pragma once

#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

constexpr int16_t kSlotGroup = 57;

#pragma pack(push, 1)
struct TSlotSettings {
    uint8_t Placement; // curved: 1 (X, Y) is the arc centre, 2 the slot's middle point
    float X;
    float Y;
    float Length; // straight slot; curved slot in angle mode 2 (the straight-line length)
    float Width;  // both
    float Angle;  // straight slot, degrees
    float Radius; // curved: radius of the centre line
    uint8_t
        AngleMode; // 1 middle and extent, 2 middle and length, 3 start and extent, 4 start and end
    float MiddleAngle; // degrees
    float Extent;
    float StartAngle;
    float EndAngle;
};
#pragma pack(pop)
static_assert(sizeof(TSlotSettings) == 42, "parameter group 57 is 42 bytes");
static_assert(offsetof(TSlotSettings, X) == 1 && offsetof(TSlotSettings, Radius) == 21 &&
                  offsetof(TSlotSettings, AngleMode) == 25 &&
                  offsetof(TSlotSettings, MiddleAngle) == 26 &&
                  offsetof(TSlotSettings, EndAngle) == 38,
              "the fields of parameter group 57");

// The contour of the straight slot of length L and width w centred on (x, y), turned by the
// angle (degrees) about its centre; none when it is not longer than wide.
std::vector<TVectorRecord> StraightSlot(float x, float y, float length, float width, float angle);
// The contour of the curved slot; none when the width does not fit the radius (w/2 >= R) or,
// in angle mode 2, the length does not fit it.
std::vector<TVectorRecord> CurvedSlot(const TSlotSettings& s);
// The middle angle and the extent (degrees) of a curved slot by its angle mode.
void CurvedSlotAngles(const TSlotSettings& s, double& middle, double& extent);

// The slot menu and its dialogs; no records when cancelled.
std::vector<TVectorRecord> AskSlot();
// The curved slot's own dialog on the settings; true when accepted.
bool CurvedSlotDialog(TSlotSettings& s);

} // namespace vumo
