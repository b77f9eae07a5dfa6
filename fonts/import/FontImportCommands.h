// The font editor's commands of the font imports: the import menu (8971), the whole-font contour
// conversion (8978) and the automatic kerning (8986), as rows for the editor's command table.
#pragma once

#include "fonts/FontEditor.h"
#include "platform/CommandTable.h"

#include <cstdint>
#include <span>

namespace vumo {

// The import menu: Type 1, TrueType, BIN (both variants), ZEI, LZ1 and the font index. The
// editor's font is given up first: a font must be imported or chosen again afterwards.
void FontImportMenu(TEditorFont& font);

using TFontImportRun = void (*)(uint16_t command);
std::span<const TCommandRow<TFontImportRun>> FontImportCommandRows();
// Runs a command of these rows; false for any other number.
bool RunFontImportCommand(uint16_t command);

} // namespace vumo
