// The relief milling job dialogs. Both job dialogs share one drawing and one loop in the row
// dialog frame (RowDialogFrame.h): a column of cells per role (tool, strategy, direction,
// step-over, outline, layers and the "Parameter" button), the row labels at the left, the derived
// values of the current role and the profile of its tool at the right.
#include "relief/workspace/ReliefMillingDialogs.h"

#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySettings.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/machining/ReliefStrategyLetters.h"
#include "relief/workspace/RowDialogFrame.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vumo {

namespace {

constexpr TColourCode kCellBlank = kRowCellGrey;
constexpr int16_t kTop = 160, kLines = 18;
constexpr int16_t kThreeRoleRight = 720, kOneRoleRight = 496;
// This gives 160 / 16 + 3 = 13, so the role captions, drawn one row above row 1, stand in text row
// 12.
constexpr int16_t kFirstRow = kTop / 16 + 3; // the text row of row 1
constexpr int16_t kLabelColumn = 1, kFieldColumn = 22, kColumnStep = 14, kFieldCells = 12;
constexpr int kParameterRow = 8, kLastFieldRow = 7;
// Tool number -1 stands for a role without a tool; 0 to 199 are indexes into the tool table.
constexpr int16_t kLowestTool = -1, kHighestTool = 199;
constexpr int16_t kJobHelpTopic = 1757;

// The labels of rows 1 .. 7 (row 2 has none).
constexpr int16_t kRowLabel[8] = {0, 682, 0, 1843, 1844, 1845, 1846, 1847};
constexpr const char* kRolePicture[3] = {"WerkzeugF5", "WerkzeugF2", "WerkzeugF0"};
constexpr int16_t kRoleCaption[3] = {688, 689, 690};

// The help pictures of rows 5 .. 7, each with its text above and below.
struct THelpPicture {
    const char* name;
    int16_t width, height, above, below;
};
// The order must follow rows 5, 6 and 7, because EditNumberRow indexes with row - 5. A text number
// of 0 means that no text is shown on that side.
constexpr THelpPicture kHelpPicture[3] = {{"AKFraesgrafik_o.GIF", 138, 276, 1845, 0},
                                          {"AKBahn1_o.GIF", 96, 360, 3764, 1846},
                                          {"AKFraesschichten_o.GIF", 120, 373, 3763, 1847}};

int16_t At(int v) {
    return static_cast<int16_t>(v);
}

// The sum of FrS (the tip radius for the path builders) and FrK (the ball radius) is the tool size
// on which the percent values of the dialog are based.
float ToolSize(const TToolRecord& t) {
    return t.FrS + t.FrK;
}

// The shared state of one showing of a job dialog.
struct TJobDialog : TRowDialogFrame {
    // Used by the parameter row alone, which writes its switches straight into the caller's job;
    // the cells work through the role pointers.
    TReliefMillingJob* job = nullptr;
    // These point into the caller's records, so each edit takes effect at once and the callers
    // must keep a copy to restore after a cancel. With one role only the first pointer is set; the
    // other two stay null.
    TReliefMillingRole* roles[3] = {};
    int roleNumber[3] = {1, 2, 3}; // which role (1 .. 3) each column edits
    int count = 3;
    bool oneRole = false, contourFamily = false, offerY = false, role3 = false;
    // Filled by Run and read again after each tool change; the callers take the chosen tool
    // records from here once the dialog has closed.
    TToolTable tools{};

    int16_t infoColumn = 0;

    int current = 0; // the column being edited
    int row = 1;

