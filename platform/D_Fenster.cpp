/*
 * Draws popups, frames and small pictures directly on the screen and remembers what lay beneath
 * them. Opening a popup clamps its rectangle, saves the screen below it as a bitmap and, if it has
 * a callback, registers that in the shared Popups slots; closing puts the bitmap back and frees
 * the slot. The bitmap handle in the popup doubles as its open flag, with 0 meaning nothing saved.
 * Dragging repeats the restore and the save at a new place. Panels and title bars are layered from
 * fills, then frames, then text, and archive pictures pass through temporary files to the BMP
 * display.
 */
#include "platform/D_Fenster.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/LittleEndian.h"
#include "platform/PictureServices.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

TPopupState Popups;
VUMO_STATE_RESET(Popups, Command, [] {
    // This must come before the assignment: a fresh TPopupState has a null GraphicAreaSave, so the
    // heap window and its bitmap could no longer be reached.
    FreeGraphicAreaSave();
    Popups = TPopupState{};
});

namespace {

void Pen(TColourCode code) {
    SetColour(code);
    // The draw mode is reset with every pen change, so a mode left by XorOutline cannot affect the
    // frames drawn next.
    ResetDrawMode();
    SetLineStyle(0, 0, 1);
}

void PenRgb(uint32_t rgb) {
    SetLineStyle(0, 0, 1);
    SetPenRgb(rgb);
    ResetDrawMode();
}

void Poly(std::initializer_list<std::pair<int, int>> points) {
    // Draws an open chain of lines and reads the first point without a test, so the list needs at
    // least one point; a closed figure has to repeat its start.
    auto it = points.begin();
    MoveToScreen(Wrap16(it->first), Wrap16(it->second));
    for (++it; it != points.end(); ++it) LineToScreen(Wrap16(it->first), Wrap16(it->second));
}

// One column of a gradient: rows y1 .. y2.
void Column(int x, int16_t y1, int16_t y2, double r, double g, double b) {
    PenRgb(RgbColour(std::clamp(Round32(r), 0, 255), std::clamp(Round32(g), 0, 255),
                     std::clamp(Round32(b), 0, 255)));
    // The end is passed as y2 + 1 so that the column takes in row y2 itself.
    DrawLine(Wrap16(x), y1, Wrap16(x), Wrap16(y2 + 1));
}

// The share of the way from xa to x, also when xa is the right end: xa = 100, xb = 0, x = 25 gives
// 0.75. The gradients rely on this to run backwards. Equal ends give 0 instead of a division by
// zero.
double Fraction(int x, int xa, int xb) {
    return xb == xa ? 0.0 : std::abs(x - xa) / static_cast<double>(std::abs(xb - xa));
}

void XorOutline(int x1, int y1, int x2, int y2) {
    // Drawing the same outline a second time removes it, so each call with given corners needs a
    // matching second one.
    SetDrawModeColour(7, 7);
    SetLineStyle(0, 0, 1);
    DrawFrame(Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2));
}

} // namespace

// ---- Popups and slots ----------------------------------------------------------------------

void ClearPopupSlots() {
    for (auto& s : Popups.PopupSlots) s = TPopupSlot{};
}

void AllocPopupSlot(TPopupCallback callback, uint8_t& slot) {
    // Preset to kNoPopupSlot, so the caller holds a valid "none" value when no callback is given
    // or no slot is free.
    slot = kNoPopupSlot;
    if (callback) {
        for (int i = 0; i < kPopupSlotCount; ++i)
            if (!Popups.PopupSlots[i].callback) {
                // A non-null callback is what marks the slot as taken; the rectangle follows later
                // through StorePopupSlotRect.
                Popups.PopupSlots[i].callback = callback;
                slot = static_cast<uint8_t>(i);
                return;
            }
    }
    // The popup opens all the same but will not come back after a repaint.
    PendingErrorCode = kPopupSlotsExhausted;
}

void StorePopupSlotRect(const TPopupWindow& popup) {
    // Also catches kNoPopupSlot (255), so popups without a slot can be passed here.
    if (popup.slot >= kPopupSlotCount) return;
    auto& s = Popups.PopupSlots[popup.slot];
    s.x1 = popup.x1;
    s.x2 = popup.x2;
    s.y1 = popup.y1;
    s.lineCount = popup.lineCount;
}

void FreePopupSlot(TPopupWindow& popup) {
    if (popup.slot >= kPopupSlotCount) return;
    Popups.PopupSlots[popup.slot] = TPopupSlot{};
    // Forgetting the number keeps a second call from clearing a slot that another popup has taken
    // since.
    popup.slot = kNoPopupSlot;
}

