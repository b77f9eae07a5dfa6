// One step of mouse tracking in the CAD view (world point, grid snap, keys, wheel zoom, Shift
// panning, coordinate readout, self-drawn cursor), zoom around the pointer, panning, and the small
// waits. Every wait sleeps between its polls, so a program that waits for the user stays idle.
#include "platform/HGRAF.h"
#include "state/ProgramState.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HMedia.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vumo {

namespace {

uint8_t UpperKey(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    // These three codes lie 32 above their counterparts, just as the ASCII letters do, but outside
    // the range tested above; other codes pass unchanged.
    if (c == 228) return 196;
    if (c == 246) return 214;
    if (c == 252) return 220;
    return c;
}

void HandleExtendedKey() {
    Track.ExtendedKey = 1;
    // An extended key arrives as a 0, already taken by HandleKey, followed by a scan code. If no
    // second code is waiting, 0 stands in for it instead of blocking in ReadKey.
    const uint8_t scan = KeyPressed() ? ReadKey() : 0;
    const int letter = host::LetterOfScanCode(scan);
    if (letter >= 0) {
        Track.KeyCode = static_cast<uint8_t>(193 + letter);
        return;
    }
    // Nine consecutive scan codes map to 177 to 185, so 122 becomes 179. Scan code 129 is handled
    // in the switch and takes 176, just below this range.
    if (scan >= 120 && scan <= 128) {
        Track.KeyCode = static_cast<uint8_t>(177 + (scan - 120));
        return;
    }
    switch (scan) {
    case 129:
        Track.KeyCode = 176;
        break;
    case KeyF1:
    case KeyF3:
    case KeyF4:
    case KeyF6:
        Track.KeyCode = scan;
        break;
    case KeyF2:
        Track.KeyCode = scan;
        // The key also counts as a mouse button, so callers that look only at the buttons react to
        // it; F5 does the same with button code 8.
        Win.MouseButtons = 1;
        break;
    case KeyF5:
        Track.KeyCode = scan;
        Win.MouseButtons = 8;
        break;
    case KeyF7:
        // The zoom centres on the world point of the previous tracking step, because the keys are
        // handled before the new point is computed. The key code is then set to 255, the value for
        // no key, so the caller does not act on it again.
        ZoomAtMouse(true);
        Track.KeyCode = 255;
        break;
    case KeyF8:
        ZoomAtMouse(false);
        Track.KeyCode = 255;
        break;
    case KeyF9:
        Track.KeyCode = scan;
        if (Program.CommandPending) CallF9Handler();
        break;
    case KeyHome:
    case KeyUp:
    case KeyPgUp:
    case KeyLeft:
    case KeyRight:
    case KeyEnd:
    case KeyDown:
    case KeyPgDn:
    case KeyDel:
    case 8:
        Track.KeyCode = scan;
        break;
    default:
        Track.KeyCode = 255;
        break;
    }
}

void HandleKey() {
    const uint8_t k = ReadKey();
    if (k == 0) {
        HandleExtendedKey();
        return;
    }
    const uint8_t c = UpperKey(k);
    Track.KeyCode = c;
    switch (c) {
    case 13:
    case 'J':
    case 'O':
    case 'Y':
        // Confirming keys appear as button code 2 and refusing ones as 4, while Track.KeyCode
        // still holds the key itself. Refusing also records the cancel in PendingErrorCode, which
        // a real button does not do here.
        Win.MouseButtons = 2;
        break;
    case 27:
    case 'N':
        Win.MouseButtons = 4;
        PendingErrorCode = Code(ErrorCode::Cancelled);
        break;
    case 2: {
        const Str255 text = Str255("***MARKE*** ") + FormatDate().view() + FormatTime().view();
        WriteLogEntry(0, text.view());
        break;
    }
    default:
        break;
    }
}

// Steps 1 to 6 shared by both tracking steps; returns the screen point (snapped).
void TrackCommon(int16_t& x, int16_t& y, bool& keyHandled) {
    ReadMouse(x, y);
    // Screen state 1 is presented as button code 4, the same as Escape, so a tracking loop that
    // handles cancelling also ends on it.
    if (ScreenFrame.ScreenState == 1) Win.MouseButtons = 4;
    Track.ExtendedKey = 0;
    keyHandled = false;
    if (KeyPressed()) {
        HandleKey();
        keyHandled = true;
    } else {
        Track.KeyCode = 255;
    }
}

void ComputeWorldPoint(int16_t& x, int16_t& y, bool snap) {
    View.MouseWorldPoint.op = 0;
    View.MouseWorldPoint.X =
        static_cast<float>(x - View.ViewPort[0]) / View.ViewScaleX + View.ViewOriginX;
    // World y grows upwards, so it is measured from the bottom edge. With the bottom at 500, a
    // pointer at 400, scale 2 and origin 10, the result is 100 / 2 + 10 = 60.
    View.MouseWorldPoint.Y =
        static_cast<float>(View.ViewPort[3] - y) / View.ViewScaleY + View.ViewOriginY;
    // GridSnap is set by DrawGrid and is 0 when the dots would be too dense. The step tests keep
    // the divisions below away from zero and NaN.
    if (!snap || !View.GridSnap || !(View.GridStepX > 0.0f) || !(View.GridStepY > 0.0f)) return;
    const float wx = View.MouseWorldPoint.X, wy = View.MouseWorldPoint.Y;
    // The limits keep the quotient within what the rounding can return as an integer. With a step
    // of 5, a point at 13 gives 2.6, rounds to 3 and snaps to 15.
    const double cx = std::clamp(static_cast<double>(wx / View.GridStepX), -1.0e9, 1.0e9);
    const double cy = std::clamp(static_cast<double>(wy / View.GridStepY), -1.0e9, 1.0e9);
    View.MouseWorldPoint.X = static_cast<float>(RoundEven(cx)) * View.GridStepX;
    View.MouseWorldPoint.Y = static_cast<float>(RoundEven(cy)) * View.GridStepY;
    // Hands the snapped position back through x and y, so the cursor is drawn on the grid point
    // and not under the raw pointer.
    WorldToScreen(View.MouseWorldPoint.X, View.MouseWorldPoint.Y, x, y);
}

void MoveCursorTo(int16_t x, int16_t y) {
    if (x == Cursor.MouseX && y == Cursor.MouseY && Cursor.CursorDrawn) return;
    // Drawing the cursor again at its old place removes it, so the stored position must be exactly
    // where it was last drawn; that is why it is updated only after the new drawing.
    if (Cursor.CursorDrawn) DrawMouseCursor(Cursor.MouseX, Cursor.MouseY);
    DrawMouseCursor(x, y);
    Cursor.MouseX = x, Cursor.MouseY = y;
}

// The pointer is placed in screen coordinates: client points are moved by the window's origin.
void PointerToClient(int x, int y) {
    int16_t ox = 0, oy = 0;
    GetWindowOrigin(ox, oy);
    SetMousePos(Clamp16(x + ox), Clamp16(y + oy));
}

// Keeps the pointer near the view while tracking.
void LimitPointer(int16_t rawX, int16_t rawY) {
    const int16_t x = std::clamp<int16_t>(rawX, -5, Win.ScreenMaxX);
    // The pointer may go 5 pixels past the left, top and bottom limits, which is enough to reach
    // the edge bands that trigger panning.
    const int16_t y = std::clamp<int16_t>(rawY, -5, Clamp16(View.ViewPort[3] + 5));
    if (x != rawX || y != rawY) {
        PointerToClient(x, y);
        // The stored raw position follows the forced move, so it does not keep the value outside
        // the limits.
        Win.RawMouseX = x, Win.RawMouseY = y;
    }
}

// A step that saw no movement, key, wheel or panning sleeps until the user does something or a
// timer of the loop is due (a blinking caret in the command bar).
void IdlePause(int16_t rawX, int16_t rawY, bool keyHandled, bool panned) {
    // Raw positions are compared, not snapped ones: a small movement inside one grid cell still
    // counts as activity.
    const bool idle = rawX == View.LastStepX && rawY == View.LastStepY && !keyHandled &&
                      Win.WheelDelta == 0 && !panned;
    View.LastStepX = rawX, View.LastStepY = rawY;
    if (!idle) {
        View.IdleSteps = 0;
        return;
    }
    if (View.IdleSteps < 32767) ++View.IdleSteps;
    WaitForInput(kInputWaitLimitMs);
}

void WriteReadout(int16_t x, int16_t y) {
    const int16_t top = FrameAreas.SidePanelArea.top;
    const bool drawn = Cursor.CursorDrawn != 0;
    if (!drawn) DrawCoordinateBox(true);
    // Cursor.MouseX and MouseY still hold the previous step's position, because TrackMouseInView
    // calls MoveCursorTo only afterwards. With the order reversed, no change would be seen here.
    // If the cursor was not drawn, the box has just been repainted and both values are needed.
    const bool newX = x != Cursor.MouseX || !drawn, newY = y != Cursor.MouseY || !drawn;
    if (newX || newY) HideMouseCursor();
    // Removing the cursor leaves the exclusive-or mode behind; the texts are copied.
    ResetDrawMode();
    // Each value's field is cleared first: a proportional font's old text can reach past the new
    // one.
    const int16_t left = ScreenLayout.SidePanelLeft;
    const uint32_t field = AddToRgb(static_cast<uint32_t>(Scheme.UiColorStatus), 10);
    if (newX) {
        FillRectangleRgb(Clamp16(left + 16), Clamp16(top + 1), Clamp16(left + 78),
                         Clamp16(top + 15), field);
        SetColour(274);
        DrawTextOpaque(Clamp16(left + 16), Clamp16(top + 4),
                       FormatCoordinate(View.MouseWorldPoint.X));
    }
    if (newY) {
        FillRectangleRgb(Clamp16(left + 88), Clamp16(top + 1), Clamp16(left + 150),
                         Clamp16(top + 15), field);
        SetColour(274);
        DrawTextOpaque(Clamp16(left + 88), Clamp16(top + 4),
                       FormatCoordinate(View.MouseWorldPoint.Y));
    }
    ResetDrawMode();
}

// Lists the redraw modes in which ZoomAtMouse calls the redraw hook itself.
bool RedrawModeRedraws(uint8_t mode) {
    switch (mode) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
    case 14:
    case 23:
        return true;
    default:
        return false;
    }
}

