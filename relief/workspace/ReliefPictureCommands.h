// The picture commands of the relief workspace: a picture (BMP, PCX, GIF, JPEG, TIFF) made the
// working relief, and the working relief written as an 8-bit PCX, BMP or JPEG picture.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The file dialog of the picture import (the picture folder kept in parameter group 10); true
// when a file was chosen, whose name then fits in maxLength characters.
bool AskPictureFileName(Str255& name, int maxLength);
// Asks for a picture and makes it the working relief; a relief that was made is scaled in the
// millimetre dialog and shown whole. True when the picture became the working relief.
bool ImportPictureCommand(int mode);

// The file dialogs of the picture exports (mode 0 open, 1 save); the name is empty when the user
// cancelled.
void AskPcxFileName(Str255& name, uint8_t mode);
void AskJpegFileName(Str255& name, uint8_t mode);
// The working relief as a picture under a name the user chooses.
void ExportPcxCommand();
void ExportBmpCommand();
// The JPEG export: the BMP export converted at quality 90.
void ExportJpegCommand();

} // namespace vumo
