// Text in the 8 x 16 character cells of the DOS-style parts of the interface, with the cell
// writer's built-in symbol glyphs; the shaded bars of title bars and the top bar's background.
#pragma once

#include "platform/H3SYS_draw.h"

namespace vumo {

// Fills the cells' box (row r spans y = 16r + 4 .. 16r + 15) in the background colour code
// (260 is the scheme's panel colour) and writes the text in the foreground; inverse swaps them.
void WriteCellText(int16_t column, int16_t row, const Str255& text, TColourCode background,
                   TColourCode foreground, bool inverse = false);
// One 8-pixel cell per character at a pixel position; some control codes are symbols.
void DrawCellGlyphs(int16_t x, int16_t y, const Str255& text);
// Shaded bars of 22 rows (grey, light blue) and 17 rows (dark).
void DrawShadedBarGrey(int16_t x1, int16_t y, int16_t x2);
void DrawShadedBarLight(int16_t x1, int16_t y, int16_t x2);
void DrawShadedBarDark(int16_t x1, int16_t y, int16_t x2);
// Rows y1 .. y2 between x1 and x2 in a colour moving from rgb x start factor to rgb x end factor.
void DrawVerticalGradient(int16_t x1, int16_t y1, int16_t x2, float startFactor, float endFactor,
                          uint32_t rgb, int16_t y2);
// The top bar's gradient (the whole width with the menu line when full, else up to the end of
// the command bar) and its closing black line.
void DrawTopBarBackground(bool fullWidth);

} // namespace vumo
