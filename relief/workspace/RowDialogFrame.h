// The frame the self-drawn row dialogs of relief machining share (layers, Z levels, single layer,
// levels by contour, the milling jobs): a popup with a title bar and its "Abbruch", "OK" and
// (when placed) "KHilfe" buttons, rows of labelled input cells, the profile of the tool, and the
// mouse presses on them.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TToolRecord;

constexpr uint32_t kRowDialogFace = RgbColour(212, 208, 200);
// Cell colours: text, an active and an inactive cell, a greyed (or blank) one.
constexpr TColourCode kRowCellText = 274, kRowCellActive = 261, kRowCellInactive = 260,
                      kRowCellGrey = 7;

bool InsideButton(const TButtonRect& r, int x, int y);

struct TRowDialogFrame {
    TPopupWindow popup;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int16_t firstRow = 0; // the text row of row 1
    int16_t labelColumn = 1, fieldColumn = 22, fieldCells = 10;
    int rows = 0;
    TButtonRect cancel, ok, help, profile;
    Str255 title;

    int16_t TextRow(int r) const { return static_cast<int16_t>(firstRow + r - 1); }
    // The popup over (x1, y1) - (x2, y2) with its text lines, and the title bar's buttons: OK at
    // the right, cancel left of it, help left of cancel.
    void Place(int16_t lines);
    // The face, the title bar and the buttons (help only when asked); sunken adds the inner box.
    void DrawFrame(bool sunken, bool withHelp) const;
    void DrawLabel(int r, const Str255& text) const;
    // Row r's cell in the field column, filled with blanks to the cell width.
    void DrawCell(int r, const Str255& value, bool grey) const;
    // Any cell: the text filled to the width, on the background.
    static void DrawCellText(int16_t column, int16_t textRow, int16_t cells, const Str255& value,
                             TColourCode background);
    // The tool's profile in the profile area, or the empty area without a tool.
    void DrawProfile(const TToolRecord* tool) const;
    // The row (1 .. rows) whose cell in the field column lies under (x, y); 0 none.
    int RowAt(int x, int y) const;
    int RowAt(int16_t column, int x, int y) const;
    // The area under (x, y): 0 cancel, 1 OK, 2 the profile, 2 + r row r; -1 none.
    int AreaAt(int x, int y) const;
};

// A press of the mouse in a dialog's row loop, waited out: false when no button is down.
// Otherwise (x, y) is where it happened and cancel is true for the right button; a press of
// another button than the left or the right is no click (clicked false).
bool TakeDialogPress(int16_t& x, int16_t& y, bool& cancel, bool& clicked);

} // namespace vumo
