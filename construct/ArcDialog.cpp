/*
 * Runs a modal popup in which an arc's radius, height and chord width stay consistent while the
 * user edits two of them. ArcDialog holds the state in one TArcDialogRun and loops: highlight the
 * current row, run its editor, recompute the dependent value with RecalculateArc, pick the next
 * row and redraw. The editors report how they ended through a code, and mouse positions are
 * resolved separately by Click. The caller's variables are written once, after OK, so a cancel has
 * nothing to undo.
 */
#include "construct/ArcDialog.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Half the chord, R - H and R form a right triangle, and each case solves it for the missing
// value. R 50 and H 10 give W = 2 * sqrt(2500 - 1600) = 60; R 50 and W 60 give H = 50 - sqrt(2500
// - 900) = 10; H 10 and W 60 give R = (100 + 900) / 20 = 50. A mode outside the enum counts as
// radius and height.
void RecalculateArc(int mode, float& r, float& h, float& w) {
    const double R = r, H = h, W = w;
    switch (mode) {
    case ArcRadiusWidth: {
        // The radius must exceed half the chord or no arc spans it: R 20 with W 60 is raised to
        // 30.0001. Subtracting the root picks the flatter of the two possible arcs.
        const double rr = std::max(R, W / 2 + 0.0001);
        r = static_cast<float>(rr);
        h = static_cast<float>(rr - std::sqrt(std::max(0.0, rr * rr - W * W / 4)));
        break;
    }
    case ArcHeightWidth:
        // A height of 0 is a straight chord: its radius is as large as a value can be.
        r = H > 0 ? static_cast<float>((H * H + W * W / 4) / (2 * H)) : 9999.999f;
        break;
    default: {
        // Keeps the radius above the height, which the height and width mode does not ensure: H 40
        // and W 60 give R 31.25 there, and switching to this mode raises R to 40.0001.
        const double rr = std::max(R, H + 0.0001);
        r = static_cast<float>(rr);
        w = static_cast<float>(2 * std::sqrt(std::max(0.0, rr * rr - (rr - H) * (rr - H))));
        break;
    }
    }
}

namespace {

// State of one dialog run. Rows are numbered 1 mode, 2 R, 3 H, 4 W, 5 inverted and 6 extra; the
// methods and the main loop share this numbering, so a new row means changing them together. h is
// held without its sign, which lives in inverted.
struct TArcDialogRun {
    float r, h, w, extra;
    int mode = ArcRadiusHeight;
    bool inverted = false;
    bool withExtra = false;
    TPopupWindow popup;
    TButtonRect ok, cancel;

