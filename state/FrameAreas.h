// The areas of the screen frame beside the CAD view that the view's decorations and its input
// step use: the layer legend column, the two areas of the side panel (the top row of the upper
// one holds the coordinate readout and the progress bar), and the frame's progress flag. The
// screen layout fills them when it builds the frame.
#pragma once

#include "state/HScreenLayout.h"

#include <cstdint>

namespace vumo {

struct TFrameAreasState {
    TAreaRecord ToolbarArea{};        // the layer legend column left of the view
    TAreaRecord SidePanelArea{};      // upper side panel
    TAreaRecord SidePanelLowerArea{}; // picture area of the side panel below its buttons
    uint8_t FrameProgress = 0;        // 0 while the frame is not built yet
};
extern TFrameAreasState FrameAreas;

} // namespace vumo
