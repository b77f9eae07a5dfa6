// Parameter group 58: the relief settings. Only the fields that code reads are named yet.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TReliefSettings {
    static constexpr int16_t kGroup = 58;

    float HeightLimit; // mm; resetting the relief data puts back 50
    float Reserved4;
    uint8_t Reserved8[2];
    uint8_t DisplayMode;
    uint8_t Reserved11[110];
};
#pragma pack(pop)
static_assert(sizeof(TReliefSettings) == 121, "parameter group 58 is 121 bytes");
static_assert(offsetof(TReliefSettings, HeightLimit) == 0 &&
                  offsetof(TReliefSettings, Reserved4) == 4 &&
                  offsetof(TReliefSettings, Reserved8) == 8 &&
                  offsetof(TReliefSettings, DisplayMode) == 10 &&
                  offsetof(TReliefSettings, Reserved11) == 11,
              "field offsets of parameter group 58");

} // namespace vumo
