// The text and sign workspace: the user types straight into the current text line of
// "HS01.TMP", which is shown in the command bar and live on the plate. This version has the
// typing, the cursor keys, moving between lines and Enter, which splits the line at the cursor
// within its block of lines; Esc leaves the workspace. Block editing, the value commands and the
// marks come with the full workspace.
#pragma once

#include "text/TextGeometry.h"
#include "text/TextLineStore.h"

#include <cstdint>
#include <vector>

namespace vumo {

// Writes the 160-byte parameter part of line n (forced into range) and, when the file ends
// before the line's frame, an empty frame behind it.
void SaveTextLine(int32_t n, TTextLine& line);
// The current line beyond the count is created at the next-line position; otherwise loaded.
void LoadOrCreateCurrentLine();
// Line b follows line a in one block: both straight, alike in alignment and direction, and b
// where the next-line rule puts it below a (within 0.002 mm).
bool IsNextLineOfBlock(const TTextLine& a, const TTextLine& b);
// The first and last line of the block of line n (n alone without whole).
void FindTextBlock(int32_t n, bool whole, int32_t& first, int32_t& last);
// Enter in the middle of a block: the current line ends at the cursor and the rest becomes the
// next line below it; the following lines of the block are set again below it, the lines after
// the block move one place on. The new line becomes current.
void SplitLineAtCursor(int16_t cursor);
// Draws lines first..last of the store in their layer colours, or in the drawing area's colour to
// take them away before they change.
void DrawStoredTextLines(int32_t first, int32_t last, bool erase);
// The commands of the workspace's own table; false for a command it does not know.
bool RunTextWorkspaceCommand(uint16_t command);
// The command numbers of that table.
std::vector<uint16_t> TextWorkspaceCommands();
// Command 1349: the view around the current line, at least three line heights across.
void ZoomToCurrentTextLine();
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