    // With one role, the role3 flag decides instead of roleNumber, which then still holds its
    // default of 1 for column 0.
    bool IsRole3(int c) const { return oneRole ? role3 : roleNumber[c] == 3; }
    // The role's name: roughing, middle or finishing tool.
    int16_t RoleCaption(int c) const {
        return kRoleCaption[oneRole ? (role3 ? 2 : 0) : roleNumber[c] - 1];
    }
    bool HasTool(int c) const { return roles[c]->Tool >= 0; }
    // The upper limit matters as well, because the number indexes the tool table: a stored number
    // above 199 counts as a tool for HasTool but has no record to read.
    bool ToolInTable(int c) const { return roles[c]->Tool >= 0 && roles[c]->Tool <= kHighestTool; }
    // Size 0 means no usable tool record; ReliefRoleFigures then leaves the percent at 0 and gets
    // a step-over of 0 mm.
    float Size(int c) const { return ToolInTable(c) ? ToolSize(tools.Tools[roles[c]->Tool]) : 0; }
    // Needs oneRole and count to be set beforehand, since the width and the number of columns
    // follow from them. The bottom edge is 160 + 16 * 18 - 1 = 447. The info column is worked out
    // before the profile box, whose left edge is derived from it.
    void Place() {
        x1 = 0, y1 = kTop, y2 = kTop + 16 * kLines - 1;
        x2 = oneRole ? kOneRoleRight : kThreeRoleRight;
        TRowDialogFrame::Place(kLines);
        firstRow = kFirstRow;
        labelColumn = kLabelColumn, fieldColumn = kFieldColumn, fieldCells = kFieldCells;
        rows = kLastFieldRow;
        columns = count;
        columnStep = kColumnStep;
        // One bit per row: 1 << 2 marks row 2, where the role's picture stands in place of a
        // field.
        rowsWithoutCell = 1u << 2;
        PlaceParameterButton(kParameterRow);
        infoColumn = At(CellColumn(count - 1) + kColumnStep + 1);
        profile = TButtonRect{1, At(8 * infoColumn), At(16 * TextRow(6)), At(x2 - 8), At(y2 - 8)};
    }