// The window is centred on the last tracked world point; hw and hh are half its width and height.
TAreaRect WindowAround(float hw, float hh) {
    const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
    return TAreaRect{{0, x - hw, y - hh}, {0, x + hw, y + hh}};
}

void PointerToWorldPoint(int extraY, int offsetX, int offsetY) {
    int16_t sx, sy;
    WorldToScreen(View.MouseWorldPoint.X, View.MouseWorldPoint.Y, sx, sy);
    // The point is held inside the view port first and the offsets are added afterwards, so the
    // final position can lie slightly outside it.
    const int x = std::clamp<int>(sx, View.ViewPort[0], View.ViewPort[2]);
    const int y = std::clamp<int>(sy + extraY, View.ViewPort[1], View.ViewPort[3]);
    PointerToClient(x + offsetX, y + offsetY);
}

} // namespace

// ---- Tracking ------------------------------------------------------------------------------

void TrackMouseInView() {
    int16_t x, y;
    bool keyHandled;
    TrackCommon(x, y, keyHandled);
    // ComputeWorldPoint may replace x and y by the snapped position, but the pointer limits and
    // the idle test need the real one.
    const int16_t rawX = x, rawY = y;
    // Must come before ComputeWorldPoint: the zoom uses the old world point as its centre, and the
    // new point has to be computed with the new scale.
    HandleWheelZoom();
    const bool snapHere = Cursor.CursorKind != 4 && x < View.ViewPort[2] && y >= View.ViewPort[1];
    ComputeWorldPoint(x, y, snapHere);
    bool panned = false;
    if (!IsShiftUp()) {
        const TAreaRect& a = View.WorkArea;
        const int16_t* vp = View.ViewPort;
        // Each edge has a band 2 pixels deep. Panning left goes on while the work area's left side
        // is still below the view's right end, so it stops once the view has moved wholly past
        // that side; the other edges follow the same rule.
        if ((x <= vp[0] + 2 && a.lowerLeft.X < View.ViewMaxX) ||
            (x >= vp[2] - 2 && a.upperRight.X > View.ViewOriginX) ||
            (y >= vp[3] - 2 && a.lowerLeft.Y < View.ViewMaxY) ||
            (y <= vp[1] + 2 && a.upperRight.Y > View.ViewOriginY)) {
            PanAtEdge();
            panned = true;
        }
    }
    if (View.MenuHintSlot < 0 && Cursor.CursorKind != 4) WriteReadout(x, y);
    MoveCursorTo(x, y);
    LimitPointer(rawX, rawY);
    IdlePause(rawX, rawY, keyHandled, panned);
}

