// The output path file exported as an ".RO1" file of the program's own 13-byte records: the 3D
// conversion, the layer-marker question, the refresh of its extents and tool blocks, and the copy
// with its free-space check.
#pragma once

#include "state/ExportSettings.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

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

} // namespace vumo