    // The cell's background: blank without a tool, else active or inactive by the letter.
    TColourCode CellBackground(int c, int r) const {
        // Rows 3 to 7 mean nothing without a tool; CellText leaves the same rows empty, so both
        // conditions must stay alike.
        if (r >= 3 && !HasTool(c)) return kCellBlank;
        const TReliefMillingRole& role = *roles[c];
        switch (r) {
        case 4:
            return ReliefDirectionActive(role.Letter, IsRole3(c)) ? kRowCellActive
                                                                  : kRowCellInactive;
        case 5:
            // With letter 'y' in the one-role dialog the stored paths are milled as they are, so
            // the step-over has no effect; EditRow passes over this row for the same reason.
            return oneRole && role.Letter == 'y' ? kRowCellInactive : kRowCellActive;
        case 6:
            return ReliefOutlineActive(role.Letter, role.Direction, contourFamily)
                       ? kRowCellActive
                       : kRowCellInactive;
        default:
            return kRowCellActive;
        }
    }
    Str255 CellText(int c, int r) const {
        TReliefMillingRole& role = *roles[c];
        if (r >= 3 && !HasTool(c)) return Str255();
        switch (r) {
        case 1:
            return FormatFloat(kFieldCells, 0, static_cast<float>(role.Tool));
        case 3: {
            // The letter goes through a local variable and is stored back after the call, so a
            // letter changed by the caption lookup reaches the role record. Drawing this cell can
            // therefore alter the job, although the method is const.
            char letter = role.Letter;
            const Str255 caption = ReliefStrategyCaption(letter, IsRole3(c));
            role.Letter = letter;
            return caption;
        }
        case 4:
            return ReliefDirectionCaption(role.Direction);
        case 5:
            return FormatFloat(kFieldCells, 0, static_cast<float>(role.StepPercent));
        case 6:
            return FormatFloat(kFieldCells, 0, static_cast<float>(role.OutlinePercent));
        case 7:
            return FormatFloat(kFieldCells, 0, static_cast<float>(role.Layers));
        default:
            return Str255();
        }
    }
    void DrawCell(int c, int r) {
        // Row 2 and the parameter row have no field text, so callers may loop over the rows
        // without leaving them out.
        if (r == 2 || r > kLastFieldRow) return;
        DrawCellText(CellColumn(c), TextRow(r), kFieldCells, CellText(c, r), CellBackground(c, r));
    }
    void DrawColumn(int c) {
        HideMouseCursor();
        const int16_t column = CellColumn(c);
        // The whole caption strip is cleared first, then the input boxes are drawn and the texts
        // last, so that the texts stand inside their boxes.
        FillCellsRgb(column, At(TextRow(1) - 1), kColumnStep, kRowDialogFace);
        SetColour(0);
        DrawTextSmall(At(8 * column), At(16 * (TextRow(1) - 1) + 4), GetText(RoleCaption(c), -14));
        // The role's picture stands under its tool cell, in the row without a field.
        ShowKeyedPicture(Str255(kRolePicture[oneRole ? 2 : roleNumber[c] - 1]), At(8 * column),
                         At(16 * TextRow(2) + 2), 16, 16, -1);
        for (int r = 1; r <= kLastFieldRow; ++r)
            if (r != 2) DrawCellInputBox(column, TextRow(r), kFieldCells);
        for (int r = 1; r <= kLastFieldRow; ++r) DrawCell(c, r);
    }
    // The derived values of the current role.
    void DrawInfo() {
        HideMouseCursor();
        const TReliefMillingRole& role = *roles[current];
        const int16_t top = TextRow(1) - 1;
        FillRectangleRgb(At(8 * infoColumn), At(16 * top + 2), At(x2 - 4), At(profile.y1 - 4),
                         kRowDialogFace);
        SetColour(0);
        DrawTextSmall(At(8 * infoColumn), At(16 * top + 4),
                      GetText(contourFamily ? 2223 : 2224, -24));
        WriteCellText(infoColumn, At(top + 1), GetText(RoleCaption(current), 16), kRowCellActive,
                      kRowCellText);
        TReliefHeader h{};
        if (!ReadWorkReliefHeader(h)) h = TReliefHeader(); // no relief: no layer depth
        const TReliefRoleFigures f = ReliefRoleFigures(h, role, Size(current));
        const float values[3] = {f.layerDepth, f.layerPercent, f.stepMm};
        const int16_t labels[3] = {1799, 1800, 210};
        for (int k = 0; k < 3; ++k) {
            const int16_t r = At(top + 2 + k);
            DrawTextSmall(At(8 * infoColumn), At(16 * r + 4), GetText(labels[k], -15));
            WriteCellText(At(infoColumn + 16), r, FormatFloat(8, 3, values[k]), kRowCellActive,
                          kRowCellText);
        }
    }
    void DrawProfile() {
        // An index outside the table gives a null record instead of reading past the tool array.
        TRowDialogFrame::DrawProfile(ToolInTable(current) ? &tools.Tools[roles[current]->Tool]
                                                          : nullptr);
    }
    void DrawAll() {
        DrawFrame(false);
        for (int r = 1; r <= kLastFieldRow; ++r)
            if (kRowLabel[r] != 0) DrawLabel(r, GetText(kRowLabel[r], -20));
        for (int c = 0; c < count; ++c) DrawColumn(c);
        DrawParameterButton(false);
        DrawInfo();
        DrawProfile();
    }

    // The tool table can change while its selection dialog is open, so it is loaded again before
    // anything derived from it is drawn: the column first, then the figures and the profile.
    void RereadTools() {
        ReadToolTable(tools);
        DrawColumn(current);
        DrawInfo();
        DrawProfile();
    }
    void ChooseToolOfCurrentRole() {
        const int16_t tool = roles[current]->Tool;
        // A role without a tool (-1) opens the table at tool 0. The index is stored only when the
        // selection reports success, so a role without a tool stays so after a cancelled
        // selection.
        int16_t index = std::clamp<int16_t>(tool, 0, kHighestTool);
        if (SharedDialogs.SelectToolFromTable(index, kHighestTool, 0)) roles[current]->Tool = index;
        RereadTools();
    }

