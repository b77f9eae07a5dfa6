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
static_assert(sizeof(TReliefSettings) == 121 && offsetof(TReliefSettings, DisplayMode) == 10,
              "parameter group 58 is 121 bytes");

} // namespace vumo
