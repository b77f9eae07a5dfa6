// The one dialog in which every tool of the program is edited: a list of tool records with a
// detail panel, the side section of the current tool, a picker of template tools, a right-click
// copy menu and, over the tool table, help, library import and export. The same dialog serves
// the tool table, arrays that a caller owns and one single record.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// Variant bit 7: start on the depth row.
constexpr uint8_t kToolEditorDepthRow = 128;

// True when left with OK; on cancel the index goes back to its start; the array keeps every
// change made before the cancel.
bool RunToolEditor(const Str255& title, TToolRecord* tools, int16_t& index, int16_t last,
                   uint8_t variant, bool tableMode);
bool EditToolArray(const Str255& title, TToolRecord* tools, int16_t& index, int16_t last,
                   uint8_t variant);
// The tool table in the editor; on OK the table is written back to group 15.
bool SelectToolFromTable(int16_t& index, int16_t last, uint8_t variant);
// The same on a copy of the index with last 199.
bool SelectTool(int16_t index, int16_t variant);
bool EditSingleTool(TToolRecord& tool);
// Installed as the parameter dialog's tool chooser at start-up.
void ToolSelectHook();

void DrawToolProfile(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool,
                     uint8_t mode);
// With flag 0x8000 in the entry: an empty panel and a default record; otherwise the entry's
// tool, drawn in mode 0.
void DrawTableToolProfile(uint16_t entry, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                          TToolRecord& tool);
Str255 PathKindPictureKey(uint8_t kind);
Str255 StepKindPictureKey(uint8_t kind);
void ShowArchivePicture(const Str255& archiveName, const Str255& pictureName, int16_t x1,
                        int16_t y1, int16_t x2, int16_t y2, int16_t margin);

// The label message of a field row (9-30) of the variant; 0 for the step switches, which have
// none. In diameter mode the radius rows are labelled as diameters.
int16_t ToolFieldLabel(uint8_t variant, bool diameter, int row);
// The two messages of a field's help line, shown together in the window's last text row.
struct TToolFieldHelp {
    int16_t first = 0, second = 0;
};
TToolFieldHelp ToolFieldHelp(uint8_t variant, int row);
constexpr int kToolHelpLineWidth = 78;

// Copies one field (kind 9-23 as the editor's rows; 0 the whole record but its colour) of one
// tool into another.
void CopyToolField(uint8_t kind, uint8_t variant, const TToolRecord& from, TToolRecord& to);
// The template tool of a row (0-3) and a column (0-4) of the template picker.
TToolRecord ToolTemplate(int row, int column);

} // namespace vumo