    // Row 1: the tool number; '/' removes the tool, end code 9 opens the tool table.
    void EditTool(uint8_t& code) {
        TReliefMillingRole& role = *roles[current];
        const int16_t stored = role.Tool;
        // Clamping gives the field a number within -1 to 199 to start from, even when the record
        // holds another; a stored 250, for example, is shown as 199.
        const int16_t old = std::clamp<int16_t>(stored, kLowestTool, kHighestTool);
        int16_t tool = old;
        // The field opens again until its text is acceptable. Since tool changes only on
        // acceptance, a refused entry such as 200 brings the previous number back into the field.
        for (;;) {
            Str255 text = FormatFloat(0, 0, static_cast<float>(tool));
            EditTextField(CellColumn(current), TextRow(1), kFieldCells, 2, text, kRowCellText,
                          kRowCellActive, code);
            const Str255 typed = TrimLeadingBlanks(TrimTrailingSpaces(text.view()).view());
            if (code == EndF2) {
                // The text typed so far is dropped: the table starts from the number the field
                // opened with. ChooseToolOfCurrentRole reloads and redraws by itself, hence the
                // early return.
                role.Tool = tool;
                ChooseToolOfCurrentRole();
                return;
            }
            // '/' typed into the number (as the field keeps the digits before it) removes the
            // tool.
            if (typed.view().find('/') != std::string_view::npos) {
                tool = -1;
                break;
            }
            int16_t error = 0;
            const int32_t v = ValInt(typed.view(), error);
            // Esc (or a repaint) leaves the field as it was, whatever it holds.
            if (code == EndCancel) {
                tool = old;
                break;
            }
            if (error != 0 || v < kLowestTool || v > kHighestTool) continue;
            tool = static_cast<int16_t>(v);
            break;
        }
        role.Tool = tool;
        RereadTools();
    }
    // Rows 5 .. 7: an integer with its help picture beside the field.
    void EditNumberRow(uint8_t& code) {
        TReliefMillingRole& role = *roles[current];
        // Valid for rows 5 to 7 only; another row would index outside the three pictures.
        const THelpPicture& p = kHelpPicture[row - 5];
        TPopupWindow picture;
        ShowPictureBox(At(8 * (CellColumn(current) + kColumnStep)), y1, Str255(p.name), picture,
                       p.below ? GetText(p.below, -30) : Str255(),
                       p.above ? GetText(p.above, -30) : Str255(), p.height, p.width);
        // The limits are 1 to 2000 percent for the step-over, 0 to 999 percent for the outline and
        // 1 to 99 layers. Only the outline may be 0, which leaves it out.
        const int16_t most = row == 5 ? 2000 : row == 6 ? 999 : 99;
        const int16_t least = row == 6 ? 0 : 1;
        int16_t v = row == 5 ? role.StepPercent : row == 6 ? role.OutlinePercent : role.Layers;
        EditShortField(v, most, least, kFieldCells, CellColumn(current), TextRow(row), code);
        // Clamped once more before storing, so the record is in range however the field was left.
        // A stored layer count of 0, for example, becomes 1 as soon as this row has been visited.
        v = std::clamp(v, least, most);
        if (row == 5) role.StepPercent = v;
        if (row == 6) role.OutlinePercent = v;
        if (row == 7) role.Layers = v;
        // Beside the last column the picture opens over the info area, so it is closed before the
        // cell and the figures are drawn again.
        ClosePopup(picture);
        DrawCell(current, row);
        DrawInfo();
    }
    // On entry, code tells how the row was reached; on return it tells Navigate where to go. Rows
    // that cannot be edited return at once with a direction, so the loop in Run walks over them
    // without waiting for input.
    void EditRow(uint8_t& code, int& rowBefore) {
        TReliefMillingRole& role = *roles[current];
        const bool storeOnly = oneRole && role.Letter == 'y' && row >= 4 && row <= 6;
        if (row == 2) {
            // Travel codes are kept and anything else counts as Enter: coming up from row 3 leads
            // on to row 1, and leaving row 1 with Enter leads to row 3. The range test relies on
            // the travel codes lying between EndUp and EndPgUp.
            if (code != EndAccept && (code < EndUp || code > EndPgUp)) code = EndAccept;
            return;
        }
        if (row >= 3 && row <= kLastFieldRow && !HasTool(current)) {
            // Without a tool the only field to edit is row 1. Each blank row sends the focus one
            // row up, so starting at row 6 it passes 5, 4, 3 and 2 and stops at the tool number.
            code = EndUp;
            return;
        }
        if (storeOnly) {
            // The paths of the store are milled as they are: only the layers count. The rows
            // between are passed over in the direction of travel.
            code = code == EndUp ? EndUp : EndDown;
            return;
        }
        // The menus open directly below the cell: text columns are 8 pixels wide and text rows 16
        // pixels high.
        const int16_t x = At(8 * CellColumn(current)), y = At(16 * (TextRow(row) + 1));
        switch (row) {
        case 1:
            EditTool(code);
            break;
        case 3: {
            char letter = role.Letter;
            ChooseReliefStrategy(x, y, letter, code, offerY, IsRole3(current), contourFamily, role);
            role.Letter = letter;
            // The letter also decides whether direction, step-over and outline count, so the
            // backgrounds of rows 4 to 6 are drawn again along with the strategy cell.
            DrawCell(current, 3);
            DrawCell(current, 4);
            DrawCell(current, 5);
            DrawCell(current, 6);
            // Replaces the code the menu or its value dialog may have set, so that Navigate always
            // moves on to row 4, even after a cancelled menu.
            code = EndAccept;
            break;
        }
        case 4: {
            char direction = role.Direction;
            ChooseReliefDirection(x, y, direction);
            role.Direction = direction;
            DrawCell(current, 4);
            // Whether the outline counts depends on the direction too, so its cell is drawn again.
            DrawCell(current, 6);
            code = EndAccept;
            break;
        }
        case 5:
        case 6:
        case 7:
            EditNumberRow(code);
            break;
        default: {
            DrawParameterButton(true);
            TReliefMillingJob& j = *job;
            EditReliefMillingParameters(j.Role[0].Option27, j.Role[1].Option27, j.Role[2].Option27,
                                        j.Role[0].Option28);
            if (oneRole) role.Option27 = j.Role[2].Option27;
            DrawParameterButton(false);
            // Together with the row restored below, this makes Navigate do nothing, and the focus
            // returns to the field that was edited before the button was pressed.
            code = EndGoOn;
            row = rowBefore;
            break;
        }
        }
        // Reached only by rows that were really edited, since skipped rows return earlier; the
        // parameter row can thus never lead back into a blank or passed-over row.
        if (row != kParameterRow) rowBefore = row;
    }
    void SelectColumn(int c) {
        // Pressing a cell of the current column costs no redraw; otherwise the figures and the
        // profile must follow the new column.
        if (c == current) return;
        current = c;
        DrawInfo();
        DrawProfile();
    }
    // Enter and Down run through the rows and then on to row 1 of the next column; at row 7 of the
    // last column they stay. Up from row 1 goes to row 6 of the column before. PgDn and PgUp
    // change the column and keep the row. Other codes, such as EndGoOn, move nothing.
    void Navigate(uint8_t code) {
        const int last = count - 1;
        switch (code) {
        case EndAccept:
        case EndDown:
            if (row < kLastFieldRow) {
                ++row;
            } else if (!oneRole && current < last) {
                SelectColumn(current + 1);
                row = 1;
            }
            break;
        case EndUp:
            if (row > 1) {
                --row;
            } else if (!oneRole && current > 0) {
                SelectColumn(current - 1);
                row = 6;
            }
            break;
        case EndPgDn:
            if (!oneRole && current < last) SelectColumn(current + 1);
            break;
        case EndPgUp:
            if (!oneRole && current > 0) SelectColumn(current - 1);
            break;
        default:
            break;
        }
        // Row 8 is let through because EditRow opens the parameter dialog for it in the next
        // round; rows beyond it fall back to row 7.
        if (row > kLastFieldRow && row != kParameterRow) row = kLastFieldRow;
    }
    // Reads all three role pointers, so it may be called in the three-role dialog only; in the
    // one-role dialog two of them are null. The test of oneRole before the call in Run sees to
    // that.
    bool JobValid() const {
        bool present[3];
        float size[3];
        for (int c = 0; c < 3; ++c) {
            present[c] = HasTool(c);
            size[c] = Size(c);
        }
        return ReliefToolRolesValid(present, size);
    }

