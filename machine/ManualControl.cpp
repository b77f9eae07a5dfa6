/*
 * Lets an operator jog the machine by on-screen pad, keyboard or joystick and hands the chosen
 * position back. RunManualControl opens the machine as a job, runs the loop of ManualControlWindow
 * and ends the job. Keys and clicks are turned into one button number, which Press carries out.
 * All steps share one TManualControl: jogging changes cur and sends it to the machine, a take
 * button copies cur to taken, and only taken returns to the caller. Place must run before drawing
 * or hit-testing, because it fills the button rectangles.
 */
#include "machine/ManualControl.h"

#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/RunPanels.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"

#include <algorithm>

namespace vumo {

namespace {

constexpr const char* kAxisNames[4] = {"X", "Y", "Z", "A"};

// The direction of each jog button on the axes X, Y (XY pad) or Z, A (Z/A pad): -1, 0, +1.
struct TJogDirection {
    int8_t first, second;
};
// Buttons 4 to 12 run row by row from the top left, so 4 means X- with Y+ and 12 means X+ with Y-.
// Button 8 is the label in the middle and gives {0, 0}, like every number that is no jog button.
// These are pad directions; JogAxisPair may still reverse them by the axis letters.
TJogDirection JogDirection(int button) {
    switch (button) {
    case 4:
        return {-1, 1};
    case 5:
        return {0, 1};
    case 6:
        return {1, 1};
    case 7:
        return {-1, 0};
    case 9:
        return {1, 0};
    case 10:
        return {-1, -1};
    case 11:
        return {0, -1};
    case 12:
        return {1, -1};
    case 16:
        return {-1, 0}; // Z-
    case 17:
        return {0, -1}; // A-
    case 19:
        return {0, 1}; // A+
    case 20:
        return {1, 0}; // Z+
    default:
        return {0, 0};
    }
}

bool IsJogButton(int b) {
    return (b >= 4 && b <= 12 && b != 8) || b == 16 || b == 17 || b == 19 || b == 20;
}
bool IsStepButton(int b) {
    return b == 1 || b == 3 || b == 13 || b == 15;
}
// The gauges and centre labels count as part of their pad, so a click on them selects it. Buttons
// 21 to 27 belong to no pad and give -1, which lets Press run them without switching pads.
int PadOfButton(int b) {
    return b >= 13 && b <= 20 ? 1 : b <= 12 ? 0 : -1;
}

// Upper end of the jog range, whose lower end is 0. Any axis other than 0 to 2 is taken as the
// fourth.
float AxisMaximum(const TMachineSettings& s, int axis) {
    switch (axis) {
    case 0:
        return s.WorkAreaX;
    case 1:
        return s.WorkAreaY;
    case 2:
        return s.WorkAreaZ;
    default:
        return s.FourthAxisRange;
    }
}

Str255 Readout(int axis, float value) {
    return Str255(kAxisNames[axis]) + " =    " + FormatFloat(8, 3, value);
}

// ---- Drawing ----------------------------------------------------------------------------------

void Place(TManualControl& w) {
    // The popup is 352 pixels wide against the right screen edge and 22 text rows of 16 pixels
    // high; a low screen moves it up from 68 to 4.
    const int left = Win.ScreenMaxX - 352;
    const int top = Win.ScreenMaxY <= 550 ? 4 : 68;
    w.popup = TPopupWindow{};
    w.popup.x1 = Wrap16(left), w.popup.x2 = Wrap16(left + 352);
    w.popup.y1 = Wrap16(top), w.popup.y2 = Wrap16(top + 22 * 16 - 5);
    w.popup.lineCount = 22;
    w.textColumn = Wrap16(left / 8 + 2);
    const int promptRow = top / 16 + 2;
    for (int k = 0; k < 4; ++k) w.readoutRow[k] = Wrap16(promptRow + 1 + k);
    // The pads start on a fixed distance below a whole text row, clear of the readouts. With top =
    // 68 the readouts fill rows 7 to 10, down to pixel 176, and the pads begin at 64 + 116 = 180.
    w.px = Wrap16(left + 4), w.py = Wrap16(16 * (top / 16) + 116);
    const auto rect = [](int x1, int y1, int x2, int y2) {
        return TButtonRect{1, Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2)};
    };
    // Each pad: the step row, then a grid of 3 x 3 cells; the Z/A pad leaves its corners empty.
    static const struct {
        int button, pad, cell;
    } kCells[] = {{4, 0, 0},  {5, 0, 1},  {6, 0, 2},  {7, 0, 3},  {8, 0, 4},
                  {9, 0, 5},  {10, 0, 6}, {11, 0, 7}, {12, 0, 8}, {16, 1, 1},
                  {17, 1, 3}, {18, 1, 4}, {19, 1, 5}, {20, 1, 7}};
    for (int pad = 0; pad < 2; ++pad) {
        const int l = w.px + (pad == 0 ? 2 : 178), t = w.py + 2;
        // The step row of the Z/A pad has the same three buttons as the XY pad, numbered 12
        // higher: 13 to 15 instead of 1 to 3.
        const int base = pad == 0 ? 0 : 12;
        w.buttons[base + 1] = rect(l, t, l + 42, t + 25);
        w.buttons[base + 2] = rect(l + 42, t, l + 119, t + 25);
        w.buttons[base + 3] = rect(l + 119, t, l + 162, t + 25);
    }
    for (const auto& c : kCells) {
        const int l = w.px + (c.pad == 0 ? 2 : 178), t = w.py + 2;
        // Cells count from 0 at the top left, three to a row, each 54 by 48 pixels. Cell 5 is
        // column 2 of row 1, so its button starts 108 pixels right of and 48 below the grid
        // corner.
        const int cx = l + 54 * (c.cell % 3), cy = t + 25 + 48 * (c.cell / 3);
        w.buttons[c.button] = rect(cx, cy, cx + 54, cy + 48);
    }
    for (int k = 0; k < 4; ++k) {
        const int y = 16 * w.readoutRow[k];
        // The take buttons sit on the readout rows, so each one stands beside the value that it
        // copies.
        w.buttons[23 + k] = rect(w.px + 178, y, w.px + 340, y + 16);
    }
    const int by1 = w.py + 179, by2 = w.py + 227;
    // Without a probe mode, Esc and OK share the bottom row, and button 27 gets an empty
    // rectangle. Its flag of 0 keeps it from being drawn or hit by the mouse. A probe mode fits
    // three narrower buttons into the same row.
    if ((w.probeMode & 3) == 0) {
        w.buttons[21] = rect(w.px + 2, by1, w.px + 164, by2);
        w.buttons[22] = rect(w.px + 178, by1, w.px + 340, by2);
        w.buttons[27] = TButtonRect{};
    } else {
        w.buttons[27] = rect(w.px + 2, by1, w.px + 110, by2);
        w.buttons[21] = rect(w.px + 118, by1, w.px + 226, by2);
        w.buttons[22] = rect(w.px + 234, by1, w.px + 342, by2);
    }
}

// An arrow in the middle of a button pointing along (dx, dy) (screen y grows downward).
void DrawArrow(const TButtonRect& r, int dx, int dy) {
    // For an arrow straight up (dx 0, dy 1) the tip lies 12 pixels above the centre and the base 6
    // below it, with corners 8 pixels to either side. The base runs across the direction, which is
    // why nx comes from dy and ny from dx.
    const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    // A diagonal arrow is shorter along each axis, so that both kinds look the same size.
    const bool diagonal = dx != 0 && dy != 0;
    const int tip = diagonal ? 10 : 12, back = diagonal ? 6 : 6, half = diagonal ? 5 : 8;
    const int tipX = cx + dx * tip, tipY = cy - dy * tip;
    const int bx = cx - dx * back, by = cy + dy * back;
    const int nx = -dy * half, ny = -dx * half; // across the direction, in screen coordinates
    TPoint32 p[3] = {{tipX, tipY}, {bx + nx, by + ny}, {bx - nx, by - ny}};
    SetColour(0);
    SetFillStyle(1, 0);
    DrawPolygon(3, p);
}

Str255 TakeCaption(int axis, float value) {
    return Str255(kAxisNames[axis]) + " = " + FormatFloat(8, 3, value);
}

void DrawManualButton(const TManualControl& w, int b, bool pressed) {
    const TButtonRect& r = w.buttons[b];
    if (r.flag == 0) return;
    // The step gauges show the pad's current step against the largest one, index 13, and have no
    // caption or pressed look.
    if (b == 2 || b == 14) {
        const int pad = b == 2 ? 0 : 1;
        DrawValueGauge(r.x1, r.y1, r.x2, r.y2, JogStepSize(w.stepIndex[pad]), JogStepSize(13));
        return;
    }
    Str255 caption;
    if (b == 1 || b == 13) caption = "<-";
    if (b == 3 || b == 15) caption = "+>";
    if (b == 8) caption = "X/Y";
    if (b == 18) caption = "A/Z";
    if (b == 21) caption = "Esc";
    if (b == 22) caption = "OK";
    if (b >= 23 && b <= 26) caption = TakeCaption(b - 23, w.taken[b - 23]);
    // Button 27 has a rectangle only in a probe mode, so a mode other than the joystick means
    // measuring here.
    if (b == 27) caption = GetText((w.probeMode & 3) == ProbeJoystick ? 1519 : 1520, -12);
    DrawTextButton(caption, r, 260, 274, pressed);
    // The arrow goes on after the text button, which would otherwise cover it.
    if (IsJogButton(b)) {
        const TJogDirection d = JogDirection(b);
        if (b >= 16) // Z- up, Z+ down on the screen; A to the sides
            DrawArrow(r, d.second, -d.first);
        else
            DrawArrow(r, d.first, d.second);
    }
}

void DrawPadFrames(const TManualControl& w) {
    for (int pad = 0; pad < 2; ++pad) {
        const int x1 = w.px + (pad == 0 ? 0 : 176), x2 = w.px + (pad == 0 ? 166 : 342);
        SetColour(w.pad == pad ? 12 : 260);
        DrawFrame(Wrap16(x1), w.py, Wrap16(x2), Wrap16(w.py + 172));
        DrawFrame(Wrap16(x1 + 1), Wrap16(w.py + 1), Wrap16(x2 - 1), Wrap16(w.py + 171));
    }
}

void DrawReadout(const TManualControl& w, int axis) {
    WriteCellText(w.textColumn, w.readoutRow[axis], Readout(axis, w.cur[axis]), 260, 274);
}

void DrawWindow(const TManualControl& w) {
    HideMouseCursor();
    DrawPopupFrame(w.popup, w.title);
    WriteCellText(w.textColumn, Wrap16(w.readoutRow[0] - 1), w.prompt, 260, 274);
    for (int k = 0; k < 4; ++k) DrawReadout(w, k);
    DrawPadFrames(w);
    for (int b = 1; b <= kManualButtons; ++b) DrawManualButton(w, b, false);
}

// ---- Acting -----------------------------------------------------------------------------------

void SendPosition(TManualControl& w) {
    // The move is absolute and carries X, Y and Z from cur, so a position sent twice does no harm
    // to the count. A is not passed.
    MoveMachineAxes(*w.s, true, w.cur[0], w.cur[1], w.cur[2]);
    if (w.s->MachineType == MachineRoland3D) SpindleOff(*w.s);
    // Every send restarts the resend interval, so a Mimaki gets its repeat only after a quiet
    // spell.
    w.lastSend = GetTicks();
}

void ShowJoystickFailure() {
    ShowStatusMessage(1, GetText(42, -60), 4, 15);
}

void SetPad(TManualControl& w, int pad) {
    // A request for the Z/A pad falls back to the XY pad when the mask has neither Z nor A, so
    // w.pad never names a pad that may not act.
    if (pad == 1 && !ManualPadAllowed(w, 1)) pad = 0;
    w.pad = static_cast<uint8_t>(pad);
    DrawPadFrames(w);
}

// Carries out one button, whether it came from a key, a click or a held mouse button. The refusals
// stand first, before anything is drawn or changed. Ending the window is done by setting w.result,
// which the loop in ManualControlWindow watches.
void Press(TManualControl& w, int b) {
    const int pad = PadOfButton(b);
    if (pad == 1 && !ManualPadAllowed(w, 1)) return;
    if (b == 25 && !(w.mask & ManualZ)) return;
    if (b == 26 && !(w.mask & ManualA)) return;
    // While the joystick leads, the position comes from the machine; a jog from the pads would
    // send it a competing target.
    if (w.joystick && (IsJogButton(b) || IsStepButton(b))) return;
    if (pad >= 0 && pad != w.pad) SetPad(w, pad);
    DrawManualButton(w, b, true);
    if (IsStepButton(b)) {
        uint8_t& index = w.stepIndex[pad];
        // The step index stays within 0 to 13 at both ends: a further press at 0 leaves 0, and one
        // at 13 leaves 13.
        if (b == 1 || b == 13)
            index = index > 0 ? static_cast<uint8_t>(index - 1) : 0;
        else
            index = std::min<uint8_t>(13, static_cast<uint8_t>(index + 1));
        DrawManualButton(w, pad == 0 ? 2 : 14, false);
    } else if (IsJogButton(b)) {
        // The values must change before the readouts and the move, since both take them from cur.
        // The move is sent even when the axis was already at its limit.
        JogAxisPair(w, b);
        DrawReadout(w, pad == 0 ? 0 : 2);
        DrawReadout(w, pad == 0 ? 1 : 3);
        SendPosition(w);
    } else if (b >= 23 && b <= 26) {
        // Jogging alone changes nothing for the caller; this copy is what OK hands back.
        w.taken[b - 23] = w.cur[b - 23];
    } else if (b == 22) {
        bool changed = false;
        // OK with no value different from the caller's asks first, as the operator may have jogged
        // without taking anything. Answering no keeps the window open.
        for (int k = 0; k < 4; ++k) changed = changed || w.taken[k] != w.start[k];
        if (changed || AskMessageBox(GetText(15, -39), GetText(855, -39), MbYesNo))
            w.result = ManualAccepted;
        if (w.result == ManualAccepted && w.joystick) JoystickOff(*w.s), w.joystick = false;
    } else if (b == 21) {
        if (AskYesNo(GetText(29, -39))) {
            w.result = ManualCancelled;
            if (w.joystick) JoystickOff(*w.s), w.joystick = false;
        }
    } else if (b == 27 && (w.probeMode & 3) == ProbeJoystick) {
        if (w.joystick) {
            JoystickOff(*w.s);
            w.joystick = false;
        } else {
            JoystickOn(*w.s);
            w.joystick = true;
            w.joystickFailures = 0;
            // A machine error while switching on puts the flag back, so the loop does not poll a
            // joystick that is not running.
            if (MachineError > 0) {
                w.joystick = false;
                ShowErrorByNumber(58);
            }
        }
    } else if (b == 27 && (w.probeMode & 3) == ProbeMeasure) {
        const float z = MeasureToolLength(*w.s);
        // A negative length counts as no result. A new one goes into cur only, so the operator
        // still has to take Z before it is returned.
        if (z >= 0 && z != w.cur[2]) {
            w.cur[2] = z;
            DrawReadout(w, 2);
        }
    }
    // The normal look is restored only while the window goes on.
    if (w.result == ManualRunning) DrawManualButton(w, b, false);
}

// A held jog or step button repeats: first after 0.80 s, then every 0.05 s.
void RepeatWhileHeld(TManualControl& w, int b) {
    // The caller has already pressed the button once; timing starts after that press returned.
    // Later intervals also start after Press, so a slow move stretches the pace instead of piling
    // up. The unsigned difference stays right when the tick counter wraps.
    uint32_t since = GetTicks();
    uint32_t wait = 800;
    for (;;) {
        Delay(1);
        PumpAndUpdateButtons();
        // Letting go or sliding off the button ends the repeat, so the machine stops getting
        // further steps at once.
        if (GetMouseButtons() != 2 || !MouseInButton(w.buttons[b])) break;
        if (GetTicks() - since >= wait) {
            Press(w, b);
            since = GetTicks();
            wait = 50;
        }
    }
}

void PollJoystick(TManualControl& w) {
    float x = w.cur[0], y = w.cur[1];
    if (ReadJoystickPosition(*w.s, x, y, w.joystickFailures)) {
        // The float{} copies are needed because std::clamp takes references, which cannot bind to
        // fields of the packed settings record. It also requires that the work area is not
        // negative.
        x = std::clamp(x, 0.0f, float{w.s->WorkAreaX});
        y = std::clamp(y, 0.0f, float{w.s->WorkAreaY});
        if (x != w.cur[0] || y != w.cur[1]) {
            w.cur[0] = x, w.cur[1] = y;
            DrawReadout(w, 0);
            DrawReadout(w, 1);
        }
    }
    // Up to two counted failures are tolerated; at the third the joystick is switched off and the
    // pads act again.
    if (w.joystickFailures > 2) {
        ShowJoystickFailure();
        JoystickOff(*w.s);
        w.joystick = false;
    }
}

} // namespace