void SaveScreenRect(int16_t x1, int16_t x2, int16_t y1, int16_t lineCount, uint32_t& bitmap) {
    // The self-drawn cursor goes first: saved with the screen, its lines would come back when the
    // area is put back, where the cursor no longer is.
    HideMouseCursor();
    // The saved area starts one pixel further left and up, except at the screen edge. With y1 =
    // 100 and 10 lines it runs from row 99 to 99 + 160 = 259, which is the last row of a popup 160
    // pixels high. RestoreScreenRect must apply the same shift.
    const int16_t left = x1 > 0 ? Wrap16(x1 - 1) : x1;
    const int16_t top = y1 > 0 ? Wrap16(y1 - 1) : y1;
    CopyScreenToBitmap(left, top, x2, Wrap16(top + 16 * lineCount), bitmap);
    // The area now belongs to a popup: the view's cursor stays out of it while it is open.
    KeepCursorOut(bitmap, left, top, x2, Wrap16(top + 16 * lineCount));
}

void RestoreScreenRect(int16_t x, int16_t y, uint32_t& bitmap) {
    if (bitmap == 0) return;
    // The cursor goes while the popup still keeps it out, so that removing it undoes exactly
    // what was drawn.
    HideMouseCursor();
    // The same one-pixel shift as in SaveScreenRect; if the two differed, the background would
    // come back displaced.
    DrawAndFreeSavedBitmap(x > 0 ? Wrap16(x - 1) : x, y > 0 ? Wrap16(y - 1) : y, bitmap);
    // The zero turns a repeated restore or close into a no-op.
    bitmap = 0;
}

void OpenPopupSlot(TPopupCallback callback, TPopupWindow& popup) {
    // The callback is registered before the screen is saved; the rectangle is copied into the slot
    // last. Nothing is clamped here, so the coordinates must already lie on the screen.
    AllocPopupSlot(callback, popup.slot);
    SaveScreenRect(popup.x1, popup.x2, popup.y1, popup.lineCount, popup.background);
    StorePopupSlotRect(popup);
}

namespace {
void ClampPopup(TPopupWindow& popup) {
    // Any old slot number is dropped, as it may belong to another popup by now. The corners are
    // then limited to the screen, but lineCount stays as given, and the height of the saved
    // background follows lineCount, not y2.
    popup.slot = kNoPopupSlot;
    popup.x1 = std::max<int16_t>(popup.x1, 0);
    popup.y1 = std::max<int16_t>(popup.y1, 0);
    popup.x2 = std::min(popup.x2, Win.ScreenMaxX);
    popup.y2 = std::min(popup.y2, Win.ScreenMaxY);
}
} // namespace

void OpenPopup(TPopupWindow& popup) {
    ClampPopup(popup);
    SaveScreenRect(popup.x1, popup.x2, popup.y1, popup.lineCount, popup.background);
    // The text starts 8 pixels in and 38 down, which is 10 pixels below the top of the inner box
    // that DrawPopupFrame draws under a title.
    popup.textX = Wrap16(popup.x1 + 8);
    popup.textY = Wrap16(popup.y1 + 38);
}

void OpenCellPopup(TPopupWindow& popup, int16_t column, int16_t row, int16_t columns,
                   int16_t rows) {
    // Corners are inclusive: column 5, row 2 with 20 columns and 4 rows gives x 40 .. 199 and y 32
    // .. 95.
    popup.x1 = Wrap16(8 * column), popup.y1 = Wrap16(16 * row);
    popup.x2 = Wrap16(popup.x1 + 8 * columns - 1);
    popup.y2 = Wrap16(popup.y1 + 16 * rows - 1);
    popup.lineCount = rows;
    popup.cellAligned = 1;
    OpenPopup(popup);
}

void OpenPopupWithCallback(TPopupCallback callback, TPopupWindow& popup) {
    // Clamping has to come first because it resets the slot number; afterwards it would lose the
    // slot just allotted.
    ClampPopup(popup);
    OpenPopupSlot(callback, popup);
    popup.textX = Wrap16(popup.x1 + 8);
    popup.textY = Wrap16(popup.y1 + 38);
}

void ClosePopup(TPopupWindow& popup) {
    if (popup.background == 0) return;
    HideMouseCursor();
    RestoreScreenRect(popup.x1, popup.y1, popup.background);
    popup.background = 0;
}

void ClosePopupWithCallback(TPopupWindow& popup) {
    // The same test as in ClosePopup, made here too so that a popup that is not open keeps its
    // slot fields untouched.
    if (popup.background == 0) return;
    ClosePopup(popup);
    FreePopupSlot(popup);
}

void RepaintPopups() {
    // Callbacks run in slot order. AllocPopupSlot reuses the lowest free slot, so this can differ
    // from the order in which the popups were opened.
    for (auto& s : Popups.PopupSlots)
        if (s.callback) s.callback();
}

