// ".ZEI" character sets converted into a font of the program's own format.
#pragma once

#include "fonts/FontEditor.h"
#include "vectordata/ZeiFile.h"

#include <string>

namespace vumo {

// The font image of items 0..95 as the codes 32..127 (the set in memory).
std::string BuildZeiFont(TZeiConversion& flags);
// The command: a ".ZEI" file chosen in the font import folder becomes a font.
void ConvertZeiToFont(TEditorFont& font);

} // namespace vumo
