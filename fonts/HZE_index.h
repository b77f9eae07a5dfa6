// The font index "VumoHZE.PAR": every font file of the program folder with its display name, so
// that the font chooser need not open each font. Rebuilt at start-up when missing and on request.
#pragma once

#include "state/ShortString.h"
#include "vectordata/FontIndexFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr const char* kEmptyFontFile = "LEER.HZE";

struct TFontIndexState {
    // The working lists of a rebuild: file names as found on disk and the display names.
    std::vector<std::string> FileNames;
    std::vector<TFontDisplayName> DisplayNames;
};
extern TFontIndexState FontIndex;

void RebuildFontIndex(bool byFileName);
// Offers the rebuild by file name (preselected) or by display name at the mouse.
void FontIndexMenu();
void CheckFontsPresent();
void ListFontFiles();
void ShortenFontFileNames();
TFontDisplayName ReadFontDisplayName(std::string_view fileName);
void SortFontsByFileName();
void SortFontsByDisplayName();
Str255 FoldForSorting(std::string_view displayName);

} // namespace vumo
