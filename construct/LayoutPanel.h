// The layout panel (command 20): the work area's corners or size with the point that lies on the
// origin, the guides drawn in it and the frame switch; its buttons fit the work area to the
// drawing, centre the drawing in it, centre it on the origin or place the drawing by hand.
#pragma once

#include "construct/Transform.h"
#include "platform/HButtons.h"
#include "state/VumoPar.h"

#include <cstdint>

namespace vumo {

void LayoutPanel();
// The rectangle of a panel button as drawn last (0 the title strip, 1 cancel, 2 OK, 3 - 6 the
// actions, 7 - 18 the field rows, 19 - 27 the reference grid, 28 free corners, 29 the layers).
TButtonRect LayoutPanelButtonRect(int button);
// No panel drawn yet.
void ResetLayoutPanelButtons();

// The panel's reference of a work area: 19 .. 27 the point of the 3 x 3 grid (top left first)
// that lies on the origin, 28 free corners.
uint8_t PanelReference(const TAreaRect& area);
// The corners of a work area of that size whose reference point lies on the origin.
void CornersFromSize(uint8_t reference, float width, float height, TAreaRect& area);

// Stores the edited work area (corners put in order); false, with the old area back and an error
// box, when it has no size.
bool ApplyWorkArea(const TAreaRect& saved);
void FitWorkAreaToDrawing();
void CentreDrawingInWorkArea();
void CentreWorkAreaOnOrigin();
// Places the drawing with the mouse, F3 and F4 turning it by 30 degrees either way.
void PlaceDrawing();
// The map of a placing: moved by (dx, dy), then turned about the centre of the moved box.
TAffine2D PlacementMap(double x0, double y0, double x1, double y1, double dx, double dy,
                       double angle);

} // namespace vumo
