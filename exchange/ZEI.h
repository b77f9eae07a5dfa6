// Drawings and projects as ZEI character sets: a drawing is the letter A (item 33) of ZEI files
// base + 01, 02, ... + ".ZEI"; a project is one such drawing per tool, told apart by a letter in
// the file name. Export 3101 (drawing) and 3127 (project); import 3002 (drawing, one character
// picked from the set) and 3003 (project, each letter found a tool block).
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The letter of a tool slot in project file names.
char ZeiProjectLetter(int32_t slot);
// The tool block (12 records) of layer n of a read project, patched with the drawing's extents,
// the record count (block, drawing and end record) and the largest depth.
std::vector<TVectorRecord> ZeiProjectLayer(int layer, const std::vector<TVectorRecord>& drawing);

void ExportZeiDrawing(std::string_view source);
void ExportZeiProject(std::string_view source);
void ImportZeiDrawing(std::string_view target);
void ImportZeiProject(std::string_view target);

// The project's layers as read from base + letter + NN + ".ZEI"; false when the name is no
// project file name (a letter of "SA54321" and a two-digit number before ".ZEI").
bool ReadZeiProject(std::string_view chosen, std::vector<TVectorRecord>& out);

} // namespace vumo
