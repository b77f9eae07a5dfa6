// Pictures: the commands and workspaces the dispatcher hands over. This version does not have
// them yet; each says so.
#pragma once

#include <cstdint>

namespace vumo {

void PathSmoothingCommand();                // 642
void HatchingCommand(uint16_t command);     // 1791, 1794-1797
void StoneBlasterCommand();                 // 1792
void RunZizeruDaruzWorkspace(int16_t mode); // 1754, 9923

} // namespace vumo
