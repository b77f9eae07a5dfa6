// The projection of flat paths onto the working relief as the main menu offers it (command 8795):
// the menu, and the command body that projects the source paths ("VekAR2.TMP" or the tool-path
// layer files) into the path layer files through the relief's pure projection.
#pragma once

#include "platform/HGRAF.h"

#include <string_view>

namespace vumo {

// Appends the projection of the source to the target; false when a file could not be read or
// written. cancelled is set by a confirmed Esc; settings' highest Z (byte 13) is raised.
bool ProjectFileOntoRelief(TPathViewSettings& settings, std::string_view source,
                           std::string_view target, bool& cancelled, float depth);
void ProjectAllPaths(TPathViewSettings& settings);
void RunProjectionMenu(); // 8795

} // namespace vumo