    int Rows() const { return withExtra ? 6 : 5; }
    int16_t LabelColumn() const { return static_cast<int16_t>(popup.x1 / 8 + 1); }
    int16_t ValueColumn() const { return static_cast<int16_t>(LabelColumn() + 21); }
    int16_t CellRow(int k) const { return static_cast<int16_t>(popup.y1 / 16 + 6 + k); }
    // The value the mode computes: 2 R, 3 H, 4 W.
    int Computed() const { return mode == ArcRadiusHeight ? 4 : mode == ArcRadiusWidth ? 3 : 2; }
    // Rows 1 and 5 hold no number and must be kept from here, as they would end up at extra; Value
    // and the main loop sort them out first.
    float* Number(int k) {
        switch (k) {
        case 2:
            return &r;
        case 3:
            return &h;
        case 4:
            return &w;
        default:
            return &extra;
        }
    }
    Str255 ModeText() const {
        static const char* const kModes[3] = {"   R + H", "   R + W", "   H + W"};
        return Str255(kModes[std::clamp(mode, 1, 3) - 1]);
    }
    Str255 Value(int k) {
        if (k == 1) return ModeText();
        if (k == 5) return YesNoText(inverted ? 'J' : 'N');
        return FormatFloat(8, 3, *Number(k));
    }
    void DrawPictures() {
        const int16_t x = static_cast<int16_t>(popup.x1 + 8),
                      y = static_cast<int16_t>(popup.y1 + 30);
        ShowKeyedPicture(Str255(inverted ? "RadBildE" : "RadBildV"), x, y, 96, 64, -1);
        ShowKeyedPicture(Str255("RadBildVerz"), static_cast<int16_t>(x + 104), y, 96, 64, -1);
    }
    void DrawRow(int k, bool current) {
        HideMouseCursor();
        const int16_t y = CellRow(k);
        FillCellsRgb(LabelColumn(), y, 21, RgbColour(212, 208, 200));
        SetColour(274);
        static const int16_t kLabels[6] = {2436, 994, 995, 996, 997, 998};
        DrawTextSmall(static_cast<int16_t>(8 * LabelColumn()), static_cast<int16_t>(16 * y + 5),
                      GetText(kLabels[k - 1], -20));
        // Three fills tell the cursor's row, the computed value and the enterable fields apart;
        // the cursor's row takes precedence.
        const TColourCode fill = current ? 274 : k == Computed() ? 260 : 261;
        WriteCellText(ValueColumn(), y, Value(k), fill, current ? 261 : 274);
    }
    void DrawAll() {
        HideMouseCursor();
        DrawDialogFrame(popup, GetText(252, -39), false, ok, cancel);
        DrawPictures();
        DrawEtchedLine(static_cast<int16_t>(popup.x1 + 6), static_cast<int16_t>(popup.y1 + 98),
                       static_cast<int16_t>(popup.x2 - 6));
        for (int k = 1; k <= Rows(); ++k) DrawRow(k, false);
    }
    // The row under a left click (0 none), OK (-1) or cancel (-2).
    int Click() const {
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        Cursor.MouseX = x, Cursor.MouseY = y;
        if (MouseInRect(ok)) return -1;
        if (MouseInRect(cancel)) return -2;
        if (x > popup.x1 && x < popup.x2)
            for (int k = 1; k <= Rows(); ++k)
                if (y >= 16 * CellRow(k) && y < 16 * (CellRow(k) + 1)) return k;
        return 0;
    }
    void EditMode(uint8_t& code) {
        TDropDownList list;
        list.column = ValueColumn();
        list.row = CellRow(1);
        list.width = 8;
        list.selected = static_cast<int16_t>(mode);
        for (int i = 0; i < 3; ++i) {
            const int saved = mode;
            // ModeText reads the member, so mode is set to each choice in turn and then put back.
            // Entries count from 0, modes and the selection from 1.
            mode = i + 1;
            list.entries[i] = ShortString<20>(ModeText().view());
            mode = saved;
        }
        RunDropDownList(list, true);
        // A cancelled list leaves the mode as it was, but its code still ends the whole dialog.
        if (list.result != EndCancel) mode = std::clamp<int>(list.selected, 1, 3);
        code = list.result == EndCancel ? EndCancel : EndAccept;
    }
    // Polls until a code other than EndGoOn arrives, which the main loop then uses to move on. J,
    // Y and O set the inversion, N clears it and a space toggles it; small letters are raised to
    // capitals first.
    void EditInverted(uint8_t& code) {
        WaitMouseRelease();
        ClearKeyBuffer();
        code = EndGoOn;
        while (code == EndGoOn) {
            uint8_t k = PollFieldInput(code);
            if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
            const bool before = inverted;
            // A click on the field itself toggles it.
            if (code == EndAccept && GetMouseButtons() == 2 && Click() == 5) {
                inverted = !inverted;
                code = EndGoOn;
                // Without this wait a button still held down could toggle the field again on the
                // next poll.
                WaitMouseRelease();
            }
            if (k == 'J' || k == 'Y' || k == 'O')
                inverted = true;
            else if (k == 'N')
                inverted = false;
            else if (k == ' ')
                inverted = !inverted;
            if (inverted != before) {
                DrawPictures();
                DrawRow(5, true);
            }
        }
    }
};

} // namespace

