/*
 * Lays out, draws and hit-tests a dialog frame whose title bar carries the buttons and whose rows
 * lie on a grid of text cells 8 pixels wide and 16 high. The caller fills in the corners and row
 * settings first, then lets Place derive the button rectangles that both drawing and hit-testing
 * read. TakePress turns a mouse press into an end code and a row through HitAt and CellAt.
 * ShowRowDialog wraps the dialog's own loop in dimming, the info panel and the repeat after a
 * repaint.
 */
#include "relief/workspace/RowDialogFrame.h"

#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefInfoPanel.h"
#include "state/ScreenState.h"

namespace vumo {

namespace {

int16_t At(int v) {
    return static_cast<int16_t>(v);
}

// A press of the mouse, waited out: false when no button is down. Otherwise (x, y) is where it
// happened and cancel is true for the right button; a press of another button than the left or
// the right is no click (clicked false).
bool TakeDialogPress(int16_t& x, int16_t& y, bool& cancel, bool& clicked) {
    const uint8_t buttons = GetMouseButtons();
    if (buttons == 0) return false;
    ReadMouse(x, y);
    // The position is read before this wait, so moving the mouse while the button is held does not
    // shift the click.
    WaitMouseRelease();
    // Right together with left gives 6, which counts as cancel and not as a click.
    cancel = buttons >= 4;
    clicked = buttons == 2;
    return true;
}

} // namespace

bool InsideButton(const TButtonRect& r, int x, int y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

// Reads the corners as they stand, so it has to run again after they change. With x2 = 400 the
// buttons span 376 to 396 (OK), 352 to 372 (cancel) and 328 to 348 (help), 4 pixels apart.
void TRowDialogFrame::Place(int16_t lines) {
    popup = TPopupWindow{};
    popup.x1 = x1, popup.x2 = x2, popup.y1 = y1, popup.y2 = y2;
    popup.lineCount = lines;
    popup.cellAligned = 1;
    cancel = TButtonRect{1, At(x2 - 48), At(y1 + 2), At(x2 - 28), At(y1 + 21)};
    ok = TButtonRect{1, At(x2 - 24), At(y1 + 2), At(x2 - 4), At(y1 + 21)};
    help = TButtonRect{1, At(x2 - 72), At(y1 + 2), At(x2 - 52), At(y1 + 21)};
}

// With firstRow 5, labelColumn 1 and r = 3 the text row is 7, which gives x 8 to 152 and y 114 to
// 137. The button thus reaches into the text row below.
void TRowDialogFrame::PlaceParameterButton(int r) {
    parameterRow = r;
    parameter = TButtonRect{1, At(8 * labelColumn), At(16 * TextRow(r) + 2),
                            At(8 * (labelColumn + 18)), At(16 * TextRow(r) + 25)};
}

void TRowDialogFrame::DrawFrame(bool sunken) const {
    HideMouseCursor();
    FillRectangleRgb(x1, y1, x2, y2, kRowDialogFace);
    DrawTitleBar(x1, y1, x2, y2, title, 2);
    FillRectangleRgb(At(x1 + 2), At(y1 + 24), At(x2 - 2), At(y2 - 2), kRowDialogFace);
    if (sunken) {
        DrawInputBox(At(x1 + 4), At(y1 + 26), At(x2 - 4), At(y2 - 4), 0);
        FillRectangleRgb(At(x1 + 6), At(y1 + 28), At(x2 - 6), At(y2 - 6), kRowDialogFace);
    }
    // The buttons lie in the title strip, so they are drawn after the title bar or it would cover
    // them.
    if (helpTopic != 0) DrawIconButton(Str255("KHilfe"), help, kRowDialogFace, false);
    DrawIconButton(Str255("Abbruch"), cancel, kRowDialogFace, false);
    DrawIconButton(Str255("OK"), ok, kRowDialogFace, false);
}

void TRowDialogFrame::DrawLabel(int r, const Str255& text) const {
    SetColour(0);
    DrawTextSmall(At(8 * labelColumn), At(16 * TextRow(r) + 4), text);
}

// The blanks overwrite what a longer earlier value left in the cell; a value longer than the cell
// is not cut.
void TRowDialogFrame::DrawCellText(int16_t column, int16_t textRow, int16_t cells,
                                   const Str255& value, TColourCode background) {
    HideMouseCursor();
    Str255 text = value;
    while (text.Length() < cells) text = text + " ";
    WriteCellText(column, textRow, text, background, kRowCellText);
}

void TRowDialogFrame::DrawCell(int r, const Str255& value, bool grey) const {
    HideMouseCursor();
    DrawCellInputBox(fieldColumn, TextRow(r), fieldCells);
    Str255 text = value;
    while (text.Length() < fieldCells) text = text + " ";
    WriteCellText(fieldColumn, TextRow(r), text, kRowCellActive,
                  grey ? kRowCellGrey : kRowCellText);
}

void TRowDialogFrame::DrawProfile(const TToolRecord* tool) const {
    HideMouseCursor();
    if (tool != nullptr)
        SharedDialogs.DrawToolProfile(profile.x1, profile.y1, profile.x2, profile.y2, *tool, 3);
    else
        DrawInputBox(profile.x1, profile.y1, profile.x2, profile.y2, 0);
}

void TRowDialogFrame::DrawParameterButton(bool pressed) const {
    DrawTextButton(GetText(1456, -20), parameter, kRowCellInactive, 0, pressed);
}

// Row r is tested against bit r, so the value 8 takes the cell from row 3, and rows must stay
// below 32 for the shift. With fieldColumn 22 and fieldCells 10 the first column covers x 176 to
// 255. The column is written on a hit and otherwise keeps its value.
int TRowDialogFrame::CellAt(int x, int y, int& column) const {
    for (int c = 0; c < columns; ++c) {
        const int left = 8 * CellColumn(c), right = left + 8 * fieldCells - 1;
        if (x < left || x > right) continue;
        for (int r = 1; r <= rows; ++r) {
            if ((rowsWithoutCell >> r & 1) != 0) continue;
            if (y >= 16 * TextRow(r) && y < 16 * (TextRow(r) + 1)) {
                column = c;
                return r;
            }
        }
    }
    return 0;
}

TRowHit TRowDialogFrame::HitAt(int x, int y, int& row, int& column) const {
    if (InsideButton(cancel, x, y)) return TRowHit::Cancel;
    if (InsideButton(ok, x, y)) return TRowHit::Ok;
    if (InsideButton(profile, x, y)) return TRowHit::Profile;
    // Place sets this rectangle even without a topic, so the topic check keeps an undrawn button
    // from answering.
    if (helpTopic != 0 && InsideButton(help, x, y)) return TRowHit::Help;
    if (parameterRow != 0 && InsideButton(parameter, x, y)) return TRowHit::Parameter;
    row = CellAt(x, y, column);
    return row > 0 ? TRowHit::Cell : TRowHit::None;
}

TRowPress TRowDialogFrame::TakePress(uint8_t& code, int& row) const {
    TRowPress press;
    int16_t x = 0, y = 0;
    bool cancelled = false, clicked = false;
    press.pressed = TakeDialogPress(x, y, cancelled, clicked);
    if (!press.pressed) return press;
    if (cancelled) {
        press.hit = TRowHit::Cancel;
        code = EndCancel;
        return press;
    }
    if (!clicked) return press;
    // HitAt sets its row to 0 when a click misses the cells; the local variable keeps that from
    // overwriting the caller's row.
    int cellRow = 0;
    press.hit = HitAt(x, y, cellRow, press.column);
    code = EndGoOn;
    switch (press.hit) {
    case TRowHit::Cancel:
        code = EndCancel;
        break;
    case TRowHit::Ok:
        code = EndF1;
        break;
    case TRowHit::Help:
        SharedDialogs.ShowHelpByNumber(helpTopic);
        break;
    case TRowHit::Cell:
        row = cellRow;
        break;
    case TRowHit::Parameter:
        row = parameterRow;
        break;
    default:
        break;
    }
    return press;
}

uint8_t ShowRowDialog(const std::function<uint8_t()>& run) {
    HideMouseCursor();
    DimScreen(80);
    uint8_t code = EndCancel;
    for (;;) {
        ShowWorkReliefInfoPanel(0);
        // Cleared before the run, so a nonzero value afterwards comes from this showing. The code
        // of an interrupted showing is discarded, and run must therefore be able to start again.
        ScreenFrame.ScreenState = 0;
        code = run();
        CloseReliefInfoPanel();
        if (ScreenFrame.ScreenState == 0) break;
    }
    UndimScreen();
    return code;
}

} // namespace vumo
