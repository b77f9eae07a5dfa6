// The text and sign workspace: the user types straight into the current text line of
// "HS01.TMP", which is shown in the command bar and live on the plate. This version has the
// typing, the cursor keys, moving between lines and Enter for a new line below; Esc leaves the
// workspace. Block editing, the value commands and the marks come with the full workspace.
#pragma once

#include "text/TextLineStore.h"

#include <cstdint>

namespace vumo {

// Writes the 160-byte parameter part of line n (forced into range) and, when the file ends
// before the line's frame, an empty frame behind it.
void SaveTextLine(int32_t n, TTextLine& line);
// Position of line b as the next line below line a.
void NextLinePosition(const TTextLine& a, const TTextLine& b, float& x, float& y);
// The current line beyond the count is created at the next-line position; otherwise loaded.
void LoadOrCreateCurrentLine();
void RunTextWorkspace(uint8_t startFlag);
void EnterTextWorkspace();

// End codes of the typed entry that the workspace acts on.
enum : uint8_t { TextEntryNext = 2, TextEntryEnd = 3, TextEntryUp = 4, TextEntryDown = 5 };

struct TTextEntry {
    ShortString<100> text;
    int16_t cursor = 1;
    uint8_t endCode = 0;
    int16_t maxLength = 100;
};
// Applies one key of the keyboard buffer (extended: the scan code after a 0) to the entry.
void ApplyTextEntryKey(TTextEntry& entry, uint8_t key, bool extended);

} // namespace vumo