bool ArcDialog(float& r, float& h, float& extra) {
    TArcDialogRun d;
    d.inverted = h < 0;
    d.r = r;
    d.h = std::fabs(h);
    // Keeps the entry height just under the radius, as the starting mode requires: r 50 with h -60
    // opens as 49.9999, inverted.
    if (d.h > d.r - 0.0001f) d.h = d.r - 0.0001f;
    d.w =
        static_cast<float>(2 * std::sqrt(std::max(0.0, static_cast<double>(d.r) * d.r -
                                                           (static_cast<double>(d.r) - d.h) *
                                                               (static_cast<double>(d.r) - d.h))));
    d.extra = extra;
    d.withExtra = extra >= 0;
    DimScreen(80);
    const uint8_t savedCursor = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    // Rounded down to a multiple of 8 so that the popup starts on a cell border; with ScreenMaxX
    // 1023, 759 becomes 752.
    d.popup.x1 = static_cast<int16_t>((Win.ScreenMaxX - 264) / 8 * 8);
    d.popup.x2 = Win.ScreenMaxX;
    d.popup.y1 = 48;
    d.popup.lineCount = static_cast<int16_t>(d.withExtra ? 14 : 13);
    d.popup.y2 = static_cast<int16_t>(d.popup.y1 + 16 * d.popup.lineCount - 1);
    d.popup.cellAligned = 1;
    OpenPopup(d.popup);
    d.DrawAll();
    int cursor = 1;
    bool accepted = false, done = false;
    // Only a click on OK sets accepted. Enter on the inverted row just stays there, so the
    // keyboard alone can cancel but not confirm.
    while (!done) {
        d.DrawRow(cursor, true);
        uint8_t code = EndGoOn;
        int next = cursor;
        bool clicked = false;
        if (cursor == 1) {
            // The list ends on its own entries; its choice moves on to the first value entered.
            d.EditMode(code);
            if (code == EndCancel) done = true;
            next = d.mode == ArcHeightWidth ? 3 : 2;
            WaitMouseRelease();
        } else {
            if (cursor == 5)
                d.EditInverted(code);
            else
                EditFloatField(*d.Number(cursor), d.ValueColumn(), d.CellRow(cursor), 9999.999f,
                               0.0f, 3, code);
            clicked = GetMouseButtons() == 2;
            if (clicked) {
                const int c = d.Click();
                if (c == -1) accepted = done = true;
                if (c == -2) done = true;
                if (c > 0) next = c;
                // A click that hits no row but ended the field as accepted counts like Enter.
                if (c == 0 && code == EndAccept) next = cursor + 1;
                WaitMouseRelease();
            } else if (code == EndAccept || code == EndDown) {
                next = cursor + 1;
            } else if (code == EndUp) {
                next = cursor - 1;
            } else if (code == EndCancel) {
                done = true;
            }
        }
        // Runs on the accepting pass too, so the three values returned belong together even when a
        // click on OK ended the last edit.
        RecalculateArc(d.mode, d.r, d.h, d.w);
        // Remembers the direction for the skip below. In radius and width mode, going down from
        // row 2 meets the computed row 3 and passes to 4; going up from 4 passes to 2.
        const bool down = next >= cursor;
        // Enter and Tab go down at most to the inverted field; the extra row is reached by a
        // click.
        next = std::clamp(next, 1, clicked ? d.Rows() : 5);
        // The computed value is not entered: the cursor passes over it.
        if (next == d.Computed() && !clicked) next = down ? next + 1 : next - 1;
        // The skip does not apply to clicks, so a click on the computed row leaves the cursor
        // where it was.
        if (next == d.Computed()) next = cursor;
        cursor = std::clamp(next, 1, d.Rows());
        d.DrawAll();
    }
    // Popup, dimming and cursor shape are put back before the outcome is looked at, so OK and
    // cancel leave the screen alike.
    ClosePopup(d.popup);
    UndimScreen();
    Cursor.CursorKind = savedCursor;
    if (!accepted) return false;
    r = d.r;
    h = d.inverted ? -d.h : d.h;
    extra = d.extra;
    return true;
}

} // namespace vumo
