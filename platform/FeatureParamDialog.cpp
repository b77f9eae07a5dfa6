// The shared dialog of the milling features and drilling patterns: a popup of 528 x 238 pixels
// centred on the dimmed screen, with the picture that explains the feature on the left, the
// side profile of the tool at the top right, the tool and the layer on text rows 7 and 8 and up
// to four values on rows 10 to 13, and OK and Cancel at the bottom right.
#include "platform/FeatureParamDialog.h"

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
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
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HToolProfile.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "state/LayerState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <string>

namespace vumo {

// Colour 274 is also the one DrawRow sets for the labels; layer colours outside the list get 15.
int16_t ToolCellTextColour(int16_t layerColour) {
    switch (layerColour) {
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
        return 274;
    default:
        return 15;
    }
}

// Derives every part from the popup's top left corner, so the same arithmetic serves the first
// opening and the place after a drag. Right and bottom edges are inclusive: x1 = 376 gives X2 =
// 903 for a width of 528.
TFeatureDialogLayout FeatureDialogLayoutAt(int16_t x1, int16_t y1, int16_t pictureHeight) {
    TFeatureDialogLayout l;
    l.X1 = x1, l.Y1 = y1;
    l.X2 = static_cast<int16_t>(x1 + kFeatureDialogWidth - 1);
    l.Y2 = static_cast<int16_t>(y1 + kFeatureDialogHeight - 1);
    // Keeps the picture box inside the popup: the usual height of 220 is cut to 198, so the box
    // ends at y1 + 232, above the bottom edge at y1 + 237.
    const int shown = std::clamp<int>(pictureHeight, 16, kFeatureDialogHeight - 40);
    const auto at = [](int v) { return static_cast<int16_t>(v); };
    l.Picture = {1, at(x1 + 8), at(y1 + 30), at(x1 + 8 + 204), at(y1 + 30 + shown + 4)};
    // The profile's column ends above OK and Cancel, at the bottom beside the picture.
    l.Profile = {1, at(x1 + 220), at(y1 + 30), at(x1 + 304), at(y1 + kFeatureDialogHeight - 36)};
    l.Ok = {1, at(x1 + 218), at(y1 + kFeatureDialogHeight - 29), at(x1 + 240),
            at(y1 + kFeatureDialogHeight - 7)};
    l.Cancel = {1, at(x1 + 284), at(y1 + kFeatureDialogHeight - 29), at(x1 + 306),
                at(y1 + kFeatureDialogHeight - 7)};
    // Columns count text cells of 8 pixels, rows cells of 16. With x1 = 376 the labels start in
    // column 86, pixel 688, just right of Cancel's edge at 682, and the fields 18 cells further
    // on. The divisions round down, so after a drag the text can sit a few pixels off the boxes.
    l.LabelColumn = at(x1 / 8 + 39);
    l.FieldColumn = at(x1 / 8 + 57);
    l.FirstCellRow = at(y1 / 16);
    return l;
}

TFeatureDialogLayout FeatureDialogLayout(int16_t pictureHeight) {
    // The centre on the text-cell grid; the top on a cell row, so that rows 7 to 13 are cells.
    const int cx = (Win.ScreenMaxX + 1) / 2 / 8 * 8, cy = (Win.ScreenMaxY + 1) / 2 / 16 * 16;
    // Subtracting 264 and 112, multiples of 8 and 16, keeps the corner on the cell grid; half the
    // real height, 119, would not. ScreenMaxX 1279 and ScreenMaxY 1023 give the corner 376, 400.
    // On a small screen the corner stops at 0.
    return FeatureDialogLayoutAt(static_cast<int16_t>(std::max(0, cx - kFeatureDialogWidth / 2)),
                                 static_cast<int16_t>(std::max(0, cy - 112)), pictureHeight);
}

namespace {

// Edit rows are numbered 1, 2 and 4 upwards. Row 3 is the gap between the layer and the values,
// and every loop or move over the rows has to step over it.
constexpr int kToolRow = 1, kLayerRow = 2, kFirstValueRow = 4;

// The state of one open dialog. Tool and layer are working copies that reach the caller at the
// end, whereas rows points at the caller's own array, so typed values land there at once and must
// be put back on Cancel. The layout l has to be set before any drawing, and DrawAll has to run
// before Click, which tests the two buttons set up there.
struct TFeatureDialogRun {
    Str255 title, pictureKey;
    int16_t pictureHeight = 220;
    int rowCount = 0;
    TFeatureValueRow* rows = nullptr;
    int16_t layer = 0, tool = 0;
    bool fixedTool = false;
    TFeatureDialogLayout l;
    TPopupWindow popup;
    TButtonRect ok, cancel;

