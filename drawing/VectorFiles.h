// Vector files of the program's own record formats: ".RO1" and ".TMP" files of 13-byte records,
// ".H2R" and ".PLI" files of 9-byte records, imported into the layer files (old ".RO1" files with
// incomplete tool blocks repaired first). Their export is exchange/VectorExport.h.
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// ---- Import into the layers ---------------------------------------------------------------
enum ImportFlags : uint8_t {
    ImportNewDrawing = 0x01, // delete the drawing first, start in layer 0, work area = extents
    ImportDraw = 0x04,       // draw lines and moves while loading
    ImportNoToolNotice = 0x10,
};
// Loads the file into the layer files, following its layer markers. A file of no known record
// type, or one that cannot be opened, loads nothing.
void ImportVectorFile(std::string_view name, uint8_t flags);
// The name to read: "VekAR4.TMP" when an ".RO1" file's later tool blocks lacked their head
// records and a repaired copy was written there, else name itself.
Str255 RepairRo1ToolBlocks(std::string_view name);

} // namespace vumo
