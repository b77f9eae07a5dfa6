// Import and export: the H2R export and the layer contents report. The file dispatcher through
// which every import and export runs is the frame's (frame/FileDispatcher.h); the imports and
// exports choose their files in their parameter group's folder (platform/FrameServices.h).
#pragma once

#include "platform/FrameServices.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Writes a vector file (as a rule the path file) as an ".H2R" file of 9-byte records, asking for
// the name (folder of parameter group 9) and whether to remove the layer markers.
void ExportH2R(std::string_view file);
void LayerContentsReport(int16_t mode); // 8917
void PdfImportDefaults();
void PdfPageDefaults();

} // namespace vumo