bool ManualPadAllowed(const TManualControl& w, int pad) {
    return pad == 0 || (w.mask & (ManualZ | ManualA)) != 0;
}

int ManualKeyButton(const TManualControl& w, uint8_t key, bool extended) {
    // Keys follow the active pad: '8' or cursor up is button 5 (Y+) on the XY pad and button 16
    // (Z-) on the Z/A pad. Diagonal keys have no button on the Z/A pad and give 0.
    const bool xy = w.pad == 0 || !ManualPadAllowed(w, 1);
    // The cursor block and the numeric keypad jog alike: each key's button on the XY pad and on
    // the Z/A pad (0: none there).
    static const struct {
        uint8_t digit, cursorKey;
        int8_t xyButton, zaButton;
    } kJogKeys[] = {{'7', KeyHome, 4, 0},   {'8', KeyUp, 5, 16},    {'9', KeyPgUp, 6, 0},
                    {'4', KeyLeft, 7, 17},  {'6', KeyRight, 9, 19}, {'1', KeyEnd, 10, 0},
                    {'2', KeyDown, 11, 20}, {'3', KeyPgDn, 12, 0}};
    for (const auto& k : kJogKeys)
        if (key == (extended ? k.cursorKey : k.digit)) return xy ? k.xyButton : k.zaButton;
    // Extended codes stop here, so one that happens to equal a letter or sign below cannot run its
    // button.
    if (extended) return 0;
    switch (key) {
    case '+':
        return xy ? 3 : 15;
    case '-':
        return xy ? 1 : 13;
    case KeyTab:
        return -1;
    case 'L':
        return -2;
    case 'R':
        return -3;
    case 'X':
        return 23;
    case 'Y':
        return 24;
    case 'Z':
        return 25;
    case 'A':
        return 26;
    case 'E':
        return 22;
    case KeyEsc:
        return 21;
    default:
        return 0;
    }
}

