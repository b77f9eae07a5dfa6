// The drawing aids in the parameter image: the guide lines (groups 1 and 44) and the
// intersection marks (group 37).
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kGuideLineGroup = 1;
constexpr int kGuideLineSlots = 55;     // slots of each list that snapping scans
constexpr int kGuideLineEditSlots = 50; // slots of each list that the editing commands use
constexpr float kNoGuideLine = -10000.0f;
constexpr int kIntersectionMarks = 500;

#pragma pack(push, 1)
// Groups 1 and 44 (44 is a second set of the same layout).
struct TGuideLines {
    static constexpr int16_t kGroup = kGuideLineGroup;
    static constexpr int16_t kSecondGroup = 44;

    float X[kGuideLineSlots]; // vertical lines; the first value of -10000 or less ends the list
    float Y[kGuideLineSlots]; // horizontal lines, the same rule
    uint8_t Shown;
    uint8_t Snapping;
    uint8_t Spare;
};

// Group 37.
struct TIntersectionMarks {
    static constexpr int16_t kGroup = 37;

    int16_t Count;
    float X[kIntersectionMarks];
    float Y[kIntersectionMarks];
};

// Group 6: the distortion factors of the whole drawing.
struct TDistortionFactors {
    static constexpr int16_t kGroup = 6;

    float X, Y, Z;
};

// Group 31: the polar array.
struct TPolarArraySettings {
    static constexpr int16_t kGroup = 31;

    int16_t Count;    // copies, 2 .. 1000
    float TotalAngle; // degrees, -360 .. 360
    char Turn;        // 'J' the copies turn with their place, 'N' they keep their orientation
};
#pragma pack(pop)

static_assert(sizeof(TGuideLines) == 443 && offsetof(TGuideLines, Y) == 220 &&
                  offsetof(TGuideLines, Shown) == 440 && offsetof(TGuideLines, Snapping) == 441,
              "parameter groups 1 and 44 are 443 bytes");
static_assert(sizeof(TIntersectionMarks) == 4002 && offsetof(TIntersectionMarks, Y) == 2002,
              "parameter group 37 is 4002 bytes");
static_assert(sizeof(TDistortionFactors) == 12, "parameter group 6 is 12 bytes");
static_assert(sizeof(TPolarArraySettings) == 7 && offsetof(TPolarArraySettings, Turn) == 6,
              "parameter group 31 is 7 bytes");

// Every slot free, the lines hidden and snapping off.
inline void ClearGuideLines(TGuideLines& lines) {
    for (float& v : lines.X) v = kNoGuideLine;
    for (float& v : lines.Y) v = kNoGuideLine;
    lines.Shown = 0;
    lines.Snapping = 0;
}

} // namespace vumo