    // One showing of the dialog; its end code.
    uint8_t Run() {
        // Geometry comes before the popup, and the tool table before the first drawing, which
        // already needs tool sizes and the profile.
        Place();
        OpenPopup(popup);
        ReadToolTable(tools);
        for (int c = 0; c < count; ++c) roles[c]->RecordMark = 2;
        // Starts at the first role that has a tool. With tools -1, 5 and 7 this is column 1; when
        // no role has a tool, the search stops at the last column.
        current = 0;
        while (current < count - 1 && !HasTool(current)) ++current;
        row = 1;
        DrawAll();
        SetArrowCursor();
        uint8_t code = EndGoOn;
        int rowBefore = 1;
        for (;;) {
            // Drawn in each round, because some edits, such as those of the strategy and direction
            // menus, do not refresh the figures themselves.
            DrawInfo();
            EditRow(code, rowBefore);
            // A screen state other than 0 ends this showing as a cancel, before any press or key
            // is evaluated.
            if (ScreenFrame.ScreenState != 0) {
                code = EndCancel;
                break;
            }
            const TRowPress press = TakePress(code, row);
            if (press.hit == TRowHit::Profile) ChooseToolOfCurrentRole();
            if (press.hit == TRowHit::Cell) SelectColumn(press.column);
            if (code == EndCancel) break;
            if (code == EndF1) {
                // The one-role dialog is confirmed without a check of the roles against each
                // other. An invalid three-role job shows an error and stays open; the code is
                // reset so that the same row is edited again and the confirmation is not repeated
                // by itself.
                if (oneRole || JobValid()) break;
                ShowError(GetText(685, -39));
                code = EndGoOn;
                continue;
            }
            Navigate(code);
        }
        ClosePopup(popup);
        return code;
    }
};

void AskHatchAngle(int16_t x, int16_t y, uint8_t& endCode, TReliefMillingRole& role,
                   TReliefLetterAsk asks) {
    // Turns pixels into the stepper's text cells, counted from the top of the graphic area: with
    // that top at 48, x = 176 and y = 208 give column 22 and row 160 / 16 - 1 = 9.
    const int16_t column = At(x / 8), row = At((y - ScreenLayout.GraphicArea.top) / 16 - 1);
    const bool angle = asks == TReliefLetterAsk::HatchAngle;
    // Works on a copy, so a cancelled stepper leaves the stored value alone. The same dialog
    // serves both values: the hatch angle from -359.999 to 359.999, the corner radius from 0.1 to
    // 1000.
    float v = angle ? role.HatchAngle : role.CornerRadius;
    uint8_t result = 0;
    if (angle)
        StepperDialog(GetText(48, -39), column, row, false, v, -359.999f, 359.999f, 1, 3, result);
    else
        StepperDialog(GetText(117, -39), column, row, false, v, 0.1f, 1000, 1, 3, result);
    if (result != EndCancel) {
        if (angle)
            role.HatchAngle = v;
        else
            role.CornerRadius = v;
    }
    endCode = EndGoOn;
    WaitMouseRelease();
}

void RunLetterMenu(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool contourFamily,
                   bool role3, bool offerY, TReliefMillingRole& role) {
    const std::vector<const TReliefLetterEntry*> entries =
        ReliefLetterMenu(contourFamily, role3, offerY);
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = y;
    menu.title = GetText(1843, -39).view();
    // The menu record has room for kIconMenuEntries entries only; letters beyond that are not
    // offered.
    const int n = std::min<int>(static_cast<int>(entries.size()), kIconMenuEntries);
    for (int k = 0; k < n; ++k) {
        menu.texts[k] = ReliefLetterMenuText(*entries[k], role).view();
        menu.keys[k] = "1";
        menu.keys[k].Append(entries[k]->iconKey);
        menu.states[k] = k == 0 ? 130 : 129; // the first entry preselected
    }
    menu.iconSize = 32;
    RunIconMenuBox(menu, 36, 22, 0, 0);
    // The button has to be released before a value dialog opens or the caller goes on, or the same
    // click could count there as well.
    WaitMouseRelease();
    // The result counts from 1 in the order of the entries; anything outside 1 to n leaves letter,
    // role and end code untouched.
    if (menu.result < 1 || menu.result > n) return;
    const TReliefLetterEntry& chosen = *entries[static_cast<size_t>(menu.result - 1)];
    // The letter is taken before its value is asked, so cancelling the value dialog keeps the new
    // letter with the old angle or radius.
    letter = chosen.letter;
    if (chosen.asks != TReliefLetterAsk::Nothing) AskHatchAngle(x, y, endCode, role, chosen.asks);
}

} // namespace

