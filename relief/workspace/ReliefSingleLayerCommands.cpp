/*
 * Runs two dialogs that share one layout, a tool and two further values, and replaces the working
 * relief by its offset for the chosen tool. Each dialog fills a TToolRowsDialog, places it and
 * shows it through ShowToolRowsDialog; its Run loop edits one row at a time until OK or cancel,
 * and a change of the tool reads the tool's record again. Settings reach their parameter groups
 * only after OK. CorrectReliefForTool asks through the second dialog, moves the relief to the
 * backup, computes from there into the working file and puts the backup back on failure.
 */
#include "relief/workspace/ReliefSingleLayerCommands.h"

#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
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
#include "platform/HToolProfile.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/machining/ReliefSingleLayer.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "relief/workspace/RowDialogFrame.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vumo {

namespace {

// The edges are in pixels, the columns below in text cells 8 pixels wide, so the fields begin at x
// = 8 * 20 = 160.
constexpr int16_t kLeft = 0, kRight = 448, kTop = 160;
constexpr int16_t kLabelColumn = 1, kFieldColumn = 20, kFieldCells = 10;
// Tool numbers run from 0 to this one; the clamps, the field limits and the table choice below
// share it.
constexpr int16_t kLastTool = 199;
// The view kind of the relief workspace's redraw.
constexpr int16_t kReliefView = 7;
// The checks of the correction's tool: tip, feeds and number.
constexpr uint8_t kCorrectionToolChecks =
    ToolNeedsTip | ToolNeedsFeed | ToolNeedsPlunge | ToolNeedsNumber;
// The choices are numbered from 1, and their texts follow each other from 3095 to 3100.
constexpr int16_t kReductionChoices = 6;

// Arithmetic on int16_t yields int; this narrows it back without a check, so the result must fit
// 16 bits.
int16_t At(int v) {
    return static_cast<int16_t>(v);
}

Str255 Work(const char* name) {
    return WorkFile(name);
}

// The two dialogs share the row dialog frame: three rows of fields under their labels, the
// profile of the tool at the right. 1761 shows its picture under the title and the level depth
// below the rows.
struct TToolRowsDialog : TRowDialogFrame {
    // True for 1761, false for 1756. It decides the place of the rows as well as their content, so
    // it has to be set before Place is called.
    bool levelsDialog = false;
    // Text numbers of the row labels; row r takes labels[r - 1].
    int16_t labels[3] = {};

    int16_t tool = 0;
    int16_t levels = 1;     // 1761
    int16_t choice = 1;     // 1761: the reduction choice
    int16_t mode = 2;       // 1756
    char exact = 'J';       // 1756
    TReliefHeader relief{}; // 1761: the level depth
    // The values of the tool whose number is in tool. Both callers read it after the dialog has
    // closed, so it must not lag behind the number.
    TToolRecord record{};
    // The row being edited, 1 to 3; Run moves it by the end codes and TakePress can be handed it
    // as well.
    int row = 1;

    // Sets the box and columns before the base class lays out the frame, then sets firstRow
    // itself. With kTop at 160 the rows begin at text row 257 / 16 + 1 = 17 below the picture, or
    // at 160 / 16 + 3 = 13 without it. The profile box takes its top from firstRow and therefore
    // comes last.
    void Place(int16_t lines, int16_t bottom) {
        x1 = kLeft, x2 = kRight, y1 = kTop, y2 = bottom;
        rows = 3;
        labelColumn = kLabelColumn, fieldColumn = kFieldColumn, fieldCells = kFieldCells;
        TRowDialogFrame::Place(lines);
        // The picture of 1761 stands under the title; the rows follow it.
        firstRow = levelsDialog ? At((kTop + 26 + 63 + 8) / 16 + 1) : At(kTop / 16 + 3);
        profile = TButtonRect{1, At(8 * (kFieldColumn + kFieldCells + 2)), At(16 * firstRow),
                              At(kRight - 8), At(bottom - 8)};
    }
    float ToolSize() const { return record.FrS + record.FrK; }
    void ReadTool() { ReadToolRecord(record, tool); }

