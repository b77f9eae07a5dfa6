// The character-set overview: the one way in which the font editor asks for a character code.
// A strip at the top of the screen lists the characters of the set in three rows of 75, marks
// the current one and shows its code, its width and its glyph; keys move the mark, Enter or a
// left click confirms, Esc or a right click cancels.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>

namespace vumo {

// The sets the overview shows: the current font (codes 32..255) or a loaded character set of
// up to 100 items shown as the codes 32..131.
enum TCharacterSetKind : uint8_t { CharacterSetFont = 1, CharacterSetItems = 2 };

// The strip's places: text cells of 8 x 16 pixels, the strip from (0, 0) to (705, 66), the glyph
// box from (616, 0) to (705, 66).
constexpr int16_t kCharacterSetRight = 705, kCharacterSetBottom = 66, kGlyphBoxLeft = 616;
constexpr int kCharactersPerRow = 75;

// The row (1..3) and column (1..75) of a code's place in the list.
int CharacterSetRow(int code);
int CharacterSetColumn(int code);
// The code the mark moves to from code on an extended key (Home, End, arrows, pages); the code
// itself for other keys.
int CharacterSetKeyMove(int code, uint8_t scan);
// The 224 places of the list: the character where the set has one, a blank otherwise.
std::string CharacterSetString(TCharacterSetKind kind, bool (*itemExists)(int item) = nullptr);

// Shows the overview; code: in the start mark (clamped to 32..255), out the code chosen or 0
// when the user cancelled.
void ShowCharacterSet(TCharacterSetKind kind, const Str255& title, uint16_t& code,
                      bool (*itemExists)(int item) = nullptr);

} // namespace vumo
