#include "relief/workspace/RowDialogFrame.h"

#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"

namespace vumo {

namespace {

int16_t At(int v) {
    return static_cast<int16_t>(v);
}

} // namespace

bool InsideButton(const TButtonRect& r, int x, int y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

void TRowDialogFrame::Place(int16_t lines) {
    popup = TPopupWindow{};
    popup.x1 = x1, popup.x2 = x2, popup.y1 = y1, popup.y2 = y2;
    popup.lineCount = lines;
    popup.cellAligned = 1;
    cancel = TButtonRect{1, At(x2 - 48), At(y1 + 2), At(x2 - 28), At(y1 + 21)};
    ok = TButtonRect{1, At(x2 - 24), At(y1 + 2), At(x2 - 4), At(y1 + 21)};
    help = TButtonRect{1, At(x2 - 72), At(y1 + 2), At(x2 - 52), At(y1 + 21)};
}

void TRowDialogFrame::DrawFrame(bool sunken, bool withHelp) const {
    HideMouseCursor();
    FillRectangleRgb(x1, y1, x2, y2, kRowDialogFace);
    DrawTitleBar(x1, y1, x2, y2, title, 2);
    FillRectangleRgb(At(x1 + 2), At(y1 + 24), At(x2 - 2), At(y2 - 2), kRowDialogFace);
    if (sunken) {
        DrawInputBox(At(x1 + 4), At(y1 + 26), At(x2 - 4), At(y2 - 4), 0);
        FillRectangleRgb(At(x1 + 6), At(y1 + 28), At(x2 - 6), At(y2 - 6), kRowDialogFace);
    }
    if (withHelp) DrawIconButton(Str255("KHilfe"), help, kRowDialogFace, false);
    DrawIconButton(Str255("Abbruch"), cancel, kRowDialogFace, false);
    DrawIconButton(Str255("OK"), ok, kRowDialogFace, false);
}

void TRowDialogFrame::DrawLabel(int r, const Str255& text) const {
    SetColour(0);
    DrawTextSmall(At(8 * labelColumn), At(16 * TextRow(r) + 4), text);
}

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

int TRowDialogFrame::RowAt(int x, int y) const {
    return RowAt(fieldColumn, x, y);
}

int TRowDialogFrame::RowAt(int16_t column, int x, int y) const {
    const int left = 8 * column, right = left + 8 * fieldCells - 1;
    if (x < left || x > right) return 0;
    for (int r = 1; r <= rows; ++r)
        if (y >= 16 * TextRow(r) && y < 16 * (TextRow(r) + 1)) return r;
    return 0;
}

int TRowDialogFrame::AreaAt(int x, int y) const {
    if (InsideButton(cancel, x, y)) return 0;
    if (InsideButton(ok, x, y)) return 1;
    if (InsideButton(profile, x, y)) return 2;
    const int r = RowAt(x, y);
    return r > 0 ? 2 + r : -1;
}

bool TakeDialogPress(int16_t& x, int16_t& y, bool& cancel, bool& clicked) {
    const uint8_t buttons = GetMouseButtons();
    if (buttons == 0) return false;
    ReadMouse(x, y);
    WaitMouseRelease();
    cancel = buttons >= 4;
    clicked = buttons == 2;
    return true;
}

} // namespace vumo
