// The parameter groups of the exports that several layers read.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

// Parameter group 71: the 3D output of exported path files.
#pragma pack(push, 1)
struct T3DOutputSettings {
    static constexpr int16_t kGroup = 71;

    uint8_t PlungeMoves;  // 1: moves become 3D moves with a plunge
    float PlungeDistance; // mm
    uint8_t On;           // 1: the export asks for the 3D output
};
#pragma pack(pop)
static_assert(sizeof(T3DOutputSettings) == 6 && offsetof(T3DOutputSettings, PlungeDistance) == 1 &&
                  offsetof(T3DOutputSettings, On) == 5,
              "parameter group 71 is 6 bytes");

} // namespace vumo
