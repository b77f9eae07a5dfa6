// The layer list: the program's dialog for choosing layers, by a mode number.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Runs the layer list over the 51 flag bytes (edited in place): the layers in two columns, each
// row with its number, its tool's name and its record and text-line counts, coloured when its
// flag is set. In the flag modes (2, 6, 7, 8, 9, 11, 12) a row switches its flag and the action
// button confirms (true); in the choosing modes a row becomes the active layer (true); mode 1
// adds a box beside each row that switches its flag and returns whether one was switched. With
// input 3 in mode 7 a name field is edited too (at most length characters). Esc, a right click
// or the close button end without a choice (false).
bool LayerListDialog(int16_t mode, uint8_t (&flags)[51], int16_t input, int16_t length,
                     Str255& name);
// The same with no name field.
bool ShowLayerList(int16_t mode, uint8_t (&flags)[51]);
// Where the list that is open now drew a layer's row and its action button (flag 0 when no list
// is open or it shows no such layer).
TButtonRect LayerListRowRect(int layer);
TButtonRect LayerListActionRect();

} // namespace vumo
