/*
 * Builds the closed contour of an elongated hole, straight or bent, and asks for its measures.
 * AskSlot shows the menu, reads the stored settings and runs one of two dialogs; accepted values
 * are written back to the parameter group and turned into records by StraightSlot or CurvedSlot.
 * Both draw through a TPathBuilder, whose arcs go on from the point reached, so the order of the
 * calls is the contour. An empty result stands for a cancel or for measures that give no slot.
 */
#include "construct/Slots.h"

#include "construct/PathBuilder.h"

#include "platform/D_Fenster.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// g is half the distance between the centres of the round ends and h their radius: length 50 and
// width 10 give g = 20 and h = 5, so the ends reach 25 from the centre. The contour is drawn
// level, clockwise from the top left, and turned last. The negated tests also refuse NaN.
std::vector<TVectorRecord> StraightSlot(float x, float y, float length, float width, float angle) {
    if (!(length > width) || !(width > 0)) return {};
    const double g = (static_cast<double>(length) - width) / 2, h = width / 2.0;
    TPathBuilder p;
    p.Move(x - g, y + h);
    p.Line(x + g, y + h);
    p.Arc(h, 90 * kDegree, -180 * kDegree);
    p.Line(x - g, y - h);
    p.Arc(h, -90 * kDegree, -180 * kDegree);
    p.Close();
    p.Turn(x, y, static_cast<float>(angle * kDegree));
    return p.Records();
}

// The extent covers the whole slot as seen from the arc's centre, round ends included. Mode 2
// divides by the radius and takes asin, so the values must have passed CurvedSlot's tests first,
// or the result can be NaN.
void CurvedSlotAngles(const TSlotSettings& s, double& middle, double& extent) {
    const double r = s.Radius, w = s.Width;
    switch (s.AngleMode) {
    case 2:
        middle = s.MiddleAngle;
        // Half the chord between the end centres gives one angle, the radius of the end adds
        // another. Radius 50, length 60 and width 10 give asin(25 / 50) = 30 and asin(5 / 50) =
        // 5.74 degrees, an extent of about 71.48.
        extent = 2 * (std::asin((s.Length / 2.0 - w / 2) / r) + std::asin(w / 2 / r)) / kDegree;
        break;
    case 3:
        extent = s.Extent;
        // The slot runs clockwise from its start angle: start 90 and extent 60 give the middle 60
        // and the far end 30.
        middle = s.StartAngle - extent / 2;
        break;
    case 4:
        extent = static_cast<double>(s.StartAngle) - s.EndAngle;
        // A start below the end means passing through 0: from 30 to 350 the difference of -320
        // becomes 40, with the middle at 10.
        if (extent < 0) extent += 360;
        middle = s.StartAngle - extent / 2;
        break;
    default:
        middle = s.MiddleAngle;
        extent = s.Extent;
        break;
    }
}

std::vector<TVectorRecord> CurvedSlot(const TSlotSettings& s) {
    const double r = s.Radius, w = s.Width, h = w / 2;
    // The ends need room on the centre line, and the straight length of mode 2 must fit the
    // circle; other values give no slot.
    if (!(r > 0) || !(h < r) || !(w > 0)) return {};
    if (s.AngleMode == 2 && !((s.Length - w) / 2 <= r)) return {};
    double middle = 0, extent = 0;
    CurvedSlotAngles(s, middle, extent);
    const double b = middle * kDegree, a = extent * kDegree;
    double cx = s.X, cy = s.Y;
    // Here (X, Y) is the slot's middle on the centre line, so the arc's centre lies one radius
    // back: X = 100, radius 50 and middle angle 0 give cx = 50.
    if (s.Placement == 2) cx -= r * std::cos(b), cy -= r * std::sin(b);
    // t is the angle a round end takes up beyond its own centre; taking it off both sides leaves m
    // and d, the angles of the end centres. Radius 50, width 10, middle 90 and extent 60 give t =
    // 5.74, m = 114.26 and d = 65.74 degrees.
    const double t = std::asin(h / r);
    const double m = b + a / 2 - t, d = b - a / 2 + t;
    const double outer = r + h, inner = r - h;
    TPathBuilder p;
    p.Move(cx + outer * std::cos(m), cy + outer * std::sin(m));
    // Along the outer arc to d, round that end, back on the inner arc and round the end at m. Each
    // arc must begin where the one before stopped, with the angle seen from its own centre, which
    // is why the last begins at m - kPi.
    p.Arc(outer, m, d - m);
    p.Arc(h, d, -kPi);
    p.Arc(inner, d, m - d);
    p.Arc(h, m - kPi, -kPi);
    p.Close();
    return p.Records();
}

