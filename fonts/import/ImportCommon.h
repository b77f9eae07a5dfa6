// Small steps that the font imports share: writing the header of the current font over the start
// of its file and the folder of parameter group 50 that the import file choices start in.
#pragma once

#include "state/ShortString.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace vumo {

// Writes the engine's header over the first 1661 bytes of the current font file; false when the
// file could not be written.
bool WriteCurrentFontHeader();
// The folder of the last font import (parameter group 50) and storing the folder of a chosen file.
Str255 FontImportFolder();
void StoreFontImportFolder(std::string_view chosenFile);
// Asks once, naming the first font file that exists, before fonts are replaced; true when none
// exists or the user agrees.
bool AgreeToReplaceFonts(std::initializer_list<std::string> files);
// The file name without folder and extension.
std::string_view BareFileName(std::string_view path);

} // namespace vumo