void DrawPopupFrame(const TPopupWindow& popup, const Str255& title) {
    DrawTitleBarStd(popup.x1, popup.y1, popup.x2, popup.y2, title);
    // With a title the inner box starts at 28, below the caption, which ends at 25; without one it
    // moves up to 4 and uses that room.
    const int16_t top = title.Length() == 0 ? Wrap16(popup.y1 + 4) : Wrap16(popup.y1 + 28);
    DrawInputBox(Wrap16(popup.x1 + 4), top, Wrap16(popup.x2 - 4), Wrap16(popup.y2 - 4), 0);
}

void OpenPopupAtOrigin(TPopupWindow& popup, int16_t width, const Str255& title) {
    popup.x1 = 0;
    popup.y1 = 0;
    popup.x2 = width;
    // lineCount must be set by the caller beforehand, since the height comes from it: 10 lines
    // give y2 = 159.
    popup.y2 = Wrap16(16 * popup.lineCount - 1);
    popup.cellAligned = 1;
    OpenPopup(popup);
    DrawPopupFrame(popup, title);
}

void OpenSidePopup(TPopupWindow& popup, const Str255& title) {
    // The popup fills the side panel up to the right screen edge and starts one 16-pixel line
    // below the top of the graphic area. Its height comes from the lineCount the caller has set.
    popup.x1 = ScreenLayout.SidePanelLeft;
    popup.y1 = Wrap16(ScreenLayout.GraphicArea.top + 16);
    popup.x2 = Win.ScreenMaxX;
    popup.y2 = Wrap16(popup.y1 + 16 * popup.lineCount - 1);
    popup.cellAligned = 1;
    OpenPopup(popup);
    DrawPopupFrame(popup, title);
}

void OpenStandardOriginPopup(TPopupWindow& popup) {
    popup.lineCount = 10;
    OpenPopupAtOrigin(popup, 416, Str255());
}

void DragPopup(TPopupWindow& popup) {
    const int mx = Cursor.MouseX, my = Cursor.MouseY;
    // A drag starts only while the button state is exactly 2 and the mouse is within the top 22
    // pixels of the popup; otherwise the call returns without touching the screen.
    if (GetMouseButtons() != 2 || mx < popup.x1 || mx > popup.x2 || my < popup.y1 ||
        my > popup.y1 + 22)
        return;
    HideMouseCursor();
    const bool cells = popup.cellAligned != 0;
    const int rightLimit = cells ? Win.ScreenMaxX / 8 * 8 : Win.ScreenMaxX;
    const int bottomLimit = cells ? Win.ScreenMaxY / 16 * 16 : Win.ScreenMaxY;
    // For a cell popup this is one past its last row, a multiple of 16 like bottomLimit, so
    // stopping at the bottom keeps it on the grid. With y1 = 32, 10 lines and a limit of 752,
    // bottom is 192 and dy ends at 560.
    const int bottom = cells ? popup.y1 + 16 * popup.lineCount : popup.y2;
    // Negative values are rounded down, not towards zero as integer division would: -3 becomes -8
    // and -8 stays -8. Without this the cell around 0 would be twice as wide as the others.
    auto snapX = [&](int x) { return cells ? (x >= 0 ? x / 8 * 8 : -((-x + 7) / 8 * 8)) : x; };
    auto snapY = [&](int y) { return cells ? (y >= 0 ? y / 16 * 16 : -((-y + 15) / 16 * 16)) : y; };
    const int startX = snapX(mx), startY = snapY(my);
    int lastX = startX, lastY = startY, dx = 0, dy = 0;
    // The first outline is drawn before the loop, because each pass begins by removing the one
    // before it.
    XorOutline(popup.x1, popup.y1, popup.x2, popup.y2);
    while (GetMouseButtons() == 2) {
        TrackMouse();
        const int x = snapX(Cursor.MouseX), y = snapY(Cursor.MouseY);
        // Movement within one cell changes nothing, so the outline is not redrawn and does not
        // flicker.
        if (x == lastX && y == lastY) continue;
        lastX = x;
        lastY = y;
        // Still uses the old dx and dy: this call removes the outline shown so far.
        XorOutline(popup.x1 + dx, popup.y1 + dy, popup.x2 + dx, popup.y2 + dy);
        // The offset is measured from the start of the drag, not added up step by step, so after a
        // stop at an edge the outline follows the mouse again without a lag. A popup at x1 = 40
        // pulled 60 to the left stops at dx = -40.
        dx = x - startX;
        if (popup.x1 + dx < 0)
            dx = -popup.x1;
        else if (popup.x2 + dx > rightLimit)
            dx = rightLimit - popup.x2;
        dy = y - startY;
        if (popup.y1 + dy < 0)
            dy = -popup.y1;
        else if (bottom + dy > bottomLimit)
            dy = bottomLimit - bottom;
        XorOutline(popup.x1 + dx, popup.y1 + dy, popup.x2 + dx, popup.y2 + dy);
    }
    // Removes the last outline. It has to be gone before the screen is copied below, or its lines
    // would move along with the popup.
    XorOutline(popup.x1 + dx, popup.y1 + dy, popup.x2 + dx, popup.y2 + dy);
    ResetDrawMode();
    if (dx == 0 && dy == 0) return;
    // The cursor was tracked during the loop and must not be copied into the popup's picture.
    HideMouseCursor();
    TBitmap shown = 0;
    // The order matters from here: the popup is copied while still visible, the old background is
    // restored at the old corners, and only then do the corners move and the new background get
    // saved. Saving earlier would catch the popup itself wherever the two positions overlap.
    CopyScreenToBitmap(popup.x1, popup.y1, popup.x2, popup.y2, shown);
    RestoreScreenRect(popup.x1, popup.y1, popup.background);
    popup.x1 = Wrap16(popup.x1 + dx);
    popup.x2 = Wrap16(popup.x2 + dx);
    popup.y1 = Wrap16(popup.y1 + dy);
    popup.y2 = Wrap16(popup.y2 + dy);
    SaveScreenRect(popup.x1, popup.x2, popup.y1, popup.lineCount, popup.background);
    // The slot holds its own copy of the rectangle, so it has to be updated after the move.
    StorePopupSlotRect(popup);
    DrawAndFreeSavedBitmap(popup.x1, popup.y1, shown);
    popup.textX = Wrap16(popup.x1 + 8);
    popup.textY = Wrap16(popup.y1 + 38);
}