// ---- The dialogs --------------------------------------------------------------------------------

namespace {

// Values are stored only once the length exceeds the width. After a refusal they stay in s, so the
// dialog opens again with what was typed; a cancel leaves the stored group as it was.
std::vector<TVectorRecord> StraightSlotDialog(TSlotSettings& s) {
    for (;;) {
        enum Item : int { kX, kY, kLength, kWidth, kAngle, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kX], GetText(2530, -39), 'S', s.X, -9999.999f, 9999.999f, 8, 3);
        SetDialogItem(items[kY], GetText(2531, -39), 'S', s.Y, -9999.999f, 9999.999f, 8, 3);
        SetDialogItem(items[kLength], GetText(2552, -39), 'S', s.Length, 0.001f, 9999.999f, 8, 3);
        SetDialogItem(items[kWidth], GetText(2550, -39), 'S', s.Width, 0.001f, 9999.999f, 8, 3);
        SetDialogItem(items[kAngle], GetText(706, -39), 'S', s.Angle, -360.0f, 360.0f, 8, 3);
        ParamDialogHelp(GetText(2553, -39), items, kItemCount, Str255("LangLochLinearB"), 0, 0);
        if (DialogEndCode(items) == EndCancel) return {};
        s.X = items[kX].value, s.Y = items[kY].value, s.Length = items[kLength].value;
        s.Width = items[kWidth].value, s.Angle = items[kAngle].value;
        if (!(s.Length > s.Width)) {
            ShowInfo(GetText(58, -39) + "\r\n" + GetText(2720, -39).view());
            continue;
        }
        WriteParamGroup(kSlotGroup, s);
        return StraightSlot(s.X, s.Y, s.Length, s.Width, s.Angle);
    }
}

// The curved slot's popup: eight rows of a label and a value.
struct TCurvedSlotDialog {
    TSlotSettings& s;
    TPopupWindow popup;
    TButtonRect ok, cancel;
    // The current row, kept within 1 to 8: 1 placement, 2 and 3 the point, 4 radius, 5 width, 6
    // angle mode, 7 and 8 the two values whose meaning follows the mode.
    int row = 1;

    int16_t LabelColumn() const { return static_cast<int16_t>(popup.x1 / 8 + 1); }
    int16_t ValueColumn() const { return static_cast<int16_t>(popup.x1 / 8 + 29); }
    // Cells are 8 pixels wide and 16 high: with the popup at y1 = 32, row 1 is cell row 8, pixels
    // 128 to 143.
    int16_t CellRow(int k) const { return static_cast<int16_t>(popup.y1 / 16 + 5 + k); }

