// What the dispatcher does around the 3D surface view when it leaves for another workspace.
#pragma once

#include <cstdint>

namespace vumo {

void EnterSurfaceView();
void LeaveSurfaceView(uint8_t redraw);

} // namespace vumo
