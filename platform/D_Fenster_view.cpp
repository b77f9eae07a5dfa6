// Popups that host a small CAD view, and snapshots of the view state.
#include "platform/D_Fenster.h"

#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vumo {

namespace {

// Keeps just what SwitchInto overwrites; the world scale and origin are saved by OpenViewPopup
// alone.
void SaveLimits(TViewPopup& p) {
    p.ScreenMaxX = Win.ScreenMaxX;
    p.MenuBarHeight = ScreenLayout.MenuBarHeight;
    p.ScreenMaxY = Win.ScreenMaxY;
    p.GraphicArea = ScreenLayout.GraphicArea;
    std::copy(View.ViewPort, View.ViewPort + 4, p.ViewPort);
}

// The screen limits, the graphic area and the view port describe the popup's inside.
void SwitchInto(const TViewPopup& p) {
    ScreenLayout.MenuBarHeight = 0;
    // The inside starts 6 pixels from each edge: a popup from x 100 to 400 gets a ScreenMaxX of
    // 288, matching the view port from 106 to 394.
    Win.ScreenMaxX = Wrap16(p.x2 - p.x1 - 12);
    Win.ScreenMaxY = Wrap16(p.y2 - p.y1 - 12);
    ScreenLayout.GraphicArea.left = 0;
    ScreenLayout.GraphicArea.top = 0;
    ScreenLayout.GraphicArea.right = Win.ScreenMaxX;
    ScreenLayout.GraphicArea.bottom = Win.ScreenMaxY;
    SetViewPort(Wrap16(p.x1 + 6), Wrap16(p.y1 + 6), Wrap16(p.x2 - 6), Wrap16(p.y2 - 6));
    SetViewPortRect(0, 0, Win.ScreenMaxX, Win.ScreenMaxY);
}

void ClearInside(const TViewPopup& p) {
    SetFillStyle(1, 260);
    SetLineStyle(0, 0, 1);
    DrawRectangle(0, 0, Wrap16(p.x2 - p.x1 - 12), Wrap16(p.y2 - p.y1 - 12));
}

} // namespace

// Saves the view, draws the frame and leaves the program drawing inside the popup; LeaveViewPopup
// switches out again. The limits must be saved before SwitchInto, or the popup's own would be put
// back on closing.
void OpenViewPopup(TViewPopup& popup, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   const TH2RRecord& lowerLeft, const TH2RRecord& upperRight) {
    popup.ViewOriginX = View.ViewOriginX;
    popup.ViewOriginY = View.ViewOriginY;
    popup.ViewMaxX = View.ViewMaxX;
    popup.ViewMaxY = View.ViewMaxY;
    popup.ViewScaleX = View.ViewScaleX;
    popup.ViewScaleY = View.ViewScaleY;
    SaveLimits(popup);
    popup.x1 = x1;
    popup.y1 = y1;
    popup.x2 = x2;
    popup.y2 = y2;
    popup.lineCount = Wrap16((y2 - y1) / 16 + 1);
    // The background must be taken before the title bar is drawn over it.
    SaveScreenRect(x1, x2, y1, popup.lineCount, popup.background);
    DrawTitleBarStd(x1, y1, x2, y2, Str255());
    DrawGrooveFrame(Wrap16(x1 + 4), Wrap16(y1 + 4), Wrap16(x2 - 4), Wrap16(y2 - 4));
    SwitchInto(popup);
    TAreaRect extents{};
    extents.lowerLeft = TAreaPoint{lowerLeft.Op, lowerLeft.X, lowerLeft.Y};
    extents.upperRight = TAreaPoint{upperRight.Op, upperRight.X, upperRight.Y};
    SetWorldWindow(extents);
    ClearInside(popup);
    popup.slot = kNoPopupSlot;
}

// Saves the limits afresh, so LeaveViewPopup returns to those in force now, not at opening. Call
// it only from outside: a second call without a LeaveViewPopup between would save the popup's own
// limits and lose the screen's.
void EnterViewPopup(TViewPopup& popup, bool clear) {
    SaveLimits(popup);
    SwitchInto(popup);
    if (clear) ClearInside(popup);
}

