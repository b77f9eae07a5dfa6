// The cursor of a typed text, shared by the text field editor and the command bar's editors.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The 1-based cursor of a typed text kept inside it: 1 before the first character, length + 1
// after the last. Every editor passes its cursor through here before it acts on a key, so that a
// cursor left over from an earlier input can never point past the text.
int16_t CursorInText(const Str255& text, int16_t cursor);
// Inserts k at the cursor (first put inside the text) and moves the cursor past it.
void InsertAtCursor(Str255& text, int16_t& cursor, uint8_t k);
// Deletes the character at the 1-based position; nothing outside the text.
void DeleteTextChar(Str255& text, int16_t position);
// Starts a typed input in the command bar's second line as a prompt does, without writing a
// prompt: the line as wide as the bar, the cursor at its start. An input whose words stand
// elsewhere (the bar's info text) calls it, so that it types into a line of its own.
void StartBarInput();

} // namespace vumo
