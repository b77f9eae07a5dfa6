/*
 * Edits one number in a small box with minus and plus buttons, a number field and the mouse wheel.
 * The value, limits and step go into a TStepperBox first, because the opening and layout methods
 * draw the value as they place the parts. RunStepperBox is then called again and again; in the
 * dialogs a result other than 0 ends the loop. RunStepperDialog wraps opening, polling and closing
 * for the modal dialogs, while RunStepperBoxLive copies steps to the caller's value as they
 * happen. The group methods keep one such record per entry inside a shared popup. Mouse buttons
 * and wheel movement pass through the shared Win record.
 */
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"

#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/TextPlaces.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vumo {

namespace {

int16_t NowHundredths() {
    uint16_t h = 0;
    GetHundredths(h);
    return static_cast<int16_t>(h);
}

// A row too low for the CAD view moves up so that five rows fit below it.
int16_t FitRow(int16_t row) {
    // Works in 16 pixel rows after taking 4 pixels off the area's height. With an area 404 pixels
    // high, avail is 400; row 22 would need 16 * 27 = 432, so it becomes 400 / 16 - 5 = 20.
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    const int avail = a.bottom - a.top - 4;
    if (avail < 16 * (row + 5)) row = Wrap16(avail / 16 - 5);
    return row;
}

constexpr int kBoxWidth = 172;
// A title bar's caption starts 8 pixels in; OK and cancel take the last 48 pixels and 4 more.
constexpr int kCaptionLeft = 8, kTitleButtonsRoom = 52, kTitleEndRoom = 8;

// The box is as wide as its title needs, at least its usual 172 pixels: a title that ran on
// under the buttons could not be read, and what ran past the box stayed on the screen.
int BoxWidth(const Str255& title, bool withButtons) {
    // A leading '|' is a mark and not part of the caption, so it is cut off before measuring. The
    // length test comes first so that an empty title is not indexed.
    const Str255 caption =
        title.Length() > 0 && title[1] == '|' ? CopyStr(title.view(), 2, 255) : title;
    // A caption 200 pixels wide needs 8 + 200 + 52 = 260 pixels with buttons and 8 + 200 + 8 = 216
    // without.
    return std::max(kBoxWidth, kCaptionLeft + TextWidthIn(TTextFont::Alt, caption) +
                                   (withButtons ? kTitleButtonsRoom : kTitleEndRoom));
}

int16_t BoxLeft(int16_t column, int width = kBoxWidth) {
    // Columns are 8 pixels wide. With ScreenMaxX 1023 and width 172, column 127 asks for 1016 but
    // gets 1023 - 172 - 2 = 849, so a column that is too large simply puts the box at the right
    // edge.
    return Wrap16(std::max(0, std::min(8 * column, Win.ScreenMaxX - width - 2)));
}

// The step buttons, the number field and the value of a box whose rectangles are placed.
void DrawStepperParts(TStepperBox& box) {
    DrawStepButtons(box.minusButton, box.plusButton);
    DrawFrame(box.numberField.x1, box.numberField.y1, box.numberField.x2, box.numberField.y2);
    const TButtonRect& f = box.numberField;
    FillRectangleRgb(Wrap16(f.x1 + 1), Wrap16(f.y1 + 1), Wrap16(f.x2 - 1), Wrap16(f.y2 - 1),
                     RgbColour(255, 255, 255));
    DrawStepperValue(box);
}

// The layout shared by all boxes once x1 and y1 are known.
void SharedLayout(TStepperBox& box, int16_t x1, int16_t y1, int16_t x2) {
    // Rounds up to the next full text row at least 30 pixels below y1, since the value is written
    // in text cells. For y1 = 161 this gives 206 / 16 = 12, and the buttons then reach from 188 to
    // 212, 4 pixels beyond the row on both sides.
    box.numberRow = Wrap16((y1 + 30 + 15) / 16);
    const int16_t top = Wrap16(16 * box.numberRow - 4),
                  bottom = Wrap16(16 * (box.numberRow + 1) + 4);
    box.minusButton = TButtonRect{1, Wrap16(x1 + 4), top, Wrap16(x1 + 32), bottom};
    // Column and row are text cells while the rectangles are pixels, so both must be derived from
    // the same x1 and numberRow or the value leaves its field.
    box.numberColumn = Wrap16((x1 + 32) / 8 + 2);
    box.plusButton = TButtonRect{1, Wrap16(x2 - 32), top, Wrap16(x2 - 4), bottom};
    box.numberField = TButtonRect{1, Wrap16(x1 + 33), top, Wrap16(x2 - 33), bottom};
    DrawStepperParts(box);
    // Switches on the typed edit at the start of a polling step. A caller that wants plain polling
    // has to clear this after the layout, as SidePanelStepperDialog does.
    box.hasNumberField = 1;
    box.result = 0;
}

void StartBox(TStepperBox& box, float value, float minimum, float maximum, float step,
              uint8_t decimals) {
    // Sets the value, limits and repeat state but no rectangles, popup or button flags, so it can
    // be called again for a box that is already placed.
    box.entryText = ShortString<39>();
    box.decimals = decimals;
    box.lastDirection = 0;
    box.repeatInterval = 5;
    box.repeatTime = NowHundredths();
    box.value = value;
    box.minimum = minimum;
    box.maximum = maximum;
    box.step = step;
}

// One step of a held minus (direction 1) or plus (2) button.
void StepButton(TStepperBox& box, uint8_t direction) {
    // While the button is held RunStepperBox comes here on each poll; the interval test turns that
    // stream into timed steps.
    if (!IntervalElapsed(box.repeatTime, box.repeatInterval)) return;
    if (direction == 1) {
        box.value -= box.step;
        // A step past the limit lands on the limit and beeps: with minimum 0, value 0.3 and step
        // 0.5 the result is 0, not -0.2.
        if (box.value < box.minimum) {
            box.value = box.minimum;
            BeepBySoundMode();
        }
    } else {
        box.value += box.step;
        if (box.value > box.maximum) {
            box.value = box.maximum;
            BeepBySoundMode();
        }
    }
    DrawStepperValue(box);
    // The first step in a direction is followed by a pause of 40 hundredths, later ones by 5, so
    // that a short click makes one step and holding runs fast. RunStepperBox clears lastDirection
    // on release, which brings the long pause back for the next click.
    box.repeatInterval = box.lastDirection == direction ? 5 : 40;
    box.lastDirection = direction;
}

} // namespace

