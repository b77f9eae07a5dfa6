/*
 * Asks for points, rectangles and numbers in a text field of the command bar while the mouse is
 * tracked. An input shows its prompt, then repeats a one-step editor until a mouse button is set;
 * Enter and Esc are turned into buttons 2 and 4, so keys and clicks end it alike. The typed text
 * is then parsed, and two good numbers replace the mouse's world point. The steps share the bar's
 * cursor and caret flag, the key in Track and the buttons in Win. Rubber bands are exclusive-or,
 * so removing one means drawing it again with unchanged corners.
 */
#include "platform/HPointInput.h"

#include "platform/Calculator.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/TextCursor.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

// Compared only while Track.ExtendedKey is 1, because the same values are letters as plain keys:
// 75 is 'K' and 83 is 'S'.
constexpr uint8_t kScanLeft = 75, kScanRight = 77, kScanHome = 71, kScanEnd = 79, kScanDel = 83,
                  kScanAltR = 19;
// The tracking step reports Alt + a letter as 193 + the letter's index.
constexpr uint8_t kTrackedAltR = 193 + ('R' - 'A');

// PromptCursor counts from 1, so a cursor on the first character gives PromptColumn + 1 here,
// while the text itself is written from PromptColumn.
int16_t CaretColumn() {
    return Wrap16(CommandBar.PromptColumn + CommandBar.PromptCursor);
}

void BlinkBarCaret() {
    BlinkTextCaret(CaretColumn(), 2, CommandBar.PromptCursor, Wrap16(CommandBar.PromptFieldWidth));
}

// A second drawing removes the caret, so nothing may be drawn when CaretVisible says that none is
// on the screen.
void EraseBarCaret() {
    if (CommandBar.CaretVisible == 0) return;
    DrawTextCaret(CaretColumn(), 2, CommandBar.PromptCursor, Wrap16(CommandBar.PromptFieldWidth));
    CommandBar.CaretVisible = 0;
}

// Needed when the text gets shorter, since WriteCellText fills only the cells of the new text and
// would leave old characters behind it. Column 10 and width 20 clear x from 80 to 239.
void ClearBarField() {
    FillRectangleRgb(Wrap16(8 * CommandBar.PromptColumn), 34,
                     Wrap16(8 * (CommandBar.PromptColumn + CommandBar.PromptFieldWidth) - 1), 47,
                     RgbColour(255, 255, 255));
}

// The bar's cursor outlives an input: a prompt that did not start afresh finds it where the last
// input left it, perhaps past the end of this text.
void KeepBarCursorInText(const Str255& text) {
    CommandBar.PromptCursor = CursorInText(text, CommandBar.PromptCursor);
}

