// The settings record shared by the milling features, drilling patterns, contour milling in
// depth steps, approach and retract, holding tabs and vortex milling: parameter group 35,
// stored byte for byte. Values outside the dialog ranges are used as they are; only the dialogs
// clamp them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kMillFeatureGroup = 35;

#pragma pack(push, 1)
struct TMillFeatureSettings {
    float CounterboreDepth;    // 0
    float CountersinkDiameter; // 4: at the top
    float CountersinkAngle;    // 8: full cone angle, degrees
    float HoleDiameter;        // 12
    float SpiralDepthPerTurn;  // 16
    int16_t ToolNumber;        // 20: tool table entry 0 .. 199
    int16_t TargetLayer;       // 22
    float SlowDownFeed;        // 24: percent of the XY feed
    float SlowDownLength;      // 28: before the end of a cut
    float RampAngle;           // 32: degrees from the vertical
    uint8_t CutOutDirection;   // 36: 1 or 2
    uint8_t unused37[2];       // 37
    float FirstPlungeFeed;     // 39: percent of the Z feed
    int16_t DrillCycle;        // 43: 1 .. 3
    int16_t TabCount;          // 45: 0 .. 4
    float FirstTabAngle;       // 47
    float TabWidth;            // 51: added to the tool diameter
    float TabHeight;           // 55
    uint8_t unused59[8];       // 59
    float FinishAllowancePct;  // 67: vortex milling, percent of the tip radius
    float LoopRadiusFactor;    // 71: loop radius as a multiple of the tip radius
    float LoopPitchPct;        // 75: advance per loop, percent of the tip radius
    float HelixPitchPct;       // 79: depth per turn of the entry helix, percent
    char StartHelix;           // 83: 'J' enters every path by a helix
    char FinalContour;         // 84: 'J' adds the finishing pass
    uint8_t unused85[3];       // 85
};
#pragma pack(pop)

static_assert(sizeof(TMillFeatureSettings) == 88, "TMillFeatureSettings is 88 bytes");
static_assert(offsetof(TMillFeatureSettings, ToolNumber) == 20 &&
                  offsetof(TMillFeatureSettings, CutOutDirection) == 36 &&
                  offsetof(TMillFeatureSettings, FirstPlungeFeed) == 39 &&
                  offsetof(TMillFeatureSettings, TabCount) == 45 &&
                  offsetof(TMillFeatureSettings, TabHeight) == 55 &&
                  offsetof(TMillFeatureSettings, FinishAllowancePct) == 67 &&
                  offsetof(TMillFeatureSettings, HelixPitchPct) == 79 &&
                  offsetof(TMillFeatureSettings, FinalContour) == 84,
              "TMillFeatureSettings field offsets");

} // namespace vumo
