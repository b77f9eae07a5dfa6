// Tool-path geometry services the frame calls. The 3D path view and the path optimisation say
// that they are not part of this version yet.
#pragma once

#include "kernel/paths/ContourClosing.h"
#include "platform/PendingError.h"
#include "toolpath/milling/PathCheck.h"
#include "toolpath/view3d/PathView.h"

#include <cstdint>

namespace vumo {

void ResetPathViewSettings();

// Command 8800 (8801 PathCheckMenu, 8803 CheckPaths and 8804
// CloseContoursCommand in their modules).
void OptimisePathsCommand();

} // namespace vumo