void DrawEmptyFaceButton(const TButtonRect& b, const char* picture) {
    DrawTextButton(Str255(), b, 260, 274, false);
    DrawNamedBitmap(Wrap16(b.x1 + 3), Wrap16(b.y1 + 3), 16, 16, Str255(picture), host::RopSrcCopy);
}

void DrawStepButtons(const TButtonRect& minus, const TButtonRect& plus) {
    HideMouseCursor();
    DrawButton(Str255(" "), Str255("StepMinus"), minus, 260, 274, 0);
    DrawButton(Str255(" "), Str255("StepPlus"), plus, 260, 274, 0);
    ResetDrawMode();
    SetColour(8);
    SetLineStyle(0, 0, 1);
    DrawFrame(minus.x1, minus.y1, minus.x2, minus.y2);
    DrawFrame(plus.x1, plus.y1, plus.x2, plus.y2);
}

void ResetStepperDrag() {
    Win.WheelDelta = 0;
}

bool ApplyWheelStep(float& value, float step) {
    if (Win.WheelDelta == 0) return false;
    // Snaps to the nearest multiple of the step before moving, so repeated notches stay on round
    // values: 0.37 with step 0.1 snaps to 0.4, then goes to 0.5 or 0.3. The test for 0 avoids the
    // division; the value then stays as it is.
    const float grid =
        step != 0 ? static_cast<float>(RoundEven(static_cast<double>(value / step))) * step : value;
    // Only the sign of the movement counts here, and clearing it keeps the next poll from applying
    // it again. Limits are not known here, so the caller has to clamp.
    value = Win.WheelDelta > 0 ? grid + step : grid - step;
    Win.WheelDelta = 0;
    return true;
}