    // Choice 1 gives text 3095, the same text as the first entry of the list in EditThird; the
    // clamp keeps a stray value within the six texts.
    Str255 ChoiceText() const {
        return GetText(At(3094 + std::clamp<int16_t>(choice, 1, kReductionChoices)), -20);
    }
    Str255 CellText(int r) const {
        switch (r) {
        case 1:
            return FormatFloat(kFieldCells, 0, tool);
        case 2:
            return FormatFloat(kFieldCells, 0, levelsDialog ? levels : mode);
        default:
            return levelsDialog ? ChoiceText() : YesNoText(exact);
        }
    }
    void DrawCell(int r) { TRowDialogFrame::DrawCell(r, CellText(r), false); }
    void DrawProfile() { TRowDialogFrame::DrawProfile(&record); }
    // 1761: the depth of one level and that depth in percent of the tool.
    void DrawInfo() {
        // The dialog of 1756 has no levels, so its calls from ToolChanged and EditSecond end here.
        if (!levelsDialog) return;
        HideMouseCursor();
        // The height range in steps becomes a height through ZStep, less 0.2, and is shared among
        // the levels. For 1000 steps of 0.01 and 4 levels this is (10 - 0.2) / 4 = 2.45; the lower
        // bound of 1 prevents a division by zero.
        const float depth = ((relief.MaxHeight - relief.MinHeight) * relief.ZStep - 0.2f) /
                            std::max<int>(1, levels);
        // A tool without tip or ball size has nothing to compare with and shows 0 percent. With a
        // size of 5, the depth of 2.45 gives 49 percent.
        const float percent = ToolSize() > 0 ? depth / ToolSize() * 100 : 0;
        const float values[2] = {depth, percent};
        const int16_t infoLabels[2] = {1799, 1800};
        for (int k = 0; k < 2; ++k) {
            const int16_t r = TextRow(5 + k);
            // The label's ground is cleared up to one pixel before the field column, so that a
            // redraw does not write over the old text.
            FillRectangleRgb(At(8 * kLabelColumn), At(16 * r), At(8 * kFieldColumn - 1),
                             At(16 * r + 15), kRowDialogFace);
            SetColour(0);
            DrawTextSmall(At(8 * kLabelColumn), At(16 * r + 4), GetText(infoLabels[k], -18));
            WriteCellText(kFieldColumn, r, FormatFloat(8, 3, values[k]), kRowCellActive,
                          kRowCellText);
        }
    }
    void DrawAll() {
        DrawFrame(false);
        if (levelsDialog)
            ShowKeyedPicture(Str255("RelNurSchicht"), At((x1 + x2 - 80) / 2), At(y1 + 26), 80, 63,
                             -1);
        for (int r = 1; r <= 3; ++r) {
            DrawLabel(r, GetText(labels[r - 1], -18));
            DrawCell(r);
        }
        DrawInfo();
        DrawProfile();
    }

    // Keeps number, record and display in step: the record is read first because the info lines
    // and the profile are both drawn from it.
    void ToolChanged() {
        ReadTool();
        DrawCell(1);
        DrawInfo();
        DrawProfile();
    }
    // Works on a clamped copy, so leaving the table without a choice keeps the number as it was.
    // Also called from Run when the profile is pressed.
    void ChooseTool() {
        int16_t index = std::clamp<int16_t>(tool, 0, kLastTool);
        if (SharedDialogs.SelectToolFromTable(index, kLastTool, 0)) tool = index;
        ToolChanged();
    }
    // Row 1: 6 and 7 step the tool, 9 opens the tool table; each stays on the row.
    void EditTool(uint8_t& code) {
        // The upper limit comes before the lower one here, as in the fields of row 2.
        EditShortField(tool, kLastTool, 0, kFieldCells, kFieldColumn, TextRow(1), code);
        // Stepping stops at the ends: down from 0 stays at 0, and up from 199 stays at 199.
        if (code == EndPgDn) tool = std::max<int16_t>(0, At(tool - 1));
        if (code == EndPgUp) tool = std::min<int16_t>(kLastTool, At(tool + 1));
        if (code == EndF2) ChooseTool();
        ToolChanged();
        // These keys have done their work here. EndGoOn makes Run come back to the same row,
        // whereas EndAccept or EndDown would move on.
        if (code == EndPgDn || code == EndPgUp || code == EndF2) code = EndGoOn;
    }
    // Row 2: the levels (6 and 7 step them) or the mode (9 offers its menu).
    void EditSecond(uint8_t& code) {
        if (levelsDialog) {
            EditShortField(levels, 1000, 1, kFieldCells, kFieldColumn, TextRow(2), code);
            if (code == EndPgDn) levels = std::max<int16_t>(1, At(levels - 1));
            if (code == EndPgUp) levels = std::min<int16_t>(1000, At(levels + 1));
        } else {
            // The mode has only the two values 2 and 3. Page keys do not step it, but are still
            // turned into EndGoOn below.
            EditShortField(mode, kOffsetTip, kOffsetExact, kFieldCells, kFieldColumn, TextRow(2),
                           code);
            if (code == EndF2) {
                // The menu works on an int, so the mode goes through a wider copy and is narrowed
                // afterwards.
                int chosen = mode;
                ChooseToolCorrectionMode(56, chosen);
                mode = At(chosen);
            }
        }
        if (code == EndPgDn || code == EndPgUp || code == EndF2) code = EndGoOn;
        DrawCell(2);
        DrawInfo();
    }
    // Row 3: the reduction's drop-down list, or exact ('J') against reduced ('N') with its menu
    // on 9.
    void EditThird(uint8_t& code) {
        if (levelsDialog) {
            TDropDownList list;
            list.column = kFieldColumn;
            list.row = TextRow(3);
            list.width = kFieldCells;
            list.selected = std::clamp<int16_t>(choice, 1, kReductionChoices);
            // Entry k holds the text of choice k + 1, since the list index starts at 0 and the
            // stored choice at 1.
            for (int k = 0; k < kReductionChoices; ++k)
                list.entries[k] = ShortString<20>(GetText(At(3095 + k), -20).view());
            RunDropDownList(list, true);
            // A cancelled list leaves the choice alone, but its end code is passed on, so it
            // cancels the whole dialog too.
            if (list.result != EndCancel) choice = list.selected;
            code = list.result;
        } else {
            TChoiceOption options[6];
            YesNoOptions(options);
            EditYesNoField(exact, options, kFieldColumn, TextRow(3), code);
            if (code == EndF2) {
                ChooseYesNo(At(8 * kFieldColumn), At(16 * (TextRow(3) + 1)), GetText(690, -39),
                            exact);
                code = EndGoOn;
            }
        }
        DrawCell(3);
    }

