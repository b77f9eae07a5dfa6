// The numbering dialog of the scale labels: start and step typed in place, the count of labels
// and the first and last number they will get shown again after every field.
#include "platform/D_Fenster.h"
#include "platform/FieldRows.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "text/Scales.h"

#include <algorithm>
#include <string>

namespace vumo {

// Runs a modal dialog in which two numbers, a start and a step, are typed in turn while the count
// and the first and last label number are worked out from them again. EditLabelNumbering keeps
// working copies in a dialog object on its own stack and loops until a result code other than 0
// appears; the caller's values change only when the dialog is not cancelled. A file-level pointer
// to that object lets the repaint callback and OpenLabelNumberingText reach it, so it is set only
// while the dialog is open.
TLabelNumbering LabelNumberRange(int32_t start, int32_t step, int32_t count) {
    // A count of 0 or less is treated as one label, so the last number then equals the first.
    const int64_t n = std::max<int32_t>(count, 1);
    // Start 5, step 3 and 4 labels give 5 + 3 x 3 = 14 as the last number. Widening before the
    // multiplication keeps large steps from overflowing 32 bits.
    return {start, int64_t(start) + int64_t(step) * (n - 1)};
}

namespace {

// Eight digits and a minus sign take nine characters, so each permitted value fits the field width
// of 10.
constexpr int32_t kNumberLimit = 99999999;
constexpr uint32_t kNumberingFace = RgbColour(212, 208, 200);
// Cells inside the popup: the labels, the fields and the rows of the five values.
constexpr int16_t kLabelColumn = 1, kValueColumn = 24, kValueWidth = 10;
constexpr int16_t kStartRow = 2, kStepRow = 3, kCountRow = 5, kFirstRow = 6, kLastRow = 7;

struct TNumberingDialog {
    int32_t start = 0, step = 0, count = 0;
    TPopupWindow popup;
    TButtonRect ok, cancel;