// ---- Graphic-area save ---------------------------------------------------------------------

void SaveGraphicArea() {
    HideMouseCursor();
    if (!Popups.GraphicAreaSave) Popups.GraphicAreaSave = new TPopupWindow;
    auto& p = *Popups.GraphicAreaSave;
    // Freed before the assignment below resets the handle to 0, after which the bitmap could not
    // be released.
    if (p.background) FreeSavedBitmap(p.background); // a save not restored is replaced
    const auto& g = ScreenLayout.GraphicArea;
    p = TPopupWindow{};
    p.x1 = 0;
    p.x2 = g.right;
    p.y1 = g.top;
    p.y2 = g.bottom;
    // Rounded up to whole lines so that a partial line is saved too: a height of 500 gives 32
    // lines, where 31 would cover just 496 pixels.
    p.lineCount = LinesForHeight(Wrap16(g.bottom - g.top));
    OpenPopup(p);
    // Not a popup: the command draws over the view and points into it meanwhile.
    LetCursorIn(p.background);
}

void RestoreGraphicArea() {
    // Puts the view back but keeps the window object, which the next SaveGraphicArea reuses.
    if (Popups.GraphicAreaSave) ClosePopup(*Popups.GraphicAreaSave);
}

void FreeGraphicAreaSave() {
    // Releases the bitmap without drawing it, unlike RestoreGraphicArea, so the screen stays as it
    // is.
    if (Popups.GraphicAreaSave && Popups.GraphicAreaSave->background)
        FreeSavedBitmap(Popups.GraphicAreaSave->background);
    delete Popups.GraphicAreaSave;
    Popups.GraphicAreaSave = nullptr;
}

// ---- Frames, fills and title bars ----------------------------------------------------------

void DrawSunkenFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Colour 8 lies two pixels deep at the top and left, and 15 takes the bottom row and right
    // column that the first frame leaves out. DrawRaisedFrame puts 8 on the opposite sides, which
    // reverses the impression of depth.
    Pen(8);
    DrawFrame(x1, y1, Wrap16(x2 - 1), Wrap16(y2 - 1));
    Poly({{x1 + 1, y2 - 2}, {x1 + 1, y1 + 1}, {x2 - 1, y1 + 1}});
    Pen(15);
    Poly({{x1, y2}, {x2, y2}, {x2, y1}});
}

void DrawRaisedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Pen(8);
    Poly({{x1, y2}, {x2, y2}, {x2, y1}});
    Poly({{x1 + 1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 1}});
    Pen(261);
    Poly({{x2 - 2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

void DrawGrooveFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Two lines in different colours run side by side, one pixel apart, around the whole
    // rectangle; together they look like a groove.
    PenRgb(static_cast<uint32_t>(Scheme.UiColorLine));
    Poly({{x2, y1}, {x1, y1}, {x1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 2}});
    PenRgb(static_cast<uint32_t>(Scheme.UiColorLine2));
    Poly({{x1, y2}, {x2, y2}, {x2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

void DrawSunkenPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The fill comes first because the frame lines then go over its outer edge: one ring in colour
    // 7 and, one pixel further in, the sunken frame.
    FillRectangleRgb(Wrap16(x1 + 2), Wrap16(y1 + 2), Wrap16(x2 - 2), Wrap16(y2 - 2),
                     static_cast<uint32_t>(Scheme.UiColorField));
    Pen(7);
    DrawFrame(x1, y1, x2, y2);
    DrawSunkenFrame(Wrap16(x1 + 1), Wrap16(y1 + 1), Wrap16(x2 - 1), Wrap16(y2 - 1));
}

void DrawFramedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawFramedBox(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
}

void DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb) {
    FillRectangleRgb(x1, y1, x2, y2, rgb);
    DrawGrooveFrame(x1, y1, x2, y2);
}

void DrawInputBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t margin) {
    SetFillStyle(1, 261);
    SetLineStyle(0, 0, 1);
    DrawRectangle(x1, y1, x2, y2);
    DrawSunkenFrame(x1, y1, x2, y2);
    if (margin != 0)
        DrawGrooveFrame(Wrap16(x1 - margin), Wrap16(y1 - margin), Wrap16(x2 + margin),
                        Wrap16(y2 + margin));
}

void DrawCellInputBox(int16_t column, int16_t row, int16_t cells) {
    // The box reaches slightly beyond its cells so that the text does not touch the frame: column
    // 5, row 3 with 10 cells gives x 38 .. 122 and y 50 .. 65.
    DrawInputBox(Wrap16(8 * column - 2), Wrap16(16 * row + 2), Wrap16(8 * (column + cells) + 2),
                 Wrap16(16 * row + 17), 0);
}

void DrawEtchedLine(int16_t x1, int16_t y, int16_t x2) {
    // The second line, one pixel lower and further right in another colour, makes the pair look
    // cut into the surface.
    Pen(274);
    DrawLine(x1, y, x2, y);
    Pen(261);
    DrawLine(Wrap16(x1 + 1), Wrap16(y + 1), Wrap16(x2 + 1), Wrap16(y + 1));
}

void DrawEtchedVLine(int16_t x, int16_t y1, int16_t y2) {
    Pen(274);
    DrawLine(x, y1, x, y2);
    Pen(261);
    DrawLine(Wrap16(x - 1), Wrap16(y1 + 1), Wrap16(x - 1), Wrap16(y2 + 1));
}

void DrawFormFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t captionHeight,
                   const Str255& caption, int16_t closeX1, int16_t closeY1, int16_t closeX2,
                   int16_t closeY2) {
    FillRectangleRgb(x1, y1, x2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawRaisedFrame(x1, y1, x2, y2);
    // Inset by 2 pixels so that the raised frame stays visible around the bar. The close box is
    // drawn afterwards because it may lie on top of the bar.
    DrawTitleBar(Wrap16(x1 + 2), Wrap16(y1 + 2), Wrap16(x2 - 2), Wrap16(y1 + captionHeight - 2),
                 caption, 8);
    FillRectangleRgb(closeX1, closeY1, closeX2, closeY2, RgbColour(200, 60, 50));
    SetPenAndTextRgb(RgbColour(255, 255, 255));
    SetLineStyle(0, 0xFFFF, 2);
    DrawLine(Wrap16(closeX1 + 5), Wrap16(closeY1 + 4), Wrap16(closeX2 - 5), Wrap16(closeY2 - 4));
    DrawLine(Wrap16(closeX2 - 5), Wrap16(closeY1 + 4), Wrap16(closeX1 + 5), Wrap16(closeY2 - 4));
    // Sets the width back from 2 to 1 so that the cross's thicker line does not carry over to
    // later drawing.
    SetLineStyle(0, 0xFFFF, 1);
}

void FillBlueGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    for (int x = x1; x <= x2; ++x) {
        // At t = 1 the colour would be white; the factor 0.65 stops short of that, so the right
        // end is about (169, 178, 203).
        const double t = Fraction(x, x1, x2) * 0.65;
        Column(x, y1, y2, 10 + 245 * t, 36 + 219 * t, 106 + 149 * t);
    }
}

void FillRedGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    for (int x = x1; x <= x2; ++x) {
        const double t = Fraction(x, x1, x2) * 0.65;
        Column(x, y1, y2, 255, 36 + 219 * t, 10 + 245 * t);
    }
}

void FillGradient(int16_t xa, int16_t y1, int16_t xb, int16_t y2) {
    // The loop runs from left to right in any case, while Fraction measures from xa. Swapping xa
    // and xb therefore mirrors the gradient, which DrawTitleBar uses for its paired styles.
    for (int x = std::min(xa, xb); x <= std::max(xa, xb); ++x) {
        const double t = Fraction(x, xa, xb);
        Column(x, y1, y2, 190 + 40 * t, 215 + 30 * t, 255);
    }
}

void FillColourRamp(int16_t xa, int16_t y1, int16_t xb, int16_t y2, float span, float intensity) {
    // Blue is capped because intensity may exceed 1: at 1.2 it would be 306 and the step towards
    // 255 would turn negative. With span 0.3 that ramp runs from (132, 204, 255) to about (169,
    // 219, 255).
    const double r0 = 110.0 * intensity, g0 = 170.0 * intensity,
                 b0 = std::min(255.0, 255.0 * intensity);
    for (int x = std::min(xa, xb); x <= std::max(xa, xb); ++x) {
        const double t = Fraction(x, xa, xb) * span;
        Column(x, y1, y2, r0 + (255 - r0) * t, g0 + (255 - g0) * t, b0 + (255 - b0) * t);
    }
}

void DrawCaptionBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style,
                    const Str255& text) {
    const int16_t bx1 = Wrap16(x1 + 4), by1 = Wrap16(y1 + 4), bx2 = Wrap16(x2 - 4);
    // Stays -1 for an unknown style; the text is then drawn without a background and in whatever
    // colour is current.
    TColourCode textColour = -1;
    switch (style) {
    case 1:
        // This bar and the one of style 5 are given no bottom edge, so for them y2 matters only to
        // the position of the text.
        DrawShadedBarLight(bx1, by1, bx2);
        textColour = 261;
        break;
    case 2:
        FillRectangleRgb(bx1, by1, bx2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
        textColour = 1;
        break;
    case 3:
        FillRedGradient(bx1, by1, bx2, y2);
        textColour = 261;
        break;
    case 4:
        FillRectangleRgb(bx1, by1, bx2, y2, static_cast<uint32_t>(Scheme.UiColorPanel));
        textColour = 7;
        break;
    case 5:
        DrawShadedBarGrey(bx1, by1, bx2);
        textColour = 274;
        break;
    default:
        break;
    }
    if (textColour >= 0) SetColour(textColour);
    ResetDrawMode();
    // The text is placed slightly above the middle: y1 = 0 and y2 = 25 give row 10.
    DrawTextAlt(Wrap16(x1 + 8), Wrap16((y1 + y2) / 2 - 2), text);
}

void DrawCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& text) {
    DrawCaptionBox(x1, y1, x2, y2, 1, text);
}