// Steps 3 and 4 of the bar's editors: the key in Track.KeyCode (a scan code when ExtendedKey is
// set) edits the text, whose capacity is at most `capacity` characters.
void EditBarKey(Str255& text, int capacity) {
    int16_t& cursor = CommandBar.PromptCursor;
    // Code 255 stands for no key (WaitBarKey leaves it when a button ended the wait); the text
    // stays as it is and the caret goes on blinking.
    if (GetMouseButtons() != 0 || Track.KeyCode == 255) {
        BlinkBarCaret();
        return;
    }
    // The text may not outgrow the visible field: a field of 30 cells holds 30 characters even if
    // the capacity is 39, and further characters are ignored.
    const int width = std::min<int>(CommandBar.PromptFieldWidth, capacity);
    const uint8_t k = Track.KeyCode;
    if (Track.ExtendedKey == 0 && k >= 32) {
        if (text.Length() < width) {
            // The caret must go before the cursor changes, because its place is worked out from
            // PromptCursor.
            EraseBarCaret();
            InsertAtCursor(text, cursor, k);
        }
    } else if (Track.ExtendedKey == 0 && k == 13) {
        // Enter poses as the accept button, and Esc below as the cancel button, so a caller's loop
        // needs to watch nothing but the buttons.
        Win.MouseButtons = 2;
        return;
    } else if (Track.ExtendedKey == 0 && k == 27) {
        Win.MouseButtons = 4;
        return;
    } else if (Track.ExtendedKey == 0 && k == 25) {
        // Ctrl+Y (25) empties the whole line.
        EraseBarCaret();
        text = Str255();
        cursor = 1;
        ClearBarField();
    } else if (Track.ExtendedKey == 0 && k == 8) {
        EraseBarCaret();
        // Backspace steps left first and then deletes the character now under the cursor; at the
        // start of the line there is nothing to delete.
        if (cursor > 1) {
            --cursor;
            DeleteTextChar(text, cursor);
        }
        ClearBarField();
    } else if (Track.ExtendedKey == 1) {
        EraseBarCaret();
        switch (k) {
        case kScanLeft:
            if (cursor > 1) --cursor;
            break;
        case kScanRight:
            // The cursor may stand one place past the last character, where typing appends: in a
            // text of 5 characters it stops at 6.
            if (cursor <= text.Length()) ++cursor;
            break;
        case kScanHome:
            cursor = 1;
            break;
        case kScanEnd:
            cursor = Wrap16(text.Length() + 1);
            break;
        case kScanDel:
            DeleteTextChar(text, cursor);
            ClearBarField();
            break;
        case kScanAltR:
        // Alt+R comes as scan code 19 when WaitBarKey read it, and as 193 + 17 = 210 from the
        // tracking step.
        case kTrackedAltR: {
            ShortString<20> result;
            RunCalculator(result);
            // A calculator result replaces the whole line and puts the cursor behind it; an empty
            // one leaves the line alone.
            if (result.Length() > 0) {
                text = Str255(result.view().substr(0, static_cast<size_t>(capacity)));
                cursor = Wrap16(text.Length() + 1);
                ClearBarField();
            }
            break;
        }
        default:
            break;
        }
    } else {
        return; // any other key changes nothing
    }
    // The editing branches meet here to redraw. The caret is placed after the text, because
    // writing the text fills the background of its cells.
    cursor = CursorInText(text, cursor);
    WriteCellText(Wrap16(CommandBar.PromptColumn), 2, text, 261, 274);
    PlaceTextCaret(CaretColumn(), 2, cursor, Wrap16(CommandBar.PromptFieldWidth));
}

// Waits for a key or a button while the caret blinks; the key goes into Track.KeyCode.
void WaitBarKey() {
    HideMouseCursor();
    for (;;) {
        PumpAndUpdateButtons();
        // Screen state 1 is turned into the cancel button, which ends the wait here and the
        // caller's loop after it.
        if (ScreenFrame.ScreenState == 1) Win.MouseButtons = 4;
        BlinkBarCaret();
        if (GetMouseButtons() != 0 || KeyPressed()) break;
        // The wait has a time limit so that the loop comes round to blink the caret without any
        // input.
        WaitForInput(kInputWaitLimitMs);
    }
    // Set before the button test, so that a wait ended by a button does not leave an earlier key
    // to be edited in again.
    Track.ExtendedKey = 0;
    Track.KeyCode = 255;
    if (GetMouseButtons() != 0) return;
    Track.KeyCode = ReadKey();
    // A zero byte announces an extended key whose scan code follows: Left arrives as 0, then 75.
    // If the second byte is not there, 255 makes the editor ignore the key.
    if (Track.KeyCode == 0) {
        Track.ExtendedKey = 1;
        Track.KeyCode = KeyPressed() ? ReadKey() : 255;
    }
}

// The characters that hold one number or expression together; any other character ends it. A comma
// never reaches this test, as ScanCoordinates has already made it a point.
bool IsTokenChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '*' || c == 'x' ||
           c == '/' || c == ':' || c == 'W' || c == 'w';
}

// Even places are X and odd ones Y, so i = 3 fills p[1].Y.
void SetCoordinate(TParsedPoints& out, int i, float v) {
    if (i % 2 == 0)
        out.p[i / 2].X = v;
    else
        out.p[i / 2].Y = v;
}