    // The text-cell row of an edit row: 1 tool (7), 2 layer (8), 4 .. 7 the values (10 .. 13).
    int16_t CellRow(int row) const { return static_cast<int16_t>(l.FirstCellRow + row + 6); }
    // Without values the layer row is the last one; with two values it is row 5.
    int LastRow() const { return rowCount > 0 ? kFirstValueRow + rowCount - 1 : kLayerRow; }
    // With a fixed tool neither tool nor layer can be edited, so the walk starts at the values. If
    // there are none either, this returns 4 while LastRow returns 2, a case the main loop handles
    // separately.
    int FirstRow() const { return fixedTool ? kFirstValueRow : kToolRow; }

    // The number is clamped to the tool table first, because a fixed tool is taken over from the
    // active layer without a range check.
    TToolRecord Tool() const {
        TToolRecord t{};
        ReadToolRecord(t, std::clamp<int16_t>(tool, 0, kToolCount - 1));
        return t;
    }
    void Place() {
        popup.x1 = l.X1, popup.y1 = l.Y1, popup.x2 = l.X2, popup.y2 = l.Y2;
        // Rounded up to whole text lines: 238 pixels need 15 lines of 16.
        popup.lineCount = static_cast<int16_t>((kFeatureDialogHeight + 15) / 16);
        popup.cellAligned = 1;
    }
    void DrawToolCell() {
        // The tool number picks the colour of the layer with the same number as the cell's
        // background.
        const int16_t colour = LayerColour(tool);
        WriteCellText(l.FieldColumn, CellRow(kToolRow), FormatFloat(8, 0, tool), colour,
                      ToolCellTextColour(colour));
    }
    void DrawProfile() {
        HideMouseCursor();
        SharedDialogs.DrawToolProfile(l.Profile.x1, l.Profile.y1, l.Profile.x2, l.Profile.y2,
                                      Tool(), 3);
    }
    // The row must be 1, 2 or 4 up to LastRow: row 3 would index the values at -1.
    Str255 Value(int row) const {
        if (row == kToolRow) return FormatFloat(8, 0, tool);
        if (row == kLayerRow) return FormatFloat(8, 0, layer);
        return FormatFloat(8, 3, rows[row - kFirstValueRow].Value);
    }
    // Draws the label and value of one row; the current row swaps text and background colour. The
    // main loop calls this before and after each edit, which is what moves the highlight.
    void DrawRow(int row, bool current) {
        HideMouseCursor();
        const int16_t y = CellRow(row);
        // 18 cells is the distance from the label column to the field column, so clearing the
        // label leaves the field alone.
        FillCellsRgb(l.LabelColumn, y, 18, RgbColour(212, 208, 200));
        SetColour(274);
        // A fixed tool is the active layer's: its row names the tool table, which opens on a
        // click.
        const Str255 label = row == kToolRow    ? GetText(fixedTool ? 540 : 682, -18)
                             : row == kLayerRow ? GetText(2183, -20)
                                                : rows[row - kFirstValueRow].Label;
        DrawTextSmall(static_cast<int16_t>(8 * l.LabelColumn), static_cast<int16_t>(16 * y + 4),
                      label);
        // The tool number shows its layer colour only while the row is not being edited; the
        // current row gets the same highlight as the others.
        if (row == kToolRow && !current) {
            DrawToolCell();
            return;
        }
        WriteCellText(l.FieldColumn, y, Value(row), current ? 274 : 261, current ? 261 : 274);
    }
    // Repaints the whole content, after opening, after a drag, after a table or list has covered
    // it and when a repaint was asked for. All rows are drawn unselected; the next pass of the
    // main loop highlights the current one again.
    void DrawAll() {
        HideMouseCursor();
        DrawTitleBar(l.X1, l.Y1, l.X2, l.Y2, title, 2);
        DrawSunkenFrame(l.Picture.x1, l.Picture.y1, l.Picture.x2, l.Picture.y2);
        // Two pixels are left free inside the frame on each side. As the box edges are inclusive,
        // the width is x2 - x1 - 3, here 201.
        ShowKeyedPicture(pictureKey, static_cast<int16_t>(l.Picture.x1 + 2),
                         static_cast<int16_t>(l.Picture.y1 + 2),
                         static_cast<int16_t>(l.Picture.x2 - l.Picture.x1 - 3),
                         static_cast<int16_t>(l.Picture.y2 - l.Picture.y1 - 3), -1);
        // This frame lies two pixels outside the profile's rectangle, so DrawProfile can redraw
        // the inside alone when the tool changes.
        DrawSunkenFrame(
            static_cast<int16_t>(l.Profile.x1 - 2), static_cast<int16_t>(l.Profile.y1 - 2),
            static_cast<int16_t>(l.Profile.x2 + 2), static_cast<int16_t>(l.Profile.y2 + 2));
        DrawProfile();
        const int16_t left = static_cast<int16_t>(8 * l.LabelColumn - 4),
                      right = static_cast<int16_t>(l.X2 - 8);
        // With the popup on a cell row, the first line runs 7 pixels above the tool row and the
        // second through the empty row 3.
        DrawEtchedLine(left, static_cast<int16_t>(l.Y1 + 105), right);
        DrawEtchedLine(left, static_cast<int16_t>(l.Y1 + 153), right);
        for (int row = kToolRow; row <= LastRow(); ++row)
            if (row != kFirstValueRow - 1) DrawRow(row, false);
        InitOkButton(l.Ok.x1, l.Ok.y1, ok);
        InitCancelButton(l.Cancel.x1, l.Cancel.y1, cancel);
    }
    static bool Inside(const TButtonRect& r, int x, int y) {
        return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
    }
    // Where a left click landed.
    enum class TClick { None, Ok, Cancel, Title, Tool, Row };
    // Tests the last mouse position stored in Cursor, so the caller must refresh that first. The
    // order matters: buttons come before the general areas, and the title strip before the rows.
    // The row argument is written only when the answer is Row.
    TClick Click(int& row) const {
        const int x = Cursor.MouseX, y = Cursor.MouseY;
        if (MouseInRect(ok)) return TClick::Ok;
        if (MouseInRect(cancel)) return TClick::Cancel;
        if (x < l.X1 || x > l.X2 || y < l.Y1 || y > l.Y2) return TClick::None;
        if (y <= l.Y1 + 22) return TClick::Title;
        if (Inside(l.Picture, x, y) || Inside(l.Profile, x, y)) return TClick::Tool;
        for (int r = kToolRow; r <= LastRow(); ++r) {
            if (r == kFirstValueRow - 1 || y < 16 * CellRow(r) || y >= 16 * (CellRow(r) + 1))
                continue;
            if (x < 8 * l.LabelColumn) return TClick::None;
            // With a fixed tool, a click on its row opens the tool table instead of making the row
            // current, and the layer row does not react.
            if (fixedTool && r == kToolRow) return TClick::Tool;
            if (fixedTool && r == kLayerRow) return TClick::None;
            row = r;
            return TClick::Row;
        }
        return TClick::None;
    }
    // The tool table: a fixed tool stays the active layer's.
    void ChooseTool() {
        // The table works on a copy, so a cancelled choice leaves the tool as it was. With a fixed
        // tool, picking another number only brings a message.
        int16_t index = tool;
        const bool chosen = SharedDialogs.SelectToolFromTable(index, kToolCount - 1, 0);
        if (chosen && index != tool) {
            if (fixedTool)
                ShowInfo(GetText(3387, -39) + "!");
            else
                tool = index;
        }
        DrawAll();
    }
    // Edits one row in place and hands back the code that ended the field. Value rows return
    // early, so page keys and F2 do nothing there: the main loop ignores those codes and the row
    // stays current.
    void EditRow(int row, uint8_t& code) {
        const int16_t y = CellRow(row);
        if (row >= kFirstValueRow) {
            TFeatureValueRow& r = rows[row - kFirstValueRow];
            EditFloatField(r.Value, l.FieldColumn, y, r.Maximum, r.Minimum, 3, code);
            return;
        }
        // A reference to the member itself, so typing, page keys and the tool table all change the
        // dialog's state, and the comparison with before notices each of them.
        int16_t& v = row == kToolRow ? tool : layer;
        const int16_t most = row == kToolRow ? int16_t{kToolCount - 1}
                                             : static_cast<int16_t>(LayerFiles.HighestLayer);
        const int16_t before = v;
        EditShortField(v, most, 0, 8, l.FieldColumn, y, code);
        // Page keys step the number; F2 opens the table or the layer list.
        if (code == EndPgDn || code == EndPgUp) {
            // Page up adds one and page down takes one off, held within 0 and most: layer 0 stays
            // 0 on page down. Resetting the code to EndGoOn keeps the same row current.
            v = static_cast<int16_t>(std::clamp<int>(v + (code == EndPgUp ? 1 : -1), 0, most));
            code = EndGoOn;
        } else if (code == EndF2) {
            if (row == kToolRow) {
                ChooseTool();
            } else {
                // The list gets a copy, so the layer changes only when a choice was made.
                int16_t chosen = layer;
                if (SharedDialogs.ChooseLayer(chosen)) layer = std::clamp<int16_t>(chosen, 0, most);
                DrawAll();
            }
            code = EndGoOn;
        }
        if (row == kToolRow && v != before) DrawProfile();
    }
    // Nothing to type: the buttons, Enter, F1 and Esc.
    void WaitForAnswer(uint8_t& code) {
        // A button still held or a key still waiting from before must not count as the answer.
        WaitMouseRelease();
        ClearKeyBuffer();
        code = EndGoOn;
        while (code == EndGoOn) PollFieldInput(code);
    }
};

} // namespace

// Runs the dialog until an answer is set. Each pass edits the current row, then looks at the
// mouse, then turns the end code into a move or an answer. Values outside rowCount are never
// changed.
void FeatureParamDialog(const Str255& title, const Str255& pictureKey, int16_t pictureHeight,
                        uint8_t& result, int rowCount, TFeatureValueRow (&rows)[4], int16_t& layer,
                        int16_t& tool, int16_t) {
    TFeatureDialogRun d;
    d.title = title;
    d.pictureKey = pictureKey;
    d.pictureHeight = pictureHeight;
    d.rowCount = std::clamp(rowCount, 0, 4);
    d.rows = rows;
    d.fixedTool = tool < 0;
    d.tool = d.fixedTool ? static_cast<int16_t>(LayerFiles.ActiveLayer)
                         : std::clamp<int16_t>(tool, 0, kToolCount - 1);
    d.layer = std::max<int16_t>(layer, 0);
    // The fields write straight into the caller's rows, so the old values are kept here for
    // Cancel.
    float before[4];
    for (int k = 0; k < 4; ++k) before[k] = rows[k].Value;

    HideMouseCursor();
    // The screen is dimmed before the popup opens, and the end undoes this in reverse order: close
    // the popup, then undim.
    DimScreen(80);
    d.l = FeatureDialogLayout(pictureHeight);
    d.Place();
    OpenPopup(d.popup);
    d.DrawAll();
    SetArrowCursor();
    // With a fixed tool and no values there is no field to edit, so the loop only waits for a
    // button or key.
    const bool nothingToType = d.fixedTool && d.rowCount == 0;
    int current = d.FirstRow();
    uint8_t answer = 0;
    while (answer == 0) {
        uint8_t code = EndGoOn;
        if (nothingToType) {
            d.WaitForAnswer(code);
        } else {
            d.DrawRow(current, true);
            d.EditRow(current, code);
            d.DrawRow(current, false);
        }
        if (ScreenFrame.ScreenState != 0) {
            // Something asked for a repaint meanwhile: the dialog is drawn again.
            ScreenFrame.ScreenState = 0;
            d.DrawAll();
        }
        int16_t mx = 0, my = 0;
        // Click reads the position from Cursor, so it is stored there before the click is
        // examined.
        ReadMouse(mx, my);
        Cursor.MouseX = mx, Cursor.MouseY = my;
        if (GetMouseButtons() == 2) {
            int row = current;
            switch (d.Click(row)) {
            case TFeatureDialogRun::TClick::Ok:
                answer = kConfirmed;
                break;
            case TFeatureDialogRun::TClick::Cancel:
                answer = EndCancel;
                break;
            case TFeatureDialogRun::TClick::Title:
                DragPopup(d.popup);
                // The popup's corner has moved, so the layout is rebuilt from it; otherwise
                // drawing and click tests would still use the old place.
                d.l = FeatureDialogLayoutAt(d.popup.x1, d.popup.y1, d.pictureHeight);
                d.DrawAll();
                break;
            case TFeatureDialogRun::TClick::Tool:
                WaitMouseRelease();
                d.ChooseTool();
                break;
            case TFeatureDialogRun::TClick::Row:
                current = row;
                break;
            case TFeatureDialogRun::TClick::None:
                if (code == EndAccept) code = EndGoOn;
                break;
            }
            WaitMouseRelease();
            // Leaves the main loop at once, so the key handling below cannot replace the answer
            // given by a button.
            if (answer != 0) break;
            if (code == EndAccept) code = EndGoOn; // a click is no Enter
        }
        const int first = d.FirstRow(), last = d.LastRow();
        switch (code) {
        case EndCancel:
            answer = EndCancel;
            break;
        case EndF1:
            answer = kConfirmed;
            break;
        case EndAccept:
        case EndDown:
            // Enter on the last row confirms, as in the other value dialogs.
            if (current >= last) {
                // Down on the last row does nothing, except when there is nothing to type: then
                // current is 4 and last is 2, and both Enter and Down confirm.
                if (code == EndAccept || nothingToType) answer = kConfirmed;
            } else {
                // From the layer row 2 the walk jumps to row 4, over the gap; EndUp does the
                // reverse.
                current = current == kLayerRow ? kFirstValueRow : current + 1;
                if (current > last) current = last;
            }
            break;
        case EndUp:
            // With a fixed tool the first row is already 4, so Up cannot reach the layer row.
            if (current > first) current = current == kFirstValueRow ? kLayerRow : current - 1;
            if (current < first) current = first;
            break;
        default:
            break;
        }
    }
    ClosePopup(d.popup);
    UndimScreen();
    result = answer;
    if (answer == kConfirmed) {
        layer = d.layer;
        if (!d.fixedTool) tool = d.tool;
        // Only the shown rows are forced into their limits; the rest keep what the caller passed.
        for (int k = 0; k < d.rowCount; ++k)
            rows[k].Value = std::clamp(rows[k].Value, rows[k].Minimum, rows[k].Maximum);
    } else {
        for (int k = 0; k < 4; ++k) rows[k].Value = before[k];
    }
    // On either answer the caller's negative tool is replaced by the active layer's number.
    if (d.fixedTool) tool = d.tool;
}

} // namespace vumo