void DrawStepperValue(const TStepperBox& box) {
    Str255 text = FormatFloat(8, box.decimals, box.value);
    // Ten cells of 8 pixels start 48 pixels into the box when x1 is a multiple of 8 and end at
    // 128, inside the field, which ends at 139 in a box 172 pixels wide. Longer text would run
    // over the plus button.
    if (text.Length() > 10) text.SetLength(10);
    WriteCellTextPlain(box.numberColumn, box.numberRow, text, 261, 274);
    ResetDrawMode();
}

void OpenStepperBox(int16_t column, int16_t row, bool inSidePanel, const Str255& title,
                    bool withButtons, TStepperBox& box) {
    // A wheel turn made before the box opened must not change its value.
    ResetStepperDrag();
    box.popup.background = 0;
    row = FitRow(row);
    const int width = BoxWidth(title, withButtons);
    const int16_t x1 = BoxLeft(column, width), x2 = Wrap16(x1 + width);
    const int panelTop = FrameAreas.SidePanelArea.top;
    // In the side panel the row counts from the panel's top, otherwise from the top of the screen.
    // Boxes without buttons use a pitch of 17 pixels per row there, those with buttons 16.
    const int16_t y1 = Wrap16(!inSidePanel  ? 16 * row + 1
                              : withButtons ? panelTop + 16 * (row + 2) + 4
                                            : panelTop + 17 * (row + 2) + 1);
    // The same formula as in SharedLayout, needed here already because the popup's bottom depends
    // on it. For y1 = 161 the number row is 12, y2 is 16 * 13 + 12 = 220 and the line count is 59
    // / 16 + 1 = 4. Change both places together.
    const int16_t numberRow = Wrap16((y1 + 30 + 15) / 16);
    const int16_t y2 = Wrap16(16 * (numberRow + 1) + 12);
    box.popup.x1 = x1, box.popup.x2 = x2, box.popup.y1 = y1, box.popup.y2 = y2;
    box.popup.lineCount = Wrap16((y2 - y1) / 16 + 1);
    box.popup.cellAligned = 0;
    HideMouseCursor();
    OpenPopup(box.popup);
    DrawTitleBar(x1, y1, x2, y2, title.Length() == 0 ? Str255(" ") : title, 2);
    // RunStepperBox skips buttons whose flag is 0, so a box without buttons cannot be ended by a
    // click where they would be.
    box.cancelButton.flag = withButtons ? 1 : 0;
    box.okButton.flag = withButtons ? 1 : 0;
    PlaceIconButton(box.cancelButton, Wrap16(x2 - 26), Wrap16(y1 + 4), Str255("Abbruch"));
    PlaceIconButton(box.okButton, Wrap16(x2 - 48), Wrap16(y1 + 4), Str255("OK"));
    SharedLayout(box, x1, y1, x2);
}

void OpenStepperBoxTitled(int16_t column, int16_t row, const Str255& title, TStepperBox& box) {
    OpenStepperBox(column, row, true, title, !(title.Length() > 0 && title[1] == '|'), box);
}

void LayoutStepperBox(int16_t column, int16_t row, const Str255& title, TStepperBox& box) {
    ResetStepperDrag();
    row = FitRow(row);
    const int16_t x1 = BoxLeft(column), y1 = Wrap16(16 * row + 1);
    // The popup record only carries the position here; nothing is opened, and the box is drawn
    // straight onto the caller's panel.
    box.popup = TPopupWindow{};
    box.popup.x1 = x1, box.popup.x2 = Wrap16(x1 + kBoxWidth), box.popup.y1 = y1;
    HideMouseCursor();
    ResetDrawMode();
    SetColour(274);
    DrawTextAlt(Wrap16(x1 + 6), Wrap16(y1 + 8), title);
    box.cancelButton.flag = 0;
    box.okButton.flag = 0;
    SharedLayout(box, x1, y1, box.popup.x2);
}

