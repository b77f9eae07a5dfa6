// The display settings dialog, in which the user picks one of the 14 colour curves of the
// display scheme (and flips rows), and the small popup that shows a picture between two lines
// of text.
#pragma once

#include "platform/D_Fenster.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Redraws the view in the colours just chosen: a file name (empty: the current drawing) and a
// redraw mode.
using TDisplayRedraw = void (*)(const Str255& fileName, uint8_t redrawMode);

void DisplaySettingsDialog(TDisplayRedraw redraw);
void ShowPictureBox(int16_t x, int16_t y, const Str255& pictureName, TPopupWindow& popup,
                    const Str255& bottomText, const Str255& topText, int16_t height, int16_t width);
// Fills the 256 palette entries (blue, green, red, 0 from byte 54) of an 8-bit BMP header with
// the display scheme chosen in the settings, the colours the relief is shown in.
void FillSchemePalette(uint8_t* header);

} // namespace vumo