    // One showing; its end code (EndF1 for OK, EndCancel for cancel).
    uint8_t Run() {
        // The popup opened here is closed after the loop, which is left only by the break on OK or
        // cancel; a new way out must pass ClosePopup as well.
        OpenPopup(popup);
        // The record has to be read before the first drawing, because the profile and the percent
        // value depend on it.
        ReadTool();
        DrawAll();
        SetArrowCursor();
        uint8_t code = EndGoOn;
        for (;;) {
            if (row == 1)
                EditTool(code);
            else if (row == 2)
                EditSecond(code);
            else
                EditThird(code);
            if (ScreenFrame.ScreenState != 0) {
                // The screen was repainted: the popup draws itself again and the row goes on.
                ScreenFrame.ScreenState = 0;
                // Drawing again and going on skips the tests below, so an end code from this pass
                // neither closes the dialog nor changes the row.
                DrawAll();
                code = EndGoOn;
                continue;
            }
            // The press is looked at before the end codes are tested, as it receives the code and
            // the row.
            if (TakePress(code, row).hit == TRowHit::Profile) ChooseTool();
            if (code == EndCancel || code == EndF1) break;
            // Accepting on row 3 stays there; only EndF1 confirms the dialog.
            if ((code == EndAccept || code == EndDown) && row < 3) ++row;
            if (code == EndUp && row > 1) --row;
        }
        ClosePopup(popup);
        return code;
    }
};

// Dimmed screen and the relief info panel around one dialog.
uint8_t ShowToolRowsDialog(TToolRowsDialog& d) {
    // The dimming and the info panel are undone in reverse order once Run has closed its popup.
    HideMouseCursor();
    DimScreen(80);
    ShowWorkReliefInfoPanel(0);
    const uint8_t code = d.Run();
    CloseReliefInfoPanel();
    UndimScreen();
    return code;
}

// What 1761 needs of a tool: a tip or ball, both feeds and its use.
bool LevelToolUsable(const TToolRecord& t) {
    return (t.FrS > 0 || t.FrK > 0) && t.VXY > 0 && t.EVZ > 0 && t.WSt != 0;
}

} // namespace

