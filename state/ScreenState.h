// The state of the screen frame that the widgets read: what the next repaint draws, whether the
// user came back from another program, and the frame's areas beside the view (top bar, rulers).
#pragma once

#include "state/HScreenLayout.h"

#include <cstdint>

namespace vumo {

struct TScreenFrameState {
    // What a repaint draws; 254 and above: the window is only validated (start-up uses 254).
    uint8_t RedrawMode = 254;
    // 0 nothing pending, 1 the user came back from another program, 2 set by every repaint,
    // 201 rebuild the menus, 255 skip the workspace redraw.
    uint8_t ScreenState = 0;
    TAreaRecord TopBarArea{};
    TAreaRecord HorizontalRuler{};
    TAreaRecord VerticalRuler{};
    TAreaRecord RulerStripTop{};
    TAreaRecord RulerStripLeft{};
};
extern TScreenFrameState ScreenFrame;

} // namespace vumo