    int16_t Label(int k) const {
        switch (k) {
        case 1:
            return 2548;
        case 2:
            return s.Placement == 2 ? 2532 : 2530;
        case 3:
            return s.Placement == 2 ? 2533 : 2531;
        case 4:
            return 2549;
        case 5:
            return 2550;
        case 6:
            return 2551;
        case 7:
            return s.AngleMode <= 2 ? 2534 : 2535;
        default:
            return s.AngleMode == 2 ? 2537 : s.AngleMode == 4 ? 2538 : 2536;
        }
    }
    Str255 ModeText() const {
        static const char* const kModes[4] = {"   LW/UW", "    LW/B", "   AW/UW", "   AW/EW"};
        // A mode of 0, as in zeroed settings, shows as mode 1, which is also how CurvedSlotAngles
        // computes it.
        return Str255(kModes[std::clamp<int>(s.AngleMode, 1, 4) - 1]);
    }
    Str255 PlacementText() const { return GetText(s.Placement == 2 ? 361 : 2529, -8); }
    // The settings are packed: their values are read and written as copies.
    float Get(int k) const {
        switch (k) {
        case 2:
            return s.X;
        case 3:
            return s.Y;
        case 4:
            return s.Radius;
        case 5:
            return s.Width;
        case 7:
            return s.AngleMode <= 2 ? s.MiddleAngle : s.StartAngle;
        default:
            return s.AngleMode == 2 ? s.Length : s.AngleMode == 4 ? s.EndAngle : s.Extent;
        }
    }
    // Must choose the same field as Get for each row and mode, and Limits must follow too, or a
    // row would show one value and change another.
    void Set(int k, float v) {
        switch (k) {
        case 2:
            s.X = v;
            break;
        case 3:
            s.Y = v;
            break;
        case 4:
            s.Radius = v;
            break;
        case 5:
            s.Width = v;
            break;
        case 7:
            if (s.AngleMode <= 2)
                s.MiddleAngle = v;
            else
                s.StartAngle = v;
            break;
        default:
            if (s.AngleMode == 2)
                s.Length = v;
            else if (s.AngleMode == 4)
                s.EndAngle = v;
            else
                s.Extent = v;
            break;
        }
    }
    void Limits(int k, float& minimum, float& maximum) const {
        switch (k) {
        case 2:
        case 3:
            minimum = -9999.999f, maximum = 9999.999f;
            return;
        case 4:
        case 5:
            minimum = 0.001f, maximum = 9999.999f;
            return;
        case 7:
            minimum = -360, maximum = 360;
            return;
        default:
            if (s.AngleMode == 2)
                minimum = 0.001f, maximum = 9999.999f;
            else if (s.AngleMode == 4)
                minimum = -360, maximum = 360;
            else
                minimum = 0.01f, maximum = 360;
            return;
        }
    }
    // Rows 1 and 6 are caught here, since Get would treat them as row 8.
    Str255 Value(int k) {
        if (k == 1) return PlacementText();
        if (k == 6) return ModeText();
        return FormatFloat(8, 3, Get(k));
    }
    void DrawRow(int k, bool current) {
        HideMouseCursor();
        const int16_t y = CellRow(k);
        FillCellsRgb(LabelColumn(), y, 27, RgbColour(212, 208, 200));
        SetColour(274);
        DrawTextSmall(static_cast<int16_t>(8 * LabelColumn()), static_cast<int16_t>(16 * y + 5),
                      GetText(Label(k), -26));
        WriteCellText(ValueColumn(), y, Value(k), current ? 274 : 261, current ? 261 : 274);
    }
    void DrawAll() {
        HideMouseCursor();
        // Also sets the button rectangles that Click tests, so a DrawAll has to come before the
        // first click.
        DrawDialogFrame(popup, GetText(2547, -39), false, ok, cancel);
        ShowKeyedPicture(Str255("LANGLOCHKREISB"), static_cast<int16_t>(popup.x1 + 8),
                         static_cast<int16_t>(popup.y1 + 30), 115, 58, -1);
        for (int k = 1; k <= 8; ++k) DrawRow(k, k == row);
    }
    // A choice row: its letters set the value, Tab or the middle button open its menu.
    void EditChoice(uint8_t& code) {
        WaitMouseRelease();
        ClearKeyBuffer();
        code = EndGoOn;
        while (code == EndGoOn) {
            uint8_t k = PollFieldInput(code, true);
            if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
            if (k == 9) code = EndF2;
            if (row == 1 && (k == 'Z' || k == 'M')) s.Placement = k == 'Z' ? 1 : 2;
            if (row == 6) {
                // Two keys for each mode, so half the position gives it: B stands at 3, and 3 / 2
                // + 1 = 2.
                const char* const keys = "1L2B3A4E";
                for (int i = 0; i < 8; ++i)
                    if (k == static_cast<uint8_t>(keys[i]))
                        s.AngleMode = static_cast<uint8_t>(i / 2 + 1);
            }
            // A choice alters the labels and values of other rows too, so one row is not enough.
            if (k != 0) DrawAll();
        }
        if (code == EndF2) {
            ChoiceMenu();
            code = EndGoOn;
        }
    }
    void ChoiceMenu() {
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = static_cast<int16_t>(8 * ValueColumn());
        m.y = static_cast<int16_t>(16 * (CellRow(row) + 1));
        const bool placement = row == 1;
        m.title = ShortString<49>(GetText(placement ? 2539 : 2542, -39).view());
        const int first = placement ? 2540 : 2543, count = placement ? 2 : 4;
        for (int i = 0; i < count; ++i)
            m.texts[i] = ShortString<49>(GetText(static_cast<int16_t>(first + i), -39).view());
        ShowIconMenu(m);
        if (m.result >= 1 && m.result <= count) {
            if (placement)
                s.Placement = static_cast<uint8_t>(m.result);
            else
                s.AngleMode = static_cast<uint8_t>(m.result);
        }
        DrawAll();
    }
    // What a left click chose: 1 OK, 2 cancel, 3 a row (now current), 0 nothing.
    int Click() {
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        Cursor.MouseX = x, Cursor.MouseY = y;
        if (MouseInRect(ok)) return 1;
        if (MouseInRect(cancel)) return 2;
        if (x > popup.x1 && x < popup.x2)
            for (int k = 1; k <= 8; ++k)
                if (y >= 16 * CellRow(k) && y < 16 * (CellRow(k) + 1)) {
                    row = k;
                    return 3;
                }
        return 0;
    }
};

} // namespace