void EditContourLevelMachining(int16_t& tool, int16_t& levels, const TReliefHeader& relief,
                               uint8_t& endCode) {
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    TToolRowsDialog d;
    d.levelsDialog = true;
    d.title = GetText(1802, -39);
    d.labels[0] = 1793, d.labels[1] = 1794, d.labels[2] = 3094;
    d.tool = std::clamp<int16_t>(tool, 0, kLastTool);
    d.levels = std::clamp<int16_t>(levels, 1, 1000);
    // The stored choice may lie outside 1 to 6, for example 0, which becomes 1.
    d.choice = std::clamp(int16_t{g.ReliefReductionChoice}, int16_t{1}, kReductionChoices);
    d.relief = relief;
    d.Place(14, At(kTop + 16 * 14 - 2));
    endCode = ShowToolRowsDialog(d);
    // Tool and levels go back to the caller even after a cancel; the end code tells whether they
    // were confirmed.
    tool = d.tool;
    levels = d.levels;
    if (endCode != EndF1) {
        endCode = EndCancel;
        return;
    }
    // The group is read afresh after the dialog, so that only the choice changes and no older copy
    // of the other settings is written back.
    g = ReadGroup<TGeneralSettings>();
    g.ReliefReductionChoice = d.choice;
    WriteGroup(g);
    // This check follows the storing: a refused tool ends as a cancel, yet the reduction choice
    // stays saved.
    if (!LevelToolUsable(d.record)) {
        ShowErrorByNumber(508);
        endCode = EndCancel;
    }
}

void EditReliefToolCorrection(int16_t& mode, char& choice, const TReliefHeader& relief,
                              TToolRecord& tool, uint8_t& endCode) {
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    TToolRowsDialog d;
    d.title = GetText(681, -39);
    d.labels[0] = 682, d.labels[1] = 683, d.labels[2] = 673;
    d.tool = std::clamp(int16_t{job.Role[0].Tool}, int16_t{0}, kLastTool);
    // A stored mark other than the tip mode counts as exact, and below a switch other than 'N'
    // counts as 'J', so the dialog starts with valid values.
    d.mode = job.Role[0].RecordMark == kOffsetTip ? int16_t(kOffsetTip) : int16_t(kOffsetExact);
    d.exact = job.Role[0].ToolCorrectionSwitch == 'N' ? 'N' : 'J';
    d.relief = relief;
    d.Place(9, At(kTop + 16 * 9 - 1));
    endCode = ShowToolRowsDialog(d);
    // The three outputs are filled before the end code is tested, so a cancel changes them as
    // well.
    tool = d.record;
    mode = d.mode;
    choice = d.exact;
    if (endCode != EndF1) {
        endCode = EndCancel;
        return;
    }
    // An incomplete tool is named; nothing is stored and nothing made.
    if (const int16_t missing =
            ToolIncompleteMessage(CheckToolValues(tool, kCorrectionToolChecks))) {
        ShowInfo(GetText(missing, -39));
        endCode = EndCancel;
        return;
    }
    // Read again so that only the three fields of the first role are replaced.
    job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = d.tool;
    job.Role[0].RecordMark = static_cast<uint8_t>(d.mode);
    job.Role[0].ToolCorrectionSwitch = d.exact;
    WriteGroup(job);
}

// The checks and the dialog come before any file is touched, so leaving early needs no clean-up.
void CorrectReliefForTool() {
    if (!CheckWorkReliefPresent()) return;
    TReliefHeader work{};
    ReadWorkReliefHeader(work);
    int16_t mode = kOffsetExact;
    char choice = 'J';
    TToolRecord tool{};
    uint8_t code = 0;
    EditReliefToolCorrection(mode, choice, work, tool, code);
    if (code == EndCancel) return;
    // Draws the view afresh after the dialog and before the long computation starts.
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    RefreshGraphicsToolbar();
    StartWorkTimer();
    // The offset reads the backup and writes the working file, so the move must come first; source
    // and target are never the same file.
    MoveWorkReliefToBackup();
    const Str255 backup = Work(kWorkReliefBackupFile), target = Work(kWorkReliefFile),
                 reduced = Work(kReliefMillingOffsetFile);
    TScreenProgress progress;
    ResultCode = int16_t(ToolOffsetResultCode(
        CorrectReliefByTool(backup.view(), target.view(), reduced.view(), TToolShape::Of(tool),
                            mode, choice == 'N', progress)));
    const int errorClass = TakeReliefErrorClass();
    if (errorClass != 0) {
        ShowReliefMillingError(errorClass);
        // The failed result is removed first to free the name, then the backup becomes the working
        // relief again.
        DeleteFileIfExistsQ(target.view());
        RenameFileQ(backup.view(), target.view());
    }
    // Shows whichever relief now stands in the working file, the corrected one or the restored
    // one.
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    ShowWorkTime();
    UpdateWindowTitle(kProgramVersion);
}

} // namespace vumo