// The depth is the height range in steps times ZStep, divided by the layers. For example, 1000
// steps of 0.01 mm in 4 layers give 2.5 mm; with a tool size of 5 that is 50 percent, and a
// step-over of 40 percent is 2 mm. No layers or no tool size would mean a division by zero, so
// those figures then keep their 0.
TReliefRoleFigures ReliefRoleFigures(const TReliefHeader& workRelief,
                                     const TReliefMillingRole& role, float toolSize) {
    TReliefRoleFigures f;
    if (role.Layers > 0)
        f.layerDepth = static_cast<float>(workRelief.MaxHeight - workRelief.MinHeight) *
                       workRelief.ZStep / static_cast<float>(role.Layers);
    if (toolSize > 0) f.layerPercent = 100 * f.layerDepth / toolSize;
    f.stepMm = static_cast<float>(role.StepPercent) * toolSize / 100;
    return f;
}

void ChooseReliefStrategyA(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool offerY,
                           TReliefMillingRole& role) {
    // The contour family has no separate menu for role 3, so role3 is fixed to false here.
    RunLetterMenu(x, y, letter, endCode, true, false, offerY, role);
}

void ChooseReliefStrategyR(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool role3,
                           TReliefMillingRole& role) {
    // The offerY choice belongs to the contour family, so this family passes false.
    RunLetterMenu(x, y, letter, endCode, false, role3, false, role);
}

