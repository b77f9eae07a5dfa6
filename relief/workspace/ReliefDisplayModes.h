// How the working relief is shown: the menu of its eleven display modes and the menu of its
// display settings (grey picture, slope contrast, rendering, the overlays of the relief objects
// and of the parked contours, the colours). Both set bytes 10 and 11 of parameter group 58,
// which the relief drawing reads.
#pragma once

namespace vumo {

// Command 1116: each choice is stored and drawn at once; the menu stays until it is cancelled.
void RenderRelief();
// Command 1115: true when any of its actions ran (the view is then redrawn by the caller).
bool EditRenderSettings();

} // namespace vumo
