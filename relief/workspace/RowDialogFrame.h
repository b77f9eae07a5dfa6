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
#include <functional>

namespace vumo {

struct TToolRecord;

constexpr uint32_t kRowDialogFace = RgbColour(212, 208, 200);
// Cell colours: text, an active and an inactive cell, a greyed (or blank) one.
constexpr TColourCode kRowCellText = 274, kRowCellActive = 261, kRowCellInactive = 260,
                      kRowCellGrey = 7;

bool InsideButton(const TButtonRect& r, int x, int y);

// What a press of the mouse in a dialog's row loop lay on.
enum class TRowHit : uint8_t { None, Cancel, Ok, Profile, Help, Cell, Parameter };

struct TRowPress {
    bool pressed = false; // a button went down (and has been let go)
    TRowHit hit = TRowHit::None;
    int column = 0; // the column (from 0) of the cell that was hit
};

struct TRowDialogFrame {
    TPopupWindow popup;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int16_t firstRow = 0; // the text row of row 1
    int16_t labelColumn = 1, fieldColumn = 22, fieldCells = 10;
    int rows = 0;
    // Cell columns side by side, columnStep text cells apart; rows without a cell are marked by
    // their bit.
    int columns = 1;
    int16_t columnStep = 0;
    uint32_t rowsWithoutCell = 0;
    int parameterRow = 0;  // the row of the "Parameter" button; 0: none
    int16_t helpTopic = 0; // the topic of the "KHilfe" button; 0: no such button
    TButtonRect cancel, ok, help, profile, parameter;
    Str255 title;

    int16_t TextRow(int r) const { return static_cast<int16_t>(firstRow + r - 1); }
    int16_t CellColumn(int c) const { return static_cast<int16_t>(fieldColumn + columnStep * c); }
    // The popup over (x1, y1) - (x2, y2) with its text lines, and the title bar's buttons: OK at
    // the right, cancel left of it, help left of cancel.
    void Place(int16_t lines);
    // The "Parameter" button below the labels as row r.
    void PlaceParameterButton(int r);
    // The face, the title bar and the buttons (help only with a topic); sunken adds the inner box.
    void DrawFrame(bool sunken) const;
    void DrawLabel(int r, const Str255& text) const;
    // Row r's cell in the field column, filled with blanks to the cell width.
    void DrawCell(int r, const Str255& value, bool grey) const;
    // Any cell: the text filled to the width, on the background.
    static void DrawCellText(int16_t column, int16_t textRow, int16_t cells, const Str255& value,
                             TColourCode background);
    // The tool's profile in the profile area, or the empty area without a tool.
    void DrawProfile(const TToolRecord* tool) const;
    void DrawParameterButton(bool pressed) const;
    // The row (1 .. rows) whose cell lies under (x, y), column its column; 0 none.
    int CellAt(int x, int y, int& column) const;
    // What lies under (x, y); row and column of a cell.
    TRowHit HitAt(int x, int y, int& row, int& column) const;
    // A press of the mouse in the row loop, waited out and turned into the end code and the row:
    // the right button and "Abbruch" cancel (EndCancel), "OK" confirms (EndF1), a left click on a
    // cell or on the "Parameter" button moves to its row and "KHilfe" shows the help. A left click
    // stays where it leads (EndGoOn) rather than taking the end code of the field it ended; a
    // press of another button is no click. The dialog acts on the profile and on a cell's column.
    TRowPress TakePress(uint8_t& code, int& row) const;
};

// The dialog shown over the dimmed screen beside the relief info panel, and shown again while a
// repaint of the screen interrupted it; the end code of its last showing.
uint8_t ShowRowDialog(const std::function<uint8_t()>& run);

} // namespace vumo
