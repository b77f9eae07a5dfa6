// Vector files of the program's own record formats: ".RO1" and ".TMP" files of 13-byte records,
// ".H2R" and ".PLI" files of 9-byte records. Importing one into the layer files (old ".RO1"
// files with incomplete tool blocks repaired first), and exporting the output path file as an
// ".RO1" file: the 3D conversion, the layer-marker question, the refresh of its extents and tool
// blocks, and the copy with its free-space check.
#pragma once

#include "fonts/HZE_layout.h"
#include "platform/RunTime.h"
#include "state/ExportSettings.h"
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
// True when the file starts with a tool block (ops 1, 5, 6, 7, 150, 151, 152 in a row within its
// first twelve records, after an optional leading angle record).
bool HasNcBlockHeader(std::string_view name);

// ---- Export of the path file ---------------------------------------------------------------
// Asks for an ".RO1" target (folder of parameter group 11), converts for 3D output when that is
// switched on (group 71), refreshes and copies the path file there.
void SaveVectorFile(std::string_view pathFile);
inline void ExportVectorFile(std::string_view file) {
    SaveVectorFile(file);
}
// Asks whether to remove the layer markers (answer kept in group 21 byte 283) and on yes
// rewrites the file without them.
void RemoveLayerMarkersAsked(std::string_view pathFile);
inline void AskRemoveLayerMarkers(std::string_view file) {
    RemoveLayerMarkersAsked(file);
}
// Prepares a path file for 3D output in place (see the export); plunge makes moves and points
// 3D moves at the clearance height, the lowest depth less distance.
void ConvertPathFileTo3D(std::string_view pathFile, bool plunge, float distance);
inline void ConvertVectorFileTo3D(std::string_view file, bool plunge, float distance) {
    ConvertPathFileTo3D(file, plunge, distance);
}
// Rewrites single records in place: extents and tool-block heads take the work area, each
// block's first record its record count, and the tool records lose their CAM links and
// positions (with clearZFeed also the Z feed).
void RefreshPathFileHeader(std::string_view pathFile, bool clearZFeed);
inline void StampWorkAreaExtents(std::string_view file, bool clearZFeed) {
    RefreshPathFileHeader(file, clearZFeed);
}
// Copies a 13-byte file to a new target, asking for another disk when the target's drive fills.
void CopyVectorFileToDisk(std::string_view source, std::string_view target);

// ---- Numbered texts ------------------------------------------------------------------------
// The number behind the marker character 8 in the line's text (digits and signs) becomes itself
// plus the drawing's serial number, padded with zeros to its width; the line is written back to
// the open text-line file as line index (from 1). A text without the marker stays as it is.
void IncrementSerialNumberInText(TFile& file, TTextLine& line, int32_t index);
// The number change of the above on the text alone; false when the text has no marker.
bool AdvanceSerialNumber(ShortString<100>& text);

} // namespace vumo