void RunStepperBox(TStepperBox& box, bool wheel) {
    box.result = 0;
    // ApplyWheelStep may go one step past a limit, so the value is clamped here, without the beep
    // of the buttons. The minimum must not be greater than the maximum, which std::clamp requires.
    if (wheel && ApplyWheelStep(box.value, box.step)) {
        box.value = std::clamp(box.value, box.minimum, box.maximum);
        DrawStepperValue(box);
    }
    if (box.hasNumberField) {
        // The editor's end code becomes the result and normally ends this step. The code below
        // then matters just for a click outside the field.
        uint8_t code = 0;
        EditFloatField(box.value, box.numberColumn, box.numberRow, box.maximum, box.minimum,
                       box.decimals, code);
        box.result = code;
    }
    TrackMouse();
    // With a number field, the rest is reached only for button code 2 outside that field; the
    // editor's code is then dropped in favour of what was clicked. Without one, keys and all
    // button states are handled below.
    if (box.hasNumberField && (GetMouseButtons() != 2 || ClickedInRect(box.numberField))) return;
    box.result = 0;
    if (Track.KeyCode == 59) {
        box.result = 2;
        return;
    }
    if (Track.KeyCode == 60) {
        box.result = 9;
        return;
    }
    switch (GetMouseButtons()) {
    case 1:
        box.result = 9;
        break;
    case 2: {
        auto hit = [](const TButtonRect& r) { return r.flag != 0 && ClickedInRect(r); };
        if (hit(box.cancelButton)) {
            // Gives a click on cancel the same button code as the case below that also ends with
            // 3. RunStepperGroup looks at the buttons after this call.
            Win.MouseButtons = 4;
            box.result = 3;
        } else if (hit(box.okButton)) {
            Win.MouseButtons = 2;
            box.result = 2;
        } else if (hit(box.minusButton)) {
            StepButton(box, 1);
        } else if (hit(box.plusButton)) {
            StepButton(box, 2);
        } else if (hit(box.numberField)) {
            // Used when hasNumberField is 0: typing starts on a click in the field. Ending it with
            // EndF1 counts as OK, while other end codes leave result at 0 and the box goes on.
            uint8_t code = 0;
            EditFloatFieldClamp(box.value, box.numberColumn, box.numberRow, box.maximum,
                                box.minimum, box.decimals, code);
            if (code == EndF1) {
                Win.MouseButtons = 2;
                box.result = 2;
            }
        }
        break;
    }
    case 4:
        box.result = 3;
        break;
    case 0:
        // A screen state of 1 ends the box as a cancel. SidePanelStepperDialog redraws itself in
        // that case and resets the result.
        if (ScreenFrame.ScreenState == 1) box.result = 3;
        // With no button down the repeat starts afresh, so the next press steps after the short
        // interval.
        box.lastDirection = 0;
        box.repeatInterval = 5;
        break;
    default:
        break;
    }
}

namespace {

const TStepperBox* gOpenDialogBox = nullptr;
VUMO_STATE(gOpenDialogBox, Command);

void RunStepperDialog(const Str255& title, int16_t column, int16_t row, bool inSidePanel,
                      float& value, float minimum, float maximum, float step, uint8_t decimals,
                      uint8_t& result, const std::function<void(float&)>& changed) {
    DimScreen(80);
    column = std::max<int16_t>(column, 1);
    row = std::max<int16_t>(row, 1);
    SetArrowCursor();
    TStepperBox box;
    // Must come before OpenStepperBox, which draws the value with its decimals.
    StartBox(box, value, minimum, maximum, step, decimals);
    OpenStepperBox(column, row, inSidePanel, title, !(title.Length() > 0 && title[1] == '|'), box);
    box.step = step;
    const float old = value;
    // Points to a local record, so it is set back to null before this method returns.
    gOpenDialogBox = &box;
    RunStepperBoxLive(box, value, changed);
    gOpenDialogBox = nullptr;
    ClosePopup(box.popup);
    // Steps were written to value while the box ran, so a cancel puts the old one back. changed is
    // not called for that; a caller with a live display must refresh it after the return.
    if (box.result == EndCancel) {
        value = old;
    } else if (box.entryText.Length() > 0) {
        int16_t error = 0;
        // Text in entryText wins over the stepped value, but an expression with an error leaves
        // the stepped value in place.
        const float v = EvaluateExpression(box.entryText.view(), error);
        if (error == 0) value = std::clamp(v, minimum, maximum);
    }
    result = box.result;
    UndimScreen();
}

} // namespace

