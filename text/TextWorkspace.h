// The text and sign workspace: the user types straight into the current text line of
// "HS01.TMP", which is shown in the command bar and live on the plate, and styles, places and
// fits the lines by the workspace's commands. Its loop owns the screen while it runs, keeps one
// line current and marks it (or its block of lines) with a frame, a caret and an origin cross.
#pragma once

#include "text/TextEntry.h"
#include "text/TextGeometry.h"
#include "text/TextLineEdit.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/TextLineStore_bulk.h"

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

// The side panel of the current line's values.
void DrawTextSidePanel();
// The frame mark of the current line's block (or of the line alone) and its origin cross.
void MarkCurrentTextLine();
// The parameters of line 1 (without text, at 0,0) become the user's default text line.
void StoreDefaultTextLine();
// Command 41: a click on a line makes it current (a drag moves it); a click beside every line
// makes a new line there and places it.
void PickOrPlaceTextLine();

} // namespace vumo
