// Pictures: the commands the dispatcher hands over to this folder.
#pragma once

#include <cstdint>

namespace vumo {

void PathSmoothingCommand(); // 642

} // namespace vumo
