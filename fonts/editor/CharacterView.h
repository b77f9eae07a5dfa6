// The font editor's character view: the background of guide lines and grid points in glyph
// units, the header line naming the font and the character, and the glyph work file drawn with
// small arrowheads that show the direction of every element.
#pragma once

#include "fonts/FontEditor.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The editor's world window in glyph units.
constexpr float kEditorLeft = -3.0f, kEditorBottom = -5.0f, kEditorRight = 24.0f,
                kEditorTop = 15.4f;

// Guide lines, grid points, origin marker, command bar and header line.
void DrawEditorBackground(TEditorFont& font);
// The header line: the font file, its display name, the code, the character and its width
// (which goes into font.Width); message 401 without a font.
Str255 EditorHeaderLine(TEditorFont& font);
// Draws a file of glyph records in the view.
void DrawGlyphRecords(std::string_view file, int drawMode, uint8_t colour, bool arrows);

} // namespace vumo