void ChooseReliefStrategy(int16_t x, int16_t y, char& letter, uint8_t& endCode, bool offerY,
                          bool role3, bool contourFamily, TReliefMillingRole& role) {
    if (contourFamily)
        ChooseReliefStrategyA(x, y, letter, endCode, offerY, role);
    else
        ChooseReliefStrategyR(x, y, letter, endCode, role3, role);
}

void ChooseReliefDirection(int16_t x, int16_t y, char& direction) {
    const int entry = ChooseIconMenuEntry(
        GetText(1844, -39), x, y,
        {{GetText(1841, -39), "_FRKORRINNEN"}, {GetText(1842, -39), "_FrKorrAussen"}}, 1);
    // The numbers follow the order of the two entries in the list above and must change along with
    // it.
    if (entry == 1) direction = 'A';
    if (entry == 2) direction = 'I';
}

void EditReliefMillingJob(TReliefMillingJob& job, TToolRecord (&tools)[3], bool contourFamily,
                          uint8_t& endCode) {
    // Copied before the letters are converted, so a cancel also undoes the conversion to the
    // letter family.
    const TReliefMillingJob given = job;
    for (TReliefMillingRole& role : job.Role) {
        char letter = role.Letter;
        // A job stored under one family can hold letters of the other; they are converted before
        // the check that follows, and both run before the dialog shows them.
        ConvertStrategyLetterForFamily(contourFamily, letter);
        role.Letter = letter;
    }
    CheckReliefStrategyLetters(job, contourFamily);
    // Declared outside the lambda because its tool table is still needed after the dialog has
    // closed.
    TJobDialog d;
    d.job = &job;
    for (int c = 0; c < 3; ++c) d.roles[c] = &job.Role[c];
    d.contourFamily = contourFamily;
    d.title = GetText(686, -39);
    d.helpTopic = kJobHelpTopic;
    endCode = ShowRowDialog([&] { return d.Run(); });
    // Runs before the job is restored, since the indexes belong to the edited job, and so fills
    // the records even after a cancel. Roles without a tool keep the record the caller passed in.
    for (int c = 0; c < 3; ++c)
        if (d.ToolInTable(c)) tools[c] = d.tools.Tools[job.Role[c].Tool];
    if (endCode != EndCancel) return;
    // A cancelled dialog leaves the caller's copy as it came.
    job = given;
    PendingErrorCode = Code(ErrorCode::Cancelled);
}

