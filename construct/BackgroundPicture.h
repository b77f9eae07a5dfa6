// A picture under the drawing as a guide for tracing: the menu that switches between the
// picture, the working relief and the scan bitmap (one at a time), loads a new picture and sets
// how it is shown.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

void BackgroundPictureMenu();
// Asks for a picture file and converts it into the background picture; false when nothing was
// loaded (a picture that cannot be converted leaves the one before). The working relief is kept
// as it was.
bool LoadBackgroundPicture();
// The display level (1 .. 10) and the inverted switch; false when cancelled.
bool BackgroundPictureDialog();

// The picture kinds by extension: 1 BMP, 2 PCX, 3 HRL, 4 HRP, 5 GIF, 6 JPEG; 0 for others.
uint8_t BackgroundPictureKind(const Str255& path);
// The view option bits after choosing a background: bit 0x08 the picture, 0x02 the working
// relief, 0x04 the scan; the chosen one toggles, the other two go off.
uint8_t ChooseBackground(uint8_t flags, uint8_t bit);

// Draws the relief file in grey under the drawing in the CAD view, through the background-picture
// ramp of the display mode (the level 1 .. 10, negative for the inverted ramp).
void DrawReliefBackground(std::string_view relief, int16_t mode);

// Installs the drawing of the backgrounds in the view.
void InstallBackgroundDrawing();

} // namespace vumo
