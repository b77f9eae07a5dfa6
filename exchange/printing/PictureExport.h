// The picture export: the path file drawn into an off-screen picture of a chosen size, as the
// print settings draw it, and saved as BMP, GIF or JPEG.
#pragma once

#include "platform/HParamDialog.h"
#include "state/ScreenSettings.h"
#include "state/ShortString.h"

#include <string_view>

namespace vumo {

// The rows of the settings dialog for a picture of that name (the JPEG quality only for ".JPG");
// returns the number of rows.
uint16_t PictureSettingsItems(const TScreenSettings& settings, std::string_view name,
                              TDialogItem* items);
// The settings dialog; true when confirmed (the settings then hold the edited values).
bool AskPictureSettings(TScreenSettings& settings, std::string_view name);
// Draws the path file into a picture of the settings' size and saves it under the name; false
// when nothing was written.
bool WritePathPicture(std::string_view file, const TScreenSettings& settings, const Str255& name);
// The export command: the file dialog, the settings, the picture.
void ExportPicture(std::string_view file);

} // namespace vumo
