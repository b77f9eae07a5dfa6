// Open and closed paths split apart, and duplicate paths removed.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

void SplitOpenClosed(bool& failed, std::string_view source, std::string_view closedTarget,
                     int16_t closedColour, std::string_view openTarget, int16_t openColour);
struct TRamFile;
void CollectClosedPaths(bool& failed, std::string_view source, TRamFile& ram, int16_t openColour,
                        int16_t closedColour);
void SplitOpenClosedToLayers();
// The number of paths removed.
int32_t RemoveDuplicatePaths(std::string_view file);

} // namespace vumo
