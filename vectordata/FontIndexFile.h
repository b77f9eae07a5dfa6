// The font index "VumoHZE.PAR" as a file: a count, then the file names and the display names of
// the fonts of the program folder in index order. The fonts' own code keeps it up to date
// (fonts/HZE_index.h); the chooser and the drawing file's font check read it.
#pragma once

#include "state/ShortString.h"

#include <vector>

namespace vumo {

constexpr const char* kFontIndexFile = "VumoHZE.PAR";
constexpr int kMaxIndexedFonts = 2000;

#pragma pack(push, 1)
using TFontFileName = ShortString<24>;
using TFontDisplayName = ShortString<32>;
#pragma pack(pop)

// The index as written: the file names and display names in index order (for the chooser).
bool ReadFontIndex(std::vector<TFontFileName>& files, std::vector<TFontDisplayName>& names);

} // namespace vumo
