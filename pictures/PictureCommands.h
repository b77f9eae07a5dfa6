// Pictures: the commands and workspaces the dispatcher hands over. This version does not have
// them yet; each says so.
#pragma once

#include <cstdint>

namespace vumo {

void PathSmoothingCommand();   // 642
void RhinestoneLineCommand();  // 803
void RhinestoneDrillCommand(); // 804

} // namespace vumo