void SetBand() {
    SetDrawModeColour(7, Gfx.XorColor);
}

TAreaRect AsRect(const TH2RRecord& a, const TH2RRecord& b) {
    return TAreaRect{{0, a.X, a.Y}, {0, b.X, b.Y}};
}

// Expects the band to be on the screen and leaves it there, moved. The snap works on a copy and
// the comparison uses its result, so mouse moves that snap to the same point cause no redrawing.
// The old band is removed before second changes.
void FollowMouse(const TH2RRecord& first, TH2RRecord& second, TPointSnap snap) {
    TH2RRecord m{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    if (snap) snap(m);
    if (m.X == second.X && m.Y == second.Y) return;
    HideMouseCursor();
    DrawInputRectangle(first, second);
    second.X = m.X;
    second.Y = m.Y;
    DrawInputRectangle(first, second);
}

// The typed pair when the line holds two numbers, else the mouse's world point.
void TakeTypedOrMousePoint(const Str255& text, TH2RRecord& point) {
    TParsedPoints parsed;
    uint8_t count = 0;
    // A line with some other count of numbers brings up the question about help, after which the
    // mouse's point is still taken. An empty line takes it without a question.
    ParseCoordinates(text.view(), parsed, 2, count);
    if (count == 2) {
        point.X = parsed.p[0].X, point.Y = parsed.p[0].Y;
    } else {
        point.X = View.MouseWorldPoint.X, point.Y = View.MouseWorldPoint.Y;
    }
}

} // namespace

// ---- Line editor -------------------------------------------------------------------------------

void EditCommandLine(Str255& text) {
    KeepBarCursorInText(text);
    // Mouse tracking runs while the line is empty; once something is typed, the step waits for a
    // key or button instead.
    if (text.Length() == 0) {
        TrackMouseInView();
        if (ScreenFrame.ScreenState == 1) Win.MouseButtons = 4;
    } else {
        WaitBarKey();
    }
    EditBarKey(text, 255);
}

// ---- Coordinates -------------------------------------------------------------------------------

uint8_t ScanCoordinates(std::string_view text, TParsedPoints& out) {
    out = TParsedPoints{};
    std::string s(text);
    // A comma is a decimal sign and cannot part two numbers: "3,5 7" gives 3.5 and 7.
    for (char& c : s)
        if (c == ',') c = '.';
    uint8_t count = 0;
    size_t at = 0;
    // Six numbers fill the three points; whatever follows them is not read.
    for (int i = 0; i < 6; ++i) {
        while (at < s.size() && !IsTokenChar(s[at])) ++at;
        const size_t start = at;
        while (at < s.size() && IsTokenChar(s[at])) ++at;
        if (at == start) break; // the end of the text
        int16_t error = 0;
        const float v = EvaluateExpression(std::string_view(s).substr(start, at - start), error);
        if (error == 0) {
            SetCoordinate(out, i, v);
            count = static_cast<uint8_t>(i + 1);
        } else {
            // An expression that fails stores 0 and resets the count, so a line that ends in one
            // counts as holding no numbers.
            SetCoordinate(out, i, 0);
            count = 0;
        }
    }
    out.p[0].Op = count;
    return count;
}

void ParseCoordinates(std::string_view text, TParsedPoints& out, uint8_t expected, uint8_t& count) {
    count = ScanCoordinates(text, out);
    // No question is asked when nothing was read, when the caller accepts any count (expected 0)
    // or when the count fits.
    if (count == 0 || expected == 0 || count == expected) return;
    if (!AskYesNo(GetText(1610, -39) + "\r\n" + GetText(1865, -39).view())) return;
    const uint16_t saved = Program.CurrentCommand;
    // The help hook takes its topic from CurrentCommand, so the running command is put back
    // afterwards. The count stays wrong for the caller to see.
    Program.CurrentCommand = kCoordinateHelpTopic;
    if (Track.HelpHook) Track.HelpHook();
    Program.CurrentCommand = saved;
}

