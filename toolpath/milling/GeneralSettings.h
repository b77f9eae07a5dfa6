// The general settings (parameter group 0) as far as the path engines read them: the gap
// tolerance of contour closing, the depth passes of layered milling and the radius source of the
// drawing's conversion into a path file. The other bytes belong to other features.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

constexpr int16_t kGeneralGroup = 0;

#pragma pack(push, 1)
struct TGeneralSettings {
    float GapTolerance; // 0: the largest gap closing joins across
    uint8_t bytes4[53];
    float DepthOffset; // 57: added to every pass depth
    float DepthStep;   // 61: depth per pass
    int16_t PassRule;  // 65: 1 equal passes, 2 exact steps
    float EntryAngle;  // 67: ramp between passes, degrees; below 5 a continuous descent
    uint8_t bytes71[32];
    char PathByPath; // 103: 'J' each path through all its passes before the next
    uint8_t bytes104[10];
    uint8_t OptionFlags; // 114: bit 2 the layer radius is the tool's width at its depth
    uint8_t bytes115[50];
};
#pragma pack(pop)
static_assert(sizeof(TGeneralSettings) == 165 && offsetof(TGeneralSettings, DepthOffset) == 57 &&
                  offsetof(TGeneralSettings, PassRule) == 65 &&
                  offsetof(TGeneralSettings, EntryAngle) == 67 &&
                  offsetof(TGeneralSettings, PathByPath) == 103 &&
                  offsetof(TGeneralSettings, OptionFlags) == 114,
              "TGeneralSettings is parameter group 0");

inline TGeneralSettings ReadGeneralSettings() {
    TGeneralSettings g{};
    ReadParamGroup(kGeneralGroup, &g, sizeof g);
    return g;
}
inline void WriteGeneralSettings(const TGeneralSettings& g) {
    WriteParamGroup(kGeneralGroup, &g, sizeof g);
}

} // namespace vumo