void JogAxisPair(TManualControl& w, int button) {
    const int pad = PadOfButton(button);
    if (pad < 0) return;
    const TJogDirection d = JogDirection(button);
    // Both axes of a diagonal jog move by the full step of their pad.
    const float step = JogStepSize(w.stepIndex[pad]);
    const int8_t dirs[2] = {d.first, d.second};
    static const char kReversed[4] = {'x', 'y', 'z', 'a'};
    for (int k = 0; k < 2; ++k) {
        const int axis = pad * 2 + k;
        int dir = dirs[k];
        if (dir == 0) continue;
        // A lower-case letter reverses the axis only when it stands at that axis's own place, such
        // as 'y' in the second position.
        if (w.s->AxisLetters[axis] == kReversed[axis]) dir = -dir;
        float& v = w.cur[axis];
        const float maximum = AxisMaximum(*w.s, axis);
        // The last step is cut at the limit: from 1.0 with step 5 the axis goes to 0, not to -4. A
        // value already outside the range can only be moved back towards it.
        if (dir < 0 && v > 0) {
            v -= step;
            if (v < 0) v = 0;
        } else if (dir > 0 && v < maximum) {
            v += step;
            if (v > maximum) v = maximum;
        }
    }
}

// The parameters do not stand in axis order: x comes first, then a, z and y after the settings.
// The start array puts them in the order X, Y, Z, A that the other methods index.
void ManualControlWindow(const Str255& title, const Str255& prompt, float& x, uint8_t mask,
                         uint8_t probeMode, TMachineSettings& s, float& a, float& z, float& y) {
    TManualControl w;
    w.s = &s;
    w.mask = mask;
    w.probeMode = probeMode;
    // A probe mode that the machine or the tool length method cannot serve is dropped here, with
    // ProbeKeepZ kept. This has to precede Place, which decides by the mode whether button 27
    // exists.
    if ((w.probeMode & 3) == ProbeJoystick && !MachineSupports(s, MachineProbing))
        w.probeMode &= static_cast<uint8_t>(~3);
    if ((w.probeMode & 3) == ProbeMeasure &&
        (!MachineSupports(s, MachineMeasuresTools) || s.ToolLengthMethod != 1))
        w.probeMode &= static_cast<uint8_t>(~3);
    const float start[4] = {x, y, z, a};
    for (int k = 0; k < 4; ++k) w.cur[k] = w.taken[k] = w.start[k] = start[k];
    w.title = title;
    w.prompt = prompt;
    w.lastSend = GetTicks();
    // Esc and "N" note a cancel of their own while they are read: only the window's end counts.
    const int32_t pending = PendingErrorCode;
    Place(w);
    OpenPopup(w.popup);
    if (!(w.probeMode & ProbeKeepZ)) MoveMachineAxes(s, true, x, y, 0);
    DrawWindow(w);
    // The click that opened the window must be over first, or the loop would take it for a press
    // on a button under the pointer.
    WaitMouseRelease();
    while (w.result == ManualRunning) {
        // The window's own timers: the joystick is read at every step, a Mimaki hears its
        // position again after the resend interval.
        if (w.joystick) WakeWaitWithin(1);
        if (s.MachineType == MachineMimaki) {
            const uint32_t interval = static_cast<uint32_t>(std::max(int{s.PositionResendMs}, 0));
            const uint32_t since = GetTicks() - w.lastSend;
            // The extra 1 ms matches the strict comparison below: with an interval of 500 and 200
            // elapsed the wait is 301 ms, and at 501 the resend is due. A negative interval counts
            // as 0.
            WakeWaitWithin(since > interval ? 0 : interval - since + 1);
        }
        TrackMouse();
        int b = 0;
        const uint8_t mouse = GetMouseButtons();
        bool byMouse = false;
        // A key goes before the mouse, and the position is resent only in a pass with neither. The
        // pad switches -1 to -3 are finished here, since Press takes positive numbers only.
        if (Track.KeyCode != kNoKey) {
            b = ManualKeyButton(w, Track.KeyCode, Track.ExtendedKey == 1);
            if (b == -1) SetPad(w, w.pad == 0 ? 1 : 0);
            if (b == -2) SetPad(w, 0);
            if (b == -3) SetPad(w, 1);
        } else if (mouse == 2) {
            for (int k = 1; k <= kManualButtons && b == 0; ++k)
                if (w.buttons[k].flag && MouseInButton(w.buttons[k])) b = k;
            byMouse = true;
        } else if (mouse == 4) {
            b = 21;
        } else if (s.MachineType == MachineMimaki &&
                   GetTicks() - w.lastSend >
                       static_cast<uint32_t>(std::max(int{s.PositionResendMs}, 0))) {
            SendPosition(w);
        }
        if (b > 0) {
            Press(w, b);
            // Jog and step buttons repeat while held. For the others the loop waits for the
            // release, so that one click acts once.
            if (byMouse && (IsJogButton(b) || IsStepButton(b)) && w.result == ManualRunning)
                RepeatWhileHeld(w, b);
            else if (mouse != 0)
                WaitMouseRelease();
        }
        if (w.joystick) PollJoystick(w);
    }
    // Z goes to 0 at the jogged place before the window closes, also after a cancel; ProbeKeepZ
    // leaves Z where it is.
    if (!(w.probeMode & ProbeKeepZ)) MoveMachineAxes(s, true, w.cur[0], w.cur[1], 0);
    if (w.result == ManualAccepted) {
        x = w.taken[0], y = w.taken[1], z = w.taken[2], a = w.taken[3];
        PendingErrorCode = pending;
    } else {
        PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    ClosePopup(w.popup);
    WaitMouseRelease();
}

void RunManualControl(const Str255& title, const Str255& prompt, uint8_t mask, uint8_t probeMode,
                      float& x, float& y, float& z, float& a, TMachineSettings& s,
                      const TMachineJob& job, bool pause) {
    // All refusals return before StartMachineJob, so no path leaves an opened job without its
    // EndMachineJob.
    if (s.MachineType == MachineUndefined || s.MachineType == MachineIso) {
        ShowError("Error MaschTyp!");
        return;
    }
    if (s.MachineType == MachineRoland2D) mask &= static_cast<uint8_t>(~(ManualZ | ManualA));
    if (!(mask & ManualRun)) return;
    if ((mask & ManualReferenceTool) && s.ToolInSpindle != s.ReferenceTool) {
        ShowError(GetText(1517, -39) + "\r\n" + GetText(1518, -39));
        return;
    }
    Str255 ask = prompt;
    if (ask.Length() == 0) {
        ask = "Input ";
        // Mask bits 0 to 3 follow the axis order, so a mask with X and Y gives "Input XY".
        for (int k = 0; k < 4; ++k)
            if (mask & (1 << k)) ask += kAxisNames[k];
    }
    {
        const char dust = s.DustExtraction, coolant = s.CoolantSpray, ask1 = s.AskBeforeRepetition;
        // The job start sees these three options switched off. They are restored straight after
        // it, because s is the caller's record and must keep the stored choices.
        s.DustExtraction = s.CoolantSpray = s.AskBeforeRepetition = 'N';
        StartMachineJob(s, job);
        s.DustExtraction = dust, s.CoolantSpray = coolant, s.AskBeforeRepetition = ask1;
    }
    float wx = x, wy = y, wz = z, wa = a;
    bool showWindow = true;
    // A Kuhlmann reports where it stands, and the window then starts from that place instead of
    // the caller's values. A is not read and keeps the caller's value.
    if (s.MachineType == MachineKuhlmann && MachineError == 0) {
        TVectorRecord at{};
        ReadAxisPosition(at, s);
        wx = at.X, wy = at.Y, wz = at.Z;
        const Str255 text = GetText(2715, -39) + "\r\nX= " + FormatFloat(10, 3, wx) +
                            "\r\nY= " + FormatFloat(10, 3, wy) +
                            "\r\nZ= " + FormatFloat(10, 3, wz) + "\r\n" + GetText(44, -39);
        if (AskYesNo(text)) showWindow = false;
    }
    if (showWindow) {
        if (pause) {
            if (mask & ManualParkAroundPause) MoveMachineAxes(s, true, s.ParkX, s.ParkY, 0);
            PauseMachine(s);
        }
        if (MachineError == 0) {
            const int32_t before = PendingErrorCode;
            // PendingErrorCode is the only way the window tells its outcome. It is cleared first,
            // or an older code would look like a cancel, and is put back after an accepted run.
            PendingErrorCode = Code(ErrorCode::None);
            ManualControlWindow(title, ask, wx, mask, probeMode, s, wa, wz, wy);
            const bool accepted = PendingErrorCode == 0;
            if (!accepted)
                PendingErrorCode = Code(ErrorCode::Cancelled);
            else
                PendingErrorCode = before;
            if (accepted) {
                // The window returns all four values; axes outside the mask keep what the caller
                // had.
                if (mask & ManualX) x = wx;
                if (mask & ManualY) y = wy;
                if (mask & ManualZ) z = wz;
                if (mask & ManualA) a = wa;
            }
            s.LastX = wx, s.LastY = wy;
            if (!(mask & ManualNoParkQuestion) && AskYesNo(GetText(1209, -39))) {
                // The travel to the park place runs with Z at 0, and Z moves to its park height
                // only once X and Y are there.
                MoveMachineAxes(s, true, s.ParkX, s.ParkY, 0);
                MoveMachineAxes(s, true, s.ParkX, s.ParkY, s.IsoRetractHeight);
                s.LastX = s.ParkX, s.LastY = s.ParkY;
            }
            if (pause) {
                if (mask & ManualParkAroundPause) MoveMachineAxes(s, true, s.ParkX, s.ParkY, 0);
                ResumeMachine(s);
            }
        }
    }
    // Reached with or without the window and after a machine error. The report comes last so that
    // it also covers errors from ending the job.
    EndMachineJob(s);
    ReportMachineError();
}

} // namespace vumo