void DrawCaptionBarRed(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& text) {
    DrawCaptionBox(x1, y1, x2, y2, 3, text);
}

void DrawTitleBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title,
                  int16_t style) {
    auto fill = [&](uint32_t rgb) { FillRectangleRgb(x1, y1, x2, y2, rgb); };
    switch (style) {
    case 0:
        fill(static_cast<uint32_t>(Scheme.UiColorFrame));
        break;
    case 1:
        fill(static_cast<uint32_t>(Scheme.UiColorPanel));
        break;
    case 2:
        FillGradient(x1, y1, x2, y2);
        break;
    case 3:
        // The swapped ends make this the mirror image of style 2; styles 7 to 12 form such pairs
        // in the same way.
        FillGradient(x2, y1, x1, y2);
        break;
    case 4:
        fill(RgbColour(220, 220, 220));
        break;
    case 5:
        fill(static_cast<uint32_t>(Scheme.UiColorHighlight));
        break;
    case 6:
        fill(static_cast<uint32_t>(Scheme.UiColorTitleAlt));
        break;
    case 7:
        FillColourRamp(x1, y1, x2, y2, 0.85f, 1.0f);
        break;
    case 8:
        FillColourRamp(x2, y1, x1, y2, 0.85f, 1.0f);
        break;
    case 9:
        FillColourRamp(x1, y1, x2, y2, 0.3f, 1.2f);
        break;
    case 10:
        FillColourRamp(x2, y1, x1, y2, 0.3f, 1.2f);
        break;
    case 11:
        FillColourRamp(x1, y1, x2, y2, 0.8f, 0.8f);
        break;
    case 12:
        FillColourRamp(x2, y1, x1, y2, 0.8f, 0.8f);
        break;
    case 19:
        fill(ScreenLayout.UiColorText);
        break;
    case 20:
        fill(static_cast<uint32_t>(Scheme.UiColorTitle));
        break;
    default:
        break; // 13 .. 18: no fill
    }
    // Drawn after the fill, which covers the full rectangle and would otherwise paint over the
    // frame.
    DrawRaisedFrame(x1, y1, x2, y2);
    // The length is tested before the first character is read below.
    if (title.Length() == 0) return;
    // A leading '|' is a mark, not text: "|Scale" is shown as "Scale" on the plain panel colour
    // (style 2). The caption is 25 pixels high however tall the rectangle is, so the same call
    // serves for title bars and whole popups.
    if (title[1] == '|')
        DrawCaptionBox(x1, y1, x2, Wrap16(y1 + 25), 2, CopyStr(title.view(), 2, 255));
    else
        DrawCaptionBox(x1, y1, x2, Wrap16(y1 + 25), 1, title);
}

void DrawTitleBarStd(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title) {
    DrawTitleBar(x1, y1, x2, y2, title, 1);
}

void DrawTitleBarGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title) {
    DrawTitleBar(x1, y1, x2, y2, title, 2);
}

// ---- Pictures, cursor and cells ------------------------------------------------------------

