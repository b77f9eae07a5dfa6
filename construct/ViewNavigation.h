// Choosing what the CAD view shows without the zoom commands: dragging the work area's frame,
// which the view follows.
#pragma once

namespace vumo {

// Command 1112: waits for a press in the view (unless a button is down already), then drags the
// work area when the press lies inside it; on release the view shows the drawing moved along.
void DragPanCommand(bool buttonDown);

} // namespace vumo
