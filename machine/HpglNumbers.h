// The numbers of the HP-GL commands that the machine dialects and the laser send.
#pragma once

#include "platform/Rounding.h"

#include <cstdint>
#include <string>

namespace vumo {

// A coordinate or value of an HP-GL command: the nearest whole number (half to even) within
// +-2e9, 0 for what is no number; and the same as text.
inline int32_t HpglWhole(double v) {
    return RoundedWithin(v, 2000000000);
}
inline std::string HpglWholeText(double v) {
    return std::to_string(HpglWhole(v));
}

} // namespace vumo