namespace {

// Parameters come in the byte order of a BMP palette entry: blue, green, red. A factor above 1
// pulls each component towards white: with f = 2, 0 becomes 127 and 100 becomes 177. A factor
// below 1 darkens and can leave the range, hence the clamp. f must not be 0.
uint32_t Faded(uint8_t b, uint8_t g, uint8_t r, bool fade, float f) {
    auto c = [&](uint8_t v) {
        if (!fade) return static_cast<uint32_t>(v);
        return static_cast<uint32_t>(std::clamp(Round32(v / f + 255.0 - 256.0 / f), 0, 255));
    };
    // The raster's pixel layout: 0x00RRGGBB.
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

void DrawRow(int16_t x, int16_t y, const uint32_t* pixels, int count) {
    // DrawRaster32 takes a header directly followed by the pixels, so both are copied into one
    // buffer, here for a picture one row high.
    std::vector<uint8_t> raster(sizeof(TRasterHeader) + static_cast<size_t>(count) * 4);
    TRasterHeader h;
    h.Width = static_cast<uint16_t>(count);
    h.Height = 1;
    std::memcpy(raster.data(), &h, sizeof h);
    std::memcpy(raster.data() + sizeof h, pixels, static_cast<size_t>(count) * 4);
    DrawRaster32(x, y, raster.data());
}

void DeleteQuietly(const Str255& name) {
    // The error is ignored on purpose of cleanup: a temporary file that is already gone needs no
    // message.
    int err = 0;
    host::EraseFile(name.view(), err);
}

} // namespace

void ShowBmp8File(const Str255& fileName, int16_t transparentIndex, int16_t x, float brightness,
                  int16_t y, int16_t widthLimit, int16_t rowLimit) {
    if (!FileExistsChecked(fileName.view())) return;
    TFile f;
    AssignFileChecked(f, fileName.view());
    ResetFileChecked(f, 1, 0);
    if (f.state == FileState::Closed) return;
    // Room for the 14-byte file header, the 40-byte info header and a full palette of 256 entries
    // of 4 bytes, all read at once. A file too short to fill it is refused below.
    uint8_t head[1078];
    uint16_t got = 0;
    BlockReadChecked(f, head, sizeof head, got);
    const int32_t width = static_cast<int32_t>(Le32(head + 18)),
                  height = static_cast<int32_t>(Le32(head + 22));
    // Accepts only uncompressed 8-bit pictures with a positive height, meaning rows stored from
    // the bottom up; the row positions below depend on that.
    const bool ok = got == sizeof head && head[0] == 'B' && head[1] == 'M' &&
                    Le16(head + 26) == 1 && Le16(head + 28) == 8 && Le32(head + 30) == 0 &&
                    width > 0 && width < 8192 && height > 0;
    if (!ok) {
        CloseFileChecked(f);
        return;
    }
    const int32_t dataOffset = static_cast<int32_t>(Le32(head + 10));
    // Rows in the file are padded to a multiple of 4 bytes: a width of 5 takes 8.
    const int32_t rowLength = (width + 3) / 4 * 4;
    const int limit = std::min<int>(widthLimit, rowLength);
    const int rows = std::min<int>(rowLimit, height);
    if (limit > kBmpRowPixels) {
        // The row buffer holds kBmpRowPixels pixels; a wider request is refused, not overrun.
        CloseFileChecked(f);
        PendingErrorCode = kPictureTooWide;
        WriteLogEntry(kPictureTooWide, std::string(GetText(kPictureTooWide, -39).view()) + " " +
                                           std::string(fileName.view()));
        return;
    }
    if (limit <= 0) {
        CloseFileChecked(f);
        return;
    }
    const uint8_t* palette = head + 54;
    const bool fade = brightness != 1.0f;
    // Despite its name the parameter is a switch: 256 makes the colour of the top left pixel
    // transparent, and any other value draws the picture opaque. Brightness takes effect only in
    // the transparent case.
    const bool transparent = transparentIndex == 256;
    int transparentColour = -1;
    std::vector<uint8_t> row(static_cast<size_t>(limit));
    if (transparent) {
        // The last row in the file is the top row of the picture, so its first byte is the top
        // left pixel.
        SeekChecked(f, dataOffset + rowLength * (height - 1));
        uint8_t first = 0;
        BlockReadChecked(f, &first, 1, got);
        transparentColour = first;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(limit));
    for (int i = 0; i <= rows; ++i) {
        // Row i from the top, counted back from the end of the data. With height 10, rows of 8
        // bytes and data at 1078, i = 0 reads at 1150 and i = 9 at 1078; i = 10 would give 1070,
        // before the data, and ends the loop.
        const int64_t pos = dataOffset + static_cast<int64_t>(rowLength) * (height - 1 - i);
        if (pos < dataOffset) break;
        SeekChecked(f, static_cast<int32_t>(pos));
        BlockReadChecked(f, row.data(), static_cast<uint16_t>(limit), got);
        // A file cut short ends the picture here; the rows already drawn stay.
        if (got == 0) break;
        if (!transparent) {
            for (int k = 0; k < limit; ++k) {
                const uint8_t* p = palette + 4 * row[static_cast<size_t>(k)];
                pixels[static_cast<size_t>(k)] = Faded(p[0], p[1], p[2], false, 1.0f);
            }
            DrawRow(x, Wrap16(y + i), pixels.data(), limit);
            continue;
        }
        int k = 0;
        // Each stretch of visible pixels is drawn as a row of its own, so the screen shows through
        // the gaps. If T is transparent, T T A B T C yields two pixels at x + 2 and one at x + 5.
        while (k < limit) {
            while (k < limit && row[static_cast<size_t>(k)] == transparentColour) ++k;
            const int start = k;
            while (k < limit && row[static_cast<size_t>(k)] != transparentColour) {
                const uint8_t* p = palette + 4 * row[static_cast<size_t>(k)];
                pixels[static_cast<size_t>(k - start)] = Faded(p[0], p[1], p[2], fade, brightness);
                ++k;
            }
            if (k > start) DrawRow(Wrap16(x + start), Wrap16(y + i), pixels.data(), k - start);
        }
    }
    CloseFileChecked(f);
}

void ShowArchivePicture(const Str255& archiveName, const Str255& pictureName, int16_t x, int16_t y,
                        int16_t width, int16_t height, float brightness) {
    Str255 ext;
    // Searching from the end finds the last dot, so "a.b.gif" gives ".gif"; a name without a dot
    // leaves ext empty.
    for (int i = pictureName.Length(); i >= 1; --i)
        if (pictureName[i] == '.') {
            ext = CopyStr(pictureName.view(), i, 255);
            break;
        }
    // The temporary file keeps the picture's extension because the choice of display below depends
    // on it.
    const Str255 temp = Str255("_BildDath") + ext.view();
    if (!ExtractArchivePicture(archiveName, pictureName, temp) || !FileExistsChecked(temp.view())) {
        DeleteQuietly(temp); // the extraction leaves an empty file behind when the name is missing
        return;
    }
    // A copy is put into capitals for the comparison, while the file operations go on using the
    // name as it was extracted.
    Str255 upper = temp;
    UpperCaseUmlauts(upper);
    const auto endsWith = [&](std::string_view e) {
        return upper.Length() >= static_cast<int>(e.size()) &&
               upper.view().substr(upper.Length() - e.size()) == e;
    };
    const Str255 bmp("_BildDat.BMP");
    if (endsWith(".GIF")) {
        ConvertGifToBmp(temp, bmp);
        // The GIF is no longer needed once converted; the BMP made from it is deleted after it has
        // been shown.
        DeleteQuietly(temp);
        ShowBmp8File(bmp, 256, x, brightness, y, width, height);
        if (FileExistsChecked(bmp.view())) DeleteQuietly(bmp);
    } else if (endsWith(".BMP")) {
        // An 8-bit BMP in the archive is shown as it is.
        ShowBmp8File(temp, 256, x, brightness, y, width, height);
        DeleteQuietly(temp);
    } else {
        DeleteQuietly(temp); // no other picture type is shown here; the temporary file goes
    }
}

void ShowProgramPicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& pictureName,
                        float brightness, int16_t width, int16_t height, int16_t margin) {
    // Distances kept free at the sides (h), above and below in the size test (v) and under the
    // picture (b); a negative margin selects 6 for all three.
    int h = 6, v = 6, b = 6;
    if (margin >= 0) {
        h = margin + 15;
        v = 31;
        b = 15;
    }
    // The picture appears at the bottom right, and only if the box has room to spare. A box 400 x
    // 300 at the origin with a picture of 200 x 100 and margin 5 has h = 20, passes with 360 > 200
    // and 238 > 100, and puts it at (180, 185).
    if ((x2 - x1) - 2 * h > width && (y2 - y1) - 2 * v > height)
        ShowArchivePicture(Str255("TLVBiPrg.DAT"), pictureName, Wrap16(x2 - width - h),
                           Wrap16(y2 - height - b), width, height, brightness);
}

void SetArrowCursor() {
    Cursor.CursorKind = 4;
    DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
}

void SetReliefCursor() {
    // Sets the current and the base kind together and, unlike SetArrowCursor, draws nothing
    // itself.
    Cursor.CursorKind = 132;
    Cursor.CursorKindBase = 132;
}

void GetScreenCentreCell(int16_t& x, int16_t& y) {
    // Halved first and then rounded down to the cell grid: 1023 gives 504, and 767 gives 368 for
    // y.
    x = Wrap16(Win.ScreenMaxX / 2 / 8 * 8);
    y = Wrap16(Win.ScreenMaxY / 2 / 16 * 16);
}

int16_t LinesForHeight(int16_t height) {
    // A started line counts as a whole one: 32 pixels give 2 lines, 33 give 3.
    return Wrap16(height / 16 + (height % 16 > 0 ? 1 : 0));
}

} // namespace vumo
