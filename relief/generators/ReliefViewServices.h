// The 3D views of drawings and reliefs that the dispatcher hands over. This version does not
// have them yet; each says so.
#pragma once

#include <cstdint>

namespace vumo {

void EnterSurfaceView();
void LeaveSurfaceView(uint8_t redraw);
void ShowRelief3DGraphic(); // 1203, 1841

} // namespace vumo
