// The chip-depth dialog: one row per tool file with its number of passes, the division of the
// depth (equal steps or equal chip volume) and the entry angle of the ramp between passes, and
// the depth offset below them.
#include "cam/milling/MultiToolClearing.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kColumns = 56, kRows = 19, kTopRow = 3;
// Tool rows are 0 to 10, so the offset gets index 11, one past the end of Passes, Division,
// EntryAngle and hasTool. Code that indexes these must rule this row out first.
constexpr int kOffsetRow = kSlotToolFiles; // the depth offset below the tool rows
constexpr int16_t kPictureCol = 3, kPassesCol = 5, kDivisionCol = 11, kAngleCol = 34,
                  kOffsetCol = 34;

struct TChipDialog {
    TChipDialog(TChipDepthSettings& settings, const bool (&tools)[kSlotToolFiles])
        : s(settings), hasTool(tools) {}
    TChipDepthSettings& s;
    const bool (&hasTool)[kSlotToolFiles];
    TPopupWindow popup;
    TButtonRect ok, cancel;
    int row = 0, cell = 0; // cell 0 passes, 1 division, 2 entry angle

    // Columns and rows are counted in text cells of 8 by 16 pixels from the popup's corner; Col
    // and Row turn them into screen cells.
    int16_t Col(int c) const { return Wrap16(popup.x1 / 8 + c); }
    int16_t Row(int r) const { return Wrap16(popup.y1 / 16 + r); }
    int16_t LineRow(int k) const { return Row(k == kOffsetRow ? 17 : 4 + k); }
    // The offset row is accepted before hasTool is looked at, because hasTool[11] would lie
    // outside the array. Row 0 and the offset row always pass, so a walk up or down has an end to
    // arrive at.
    bool Editable(int k) const { return k == 0 || k == kOffsetRow || hasTool[k]; }
};

// The picture of a row: the tools of the set in their colours, the clearing tool last.
Str255 RowPictureKey(int k) {
    if (k == kSlotToolFiles - 1) return Str255("AbraeumVerf");
    // Seven pictures serve ten slots: rows 7, 8 and 9 show those of 0, 1 and 2 again.
    return Str255("WerkzeugF") + Str255(std::to_string(k % 7));
}

// The column counts from the popup's edge, but the row must already be a screen row from Row or
// LineRow.
void DrawPicture(const TChipDialog& d, int16_t column, int16_t row, const Str255& key) {
    DrawNamedBitmap(Wrap16(8 * d.Col(column)), Wrap16(16 * row), 16, 16, key, host::RopSrcCopy);
}

Str255 DivisionText(char division) {
    return GetText(division == 'V' ? 1734 : 1733, -20);
}

void DrawDialogRow(TChipDialog& d, int k) {
    HideMouseCursor();
    const int16_t row = d.LineRow(k);
    if (k == kOffsetRow) {
        DrawPicture(d, kPictureCol, row, Str255("Spiegeltiefe"));
        WriteCellText(d.Col(kPassesCol), row, PadRight(GetText(1879, -28).view(), 28), 260, 274);
        const bool on = d.row == kOffsetRow;
        WriteCellText(d.Col(kOffsetCol), row,
                      PadLeft(FormatFloat(0, 3, d.s.DepthOffset).view(), 10), on ? 274 : 261,
                      on ? 261 : 274);
        return;
    }
    WriteCellText(d.Col(1), row, PadLeft(std::to_string(k + 1), 2), 260, 274);
    DrawPicture(d, kPictureCol, row, RowPictureKey(k));
    const bool shown = d.Editable(k);
    const auto cell = [&](int c, int16_t col, const Str255& text, int width) {
        const bool on = d.row == k && d.cell == c;
        // Padding to the full cell width wipes what a longer text left behind, as when 9 follows
        // 12. Rows without a tool get blanks in all three cells but keep their number and picture.
        WriteCellText(d.Col(col), row, PadRight((shown ? text : Blanks(width)).view(), width),
                      on ? 274 : 261, on ? 261 : 274);
    };
    cell(0, kPassesCol, Str255(std::to_string(d.s.Passes[k])), 4);
    cell(1, kDivisionCol, DivisionText(d.s.Division[k]), 20);
    cell(2, kAngleCol, TrimLeadingBlanks(FormatFloat(0, 3, d.s.EntryAngle[k]).view()), 10);
}

