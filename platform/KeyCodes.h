// Key codes of a tracking step (Track.KeyCode): Esc and Enter as characters, F1 as the code of
// its extended key.
#pragma once

#include <cstdint>

namespace vumo {

constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyF1 = 59;

} // namespace vumo