// ---- Points ------------------------------------------------------------------------------------

void InputPoint(const Str255& prompt, TH2RRecord& point) {
    // The request for the side panel test arrives in the op byte, so it is read before that byte
    // is used for the result.
    const bool panelTest = point.Op == 255;
    if (!panelTest) point.Op = 0;
    uint8_t toggle = 1;
    ShowPrompt(prompt);
    // Without this, the click or key that started the command could be taken as the point.
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 text;
    do {
        EditCommandLine(text);
        if (panelTest) TestMouseOnStatusToggles(toggle);
    } while (GetMouseButtons() == 0 && toggle != 2);
    TakeTypedOrMousePoint(text, point);
    point.Op = GetMouseButtons() == 4 ? 0 : 10;
    DrawCommandBar();
    // Comes last because it overrides the 10 that a loop ended without a button has just stored.
    if (toggle == 2) point.Op = 255;
}

void InputPointOrKey(const Str255& prompt, TH2RRecord& point) {
    Str255 text;
    ShowPrompt(prompt);
    ClearKeyBuffer();
    for (;;) {
        EditCommandLine(text);
        if (GetMouseButtons() != 0) break;
        const uint8_t k = Track.KeyCode;
        if (k == 59 || k == 61 || k == 62) {
            // A function key takes the mouse's point at once and leaves typed text unread; 59, 61
            // and 62 report as 8, 10 and 11.
            point.X = View.MouseWorldPoint.X, point.Y = View.MouseWorldPoint.Y;
            point.Op = k == 59 ? 8 : k == 61 ? 10 : 11;
            DrawCommandBar();
            return;
        }
    }
    TakeTypedOrMousePoint(text, point);
    const uint8_t buttons = GetMouseButtons();
    // Cancel (4) becomes 0, and other buttons pass through, so Enter gives 2.
    point.Op = buttons == 4 ? 0 : buttons;
    DrawCommandBar();
}

void DrawInputRectangle(const TH2RRecord& a, const TH2RRecord& b) {
    SetBand();
    DrawWorldRect(AsRect(a, b));
}

bool DragPoint(const Str255& prompt, float& x, float& y,
               const std::function<void(float x, float y)>& show) {
    const float x0 = x, y0 = y;
    // Enter in the bar leaves the accept button set: only a button held in fact drags.
    PumpAndUpdateButtons();
    const bool held = GetMouseButtons() != 0;
    ShowPrompt(prompt);
    ClearKeyBuffer();
    Str255 text;
    // One image is on the screen from here to the call after the loop: each move removes it at the
    // old place and draws it at the new one.
    show(x, y);
    do {
        EditCommandLine(text);
        const float mx = View.MouseWorldPoint.X, my = View.MouseWorldPoint.Y;
        if (mx != x || my != y) {
            show(x, y);
            x = mx, y = my;
            show(x, y);
        }
    } while (held ? GetMouseButtons() != 0 : GetMouseButtons() == 0);
    // A drag ends with no button down, so only the following mode can be cancelled. This must be
    // read before WaitMouseRelease.
    const bool cancelled = !held && GetMouseButtons() == 4;
    show(x, y);
    DrawCommandBar();
    WaitMouseRelease();
    if (cancelled) {
        x = x0, y = y0;
        return false;
    }
    TParsedPoints typed;
    // Scans without the help question: any count but two quietly keeps the place last followed.
    if (ScanCoordinates(text.view(), typed) == 2) x = typed.p[0].X, y = typed.p[0].Y;
    return true;
}

