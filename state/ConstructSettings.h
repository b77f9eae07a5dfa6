// Parameter groups of the construction engines: the dash patterns (group 18) and the profile
// shape record (group 45).
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int kDashValues = 12;

// The five numbers of the profile chooser's parametric profile.
struct TProfileChooserParams {
    float Height;     // H, mm
    float Offset;     // D, mm: the flat or step part
    float Width;      // W, mm
    float StartAngle; // degrees
    float EndAngle;   // degrees
};

#pragma pack(push, 1)
// Values in mm: positive a drawn dash, negative a gap, 0 a dot.
struct TDashPattern {
    uint8_t Unused;
    uint8_t Count; // values in use, 1 .. 12
    float Total;   // the sum of the absolute values in use
    float Values[kDashValues];
};

// Group 18: the four patterns and the one chosen.
struct TDashPatternGroup {
    static constexpr int16_t kGroup = 18;

    uint8_t Selected; // 1 .. 4
    TDashPattern Patterns[4];
};

struct TProfileShapePoint {
    uint8_t Op;
    float X, Y;
};

// Group 45: the profile shape record.
struct TProfileShape {
    static constexpr int16_t kGroup = 45;

    TProfileShapePoint Box[2]; // lower left, upper right
    float Height;              // H, message 1615: the start height
    float StartFlat;           // A, message 1937: a flat start before the shape
    float Angle;               // message 1938, degrees
    float Tail;                // T: a flat end after the shape; set to 0 by every shape dialog
    float EndX;                // message 1939: the curve's end, from A
    float Control3[2];         // messages 1940, 1941: the control point of the three-point curve
    float Control4[4];         // messages 1940-1943: the two control points of the four-point curve
    float BallRadius, BallOffset, BallFactor; // the arc by radius and height
    uint8_t Flip;                             // message 1944, 1: the shape turned over
    uint8_t FileName[256];                    // short string: the last saved or loaded profile
    uint8_t Kind; // 0 none, 1 slope, 2 arc, 3 arc variant, 4 three-point, 5 four-point, 6 file,
                  // 7 arc by radius and height
    TProfileChooserParams Chooser[3]; // the profile chooser's kinds 0, 3 and 1, in that order
    uint8_t GeneratorRest[28];
};
#pragma pack(pop)

static_assert(sizeof(TDashPattern) == 54 && offsetof(TDashPattern, Values) == 6,
              "a dash pattern is 54 bytes");
static_assert(sizeof(TDashPatternGroup) == 217 && offsetof(TDashPatternGroup, Patterns) == 1,
              "parameter group 18 is 217 bytes");
static_assert(sizeof(TProfileChooserParams) == 20, "five float32");
static_assert(sizeof(TProfileShape) == 420 && offsetof(TProfileShape, Height) == 18 &&
                  offsetof(TProfileShape, EndX) == 34 && offsetof(TProfileShape, Control4) == 46 &&
                  offsetof(TProfileShape, BallRadius) == 62 &&
                  offsetof(TProfileShape, Flip) == 74 && offsetof(TProfileShape, FileName) == 75 &&
                  offsetof(TProfileShape, Kind) == 331 && offsetof(TProfileShape, Chooser) == 332 &&
                  offsetof(TProfileShape, Chooser) + 2 * sizeof(TProfileChooserParams) == 372,
              "parameter group 45 is 420 bytes");

} // namespace vumo
