#include "construct/ViewNavigation.h"

#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

namespace {

// The view's part of the graphic area, where the drawing is shown.
bool MouseInView() {
    const int16_t* vp = View.ViewPort;
    return Cursor.MouseX >= vp[0] && Cursor.MouseX <= vp[2] && Cursor.MouseY >= vp[1] &&
           Cursor.MouseY <= vp[3];
}

bool Inside(const TAreaRect& r, float x, float y) {
    return x >= r.lowerLeft.X && x <= r.upperRight.X && y >= r.lowerLeft.Y && y <= r.upperRight.Y;
}

TAreaRect Shifted(const TAreaRect& r, float dx, float dy) {
    return {{r.lowerLeft.op, r.lowerLeft.X + dx, r.lowerLeft.Y + dy},
            {r.upperRight.op, r.upperRight.X + dx, r.upperRight.Y + dy}};
}

// The work area's outline and both diagonals in exclusive-or colour 12.
void DrawFrameXor(const TAreaRect& r) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, 12);
    const float x0 = r.lowerLeft.X, y0 = r.lowerLeft.Y, x1 = r.upperRight.X, y1 = r.upperRight.Y;
    MoveToWorld(x0, y0);
    LineToWorld(x1, y0);
    LineToWorld(x1, y1);
    LineToWorld(x0, y1);
    LineToWorld(x0, y0);
    LineToWorld(x1, y1);
    MoveToWorld(x0, y1);
    LineToWorld(x1, y0);
    ResetDrawMode();
}

} // namespace

void DragPanCommand(bool buttonDown) {
    if (!buttonDown) WaitMouseRelease();
    do {
        Track.KeyCode = 255;
        TrackMouseInView();
        if (Track.KeyCode == 27) return; // Esc: no drag
    } while (GetMouseButtons() == 0 || !MouseInView());
    const TAreaRect area = View.WorkArea;
    const float x0 = View.MouseWorldPoint.X, y0 = View.MouseWorldPoint.Y;
    for (;;) {
        const uint8_t b = GetMouseButtons();
        if (b == 0 || b == 4) return;
        if (b == 2 && Inside(area, View.MouseWorldPoint.X, View.MouseWorldPoint.Y)) break;
        TrackMouseInView();
    }
    float dx = 0, dy = 0;
    TAreaRect shown = area;
    DrawFrameXor(shown);
    while (GetMouseButtons() != 0) {
        TrackMouseInView();
        const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        if (mx - x0 == dx && my - y0 == dy) continue;
        const TAreaRect next = Shifted(area, mx - x0, my - y0);
        if (!Inside(next, mx, my)) continue;
        DrawFrameXor(shown);
        dx = mx - x0, dy = my - y0;
        shown = next;
        DrawFrameXor(shown);
    }
    DrawFrameXor(shown);
    if (dx == 0 && dy == 0) return;
    // The window the view was fitted to, shifted: fitting the shown extent (which holds the
    // fitting's margin) would zoom out a little with every drag.
    RedrawViewRect(Shifted(View.ViewWindow, -dx, -dy), 2);
}

} // namespace vumo
