// Parameter group 23: the clean-up of the output before it is exported. The export helper keeps
// its point-merging tolerance and corner-rounding radius here; the other bytes belong to the
// path post-processing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TOutputCleanupSettings {
    static constexpr int16_t kGroup = 23;

    uint8_t Reserved0[4];
    float MergeTolerance; // mm, 0.001 .. 10
    uint8_t Reserved8[13];
    float CornerRadius; // mm, 0.001 .. 10
    uint8_t Reserved25[3];
};
#pragma pack(pop)
static_assert(sizeof(TOutputCleanupSettings) == 28, "parameter group 23 is 28 bytes");
static_assert(offsetof(TOutputCleanupSettings, MergeTolerance) == 4);
static_assert(offsetof(TOutputCleanupSettings, CornerRadius) == 21);

} // namespace vumo
