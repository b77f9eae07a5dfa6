/*
 * Moves the part of the drawing that the view shows, either by dragging the work area's frame or
 * by placing a rectangle in a small overview. Both ways poll the mouse in a loop, show the pending
 * change with exclusive-or drawing, and end in RedrawViewRect with a new world window. The
 * overview borrows the global View mapping, so it is saved first and put back before the redraw.
 * Because a second identical exclusive-or draw removes the first, each loop erases with the old
 * position before it stores and draws the new one.
 */
#include "construct/ViewNavigation.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
    // In exclusive-or mode a second call with the same rectangle restores the picture, so callers
    // must keep the exact rectangle they drew last.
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
    // Without a button down, the release of earlier clicks is awaited first, so that the loop
    // below takes only a new press as the start.
    if (!buttonDown) WaitMouseRelease();
    do {
        // The key is reset on each pass, so an Esc left from earlier does not end the command.
        Track.KeyCode = 255;
        TrackMouseInView();
        if (Track.KeyCode == 27) return; // Esc: no drag
    } while (GetMouseButtons() == 0 || !MouseInView());
    // The frame and the pressed point are fixed here; every later offset is measured from them and
    // not from the last step, so rounding does not add up.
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
        // Without a change of offset nothing is redrawn, which keeps the frame from flickering
        // while the mouse rests.
        if (mx - x0 == dx && my - y0 == dy) continue;
        const TAreaRect next = Shifted(area, mx - x0, my - y0);
        // The pointer keeps the place relative to the frame that it had at the press, so this
        // refuses a drag begun outside and then led inside. With an area from 0 to 100, a press at
        // -5 and the pointer now at 10, the frame would start at 15 and miss the pointer; the
        // offset stays zero.
        if (!Inside(next, mx, my)) continue;
        DrawFrameXor(shown);
        dx = mx - x0, dy = my - y0;
        shown = next;
        DrawFrameXor(shown);
    }
    DrawFrameXor(shown);
    // A click without movement leaves the view as it is. Otherwise the window shifts against the
    // drag: moving the drawing 10 to the right turns a window of 0 to 100 into -10 to 90.
    if (dx == 0 && dy == 0) return;
    // The window the view was fitted to, shifted: fitting the shown extent (which holds the
    // fitting's margin) would zoom out a little with every drag.
    RedrawViewRect(Shifted(View.ViewWindow, -dx, -dy), 2);
}

} // namespace vumo

// ---- The navigator
// -------------------------------------------------------------------------------

