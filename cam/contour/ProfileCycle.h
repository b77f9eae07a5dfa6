// The machining cycle: one profile drawn in XY with Y as the depth (the material top at Y = 0)
// turned into a path file behind a tool block: the profile itself, the profile with hatch lines
// that clear the area above it, or the profile repeated at growing shares of its depth; the
// result can go straight to the DIN/ISO writer.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int16_t kCycleGroup = 78;

#pragma pack(push, 1)
struct TCycleSettings {
    static constexpr int16_t kGroup = kCycleGroup;

    int16_t ToolIndex;  // 0: tool table entry
    int16_t YReference; // 2: 1 the profile's top moved to Y = 0; 2 it must lie at or below 0
    int16_t Variant;    // 4: 1 copy, 2 clearing by hatching, 3 passes
    float Step;         // 6: mm
};
#pragma pack(pop)
static_assert(sizeof(TCycleSettings) == 10 && offsetof(TCycleSettings, Step) == 6,
              "parameter group 78 is 10 bytes");

enum TCycleVariant : int16_t { CycleCopy = 1, CycleHatch = 2, CyclePasses = 3 };

// True when the bounds hold nothing: the cycle stops.
bool CycleBoundsEmpty(const TExtentsPairH2R& bounds);
// Checks the profile file and, without the at-or-below-zero rule, moves its top to Y = 0 in
// place (3D points become flat); the bounds of the profile, or empty ones when the cycle must
// stop (a 3D profile not accepted, a profile above 0 under the rule, more than one contour when
// moved, an empty file).
void PrepareCycleProfile(std::string_view file, TExtentsPairH2R& bounds, bool atOrBelowZero);
// The cycle's paths of the profile appended to the target behind a tool block of kind 60.
void BuildCyclePaths(std::string_view profile, const TExtentsPairH2R& bounds, int16_t variant,
                     const TToolRecord& tool, std::string_view target, float w);
// Command 796.
void RunProfileCycle();

} // namespace vumo