void DrawAll(TChipDialog& d) {
    HideMouseCursor();
    DrawOkCancelTitle(d.popup.x1, d.popup.y1, d.popup.x2, d.popup.y2, GetText(742, -39), d.ok,
                      d.cancel);
    // The panel is filled before the pictures, headings and rows, which it would otherwise cover.
    FillRectangleRgb(Wrap16(d.popup.x1 + 2), Wrap16(d.popup.y1 + 24), Wrap16(d.popup.x2 - 2),
                     Wrap16(d.popup.y2 - 2), static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawPicture(d, kPassesCol, d.Row(2), Str255("SpanTiefen"));
    DrawPicture(d, kDivisionCol, d.Row(2), Str255("SpanAufteil"));
    DrawPicture(d, kAngleCol, d.Row(2), Str255("SpanEintWi"));
    WriteCellText(d.Col(kPassesCol), d.Row(3), PadRight(GetText(2596, -6).view(), 6), 260, 274);
    WriteCellText(d.Col(kDivisionCol), d.Row(3), PadRight(GetText(1732, -22).view(), 22), 260, 274);
    WriteCellText(d.Col(kAngleCol), d.Row(3), PadRight(GetText(1881, -20).view(), 20), 260, 274);
    for (int k = 0; k <= kOffsetRow; ++k) DrawDialogRow(d, k);
}

// The next cell forward or backward, over the rows that cannot be edited.
void Step(TChipDialog& d, int direction) {
    int row = d.row, cell = d.cell;
    // The walk goes cell by cell: from row 0, cell 2 forward, with no tool in row 1, it passes
    // through cells 0 to 2 of row 1 and stops at row 2, cell 0 if that row has a tool. The longest
    // walk, between row 0 and the offset row, takes 31 steps, within the guard's 36.
    for (int guard = 0; guard < 3 * (kSlotToolFiles + 1); ++guard) {
        if (row == kOffsetRow) {
            // Forward from the offset row the position stays, since nothing follows it; there is
            // no wrap to the top.
            if (direction < 0) row = kSlotToolFiles - 1, cell = 2;
        } else if ((cell += direction) > 2) {
            ++row, cell = 0;
        } else if (cell < 0) {
            if (row == 0) return;
            --row, cell = 2;
        }
        if (d.Editable(row)) break;
    }
    d.row = row, d.cell = row == kOffsetRow ? 0 : cell;
}

// A row up or down, the cell kept.
void StepRow(TChipDialog& d, int direction) {
    // With no editable row in that direction the loop runs out and the selection stays.
    for (int row = d.row + direction; row >= 0 && row <= kOffsetRow; row += direction)
        if (d.Editable(row)) {
            d.row = row;
            // The cell is not remembered across the offset row: going up from it lands in cell 0.
            if (row == kOffsetRow) d.cell = 0;
            return;
        }
}

// The division as a menu of its two entries.
void ChooseDivision(TChipDialog& d) {
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = Cursor.MouseY;
    m.title = ShortString<49>(GetText(1732, -39).view());
    m.texts[0] = ShortString<49>(GetText(1733, -39).view());
    m.keys[0] = ShortString<20>("SpanVLinear");
    m.texts[1] = ShortString<49>(GetText(1734, -39).view());
    m.keys[1] = ShortString<20>("SpanVVolum");
    ShowIconMenu(m);
    WaitMouseRelease();
    // Results 1 and 2 stand for texts[0] and texts[1]; another result keeps the old division. The
    // row must be a tool row, which the callers make sure of.
    if (m.result == 1 || m.result == 2) d.s.Division[d.row] = m.result == 2 ? 'V' : 'L';
}

// The division cell: V or L set it, Space or F2 opens its menu.
void EditDivision(TChipDialog& d, uint8_t& code) {
    code = EndGoOn;
    while (code == EndGoOn) {
        DrawDialogRow(d, d.row);
        const uint8_t key = PollFieldInput(code);
        if (code == EndF2 || key == ' ') {
            // F2 would end the cell like other end codes, so its code is reset and the loop goes
            // on after the menu.
            code = EndGoOn;
            ChooseDivision(d);
        } else if (key == 'v' || key == 'V' || key == 'l' || key == 'L') {
            d.s.Division[d.row] = key == 'v' || key == 'V' ? 'V' : 'L';
        }
    }
}

// The cell under a click, as row and cell; false when there is none.
bool CellAt(const TChipDialog& d, int x, int y, int& row, int& cell) {
    const int col = x / 8, line = y / 16;
    for (int k = 0; k <= kOffsetRow; ++k) {
        if (line != d.LineRow(k) || !d.Editable(k)) continue;
        if (k == kOffsetRow) {
            if (col < d.Col(kOffsetCol) || col >= d.Col(kOffsetCol + 10)) return false;
            row = k, cell = 0;
            return true;
        }
        // The row is set before the column is tested, so after false the caller must not use it.
        row = k;
        if (col >= d.Col(kPassesCol) && col < d.Col(kPassesCol + 4))
            cell = 0;
        else if (col >= d.Col(kDivisionCol) && col < d.Col(kDivisionCol + 20))
            cell = 1;
        else if (col >= d.Col(kAngleCol) && col < d.Col(kAngleCol + 10))
            cell = 2;
        else
            return false;
        return true;
    }
    return false;
}

// Acts on a left click: EndF1 for OK, EndCancel for Cancel, else EndGoOn.
uint8_t LeftClick(TChipDialog& d) {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    const auto inside = [&](const TButtonRect& b) {
        return b.flag && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
    };
    if (inside(d.ok)) return EndF1;
    if (inside(d.cancel)) return EndCancel;
    int row = 0, cell = 0;
    if (!CellAt(d, x, y, row, cell)) return EndGoOn;
    d.row = row, d.cell = cell;
    WaitMouseRelease();
    // A click on the division opens its menu at once.
    if (row != kOffsetRow && cell == 1) ChooseDivision(d);
    return EndGoOn;
}

} // namespace