void ZoomAtMouse(bool zoomIn) {
    const TWorkspace ws = Program.Workspace;
    const uint8_t mode = ScreenFrame.RedrawMode;
    if (FrameAreas.FrameProgress == 0 || ws == WorkspaceSurfaceView || ws == WorkspaceScanner ||
        ws == 99 || mode == 6 || mode == 21)
        return;
    float hw = (View.ViewMaxX - View.ViewOriginX) / 2.0f,
          hh = (View.ViewMaxY - View.ViewOriginY) / 2.0f;
    if (zoomIn) {
        // Zooming in shrinks the window by 1.5, so a width of 90 becomes 60. The floor of 0.001
        // for the half size keeps the requested size near 0.002, above the 0.001 at which
        // FitWorldWindow falls back to a fixed window.
        hw = std::max(hw / 1.5f, 0.001f);
        hh = std::max(hh / 1.5f, 0.001f);
    } else {
        hw *= 1.5f;
        hh *= 1.5f;
    }
    SetWorldWindow(WindowAround(hw, hh));
    if (RedrawModeRedraws(mode)) {
        if (View.ViewRedrawHook) View.ViewRedrawHook();
    } else if (mode != 1 && mode != 4) {
        return;
    }
    PointerToWorldPoint(View.ViewMargin / 2 + 1, 2, -2);
    ScreenFrame.ScreenState = 2;
}

