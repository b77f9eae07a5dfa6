// Choosing what the CAD view shows without the zoom commands: the navigator's overview of the
// work area, in which a rectangle stands for the view, and dragging the work area's frame, which
// the view follows.
#pragma once

#include "state/VumoPar.h"

namespace vumo {

// Command 1112: waits for a press in the view (unless a button is down already), then drags the
// work area when the press lies inside it; on release the view shows the drawing moved along.
void DragPanCommand(bool buttonDown);

// Command 1110: the overview window; a click chooses the part of the work area the view shows.
// (The name of command 624 is taken by the wide-line settings.)
void ViewQuarterNavigator();

// The navigator's rectangle: its centre and half sizes (mm).
struct TNavigatorRect {
    double x = 0, y = 0, hw = 0, hh = 0;
};
// The rectangle it starts with: the view's window, or, when that shows most of the work area,
// the top left of the work area at 1/2.5 of its size.
TNavigatorRect NavigatorStart(const TAreaRect& viewWindow, const TAreaRect& workArea);
// The next (direction 1) or previous (-1) place in reading order, row by row, wrapping around.
void NavigatorStep(TNavigatorRect& r, const TAreaRect& workArea, int direction);
// Larger or smaller by the factor, held between 5 % of the work area's half size and its full
// size.
void NavigatorResize(TNavigatorRect& r, const TAreaRect& workArea, double factor);

} // namespace vumo
