// Two views of all characters of a font: the preview of the font editor's font in the CAD view
// (every character with the character itself above it) and the character table, a popup grid of
// the codes 32 to 255 of a font from which the user picks one.
#pragma once

#include "fonts/FontEditor.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Sets all characters of the font editor's font side by side in the CAD view; without a font
// (or its file) the error box with message 390.
void ShowFontPreview(const TEditorFont& font);
// The side of the preview's square grid for a total width (glyph units): the smallest n with
// n x n x 24 >= total.
int FontPreviewGridSize(double total);

// The character table's grid: 7 rows of 32 cells, 20 x 31 pixels, from (x1 + 8, y1 + 30) of the
// popup; cell n holds the code 32 + n.
struct TCharacterTableLayout {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int16_t gridX = 0, gridY = 0;
    int16_t closeX1 = 0, closeY1 = 0, closeX2 = 0, closeY2 = 0;
};
constexpr int kCharacterCellWidth = 20, kCharacterCellHeight = 31, kCharacterColumns = 32,
              kCharacterRows = 7;
TCharacterTableLayout CharacterTableGeometry();

// Shows the table of the named font; code: the code clicked, 31 for the close button, 0 when
// the table was cancelled or the screen cannot hold it.
void ShowCharacterTable(std::string_view fontName, uint8_t& code);
// The title's field for a hovered value: "#", the code in three places, two blanks and the
// character in apostrophes; empty for 0.
std::string CharacterTableHoverText(uint8_t value);

} // namespace vumo
