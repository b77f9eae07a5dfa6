// The character spacing dialog of the text editor: the character at the caret between its
// neighbours, its start (left side bearing) and end (advance) moved in steps of 0.05 glyph
// units, and on confirmation its glyph and width changed in the font file.
#pragma once

#include "kernel/fonts/HZE_layout.h"

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr float kSpacingOffsetLimit = 20.0f, kSpacingStep = 0.05f;

// The characters shown: the one at the caret position (1-based) and its neighbours, "X" where
// the text has none.
struct TSpacingCharacters {
    uint8_t Left = 'X', Middle = 'X', Right = 'X';
};
TSpacingCharacters SpacingCharacters(std::string_view text, int position);
float ClampSpacingOffset(float value);
// The new width of a character of width w moved left by the start offset s and widened by the
// end offset e: w - s + e, never below 0 nor beyond the width field.
float SpacedWidth(float width, float s, float e);
// Changes the character in the font file: its glyph moved left by s, its width as above; the
// font is read anew afterwards. False when the font cannot be made current.
bool ApplyCharacterSpacing(std::string_view fontName, uint8_t code, float s, float e);

// The dialog, with the text line and the caret position (1-based); the line is not changed.
void EditCharacterSpacing(const TTextLine& line, int position);

} // namespace vumo
