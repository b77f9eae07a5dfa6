// The layer list: the program's dialog for choosing layers, by a mode number.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Runs the layer list over the 51 flag bytes (edited in place). In the flag modes (2, 6, 7, 8, 9,
// 11, 12) a layer's row switches its flag and the action entry confirms (true); in the choosing
// modes a row becomes the active layer (true). With input 3 in mode 7 a further entry edits the
// name (at most length characters). Esc or a right click ends without a choice (false).
// This version shows the layers as an icon menu, a page of rows at a time.
bool LayerListDialog(int16_t mode, uint8_t (&flags)[51], int16_t input, int16_t length,
                     Str255& name);

} // namespace vumo