    // Cells are 8 by 16 pixels and counted from the popup's present corner, so positions stay
    // right after a drag.
    int16_t Column(int16_t c) const { return static_cast<int16_t>(popup.x1 / 8 + c); }
    int16_t Row(int16_t r) const { return static_cast<int16_t>(popup.y1 / 16 + r); }
    void Label(int16_t row, const Str255& text) const {
        SetColour(0);
        DrawTextSmall(static_cast<int16_t>(8 * Column(kLabelColumn)),
                      static_cast<int16_t>(16 * Row(row) + 4), text);
    }
    void Field(int16_t row, int32_t v) const {
        DrawFieldNormal(Column(kValueColumn), Row(row), Str255(Fixed(kValueWidth, 0, v)));
    }
    // Two characters wider than a field: at the limits, 400 labels reach eleven digits, twelve
    // with a minus sign.
    void Shown(int16_t row, int64_t v) const {
        WriteCellText(Column(kValueColumn), Row(row), Str255(Fixed(kValueWidth + 2, 0, double(v))),
                      260, 274);
    }
    std::string shown; // what the three rows show, for OpenLabelNumberingText
    // The values that follow from start and step.
    void DrawNumbers() {
        const TLabelNumbering n = LabelNumberRange(start, step, count);
        Shown(kCountRow, count);
        Shown(kFirstRow, n.First);
        Shown(kLastRow, n.Last);
        shown =
            std::to_string(count) + "|" + std::to_string(n.First) + "|" + std::to_string(n.Last);
    }
    void DrawAll() {
        HideMouseCursor();
        // The button rectangles handed over here are the ones the click tests read, so the frame
        // must be drawn before input starts.
        DrawDialogFrame(popup, GetText(2005, -39), false, ok, cancel);
        FillRectangleRgb(static_cast<int16_t>(popup.x1 + 5), static_cast<int16_t>(popup.y1 + 28),
                         static_cast<int16_t>(popup.x2 - 5), static_cast<int16_t>(popup.y2 - 5),
                         kNumberingFace);
        Label(kStartRow, GetText(2006, -22));
        Label(kStepRow, GetText(2007, -22));
        Label(kCountRow, GetText(2008, -22));
        Label(kFirstRow, GetText(2009, -22));
        Label(kLastRow, GetText(2010, -22));
        Field(kStartRow, start);
        Field(kStepRow, step);
        DrawNumbers();
    }
};

TNumberingDialog* OpenNumberingDialog = nullptr;
VUMO_STATE(OpenNumberingDialog, Command);

void RepaintNumberingDialog() {
    if (OpenNumberingDialog) OpenNumberingDialog->DrawAll();
}

// A whole number typed in place; one that does not read or lies beyond the limits is refused with
// a beep and typed again. Esc leaves the value as it was.
void EditNumberField(int32_t& value, int16_t column, int16_t row, uint8_t& code) {
    for (;;) {
        const Str255 before(Fixed(kValueWidth, 0, value));
        Str255 text = before;
        EditTextField(column, row, kValueWidth, 2, text, 274, 261, code);
        // Esc or unchanged text ends the edit without parsing, so the value stays untouched.
        if (code == EndCancel || text == before) break;
        int16_t error = 0;
        const int32_t v = ValInt(text.view(), error);
        if (error == 0 && v >= -kNumberLimit && v <= kNumberLimit) {
            value = v;
            break;
        }
        BeepBySoundMode();
        // A pending screen repaint breaks off the retries so that the caller can redraw the dialog
        // first.
        if (ScreenFrame.ScreenState != 0) break;
    }
    // Shows the value actually held, replacing text that was refused or cancelled.
    DrawFieldNormal(column, row, Str255(Fixed(kValueWidth, 0, value)));
}

} // namespace

std::string OpenLabelNumberingText() {
    return OpenNumberingDialog ? OpenNumberingDialog->shown : std::string();
}

namespace {

bool Inside(const TButtonRect& r, int16_t x, int16_t y) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

} // namespace

bool EditLabelNumbering(int32_t& start, int32_t& step, int32_t count) {
    TNumberingDialog d;
    // A stored value beyond the limits is pulled in, so 150000000 becomes 99999999 and is handed
    // back that way on acceptance, even if never edited.
    d.start = std::clamp(start, -kNumberLimit, kNumberLimit);
    d.step = std::clamp(step, -kNumberLimit, kNumberLimit);
    d.count = count;
    d.popup.x1 = 0, d.popup.y1 = 48, d.popup.x2 = 312, d.popup.y2 = 190;
    d.popup.lineCount = 9;
    d.popup.cellAligned = 1;
    HideMouseCursor();
    // Set before the popup opens, because the repaint callback draws nothing while the pointer is
    // null.
    OpenNumberingDialog = &d;
    OpenPopupWithCallback(RepaintNumberingDialog, d.popup);
    d.DrawAll();
    SetArrowCursor();
    bool onStep = false;
    uint8_t result = 0;
    while (result == 0) {
        int32_t& v = onStep ? d.step : d.start;
        uint8_t code = EndGoOn;
        EditNumberField(v, d.Column(kValueColumn), d.Row(onStep ? kStepRow : kStartRow), code);
        if (ScreenFrame.ScreenState != 0) {
            // A repaint ended the field, not the user.
            ScreenFrame.ScreenState = 0;
            d.DrawAll();
            continue;
        }
        d.DrawNumbers();
        // A left click also ends the field as accepted; its typed value is already stored, and the
        // click position decides what follows.
        if (code == EndAccept && GetMouseButtons() == 2) {
            int16_t mx = 0, my = 0;
            ReadMouse(mx, my);
            if (Inside(d.ok, mx, my)) {
                WaitMouseRelease();
                result = EndF1;
            } else if (Inside(d.cancel, mx, my)) {
                WaitMouseRelease();
                result = EndCancel;
            } else if (my >= d.popup.y1 && my <= d.popup.y1 + 22) {
                Cursor.MouseX = mx, Cursor.MouseY = my;
                DragPopup(d.popup);
                // Redrawing after the drag also passes the button rectangles through the frame
                // drawing again for the new position.
                d.DrawAll();
            } else {
                WaitMouseRelease();
                // Only the row counts, not the column: with the popup's top at 48, y from 80 to 95
                // is row 5, the start, and 96 to 111 the step. A click elsewhere keeps the current
                // field.
                const int row = my / 16;
                if (row == d.Row(kStartRow) || row == d.Row(kStepRow))
                    onStep = row == d.Row(kStepRow);
            }
            continue;
        }
        // The start is row 0 and the step row 1; page-up moves on to the step.
        int row = onStep ? 1 : 0;
        StepFieldRow({0, 1, nullptr, false, true}, code, row, result);
        onStep = row == 1;
    }
    // Cleared before closing, so a repaint during the close does not draw the dialog again and no
    // pointer to the local object outlives it.
    OpenNumberingDialog = nullptr;
    ClosePopupWithCallback(d.popup);
    if (result == EndCancel) return false;
    start = d.start;
    step = d.step;
    return true;
}

} // namespace vumo