void RunStepperBoxLive(TStepperBox& box, float& value, const std::function<void(float&)>& changed) {
    // The click or key that opened the box must not count as input to it.
    WaitMouseRelease();
    ClearKeyBuffer();
    do {
        RunStepperBox(box, true);
        // While a number is being typed nothing is taken over.
        if (box.entryText.Length() == 0 && box.value != value) {
            value = box.value;
            if (changed) changed(value);
            // The caller may have taken another value than the one stepped to.
            if (value != box.value) {
                box.value = value;
                DrawStepperValue(box);
            }
        }
    } while (box.result == 0);
}

const TStepperBox* OpenStepperDialogBox() {
    return gOpenDialogBox;
}

void StepperDialog(const Str255& title, int16_t column, int16_t row, bool inSidePanel, float& value,
                   float minimum, float maximum, float step, uint8_t decimals, uint8_t& result) {
    RunStepperDialog(title, column, row, inSidePanel, value, minimum, maximum, step, decimals,
                     result, {});
}

void StepperDialogFloatLive(const Str255& title, int16_t row, float& value, float minimum,
                            float maximum, float step, uint8_t& result,
                            const std::function<void(float&)>& changed) {
    // The column lies at the right screen edge on purpose: BoxLeft moves the box left until it
    // fits.
    RunStepperDialog(title, Wrap16(Win.ScreenMaxX / 8), row, true, value, minimum, maximum, step, 3,
                     result, changed);
}

void StepperDialogFloat(const Str255& title, int16_t row, float& value, float minimum,
                        float maximum, float step, uint8_t& result) {
    StepperDialog(title, Wrap16(Win.ScreenMaxX / 8), row, true, value, minimum, maximum, step, 3,
                  result);
}

void StepperDialogInt(const Str255& title, int16_t row, int32_t& value, float minimum,
                      float maximum, float step, uint8_t& result) {
    // The dialog edits a float copy shown without decimals. Whole numbers are exact in a float up
    // to 16,777,216, and the copy is rounded back after a cancel as well.
    float v = static_cast<float>(value);
    StepperDialog(title, Wrap16(Win.ScreenMaxX / 8), row, true, v, minimum, maximum, step, 0,
                  result);
    value = Round32(v);
}