// Puts back only the screen limits and view ports; the popup's world scale stays in View until
// CloseViewPopup.
void LeaveViewPopup(TViewPopup& popup) {
    Win.ScreenMaxX = popup.ScreenMaxX;
    ScreenLayout.MenuBarHeight = popup.MenuBarHeight;
    Win.ScreenMaxY = popup.ScreenMaxY;
    ScreenLayout.GraphicArea = popup.GraphicArea;
    // Uses the limits restored above, so it must follow them.
    SetViewPort(0, 0, Win.ScreenMaxX, Win.ScreenMaxY);
    SetViewPortRect(popup.ViewPort[0], popup.ViewPort[1], popup.ViewPort[2], popup.ViewPort[3]);
}

// Also restores the world mapping saved at opening and the covered background; the screen limits
// come from the last OpenViewPopup or EnterViewPopup.
void CloseViewPopup(TViewPopup& popup) {
    View.ViewOriginX = popup.ViewOriginX;
    View.ViewOriginY = popup.ViewOriginY;
    View.ViewMaxX = popup.ViewMaxX;
    View.ViewMaxY = popup.ViewMaxY;
    View.ViewScaleX = popup.ViewScaleX;
    View.ViewScaleY = popup.ViewScaleY;
    Win.ScreenMaxX = popup.ScreenMaxX;
    Win.ScreenMaxY = popup.ScreenMaxY;
    ScreenLayout.MenuBarHeight = popup.MenuBarHeight;
    ScreenLayout.GraphicArea = popup.GraphicArea;
    SetViewPortRect(popup.ViewPort[0], popup.ViewPort[1], popup.ViewPort[2], popup.ViewPort[3]);
    RestoreScreenRect(popup.x1, popup.y1, popup.background);
}

// Also covers the pen position, the view window and the scale in Params, which a view popup does
// not save.
void SaveViewState(TViewState& s) {
    s.ViewScaleX = View.ViewScaleX;
    s.ViewScaleY = View.ViewScaleY;
    s.ViewOriginX = View.ViewOriginX;
    s.ViewOriginY = View.ViewOriginY;
    s.ViewMaxX = View.ViewMaxX;
    s.ViewMaxY = View.ViewMaxY;
    s.WorldPenX = View.WorldPenX;
    s.WorldPenY = View.WorldPenY;
    s.ScreenMaxX = Win.ScreenMaxX;
    s.ScreenMaxY = Win.ScreenMaxY;
    s.MenuBarHeight = ScreenLayout.MenuBarHeight;
    s.GraphicArea = ScreenLayout.GraphicArea;
    std::copy(View.ViewPort, View.ViewPort + 4, s.ViewPort);
    s.ViewWindow = View.ViewWindow;
    s.ParamsViewScaleX = Params.ViewScaleX;
}

// The snapshot is not changed, so it can be restored more than once. ViewWindow is set after
// SetViewPortRect, so the saved value is the one that stands.
void RestoreViewState(const TViewState& s) {
    View.ViewScaleX = s.ViewScaleX;
    View.ViewScaleY = s.ViewScaleY;
    View.ViewOriginX = s.ViewOriginX;
    View.ViewOriginY = s.ViewOriginY;
    View.ViewMaxX = s.ViewMaxX;
    View.ViewMaxY = s.ViewMaxY;
    View.WorldPenX = s.WorldPenX;
    View.WorldPenY = s.WorldPenY;
    Win.ScreenMaxX = s.ScreenMaxX;
    Win.ScreenMaxY = s.ScreenMaxY;
    ScreenLayout.MenuBarHeight = s.MenuBarHeight;
    ScreenLayout.GraphicArea = s.GraphicArea;
    SetViewPortRect(s.ViewPort[0], s.ViewPort[1], s.ViewPort[2], s.ViewPort[3]);
    View.ViewWindow = s.ViewWindow;
    Params.ViewScaleX = s.ParamsViewScaleX;
}

} // namespace vumo