void InputPointByMouse(TH2RRecord (&rectangle)[2], uint8_t& accepted, TPointSnap snap) {
    // Set first, so that cancelling the first corner returns as not accepted.
    accepted = 0;
    TH2RRecord& first = rectangle[0];
    TH2RRecord& second = rectangle[1];
    first = TH2RRecord{0, 0, 0};
    second = TH2RRecord{0, 0, 0};
    Str255 prompt;
    ReadMessageText39(6, prompt);
    InputPoint(prompt, first);
    if (GetMouseButtons() == 4) return;
    if (snap) {
        // The snap gets the whole record, so the op byte is kept across the call.
        const uint8_t op = first.Op;
        snap(first);
        first.Op = op;
    }
    HideMouseCursor();
    // The band starts with no size, but it has to be drawn, because FollowMouse begins by removing
    // it.
    second = first;
    Delay(20);
    DrawInputRectangle(first, second);

    // A click, or a drag: the left button held for more than 200 ms and moved more than 6 pixels.
    const int16_t startX = Cursor.MouseX, startY = Cursor.MouseY;
    const uint32_t startTicks = GetTicks();
    bool drag = false;
    for (;;) {
        TrackMouseInView();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 0) break;
        // Both limits must be passed: 250 ms with a move of 7 pixels is a drag, while 250 ms with
        // 5 pixels and a release is a click.
        if (buttons == 2 && GetTicks() - startTicks > 200 &&
            (std::abs(Cursor.MouseX - startX) > 6 || std::abs(Cursor.MouseY - startY) > 6)) {
            drag = true;
            break;
        }
    }
    if (!drag) {
        ReadMessageText39(7, prompt);
        ShowPrompt(prompt);
        ClearKeyBuffer();
        Str255 text;
        do {
            EditCommandLine(text);
            FollowMouse(first, second, snap);
        } while (GetMouseButtons() == 0);
        accepted = GetMouseButtons() == 2 ? 1 : 0;
        // The band is removed before a typed corner is stored, while second still holds the corner
        // it was drawn with.
        HideMouseCursor();
        DrawInputRectangle(first, second);
        TParsedPoints parsed;
        uint8_t count = 0;
        if (accepted) {
            ParseCoordinates(text.view(), parsed, 2, count);
            if (count == 2) second.X = parsed.p[0].X, second.Y = parsed.p[0].Y;
        }
        DrawCommandBar();
        WaitMouseRelease();
    } else {
        do {
            TrackMouseInView();
            FollowMouse(first, second, snap);
        } while (GetMouseButtons() != 0);
        // A drag has no cancel: letting go accepts it, subject to the size test below.
        accepted = 1;
        HideMouseCursor();
        DrawInputRectangle(first, second);
    }
    // Packed fields: swapped through copies.
    const float x1 = first.X, y1 = first.Y, x2 = second.X, y2 = second.Y;
    first.X = std::min(x1, x2), second.X = std::max(x1, x2);
    first.Y = std::min(y1, y2), second.Y = std::max(y1, y2);
    // A side under 0.001 rejects the rectangle, as when both corners are the same point.
    if (second.X - first.X < 0.001f || second.Y - first.Y < 0.001f) accepted = 0;
    if (accepted) {
        first.Op = 255;
        HideMouseCursor();
        // The band was removed above, so this drawing, with the corners in order, is the one left
        // for the caller.
        DrawInputRectangle(first, second);
    } else {
        first.Op = 0;
    }
    ResetDrawMode();
}

void WaitForClick() {
    // A button still held from before must not count as the click.
    WaitMouseRelease();
    do TrackMouseInView();
    while (GetMouseButtons() == 0);
}

// ---- Stepper in the bar ------------------------------------------------------------------------