void SidePanelStepperDialog(const Str255& title, const Str255& text, const Str255& boxTitle,
                            int16_t row, float& value, float minimum, float maximum, float step,
                            uint8_t& result) {
    SetArrowCursor();
    TPopupWindow outer;
    outer.x1 = ScreenLayout.SidePanelLeft;
    outer.x2 = Win.ScreenMaxX;
    outer.y1 = Wrap16(FrameAreas.SidePanelArea.top + 86);
    outer.y2 = Wrap16(outer.y1 + 118);
    outer.lineCount = Wrap16((outer.y2 - outer.y1 + 15) / 16);
    HideMouseCursor();
    OpenPopup(outer);
    TStepperBox box;
    // Draws the outer popup and sets the rectangles of cancel and OK, with OK 22 pixels to the
    // left. Kept apart from layout so that both can run again when the screen has changed.
    auto draw = [&] {
        HideMouseCursor();
        DrawTitleBar(outer.x1, outer.y1, outer.x2, outer.y2, title, 2);
        ResetDrawMode();
        SetColour(274);
        DrawTextAlt(Wrap16(outer.x1 + 8), Wrap16(outer.y1 + 32), text);
        box.cancelButton = TButtonRect{1, Wrap16(outer.x2 - 26), Wrap16(outer.y1 + 4),
                                       Wrap16(outer.x2 - 3), Wrap16(outer.y1 + 26)};
        box.okButton = box.cancelButton;
        box.okButton.x1 = Wrap16(box.okButton.x1 - 22),
        box.okButton.x2 = Wrap16(box.okButton.x2 - 22);
        DrawEmptyFaceButton(box.cancelButton, "Abbruch");
        DrawEmptyFaceButton(box.okButton, "OK");
    };
    auto layout = [&] {
        // Starts again from the caller's value, so a redraw keeps the steps already taken over.
        StartBox(box, value, minimum, maximum, step, 3);
        LayoutStepperBox(Wrap16(Win.ScreenMaxX / 8), Wrap16(row + 6), boxTitle, box);
        box.step = step;
        // LayoutStepperBox has just switched the typed edit on and both button flags off; this
        // dialog needs the opposite, since its buttons belong to the outer popup.
        box.hasNumberField = 0;
        box.cancelButton.flag = 1;
        box.okButton.flag = 1;
    };
    draw();
    layout();
    WaitMouseRelease();
    ClearKeyBuffer();
    ScreenFrame.ScreenState = 0;
    do {
        if (Win.WheelDelta != 0) {
            // Whole notches of 120, not snapped to the step's raster.
            box.value = std::clamp(box.value + static_cast<float>(Win.WheelDelta / 120) * step,
                                   minimum, maximum);
            DrawStepperValue(box);
            Win.WheelDelta = 0;
        }
        RunStepperBox(box, true);
        if (box.entryText.Length() == 0 && box.value != value) {
            value = box.value;
            box.result = 0; // a change never ends the dialog in the same step
        }
        // layout also sets result to 0 through SharedLayout, so the 3 that RunStepperBox returns
        // for screen state 1 leads to a redraw and not to the end of the dialog.
        if (ScreenFrame.ScreenState != 0) {
            draw();
            layout();
            ScreenFrame.ScreenState = 0;
        }
    } while (box.result == 0);
    ClosePopup(box.popup);
    ClosePopup(outer);
    result = box.result;
}

float StepForValue(float x) {
    // The sign is dropped and the bounds belong to the lower band: 10 gives 0.1, -35 gives 0.5 and
    // 1000 gives 10.
    const float a = std::fabs(x);
    if (a <= 1) return 0.05f;
    if (a <= 10) return 0.1f;
    if (a <= 20) return 0.2f;
    if (a <= 50) return 0.5f;
    if (a <= 100) return 1.0f;
    if (a <= 200) return 2.0f;
    if (a <= 500) return 5.0f;
    return 10.0f;
}

// ---- Groups ------------------------------------------------------------------------------------