// The loop lets the field of the selected cell run until it returns an end code, then turns that
// code into a move or an end. Editing goes to the copy s, which reaches the caller's settings on
// OK alone, so a cancel leaves them as they were.
bool EditChipDepths(TChipDepthSettings& settings, const bool (&hasTool)[kSlotToolFiles]) {
    TChipDepthSettings s = settings;
    TChipDialog d(s, hasTool);
    HideMouseCursor();
    DimScreen(80);
    OpenCellPopup(d.popup, 1, kTopRow, kColumns, kRows);
    DrawAll(d);
    bool confirmed = false;
    for (;;) {
        uint8_t code = EndGoOn;
        const int16_t row = d.LineRow(d.row);
        // The fields edit copies: the record is packed.
        if (d.row == kOffsetRow) {
            float v = s.DepthOffset;
            EditFloatField(v, d.Col(kOffsetCol), row, 10000, 0, 3, code);
            s.DepthOffset = v;
        } else if (d.cell == 0) {
            int16_t v = s.Passes[d.row];
            EditShortField(v, 99, 1, 4, d.Col(kPassesCol), row, code);
            s.Passes[d.row] = v;
        } else if (d.cell == 1) {
            EditDivision(d, code);
        } else {
            float v = s.EntryAngle[d.row];
            EditFloatField(v, d.Col(kAngleCol), row, 90, 5, 3, code);
            s.EntryAngle[d.row] = v;
        }
        if (ScreenFrame.ScreenState != 0) code = EndCancel;
        // The field's value is back in s by now, so a click that ends the dialog with OK includes
        // it.
        if (GetMouseButtons() == 2) code = LeftClick(d); // the left button
        const int wasRow = d.row;
        switch (code) {
        case EndAccept:
        case EndDown:
            Step(d, 1);
            break;
        case EndUp:
            Step(d, -1);
            break;
        case EndPgDn:
            StepRow(d, 1);
            break;
        case EndPgUp:
            StepRow(d, -1);
            break;
        default:
            break;
        }
        // Tested after the switch, because a break inside it would leave the switch and not the
        // loop.
        if (code == EndCancel) break;
        if (code == EndF1) {
            confirmed = true;
            break;
        }
        WaitMouseRelease();
        DrawDialogRow(d, wasRow);
        DrawDialogRow(d, d.row);
    }
    ClosePopup(d.popup);
    UndimScreen();
    WaitMouseRelease();
    if (confirmed) settings = s;
    return confirmed;
}

} // namespace vumo
