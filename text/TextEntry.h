// The typed entry of the text workspace: the current line's text edited in the command bar and,
// live, on the plate. Keys move the cursor, insert control codes, move between lines, split and
// join lines; F2 or the middle button open a menu of further actions (character table, spacing,
// first and last line, default parameters, removing empty lines, deleting the line, undo, redo).
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// End codes of the typed entry: why it returned.
enum : uint8_t {
    TextEntryNext = 2,          // Enter or the left button
    TextEntryEnd = 3,           // Esc, the right button or a repaint
    TextEntryUp = 4,            // Up (PgUp gives 7)
    TextEntryDown = 5,          // Down (PgDn gives 6)
    TextEntryJoinPrevious = 10, // Backspace at the start of the line
    TextEntryJoinNext = 11,     // Del at the end of the line
    TextEntryHelp = 16,         // F9
    TextEntryPlainText = 44,    // Alt+E
    TextEntryFirstLine = 123,   // Ctrl+Home
    TextEntryLastLine = 124,    // Ctrl+End
    TextEntrySpacing = 155,     // Ctrl+B: 155 + the cursor (modulo 256)
};

struct TTextEntry {
    ShortString<100> text;
    int16_t cursor = 1;
    uint8_t endCode = 0;
    int16_t maxLength = 100;
};
// Applies one key of the keyboard buffer (extended: the scan code after a 0) to the entry.
void ApplyTextEntryKey(TTextEntry& entry, uint8_t key, bool extended);
// The key and mouse loop that edits the current line's text; its end code.
uint8_t EditTextLineInBar(TTextEntry& entry);
// Acts on one end code of the entry (moving between lines, splitting, joining, the extras);
// false when the entry ends (Esc).
bool ActOnTextEntryCode(TTextEntry& entry, uint8_t code);
// Runs the entry on the current line until Esc or a click in the view ends it.
void RunTextEntry(TTextEntry& entry);
// The extras menu; sets the entry's end code where an entry asks for one.
void TextEntryExtrasMenu(TTextEntry& entry);
// The action of an extras entry (1..10), as the menu runs it.
void RunTextEntryExtra(TTextEntry& entry, int choice);

} // namespace vumo
