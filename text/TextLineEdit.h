// Line editing of the text workspace on the store "HS01.TMP": moving to the next line, splitting
// a line at the cursor and joining lines (in block mode the lines of a block behave like a
// paragraph and follow each other by the next-line rule), deleting the current line, resetting it
// to the built-in parameters, and editing the block as plain text. Every change takes an undo
// snapshot of the text lines first.
#pragma once

#include <cstdint>
#include <functional>

namespace vumo {

// The next line becomes current (created below the current one when it is the last).
void NextTextLine();
// Enter in block mode: the current line ends at the cursor and the rest becomes the next line
// below it; the following lines of the block are set again below it, the lines after the block
// move one place on. The new line becomes current.
void SplitLineAtCursor(int16_t cursor);
// Del at the end of a line in block mode: the next line of the block is appended; false when
// the line is the last of its block.
bool JoinWithNextLine();
// Backspace at the start of a line: the line is appended to the one above, which becomes
// current; the cursor comes back where the two texts meet. Only within a block, except that a
// line without text goes in any case. False when nothing was joined.
bool JoinWithPreviousLine(int16_t& cursor);
// Line r leaves the store: the block's lines r + 1..last follow line r - 1 by the next-line rule
// one place up, the lines after the block move up unchanged.
void RemoveLineAndReflow(int32_t r, int32_t first, int32_t last);
// The current line leaves the store; line 1 becomes current.
void DeleteCurrentLine();
// The current line gets the built-in parameters (its text stays), centred below the plate's top
// margin.
void ResetLineToDefaults();
// Line 1 current, the store read again and drawn.
void ReloadTextLines();
// Alt+E in block mode: the current block alone is edited (edit runs on a store that holds only
// its lines) and the edited lines take its place, however many they are.
void EditBlockWith(const std::function<void()>& edit);
void EditBlockAsPlainText();
// Alt+E outside block mode: every line edited as plain text.
void EditAllLinesAsPlainText();

} // namespace vumo