bool CurvedSlotDialog(TSlotSettings& settings) {
    TSlotSettings s = settings;
    TCurvedSlotDialog d{s, {}, {}, {}, 1};
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    // The corner is cut down to whole cells, as LabelColumn and CellRow divide by the cell size:
    // cx = 517 gives 357 and then 352.
    d.popup.x1 = static_cast<int16_t>((cx - 160) / 8 * 8);
    d.popup.y1 = static_cast<int16_t>(std::max(0, (cy - 112) / 16 * 16));
    d.popup.x2 = static_cast<int16_t>(d.popup.x1 + 319);
    d.popup.y2 = static_cast<int16_t>(d.popup.y1 + 234);
    d.popup.lineCount = 15;
    d.popup.cellAligned = 1;
    DimScreen(80);
    OpenPopup(d.popup);
    d.DrawAll();
    bool accepted = false, done = false;
    while (!done) {
        d.DrawRow(d.row, true);
        uint8_t code = EndGoOn;
        if (d.row == 1 || d.row == 6) {
            d.EditChoice(code);
        } else {
            float minimum = 0, maximum = 0;
            d.Limits(d.row, minimum, maximum);
            float v = d.Get(d.row);
            EditFloatField(v, d.ValueColumn(), d.CellRow(d.row), maximum, minimum, 3, code);
            d.Set(d.row, v);
            // In this mode the length is raised to at least twice the width when its row is left:
            // with width 10, 15 becomes 20.
            if (d.row == 8 && s.AngleMode == 2 && s.Length < 2 * s.Width) s.Length = 2 * s.Width;
        }
        const bool clicked = GetMouseButtons() == 2;
        d.DrawRow(d.row, false);
        const int was = d.row;
        if (clicked) {
            const int c = d.Click();
            if (c == 1) accepted = done = true;
            if (c == 2) done = true;
            // A click on neither a row nor a button that ended the field counts as Enter and goes
            // one row down.
            if (c == 0 && code == EndAccept) d.row = std::min(d.row + 1, 8);
            // Without the wait the next row could see the same press again.
            WaitMouseRelease();
        } else if (code == EndAccept || code == EndDown) {
            d.row = std::min(d.row + 1, 8);
        } else if (code == EndUp) {
            d.row = std::max(d.row - 1, 1);
        } else if (code == EndCancel) {
            done = true;
        }
        if (was == 1 || was == 6 || d.row != was) d.DrawAll();
    }
    ClosePopup(d.popup);
    UndimScreen();
    // Only a click on OK sets accepted; Enter on the last row just stays there. Until here the
    // edits are in the local copy alone.
    if (accepted) settings = s;
    return accepted;
}

std::vector<TVectorRecord> AskSlot() {
    TIconMenu m;
    InitIconMenuBox(m);
    m.title = ShortString<49>(GetText(2554, -39).view());
    m.picture = Str255("LangLochAusw");
    m.texts[0] = ShortString<49>(GetText(2555, -39).view());
    m.keys[0] = "1LangLochLinear";
    m.texts[1] = ShortString<49>(GetText(2556, -39).view());
    m.keys[1] = "1LangLochKreisf";
    ShowIconMenu(m);
    TSlotSettings s{};
    ReadParamGroup(kSlotGroup, s);
    if (m.result == 1) return StraightSlotDialog(s);
    if (m.result != 2) return {};
    for (;;) {
        if (!CurvedSlotDialog(s)) return {};
        // Stored before the contour is tried, so even refused values are kept, and the dialog
        // comes up with them again.
        WriteParamGroup(kSlotGroup, s);
        std::vector<TVectorRecord> slot = CurvedSlot(s);
        if (!slot.empty()) return slot;
        // The width does not fit the radius, or the length not the circle.
        ShowInfo(GetText(58, -39));
    }
}

} // namespace vumo
