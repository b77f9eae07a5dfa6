// The font editor workspace: the editor's font record, which outlives the workspace (the font
// imports read and write it too), the workspace loop of command 9911 and the editor's redraw,
// which the frame's repaint calls while the editor runs.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TEditorFont {
    Str255 FileName;     // path of the editor's font file; empty when none
    uint8_t State = 255; // 1 a font is loaded and may be edited; 255 no font
    uint16_t Code = 'A'; // the current character code (32..255)
    float Width = 0;     // width of the current character, glyph units (refreshed by redraws)
};
extern TEditorFont EditorFont;

// Start-up: no font, code 65.
void ResetEditorFont();
// Whether the editor has a font to work on (commands that change a font need one).
bool EditorHasFont(const TEditorFont& font);

void RunFontEditor(); // 9911
// The standard editor view (-3, -5) .. (24, 15.4) with its background and the glyph work file.
void RedrawCharacterEditor();
// The same view without drawing.
void SetCharacterEditorView();
// Deletes the ".BAK" copy of the editor's font file that the whole-font scale leaves.
void DeleteFontBackup();

} // namespace vumo