void HandleWheelZoom() {
    if (!View.IdleHints) return;
    const int16_t d = Win.WheelDelta;
    // The direction alone decides: one call zooms one step, however large the wheel movement. The
    // value is cleared only after a zoom, and with IdleHints off it stays as it is.
    if (d == 0 || d == -32768) return;
    ZoomAtMouse(d > 0);
    Win.WheelDelta = 0;
}

// Panning centres the view on the pointer's world point, which near an edge shifts it by about
// half a view. The pointer then follows its point towards the middle and so leaves the edge band,
// and the delay limits how fast repeated pans follow.
void PanAtEdge() {
    const float hw = (View.ViewMaxX - View.ViewOriginX) / 2.0f,
                hh = (View.ViewMaxY - View.ViewOriginY) / 2.0f;
    HideMouseCursor();
    SetWorldWindow(WindowAround(hw, hh));
    if (View.ViewRedrawHook) View.ViewRedrawHook();
    PointerToWorldPoint(0, 0, 0);
    Delay(100);
}

// ---- Readout -------------------------------------------------------------------------------

void DrawCoordinateBox(bool withLabels) {
    const int16_t left = ScreenLayout.SidePanelLeft, top = FrameAreas.SidePanelArea.top,
                  right = Win.ScreenMaxX;
    FillRectangleRgb(left, top, right, Clamp16(top + 16),
                     AddToRgb(static_cast<uint32_t>(Scheme.UiColorStatus), 10));
    SetLineStyle(0, 0, 1);
    SetColour(261);
    MoveToScreen(Clamp16(left + 1), Clamp16(top + 15));
    LineToScreen(Clamp16(left + 1), top);
    LineToScreen(Clamp16(right - 1), top);
    SetColour(274);
    MoveToScreen(Clamp16(left + 2), Clamp16(top + 17));
    LineToScreen(right, Clamp16(top + 17));
    LineToScreen(right, Clamp16(top + 1));
    if (withLabels) {
        // The labels sit 8 pixels before the value fields that WriteReadout clears and fills at
        // left + 16 and left + 88, so updating a value leaves them alone.
        DrawTextOpaque(Clamp16(left + 8), Clamp16(top + 4), Str255("X"));
        DrawTextOpaque(Clamp16(left + 80), Clamp16(top + 4), Str255("Y"));
    }
}