void OpenStepperGroup(int16_t leftColumn, int16_t rightColumn, int16_t row, const Str255& title,
                      TPopupWindow& popup, TStepperGroupEntry* entries, int n) {
    // Computes the geometry of all entries and closes the popup again; DrawStepperGroup reopens it
    // at the same place. The entries' values, limits, steps and decimals must be filled in before.
    SetArrowCursor();
    popup = TPopupWindow{};
    popup.x1 = Wrap16(8 * leftColumn);
    popup.x2 = Wrap16(8 * rightColumn + 176);
    popup.y1 = Wrap16(16 * row);
    // Three rows per entry and two more: two entries make 16 * 8 = 128 pixels and 9 lines.
    popup.y2 = Wrap16(popup.y1 + 16 * (3 * n + 2));
    popup.lineCount = Wrap16((popup.y2 - popup.y1) / 16 + 1);
    HideMouseCursor();
    OpenPopup(popup);
    DrawTitleBar(popup.x1, popup.y1, popup.x2, popup.y2, title, 2);
    for (int k = 0; k < n; ++k) {
        TStepperGroupEntry& e = entries[k];
        TStepperBox& box = e.box;
        const int16_t column = Wrap16(rightColumn + 1), entryRow = Wrap16(row + 3 * k);
        ResetStepperDrag();
        StartBox(box, e.value, e.minimum, e.maximum, e.step, static_cast<uint8_t>(e.decimals));
        const int16_t x = Wrap16(std::min(8 * column, Win.ScreenMaxX - 176));
        // The number stands three rows below the entry's first row: with row 5 the second entry
        // starts at row 8 and has its number in row 11.
        box.numberRow = Wrap16((16 * entryRow + 33 + 15) / 16);
        box.numberColumn = Wrap16((x + 32) / 8 + 2);
        // All entries get the same cancel and OK rectangles at the popup's corner; drawing and the
        // group's own click tests use those of entry 0.
        box.cancelButton = TButtonRect{1, Wrap16(popup.x2 - 26), Wrap16(popup.y1 + 4),
                                       Wrap16(popup.x2 - 4), Wrap16(popup.y1 + 26)};
        box.okButton = box.cancelButton;
        box.okButton.x1 = Wrap16(box.okButton.x1 - 22),
        box.okButton.x2 = Wrap16(box.okButton.x2 - 22);
        const int16_t top = Wrap16(16 * box.numberRow - 4),
                      bottom = Wrap16(16 * (box.numberRow + 1) + 4);
        box.minusButton = TButtonRect{1, Wrap16(x + 4), top, Wrap16(x + 32), bottom};
        box.plusButton = TButtonRect{1, Wrap16(x + 144), top, Wrap16(x + 172), bottom};
        box.numberField = TButtonRect{1, Wrap16(x + 33), top, Wrap16(x + 143), bottom};
        DrawStepperParts(box);
        box.hasNumberField = 0;
        box.result = 0;
        e.flag = 0;
    }
    ClosePopup(popup);
}

void DrawStepperGroup(int n, TStepperGroupEntry* entries, TPopupWindow& popup,
                      const Str255& title) {
    HideMouseCursor();
    // Leaves the popup open for RunStepperGroup, so the caller has to close it.
    OpenPopup(popup);
    DrawTitleBar(popup.x1, popup.y1, popup.x2, popup.y2, title, 2);
    for (int k = 0; k < n; ++k) {
        TStepperBox& box = entries[k].box;
        DrawStepperParts(box);
        ResetDrawMode();
        SetColour(274);
        // The title stands 10 pixels above the top of the entry's buttons.
        DrawTextSmall(box.minusButton.x1, Wrap16(16 * box.numberRow - 14),
                      Str255(entries[k].title.view()));
    }
    if (n > 0) {
        DrawEmptyFaceButton(entries[0].box.cancelButton, "Abbruch");
        DrawEmptyFaceButton(entries[0].box.okButton, "OK");
    }
}

void RunStepperGroup(int n, TStepperGroupEntry* entries, uint8_t& code, const Str255& title) {
    (void)title;
    // Returns 0 as soon as a pass has changed a value, so the caller can react and call again; 2
    // and 3 stand for OK and cancel. An empty group returns 0 at once.
    code = 0;
    if (n <= 0) return;
    for (bool done = false; !done;) {
        for (int k = 0; k < n; ++k) {
            TStepperGroupEntry& e = entries[k];
            RunStepperBox(e.box, true);
            if (e.box.result == 2) e.box.result = 0;
            // The change is taken over after the box's poll, and the remaining entries are still
            // polled before the method returns.
            if (e.box.entryText.Length() == 0 && e.box.value != e.value) {
                e.value = e.box.value;
                e.box.result = 0;
                done = true;
            }
            if (GetMouseButtons() != 0) {
                // RunStepperBox has already turned a click on cancel into button code 4, so this
                // test goes by the mouse position, while a click on OK still has code 2.
                if (MouseInRect(entries[0].box.cancelButton)) {
                    code = 3;
                    return;
                }
                if (ClickedInRect(entries[0].box.okButton)) {
                    code = 2;
                    return;
                }
            }
        }
    }
}

} // namespace vumo