namespace {

// The value between the bar's step buttons; `first` is the place of the first drawing.
void DrawBarStepperValue(const TStepperBox& box, bool first) {
    const TButtonRect& minus = box.spare1;
    const TButtonRect& plus = box.spare2;
    Str255 text = FormatFloat(8, box.decimals, box.value);
    if (text.Length() > 8) text.SetLength(8);
    HideMouseCursor();
    FillRectangleRgb(Wrap16(first ? minus.x2 : minus.x2 + 1), Wrap16(minus.y1 + 1),
                     Wrap16(plus.x1 - 1), Wrap16(minus.y2 - 1), ColourCodeToRgb(7));
    ResetDrawMode();
    SetColour(274);
    DrawTextSmall(Wrap16(first ? minus.x1 + 31 : minus.x2), Wrap16(minus.y1 + 7), text);
}

void BarStep(TStepperBox& box, uint8_t direction) {
    if (IntervalElapsed(box.repeatTime, box.repeatInterval)) {
        if (direction == 1)
            box.value = std::max(box.value - box.step, box.minimum);
        else
            box.value = std::min(box.value + box.step, box.maximum);
        DrawBarStepperValue(box, false);
        // Holding a button first steps after an interval of 5, set while no button was down; that
        // step changes direction from 0, so the next waits 40, and later ones 5 each.
        box.repeatInterval = box.lastDirection == direction ? 5 : 40;
        box.lastDirection = direction;
    }
    // A press on a step button is the box's own: the caller's loop goes on while it is held.
    Win.MouseButtons = 0;
}

} // namespace

void ShowStepperInBar(const Str255& prompt, TStepperBox& box) {
    ShowPrompt(prompt);
    const int16_t column = CommandBar.PromptColumn;
    int c = ToolBar.PromptLineWidth / 8 - 16;
    // The stepper takes 16 cells (128 pixels) at the end of the prompt line. If that leaves under
    // 9 cells for typing, it moves to column + 9, or to the right edge of a screen too narrow for
    // 72 + 128 = 200 pixels after the prompt. Column 30 and a line of 400 give 34, which becomes
    // 39.
    if (c < column + 9) {
        c = Win.ScreenMaxX < 8 * column + 200 ? Win.ScreenMaxX / 8 - 16 : column + 9;
        FillRectangleRgb(0, 25, Wrap16(8 * c), Wrap16(ScreenLayout.MenuBarHeight - 1),
                         RgbColour(255, 255, 255));
    }
    const int d = 8 * c;
    const int16_t top = Wrap16(ScreenLayout.MenuBarHeight - 25),
                  bottom = Wrap16(ScreenLayout.MenuBarHeight - 1);
    // Two buttons 28 pixels wide with 64 between them, room for the eight characters of the value.
    box.spare1 = TButtonRect{1, Wrap16(d + 4), top, Wrap16(d + 32), bottom};
    box.spare2 = TButtonRect{1, Wrap16(d + 96), top, Wrap16(d + 124), bottom};
    DrawStepButtons(box.spare1, box.spare2);
    const TButtonRect &minus = box.spare1, &plus = box.spare2;
    DrawLine(minus.x2, minus.y1, plus.x1, minus.y1);
    DrawLine(minus.x2, minus.y2, plus.x1, minus.y2);
    DrawBarStepperValue(box, true);
    // The typing field ends where the stepper begins: column 30 and c = 39 leave 9 cells. The
    // lower limit keeps a negative difference from wrapping to a huge unsigned width.
    CommandBar.PromptFieldWidth = static_cast<uint16_t>(std::max(1, c - column));
    CommandBar.PromptCursor = 1;
    CommandBar.CaretVisible = 0;
}

void EditStepperInBar(TStepperBox& box) {
    Str255 text(box.entryText.view());
    KeepBarCursorInText(text);
    if (text.Length() == 0) {
        TrackMouseInView();
        // With the left button up, the repeat is set back so that the next press steps soon. A
        // left press outside both step buttons stays set and reaches the caller as accept.
        if (GetMouseButtons() != 2) {
            if (ScreenFrame.ScreenState == 1) Win.MouseButtons = 4;
            box.lastDirection = 0;
            box.repeatInterval = 5;
        } else if (MouseInButton(box.spare1)) {
            BarStep(box, 1);
        } else if (MouseInButton(box.spare2)) {
            BarStep(box, 2);
        }
    } else {
        WaitBarKey();
    }
    // The limit of 39 matches entryText, so copying the text back loses nothing.
    EditBarKey(text, 39);
    box.entryText = ShortString<39>(text.view());
}

} // namespace vumo