Str255 FormatCoordinate(float value) {
    const double v = value;
    const double r =
        std::isfinite(v) ? static_cast<double>(RoundEven(std::clamp(v, -1.0e15, 1.0e15))) : 1.0e15;
    // Larger values get fewer decimals to keep the width steady: 12.3456 is shown with four and
    // 250 as 250.000. The rounded value decides, so 9.7 counts as 10 and gets four. Negative
    // values fall under the first case, and the cut to 10 characters bounds them.
    const int decimals = r < 10 ? 5 : r < 100 ? 4 : r < 1000 ? 3 : 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.*f", decimals, v);
    return Str255(std::string_view(buf).substr(0, 10));
}

bool IsMouseOnStatusToggles() {
    auto inside = [](const TAreaRecord& a) {
        const int x = Cursor.MouseX, y = Cursor.MouseY;
        // The leftmost 10 pixels of the area do not count. The position is the last drawn
        // cursor's, not a fresh reading of the mouse.
        return a.left + 10 <= x && x <= a.right && a.top <= y && y <= a.bottom;
    };
    switch (View.SidePanelLayout) {
    case 1:
        return inside(FrameAreas.SidePanelArea);
    case 2:
        return inside(FrameAreas.SidePanelLowerArea);
    case 3:
        return inside(FrameAreas.SidePanelArea) || inside(FrameAreas.SidePanelLowerArea);
    default:
        return false;
    }
}

// Outside the toggles the code is cleared. Over them, 0 becomes 2, so merely resting there reports
// button code 2, while another code passes through unchanged.
void TestMouseOnStatusToggles(uint8_t& buttonCode) {
    if (!IsMouseOnStatusToggles())
        buttonCode = 0;
    else if (buttonCode == 0)
        buttonCode = 2;
}

// ---- Waits ---------------------------------------------------------------------------------

void WaitKeyOrClick() {
    for (;;) {
        PumpAndUpdateButtons();
        if (Win.KeyCount > 0 || Win.MouseButtons != 0 || ScreenFrame.ScreenState == 1) break;
        WaitForInput(kInputWaitLimitMs);
    }
    // Removes the key that ended the wait, so the caller does not read it as input; the button
    // state is left for the caller to see.
    ClearKeyBuffer();
}

void WaitKeyClickOrTime(uint32_t milliseconds) {
    const uint32_t start = GetTicks();
    for (;;) {
        PumpAndUpdateButtons();
        if (Win.KeyCount > 0 || Win.MouseButtons != 0 || ScreenFrame.ScreenState == 1) break;
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32.
        const uint32_t elapsed = GetTicks() - start;
        if (elapsed >= milliseconds) break;
        WaitForInput(milliseconds - elapsed);
    }
    if (KeyPressed()) ReadKey();
}

uint8_t PollMouseButtons() {
    PumpAndUpdateButtons();
    return GetMouseButtons();
}

bool AskYesNoKey() {
    ClearKeyBuffer();
    // A button still held from the click that led to the question is no answer.
    if (PollMouseButtons() != 0) WaitMouseRelease();
    for (;;) {
        PumpAndUpdateButtons();
        if (Win.KeyCount > 0) {
            // A single key decides: whatever is not one of the four confirming keys means no,
            // including the leading 0 of an extended key.
            const uint8_t c = UpperKey(ReadKey());
            return c == 13 || c == 'J' || c == 'O' || c == 'Y';
        }
        if (Win.MouseButtons != 0) {
            const bool yes = Win.MouseButtons == 2;
            WaitMouseRelease(); // the answering click must not reach the caller's loop as well
            return yes;
        }
        WaitForInput(kInputWaitLimitMs);
    }
}

void SignalAttention() {
    if (Media.SoundMode == 3) return;
    // The beep is the fallback for when the event sound reports that it was not played.
    if (!PlayEventSound(99)) BeepBySoundMode();
}

} // namespace vumo