namespace vumo {

TNavigatorRect NavigatorStart(const TAreaRect& v, const TAreaRect& w) {
    const double ww = double(w.upperRight.X) - w.lowerLeft.X;
    const double wh = double(w.upperRight.Y) - w.lowerLeft.Y;
    double x0 = v.lowerLeft.X, y0 = v.lowerLeft.Y, x1 = v.upperRight.X, y1 = v.upperRight.Y;
    // One direction over the limit is enough. In a work area of 500 by 400, a view 410 wide
    // exceeds 400, so the rectangle becomes 200 by 160 in the top left corner.
    if (x1 - x0 > 0.8 * ww || y1 - y0 > 0.8 * wh) {
        x0 = w.lowerLeft.X, x1 = w.lowerLeft.X + ww / 2.5;
        y1 = w.upperRight.Y, y0 = w.upperRight.Y - wh / 2.5;
    }
    return {(x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2};
}

void NavigatorStep(TNavigatorRect& r, const TAreaRect& w, int direction) {
    const double xmin = w.lowerLeft.X, ymin = w.lowerLeft.Y;
    const double xmax = w.upperRight.X, ymax = w.upperRight.Y;
    if (direction > 0) {
        r.x += 2 * r.hw;
        // The row ends when no more than a tenth of the half width would still lie inside, which
        // also absorbs rounding. With xmax 100 and a width of 33, the fourth place would start at
        // 99; 99 + 1.65 passes 100, so the next row begins.
        if (r.x - r.hw + 0.1 * r.hw >= xmax) {
            r.x = xmin + r.hw;
            r.y -= 2 * r.hh;
            if (r.y + r.hh - 0.1 * r.hh <= ymin) r.y = ymax - r.hh;
        }
    } else {
        // Going back wraps to a place flush with the right edge, so the places differ from those
        // going forward unless the width divides the area. For a width of 40 in 0 to 100, the left
        // edges are 0, 40, 80 forward but 60, 20, -20 back.
        r.x -= 2 * r.hw;
        if (r.x + r.hw - 0.1 * r.hw <= xmin) {
            r.x = xmax - r.hw;
            r.y += 2 * r.hh;
            if (r.y - r.hh + 0.1 * r.hh >= ymax) r.y = ymin + r.hh;
        }
    }
}

void NavigatorResize(TNavigatorRect& r, const TAreaRect& w, double factor) {
    const double ww = double(w.upperRight.X) - w.lowerLeft.X;
    const double wh = double(w.upperRight.Y) - w.lowerLeft.Y;
    // The limits apply to half sizes: for a work area 200 wide, hw stays within 5 and 200. The
    // area must have a positive size, since std::clamp needs its lower bound not above its upper
    // one; NavigatorWindow checks this before it calls. Width and height are held separately, so
    // the proportions change once one of them meets its limit.
    r.hw = std::clamp(r.hw * factor, 0.05 * ww / 2, ww);
    r.hh = std::clamp(r.hh * factor, 0.05 * wh / 2, wh);
}

namespace {

// The view's mapping, saved while the overview takes its place.
struct TViewMapping {
    int16_t port[4];
    float scaleX, scaleY, originX, originY, maxX, maxY, penX, penY;
    TAreaRect window;
    uint8_t margin;
};

TViewMapping SaveViewMapping() {
    TViewMapping m{};
    std::copy(std::begin(View.ViewPort), std::end(View.ViewPort), std::begin(m.port));
    m.scaleX = View.ViewScaleX, m.scaleY = View.ViewScaleY;
    m.originX = View.ViewOriginX, m.originY = View.ViewOriginY;
    m.maxX = View.ViewMaxX, m.maxY = View.ViewMaxY;
    m.penX = View.WorldPenX, m.penY = View.WorldPenY;
    m.window = View.ViewWindow;
    m.margin = View.ViewMargin;
    return m;
}

// Scale and origin are written back as saved, not fitted anew, so the view's mapping returns
// exactly as it was.
void RestoreViewMapping(const TViewMapping& m) {
    SetViewPortRect(m.port[0], m.port[1], m.port[2], m.port[3]);
    View.ViewScaleX = m.scaleX, View.ViewScaleY = m.scaleY;
    View.ViewOriginX = m.originX, View.ViewOriginY = m.originY;
    View.ViewMaxX = m.maxX, View.ViewMaxY = m.maxY;
    View.WorldPenX = m.penX, View.WorldPenY = m.penY;
    View.ViewWindow = m.window;
    View.ViewMargin = m.margin;
}

// The rectangle filled in exclusive-or, when it lies wholly in the window shown.
void XorFill(const TNavigatorRect& r, int16_t colour) {
    // Erasing needs the same rectangle, colour and mapping as drawing did.
    TExtentsPair e{};
    e.Min.X = static_cast<float>(r.x - r.hw), e.Min.Y = static_cast<float>(r.y - r.hh);
    e.Max.X = static_cast<float>(r.x + r.hw), e.Max.Y = static_cast<float>(r.y + r.hh);
    XorFillWorldRect(e, colour);
}

// The drawing as the overview shows it: the other visible layers, the text lines, the active
// layer and the selection.
void DrawOverviewContents() {
    for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n) {
        if (n == LayerFiles.ActiveLayer || !LayerReliefFlag(n)) continue;
        const Str255 file = LayerFileName(n);
        if (FileExistsChecked(file.view())) DrawVectorFile(file, 13, LayerColour(n), 0);
        // Cleared after each layer, so that a cancelled one does not leave its code pending for
        // the next.
        PendingErrorCode = Code(ErrorCode::None); // Esc ends that layer's drawing only
    }
    if (ViewRedrawHooks.DrawTextLines) ViewRedrawHooks.DrawTextLines();
    if (LayerReliefFlag(LayerFiles.ActiveLayer)) {
        const Str255 file = CurrentLayerFileName();
        if (FileExistsChecked(file.view())) DrawVectorFile(file, 13, CurrentLayerColour(), 0);
        PendingErrorCode = Code(ErrorCode::None);
    }
    if (Drawing.MarkActive) DrawVectorFile(SelectionFileName(), 13, 12, 0);
    PendingErrorCode = Code(ErrorCode::None);
}

bool MouseIn(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return Cursor.MouseX >= x1 && Cursor.MouseX <= x2 && Cursor.MouseY >= y1 && Cursor.MouseY <= y2;
}

// The interactive part; true when a rectangle was chosen (then in window).
bool NavigatorWindow(const TAreaRect& start, const TButtonRect& cancel, int16_t ox1, int16_t oy1,
                     int16_t ox2, int16_t oy2, TAreaRect& window) {
    const TAreaRect& w = View.WorkArea;
    // Written as negated comparisons so that NaN bounds are refused along with an empty or
    // reversed area, before anything is drawn or any mapping is replaced.
    if (!(w.upperRight.X > w.lowerLeft.X) || !(w.upperRight.Y > w.lowerLeft.Y)) return false;
    HideMouseCursor();
    SetFillStyle(1, 260);
    DrawRectangle(ox1, oy1, ox2, oy2);
    DrawSunkenFrame(ox1, oy1, ox2, oy2);
    // The overview takes the view's place while it is drawn and used.
    const TViewMapping saved = SaveViewMapping();
    const int16_t savedForeground = Display.ForegroundColor;
    SetViewPortRect(static_cast<int16_t>(ox1 + 1), static_cast<int16_t>(oy1 + 1),
                    static_cast<int16_t>(ox2 - 1), static_cast<int16_t>(oy2 - 1));
    Display.ForegroundColor = 260;
    // Port and margin are set before the fit, so that the work area is fitted to the overview
    // without a border.
    View.ViewMargin = 0;
    FitWorldWindow(w);
    DrawPlateFrame(true);
    DrawOverviewContents();
    const TNavigatorRect first = NavigatorStart(start, w);
    TNavigatorRect r = first;
    // This one stays as the mark of where the view began; only the rectangle in colour 13 is
    // erased and moved in the loop.
    XorFill(first, 12);
    XorFill(r, 13);
    bool chosen = false, placed = true, warping = false;
    int16_t lastX = 0, lastY = 0, warpX = 0, warpY = 0;
    WaitMouseRelease();
    for (;;) {
        Track.KeyCode = 255;
        TrackMouse();
        const TNavigatorRect before = r;
        bool key = true;
        if (TrackedKey(9) || TrackedKey(' ') || TrackedExtendedKey(77) || TrackedExtendedKey(80) ||
            TrackedExtendedKey(81))
            NavigatorStep(r, w, 1);
        else if (TrackedExtendedKey(72) || TrackedExtendedKey(73) || TrackedExtendedKey(75))
            NavigatorStep(r, w, -1);
        else if (TrackedKey('+'))
            NavigatorResize(r, w, 1.1);
        else if (TrackedKey('-'))
            NavigatorResize(r, w, 0.9);
        else
            key = false;
        if (key) {
            XorFill(before, 13);
            XorFill(r, 13);
            int16_t sx, sy;
            // The pointer is put on the rectangle's new centre, so that the next mouse move
            // carries on from there. The window origin is added only for SetMousePos; warpX and
            // warpY stay in the coordinates that Cursor.MouseX is compared in.
            WorldToScreen(static_cast<float>(r.x), static_cast<float>(r.y), sx, sy);
            int16_t ox = 0, oy = 0;
            GetWindowOrigin(ox, oy);
            SetMousePos(static_cast<int16_t>(sx + ox), static_cast<int16_t>(sy + oy));
            // The window server reports the pointer's arrival there some steps later; that is
            // no move of the user's, and following it would shift the rectangle by the rounding
            // to whole pixels.
            warpX = sx, warpY = sy;
            warping = true;
            continue;
        }
        // The rectangle follows the mouse when it moves in the overview; where the pointer lies
        // at the start is only taken as the place it moves from.
        const bool moved = Cursor.MouseX != lastX || Cursor.MouseY != lastY;
        lastX = Cursor.MouseX, lastY = Cursor.MouseY;
        if (placed) {
            placed = false;
        } else if (moved && warping && Cursor.MouseX == warpX && Cursor.MouseY == warpY) {
            // Only the exact arrival point is swallowed, and only once; any other move inside the
            // overview ends the waiting and is followed.
            warping = false;
        } else if (moved && MouseIn(View.ViewPort[0], View.ViewPort[1], View.ViewPort[2],
                                    View.ViewPort[3])) {
            warping = false;
            // Inverts the overview's mapping. Screen y grows downwards, so y is counted up from
            // the port's bottom edge: with the bottom at 300, a scale of 0.5 and origin 0, a
            // pointer at 250 gives 100.
            const double mx =
                (Cursor.MouseX - View.ViewPort[0]) / View.ViewScaleX + View.ViewOriginX;
            const double my =
                (View.ViewPort[3] - Cursor.MouseY) / View.ViewScaleY + View.ViewOriginY;
            View.MouseWorldPoint.X = static_cast<float>(mx);
            View.MouseWorldPoint.Y = static_cast<float>(my);
            XorFill(r, 13);
            r.x = mx, r.y = my;
            XorFill(r, 13);
        }
        const uint8_t b = GetMouseButtons();
        if (b == 0) continue;
        // Button 2 takes the rectangle where it stands, even when the click lies outside the
        // overview; another button, or a click on the cancel button, leaves without a choice.
        chosen = b == 2 && !MouseIn(cancel.x1, cancel.y1, cancel.x2, cancel.y2);
        break;
    }
    // Both outcomes pass here, so the caller gets the real view mapping back whether or not a
    // rectangle was chosen.
    RestoreViewMapping(saved);
    Display.ForegroundColor = savedForeground;
    if (!chosen) return false;
    window = {{0, static_cast<float>(r.x - r.hw), static_cast<float>(r.y - r.hh)},
              {0, static_cast<float>(r.x + r.hw), static_cast<float>(r.y + r.hh)}};
    return true;
}

} // namespace

void ViewQuarterNavigator() {
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    // The overview keeps the graphic area's proportions. An area of 800 by 600 gives 200 by 150;
    // the popup adds 8 to the width and 32 to the height, and the insets of 4 at the sides, 28
    // above and 4 below leave just 200 by 150 again.
    const int w = (g.right - g.left) / 4, h = (g.bottom - g.top) / 4;
    if (w <= 10 || h <= 10) return;
    HideMouseCursor();
    Cursor.CursorKind = 4;
    TPopupWindow popup;
    const int cx = (g.left + g.right) / 2, cy = (g.top + g.bottom) / 2;
    popup.x1 = static_cast<int16_t>(cx - w / 2 - 4);
    popup.y1 = static_cast<int16_t>(cy - h / 2);
    popup.x2 = static_cast<int16_t>(popup.x1 + w + 8);
    popup.y2 = static_cast<int16_t>(popup.y1 + h + 32);
    popup.lineCount = static_cast<int16_t>((popup.y2 - popup.y1) / 16 + 2);
    OpenPopup(popup);
    DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2, GetText(1459, -20));
    TButtonRect cancel;
    InitCancelButton(static_cast<int16_t>(popup.x2 - 26), static_cast<int16_t>(popup.y1 + 4),
                     cancel);
    TAreaRect window{};
    const bool chosen =
        NavigatorWindow(View.ViewWindow, cancel, static_cast<int16_t>(popup.x1 + 4),
                        static_cast<int16_t>(popup.y1 + 28), static_cast<int16_t>(popup.x2 - 4),
                        static_cast<int16_t>(popup.y2 - 4), window);
    // The popup closes before the redraw, so that the new view is drawn without it on top.
    ClosePopup(popup);
    if (chosen) {
        RedrawViewRect(window, 2);
    }
    // The click that chose or cancelled must be over before returning, or its held button could be
    // read as a new press.
    WaitMouseRelease();
}

} // namespace vumo
