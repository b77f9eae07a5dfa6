// Parameter group 58: the relief settings. The bytes after 11 belong to the relief features that
// use them.
#pragma once

#include "state/ShortString.h"
#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TReliefSettings {
    static constexpr int16_t kGroup = 58;

    float HeightLimit;       // mm; the depth proposed for a new relief; reset with the relief to 50
    float SecondHeightLimit; // mm; the slider range of the height input
    uint8_t ShortNewReliefForm; // not 0: the new-relief dialog in its short form
    uint8_t SaveFileClass;      // the relief save dialog: 0 unpacked only, 1 packed or unpacked,
                                // any other value saves nothing
    uint8_t DisplayMode;
    uint8_t SlopeContrastStep; // 1 .. 5
    uint8_t Reserved12[109];
};
#pragma pack(pop)
static_assert(sizeof(TReliefSettings) == 121, "parameter group 58 is 121 bytes");
static_assert(offsetof(TReliefSettings, HeightLimit) == 0 &&
                  offsetof(TReliefSettings, SecondHeightLimit) == 4 &&
                  offsetof(TReliefSettings, ShortNewReliefForm) == 8 &&
                  offsetof(TReliefSettings, SaveFileClass) == 9 &&
                  offsetof(TReliefSettings, DisplayMode) == 10 &&
                  offsetof(TReliefSettings, SlopeContrastStep) == 11 &&
                  offsetof(TReliefSettings, Reserved12) == 12,
              "field offsets of parameter group 58");

// Parameter group 54: the gradient generator's last confirmed values, with which a new gradient
// object starts.
#pragma pack(push, 1)
struct TGradientSettings {
    static constexpr int16_t kGroup = 54;

    float ReferenceHeight; // mm
    float ContourHeight;   // mm
    uint8_t ReferenceKind; // 0 none, 1 point, 2 edge, 3 run of edges
    uint8_t Logic;         // the combine mode
};
#pragma pack(pop)
static_assert(sizeof(TGradientSettings) == 10, "parameter group 54 is 10 bytes");

// Parameter group 63: the mirror surface generator's last confirmed values, with which a new
// mirror surface object starts.
#pragma pack(push, 1)
struct TMirrorSurfaceSettings {
    static constexpr int16_t kGroup = 63;

    float ExtraHeight; // mm
    float ScaleZ;      // of the profile's heights
    float ScaleX;      // of the profile's length
    uint8_t Logic;
    uint8_t GapStep;
    uint8_t Method; // the distance method
    uint8_t SmoothingPasses;
    uint8_t SurroundFrame;
};
#pragma pack(pop)
static_assert(sizeof(TMirrorSurfaceSettings) == 17, "parameter group 63 is 17 bytes");
// Parameter group 52: the line gradient generator's last confirmed values, with which a new line
// gradient object starts.
#pragma pack(push, 1)
struct TLineGradientSettings {
    static constexpr int16_t kGroup = 52;

    float BaseHeight; // mm
    Str255 Profile1, Profile2;
    uint8_t Logic; // the combine mode
};
#pragma pack(pop)
static_assert(sizeof(TLineGradientSettings) == 517, "parameter group 52 is 517 bytes");
static_assert(offsetof(TLineGradientSettings, Profile1) == 4 &&
                  offsetof(TLineGradientSettings, Profile2) == 260 &&
                  offsetof(TLineGradientSettings, Logic) == 516,
              "field offsets of parameter group 52");

#pragma pack(push, 1)
// The relief cut-out dialog's settings.
struct TReliefCutOutSettings {
    static constexpr int16_t kGroup = 72;
    int16_t RegionKind; // 0 the rectangle cut by grid points, 1 the rectangle cut as a contour
    int16_t Unit;       // 0 mm at grid points, 1 mm at cell edges, 2 grid points
};
#pragma pack(pop)
static_assert(sizeof(TReliefCutOutSettings) == 4, "parameter group 72 is 4 bytes");

} // namespace vumo