void EditReliefMillingRole(TReliefMillingJob& job, TReliefMillingRole& role, TToolRecord& tool,
                           uint8_t& endCode, bool offerY, int16_t commandNumber,
                           const Str255& title, bool role3, bool contourFamily) {
    // Both records are kept, because the cells edit the role while the parameter row writes its
    // switches into the job; a cancel has to undo both.
    const TReliefMillingJob givenJob = job;
    const TReliefMillingRole given = role;
    char letter = role.Letter;
    ConvertStrategyLetterForFamily(contourFamily, letter);
    role.Letter = letter;
    CheckOneReliefStrategyLetter(role, contourFamily);
    TJobDialog d;
    d.job = &job;
    // Only the first pointer is set, so count must be 1 to keep the column loops away from the
    // null pointers.
    d.roles[0] = &role;
    d.count = 1;
    d.oneRole = true;
    d.offerY = offerY && contourFamily;
    d.role3 = role3;
    d.contourFamily = contourFamily;
    d.helpTopic = commandNumber;
    d.title = title;
    endCode = ShowRowDialog([&] { return d.Run(); });
    if (d.ToolInTable(0)) tool = d.tools.Tools[role.Tool];
    if (endCode != EndCancel) return;
    job = givenJob;
    role = given;
    PendingErrorCode = Code(ErrorCode::Cancelled);
}

void EditReliefMillingParameters(uint8_t& role1Option27, uint8_t& role2Option27,
                                 uint8_t& role3Option27, uint8_t& role1Option28) {
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    TPathViewSettings p = ReadGroup<TPathViewSettings>();
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(1881, -39), 'S', g.EntryAngle, 5, 90, 8, 3);
    SetDialogItem(items[1], GetText(2371, -39), 'S', g.ReliefZOffset, 0, 10, 8, 3);
    SetDialogItem(items[2], GetText(2372, -39), 'S', p.PatternAngleStep, 0, 30, 8, 3);
    // Switches travel as 0 or 1 in a float. In the milling run, Option27 of role 2 turns on the
    // spike removal before finishing, Option27 of role 3 skips the top, and Option28 of role 1
    // makes roughing work on a reduced relief.
    SetDialogItem(items[3], GetText(2434, -39), 'B', role2Option27 == 1 ? 1.0f : 0, 0, 1, 5);
    SetDialogItem(items[4], GetText(2579, -39), 'B', role3Option27 == 1 ? 1.0f : 0, 0, 1, 5);
    SetDialogItem(items[5], GetText(2599, -39), 'B', role1Option28 == 1 ? 1.0f : 0, 0, 1, 5);
    SetDialogItem(items[6], GetText(3339, -39), 'S', g.ReliefPathTolerance, 0, 0.1f, 8, 4);
    ShowParamDialog(GetText(2373, -39), items, 7);
    // Nothing has been changed up to here, so a cancel needs no restoring.
    if (DialogEndCode(items) == EndCancel) return;
    g.EntryAngle = items[0].value;
    g.ReliefZOffset = items[1].value;
    p.PatternAngleStep = items[2].value;
    g.ReliefPathTolerance = items[6].value;
    // Role 1 has no item for this switch; confirming the dialog clears it whatever it held.
    role1Option27 = 0;
    role2Option27 = items[3].value == 1.0f ? 1 : 0;
    role3Option27 = items[4].value == 1.0f ? 1 : 0;
    role1Option28 = items[5].value == 1.0f ? 1 : 0;
    // Both groups are stored right away, so cancelling the job dialog afterwards takes back the
    // switches but not these settings.
    WriteGroup(p);
    WriteGroup(g);
}

} // namespace vumo
