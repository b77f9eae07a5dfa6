// Layer machining (1760) and Z-level machining (1785): their dialogs and the shells around the
// level engines. The dialogs are drawn in the shared row dialog frame (RowDialogFrame.h).
#include "relief/workspace/ReliefLevelCommands.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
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
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/machining/ReducedRelief.h"
#include "relief/machining/ReliefLevels.h"
#include "relief/machining/ReliefZLevels.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "relief/workspace/RowDialogFrame.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathView3D.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ScanSettingsFile.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// Tool numbers are indices into the tool table, 0 to 199; they are clamped to this range before
// the table is read.
constexpr int16_t kHighestTool = 199;
constexpr int16_t kMaxLevels = 1000;
constexpr int16_t kLevelColour = 13;
// The amount handed to the disk space check at each slice of the Z-level run.
constexpr int64_t kLayerDiskMiB = 500;

// Sums of int16_t values are int in C++, so the screen arithmetic needs this cast back. It does
// not check the range; the value has to fit 16 bits.
int16_t At(int v) {
    return static_cast<int16_t>(v);
}

Str255 Work(const char* name) {
    return WorkFile(name);
}

// ---- 1760: the layer dialog ---------------------------------------------------------------------

constexpr int kLayerRows = 9; // row 9: the "Parameter" button
// Row r uses entry r - 1. The last entry is 0 because row 9 is a button and the label loop ends at
// row 8.
constexpr int16_t kLayerLabels[9] = {1793, 1794, 1795, 2612, 1796, 2613, 1797, 1798, 0};

// The dialog writes each field straight into *edit, which must be set before Run, so a cancel does
// not bring the old values back. The caller has to work on a copy and drop it. Run hands the row
// and the end code to EditRow, which edits one field, and then decides from the code which row
// comes next.
struct TLayerDialog : TRowDialogFrame {
    TReliefLayerEdit* edit = nullptr;
    TReliefHeader relief{};
    TToolTable tools{};
    TChoiceOption yesNo[6];
    int16_t infoColumn = 30;

    // The clamp keeps the index inside the table whatever number the edit holds.
    const TToolRecord& Tool() const {
        return tools.Tools[std::clamp<int16_t>(edit->Tool, 0, kHighestTool)];
    }
    float ToolSize() const { return Tool().FrS + Tool().FrK; }

    // Sets the outline, rows and field columns first, because the base class places the frame from
    // them. The option boxes, the parameter button and the tool profile come after that.
    void Place() {
        x1 = 0, x2 = 448, y1 = 160, y2 = 478;
        title = GetText(1792, -39);
        // Text rows are 16 pixels high, so with y1 = 160 the first row is 10 + 6 = 16.
        firstRow = At(y1 / 16 + 6); // below the title and the picture
        rows = kLayerRows - 1;
        fieldCells = 9;
        fieldColumn = 20;
        TRowDialogFrame::Place(20);
        YesNoOptions(yesNo);
        PlaceParameterButton(kLayerRows);
        profile = TButtonRect{1, At(8 * infoColumn), At(16 * TextRow(5)), At(x2 - 8), At(y2 - 8)};
    }
    // Gives the text a row shows when it is not being edited. A strategy other than 'J' reads as
    // 'N', matching the way EditYesNo stores it.
    Str255 CellText(int r) const {
        switch (r) {
        case 1:
            return FormatFloat(fieldCells, 0, static_cast<float>(edit->Tool));
        case 2:
            return FormatFloat(fieldCells, 0, static_cast<float>(edit->Levels));
        case 3:
            return FormatFloat(fieldCells, 0, static_cast<float>(edit->SpacingPercent));
        case 4:
            return YesNoText(edit->Border);
        case 5:
            return FormatFloat(fieldCells, 3, edit->HatchAngle);
        case 6:
            return YesNoText(edit->AddContours);
        case 7:
            return YesNoText(edit->Strategy == 'J' ? 'J' : 'N');
        case 8:
            return FormatFloat(fieldCells, 3, edit->Allowance);
        default:
            return Str255();
        }
    }
    // The hatch angle and the added contours belong to the lines: greyed for rings.
    bool Grey(int r) const { return (r == 5 || r == 6) && edit->Strategy == 'J'; }
    void DrawRow(int r) const { DrawCell(r, CellText(r), Grey(r)); }
    // Works out three values from the current fields: the depth of one level, that depth as a
    // percentage of the tool size, and the line spacing. It is called after each edit, since tool,
    // levels, percentage and allowance all feed into them.
    void DrawInfo() const {
        HideMouseCursor();
        const int16_t top = TextRow(1);
        const float z = relief.ZStep;
        // The allowance is taken off the height range before it is divided. A 5 mm relief with 0.5
        // mm allowance and 3 levels gives 1.5 mm per level, which is 50 percent of a tool size of
        // 3 mm. The lower limit of 1 keeps the divisor from being zero.
        const float depth =
            ((static_cast<float>(relief.MaxHeight) - relief.MinHeight) * z - edit->Allowance) /
            static_cast<float>(std::max<int16_t>(edit->Levels, 1));
        const float size = ToolSize();
        const float values[3] = {
            depth, size > 0 ? depth / size * 100 : 0,
            PercentOfSum(Tool().FrK, Tool().FrS, static_cast<float>(edit->SpacingPercent))};
        const int16_t labels[3] = {1799, 1800, 210};
        // Clears the block before drawing, so that no remains of longer numbers stay behind the
        // new ones.
        FillRectangleRgb(At(8 * infoColumn), At(16 * top), At(x2 - 8), At(16 * (top + 4)),
                         kRowDialogFace);
        SetColour(0);
        for (int k = 0; k < 3; ++k) {
            const int16_t row = At(top + k);
            DrawTextSmall(At(8 * infoColumn), At(16 * row + 4), GetText(labels[k], -15));
            WriteCellText(At(infoColumn + 15), row, FormatFloat(8, 3, values[k]), kRowCellActive,
                          kRowCellText);
        }
    }
    // The frame comes first, because everything else is drawn on top of it.
    void DrawAll() {
        DrawFrame(true);
        // Half the picture width of 192 is taken off the middle of the dialog: 224 - 96 = 128, so
        // the picture is centred.
        ShowKeyedPicture(Str255("RelSchichtBild"), At((x1 + x2) / 2 - 96), At(y1 + 30), 192, 63,
                         -1);
        for (int r = 1; r <= rows; ++r) {
            DrawLabel(r, GetText(kLayerLabels[r - 1], -20));
            DrawRow(r);
        }
        DrawParameterButton(false);
        DrawInfo();
        DrawProfile(&Tool());
    }
    // The table is read again whatever the answer, so that the number, the values and the profile
    // are drawn from the table as it is stored now.
    void ChooseTool() {
        int16_t index = std::clamp<int16_t>(edit->Tool, 0, kHighestTool);
        if (SharedDialogs.SelectToolFromTable(index, kHighestTool, 0)) edit->Tool = index;
        ReadToolTable(tools);
        DrawRow(1);
        DrawInfo();
        DrawProfile(&Tool());
    }
    // Brings the value to 'J' or 'N' before editing, so any other stored letter counts as no. F2
    // opens the menu one text row below the field, and the menu changes the same local copy, which
    // is stored last.
    void EditYesNo(int r, char& value, int16_t menuTitle, uint8_t& code) {
        char v = value == 'J' ? 'J' : 'N';
        EditYesNoField(v, yesNo, fieldColumn, TextRow(r), code);
        if (code == EndF2)
            ChooseYesNo(At(8 * fieldColumn), At(16 * (TextRow(r) + 1)), GetText(menuTitle, -39), v);
        value = v;
    }
    // Edits one row and reports through code how the field was left. A row that opened a window of
    // its own sets EndGoOn, so that Run neither moves on nor closes. The edit fields take their
    // upper limit before the lower one.
    void EditRow(int r, uint8_t& code) {
        switch (r) {
        case 1: {
            int16_t v = edit->Tool;
            EditShortField(v, kHighestTool, 0, fieldCells, fieldColumn, TextRow(r), code);
            // Page down and page up step the number by one from the value just typed, stopping at
            // 0 and 199.
            if (code == EndPgDn) v = std::max<int16_t>(0, At(v - 1));
            if (code == EndPgUp) v = std::min<int16_t>(kHighestTool, At(v + 1));
            edit->Tool = std::clamp<int16_t>(v, 0, kHighestTool);
            if (code == EndF2) {
                ChooseTool();
                code = EndGoOn;
            }
            // The number may have changed by typing, stepping or the table, so the profile is
            // drawn again in each case.
            DrawProfile(&Tool());
            break;
        }
        case 2: {
            int16_t v = edit->Levels;
            EditShortField(v, kMaxLevels, 1, fieldCells, fieldColumn, TextRow(r), code);
            // The step may leave the range, as from 1 to 0; the clamp below brings it back to 1.
            if (code == EndPgDn) v = At(v - 1);
            if (code == EndPgUp) v = At(v + 1);
            edit->Levels = std::clamp<int16_t>(v, 1, kMaxLevels);
            break;
        }
        case 3: {
            int16_t v = edit->SpacingPercent;
            EditShortField(v, 999, 1, fieldCells, fieldColumn, TextRow(r), code);
            edit->SpacingPercent = std::clamp<int16_t>(v, 1, 999);
            break;
        }
        case 4:
            EditYesNo(r, edit->Border, 2612, code);
            break;
        case 5:
            EditFloatFieldWidth(edit->HatchAngle, fieldColumn, TextRow(r), 360, -360, fieldCells, 3,
                                code);
            break;
        case 6:
            EditYesNo(r, edit->AddContours, 2612, code);
            break;
        case 7:
            EditYesNo(r, edit->Strategy, 1801, code);
            // Rows 5 and 6 are greyed by the strategy, so they have to be drawn again when it
            // changes.
            DrawRow(5);
            DrawRow(6);
            break;
        case 8:
            EditFloatFieldWidth(edit->Allowance, fieldColumn, TextRow(r), 1000, 0, fieldCells, 3,
                                code);
            break;
        default: {
            DrawParameterButton(true);
            // The settings are read fresh here and stored by the parameter dialog itself. They are
            // therefore kept even if the layer dialog is cancelled afterwards, and the machining
            // reads them from the group again.
            TGeneralSettings g = ReadGroup<TGeneralSettings>();
            EditLayerMachiningParameters(g);
            DrawParameterButton(false);
            code = EndGoOn;
            break;
        }
        }
        // The button row has no field cell to draw.
        if (r <= rows) DrawRow(r);
        DrawInfo();
    }
    // The tool needs a positive FrS or FrK and must pass the check of feed, plunge and number. FrS
    // and FrK are tested first because their sum is the size that the spacing is taken from.
    bool ToolUsable() const {
        const TToolRecord& t = Tool();
        return (t.FrS > 0 || t.FrK > 0) &&
               CheckToolValues(t, ToolNeedsFeed | ToolNeedsPlunge | ToolNeedsNumber) == 0;
    }
    // Place must come before the popup is opened, and the tool table must be read before DrawAll,
    // which already shows the tool's values and profile. Each way out of the loop leads to
    // ClosePopup.
    uint8_t Run() {
        Place();
        OpenPopup(popup);
        ReadToolTable(tools);
        DrawAll();
        SetArrowCursor();
        int row = 1;
        uint8_t code = EndGoOn;
        for (;;) {
            EditRow(row, code);
            // A screen state other than 0 ends the dialog as a cancel, before a press is looked
            // at.
            if (ScreenFrame.ScreenState != 0) {
                code = EndCancel;
                break;
            }
            const TRowPress press = TakePress(code, row);
            if (press.hit == TRowHit::Profile) ChooseTool();
            // Back from the parameters to the first row.
            if (!press.pressed && code == EndGoOn && row == kLayerRows) row = 1;
            if (code == EndCancel) break;
            // An unusable tool shows the error and then ends the dialog as a cancel, so the caller
            // does not mill with it.
            if (code == EndF1) {
                if (ToolUsable()) break;
                ShowError(GetText(508, -39));
                code = EndCancel;
                break;
            }
            // Accept and Down stop at row 8, so stepping does not run onto the button in row 9,
            // and Up stops at row 1. Unlike the Z-level dialog, this one does not wrap around.
            if (code == EndAccept || code == EndDown) row = std::min(row + 1, kLayerRows - 1);
            if (code == EndUp) row = std::max(row - 1, 1);
        }
        ClosePopup(popup);
        return code;
    }
};

// ---- 1785: the Z-level dialog -------------------------------------------------------------------

constexpr int kZLevelRows = 7;
constexpr int16_t kZLevelLabels[7] = {139, 1929, 2222, 2091, 2394, 2865, 2866};

// Like the layer dialog, it changes the settings behind its pointer directly, so s must be set
// before Run and the caller stores them just when the dialog was confirmed. The tool is no table
// entry: it is built from the line distance and the overlap, and it is rebuilt whenever row 1 has
// been edited.
struct TZLevelDialog : TRowDialogFrame {
    TZLevelMachining* s = nullptr;
    TToolRecord tool{};
    TChoiceOption yesNo[6];

    void Place() {
        x1 = 0, x2 = 448, y1 = 160, y2 = 319;
        title = GetText(2864, -39);
        // No picture lies above the rows here, so they start at 160 / 16 + 2 = 12.
        firstRow = At(y1 / 16 + 2);
        rows = kZLevelRows;
        fieldColumn = 22;
        fieldCells = 10;
        TRowDialogFrame::Place(10);
        YesNoOptions(yesNo);
        profile = TButtonRect{1, At(8 * 33), At(y1 + 30), At(x2 - 10), At(y2 - 10)};
    }
    // Row 3 shows the opposite of the stored flag: OneWay 0 appears as yes, meaning that lines run
    // both ways.
    Str255 CellText(int r) const {
        switch (r) {
        case 1:
            return FormatFloat(fieldCells, 3, s->LineDistance);
        case 2:
            return YesNoText(s->Connect == 'J' ? 'J' : 'N');
        case 3:
            return YesNoText(s->OneWay == 0 ? 'J' : 'N');
        case 4:
            return YesNoText(s->Contours == 'J' ? 'J' : 'N');
        case 5:
            return FormatFloat(fieldCells, 0, static_cast<float>(s->Directions));
        case 6:
            return FormatFloat(fieldCells, 3, s->ZStep);
        case 7:
            return GetText(s->Order == 1 ? 2868 : 2867, fieldCells);
        default:
            return Str255();
        }
    }
    void DrawRow(int r) const { DrawCell(r, CellText(r), false); }
    void RebuildTool() {
        BuildZLevelLaserTool(*s, tool);
        DrawProfile(&tool);
    }
    void DrawAll() {
        DrawFrame(true);
        for (int r = 1; r <= rows; ++r) {
            DrawLabel(r, GetText(kZLevelLabels[r - 1], -20));
            DrawRow(r);
        }
        DrawProfile(&tool);
    }
    // The tool width is not stored. It is worked out from distance and overlap for the dialog, and
    // the answers are turned back into a distance. With a distance of 0.08 and an overlap of 20
    // percent the width shown is 0.1, and confirming it gives (1 - 0.2) * 0.1 = 0.08 again.
    void AskWidth() {
        TDialogItem items[20];
        const float width = s->LineDistance / std::max(1 - s->Overlap / 100, 0.01f);
        SetDialogItem(items[0], GetText(2859, -39), 'S', width, 0.001f, 99.999f, 8, 3);
        SetDialogItem(items[1], GetText(518, -39), 'S', s->Overlap, 0, 99, 8, 0);
        ParamDialogHelp(GetText(2860, -39), items, 2, Str255(), 0, 0);
        if (DialogEndCode(items) == EndCancel) return;
        // The overlap is stored first, because the distance in the next step is worked out from
        // it.
        s->Overlap = std::clamp(items[1].value, 0.0f, 99.0f);
        s->LineDistance = std::clamp((1 - s->Overlap / 100) * items[0].value, 0.01f, 99.999f);
    }
    // The entry number is the number of directions itself. The directions share half a turn
    // evenly, so 3 of them lie 60 degrees apart at 0, 60 and 120. A closed menu without a choice
    // leaves the setting alone.
    void ChooseDirections() {
        const int entry = ChooseIconMenuEntry(
            GetText(2861, -39), At(8 * fieldColumn), At(16 * (TextRow(5) + 1)),
            {{GetText(2862, -39), "LaserIco"},
             {Str255("2 ") + GetText(2863, -20) + Str255(" [0\xB0/90\xB0]"), "LaserIco"},
             {Str255("3 ") + GetText(2863, -20) + Str255(" [0\xB0/60\xB0/120\xB0]"), "LaserIco"},
             {Str255("4 ") + GetText(2863, -20) + Str255(" [0\xB0/45\xB0/90\xB0/..]"), "LaserIco"},
             {Str255("5 ") + GetText(2863, -20) + Str255(" [0\xB0/36\xB0/72\xB0/..]"), "LaserIco"},
             {Str255("6 ") + GetText(2863, -20) + Str255(" [0\xB0/30\xB0/60\xB0/..]"), "LaserIco"}},
            s->Directions);
        if (entry >= 1 && entry <= 6) s->Directions = static_cast<uint8_t>(entry);
    }
    // Edits one row of the settings and leaves the end code for Run. Rows 2 and 3 act on each
    // other, so each of them also draws the other one.
    void EditRow(int r, uint8_t& code) {
        switch (r) {
        case 1: {
            float v = s->LineDistance;
            EditFloatFieldWidth(v, fieldColumn, TextRow(r), 99.999f, 0.01f, fieldCells, 3, code);
            s->LineDistance = v;
        }
            if (code == EndF2) {
                AskWidth();
                code = EndGoOn;
            }
            // The width of the laser tool depends on the line distance, so the tool and its
            // profile are made new after typing and after the width dialog alike.
            RebuildTool();
            break;
        case 2: {
            char v = s->Connect == 'J' ? 'J' : 'N';
            EditYesNoField(v, yesNo, fieldColumn, TextRow(r), code);
            s->Connect = v;
            // Separate lines run both ways.
            if (v == 'N') s->OneWay = 0;
            // Row 3 may have been changed by the rule above, and the redraw at the end covers just
            // the edited row.
            DrawRow(3);
            break;
        }
        case 3: {
            char v = s->OneWay == 0 ? 'J' : 'N';
            EditYesNoField(v, yesNo, fieldColumn, TextRow(r), code);
            s->OneWay = v == 'J' ? 0 : 1;
            // Lines all one way are not joined.
            if (v == 'N') s->Connect = 'N';
            DrawRow(2);
            break;
        }
        case 4: {
            char v = s->Contours == 'J' ? 'J' : 'N';
            EditYesNoField(v, yesNo, fieldColumn, TextRow(r), code);
            s->Contours = v;
            break;
        }
        case 5: {
            int16_t v = s->Directions;
            EditShortField(v, 6, 1, fieldCells, fieldColumn, TextRow(r), code);
            if (code == EndPgDn) v = At(v - 1);
            if (code == EndPgUp) v = At(v + 1);
            // Stepping can reach 0 or 7; the clamp comes before the narrowing to uint8_t and keeps
            // the count within 1 to 6, the range of the menu.
            s->Directions = static_cast<uint8_t>(std::clamp<int16_t>(v, 1, 6));
            if (code == EndF2) {
                ChooseDirections();
                code = EndGoOn;
            }
            break;
        }
        case 6: {
            float v = s->ZStep;
            EditFloatFieldWidth(v, fieldColumn, TextRow(r), 99.999f, 0.001f, fieldCells, 3, code);
            s->ZStep = v;
        } break;
        // Row 7 has no text field; the menu opens as soon as the row is reached. Its entries 1 and
        // 2 stand for the orders 0 and 1.
        default: {
            const int entry = ChooseIconMenuEntry(
                GetText(2869, -39), At(8 * fieldColumn), At(16 * (TextRow(7) + 1)),
                {{GetText(2870, -39), "LaserIco"}, {GetText(2871, -39), "LaserIco"}},
                s->Order == 1 ? 2 : 1);
            if (entry == 1) s->Order = 0;
            if (entry == 2) s->Order = 1;
            // The menu leaves no end key, so the code the row was entered with decides. Coming up
            // from below goes on upwards, and anything else counts as Accept; otherwise the loop
            // would stay here and open the menu again.
            code = code == EndUp ? EndUp : EndAccept;
            break;
        }
        }
        DrawRow(r);
    }
    uint8_t Run() {
        Place();
        OpenPopup(popup);
        // Built before DrawAll, which draws the profile from this tool.
        BuildZLevelLaserTool(*s, tool);
        DrawAll();
        SetArrowCursor();
        int row = 1;
        uint8_t code = EndGoOn;
        for (;;) {
            EditRow(row, code);
            if (ScreenFrame.ScreenState != 0) {
                code = EndCancel;
                break;
            }
            TakePress(code, row);
            if (code == EndCancel || code == EndF1) break;
            // The rows form a ring: row 7 goes on to row 1, and Up from row 1 leads to row 7.
            if (code == EndAccept || code == EndDown) row = row < kZLevelRows ? row + 1 : 1;
            if (code == EndUp) row = row > 1 ? row - 1 : kZLevelRows;
        }
        ClosePopup(popup);
        return code;
    }
};

// ---- The machining ------------------------------------------------------------------------------

// The work files of a level run, kept alive for it.
struct TLevelFileNames {
    Str255 bitmap = Work(kScanBitmapFile), swap = Work(kScanWorkBitmapFile),
           contours = Work(kVekAR2), kept = Work(kVekAR1), work3 = Work(kVekAR3),
           work4 = Work(kVekAR4), ringSource = Work(kVekAR11), ringWork = Work(kVekAR8),
           rings = Work(kVekAR10), boundary = Work(kVekAR12), hatchIn = Work(kVekH2R0),
           hatchOut = Work(kVekH2R1), band = Work(kHatchBandLinesFile);
};

// Called back by the level engine. The numbers are trimmed of their padding, so level 2 of 5 at
// 1.5 mm ends in "2/5 1.500mm".
void ShowLevelStatus(int32_t level, int32_t levels, float depth) {
    const std::string text = TrimTrailingSpaces(GetText(851, 15).view()).str() + " " +
                             std::to_string(level) + "/" + std::to_string(levels) + " " +
                             TrimLeadingBlanks(FormatFloat(0, 3, depth).view()).str() + "mm";
    ShowStatusMessage(1, Str255(text), kRowCellActive, kRowCellText);
}

// The old backup is deleted first so that the rename finds the name free. If there is no reduced
// relief, no backup is left either, so an old one cannot be taken for the new.
void MoveReducedReliefToBackup() {
    const Str255 reduced = Work(kRelief1File), backup = Work(kRelief1BackupFile);
    DeleteFileIfExistsQ(backup.view());
    if (FileExistsQ(reduced.view())) RenameFileQ(reduced.view(), backup.view());
}

// The level engine on the prepared relief, as the program calls it: the scan settings loaded
// and kept, the level shown, Esc asked, the error left pending.
void RunReliefLevels(const Str255& relief, const Str255& output, const TReliefLayerEdit& edit,
                     const TReliefHeader& header, const TExtentsPair& extents, float spacing) {
    LoadScanSettings();
    // A one-bit slice, traced along its pixel edges.
    ScanState.ScanTraceStyle = 2;
    ScanState.ScanTraceOption = 2;
    // The file list below holds views into these strings and into frame, so both must stay in
    // place until the engine has returned.
    const TLevelFileNames n;
    Str255 frame;
    GetFrameFileName(frame);
    // A frame file of three records or fewer counts as no frame, and the engine then gets an empty
    // name.
    if (VectorFileRecordCountQ(frame.view()) <= 3) frame = Str255();
    const TReliefLevelFiles files{.Relief = relief.view(),
                                  .Bitmap = n.bitmap.view(),
                                  .Swap = n.swap.view(),
                                  .Contours = n.contours.view(),
                                  .Kept = n.kept.view(),
                                  .Work3 = n.work3.view(),
                                  .Work4 = n.work4.view(),
                                  .RingSource = n.ringSource.view(),
                                  .RingWork = n.ringWork.view(),
                                  .Rings = n.rings.view(),
                                  .BoundaryWork = n.boundary.view(),
                                  .HatchInput = n.hatchIn.view(),
                                  .HatchOutput = n.hatchOut.view(),
                                  .HatchBand = n.band.view(),
                                  .Frame = frame.view()};
    TReliefLevelSettings s;
    s.Letter = edit.Strategy;
    s.AddContours = edit.AddContours == 'J';
    s.Colour = kLevelColour;
    s.LevelCount = edit.Levels;
    s.Allowance = edit.Allowance;
    s.HatchAngle = edit.HatchAngle;
    // The spacing comes from the caller, which works it out from the tool without the allowance.
    s.Spacing = spacing;
    // Read from the stored settings, so a change made behind the dialog's parameter button already
    // counts in this run.
    s.WallAngle = ReadGroup<TGeneralSettings>().EntryAngle;
    s.Invert = Params.ReliefInvert != 0;
    s.TraceStyle = ScanState.ScanTraceStyle;
    s.TraceOption = ScanState.ScanTraceOption;
    ReadParamGroup(7, s.Correction);
    s.OnLevel = ShowLevelStatus;
    TScreenProgress progress;
    const TReliefLevelsResult r =
        MillReliefByLevels(output.view(), files, s, header, extents, progress);
    // The workspace shows what ended the run once the command is over.
    if (r.Error != ErrorCode::None) PutPendingError(r.Error);
    WriteBackScanSettings();
}

} // namespace

// Lets a large allowance widen the tool less than in full: up to 0.2 it counts whole, and just a
// quarter of the rest is added. An allowance of 0.5 gives 0.2 + 0.3 * 0.25 = 0.275, and 1.0 gives
// 0.4. Both parts meet at 0.2, so there is no jump.
float LayerToolAllowance(float a) {
    return a <= 0.2f ? a : 0.2f + (a - 0.2f) * 0.25f;
}

// Turns the choice of the parameter dialog into a cell size as a fraction of the line spacing. At
// a spacing of 0.8 choice 2 gives 0.025, choice 4 gives 0.08 and choice 6 gives 0.2. Choice 1
// gives 0 whatever the spacing, and values outside the list are treated like choice 6.
float LayerReductionCell(int16_t choice, float spacing) {
    switch (choice) {
    case 1:
        return 0;
    case 2:
        return spacing / 32;
    case 3:
        return spacing / 16;
    case 4:
        return spacing / 10;
    case 5:
        return spacing / 6;
    default:
        return spacing / 4;
    }
}

// Finds the beam width that yields the line distance at the given overlap: 0.08 at 20 percent is
// 0.08 / 0.8 = 0.1. The limit of 99 keeps the divisor at 0.01 or more, so a stored 100 cannot
// divide by zero.
void BuildZLevelLaserTool(const TZLevelMachining& s, TToolRecord& tool) {
    const float overlap = std::clamp(+s.Overlap, 0.0f, 99.0f);
    MakeLaserTool(tool, 0, s.LineDistance / (1 - overlap / 100));
}

// Makes a usable edit from stored data that may hold anything: numbers are clamped to the dialog's
// ranges and letters other than 'J' become 'N'. The unary plus passes a copy of the field, since
// std::clamp takes references.
TReliefLayerEdit LayerEditOfRole(const TReliefMillingRole& role) {
    TReliefLayerEdit e;
    e.Tool = std::clamp<int16_t>(+role.Tool, 0, kHighestTool);
    e.SpacingPercent = std::clamp<int16_t>(+role.StepPercent, 1, 999);
    e.Levels = std::clamp<int16_t>(+role.Layers, 1, kMaxLevels);
    e.Border = role.LayerSwitch1 == 'J' ? 'J' : 'N';
    e.AddContours = role.LayerSwitch2 == 'J' ? 'J' : 'N';
    // A NaN would pass through std::clamp unchanged, so it is tested for first. The angle then
    // becomes 0, and the allowance below becomes 0.5.
    e.HatchAngle =
        std::isfinite(role.HatchAngle) ? std::clamp(+role.HatchAngle, -360.0f, 360.0f) : 0.0f;
    e.Strategy = role.LayerSwitch3 == 'J' ? 'J' : 'N';
    e.Allowance =
        std::isfinite(role.LayerAllowance) ? std::clamp(+role.LayerAllowance, 0.0f, 1000.0f) : 0.5f;
    return e;
}

// The counterpart of LayerEditOfRole. It writes just the layer fields, so the rest of the role
// keeps its values, and it does not check ranges again.
void StoreLayerEdit(const TReliefLayerEdit& e, TReliefMillingRole& role) {
    role.Tool = e.Tool;
    role.StepPercent = e.SpacingPercent;
    role.Layers = e.Levels;
    role.LayerSwitch1 = e.Border;
    role.LayerSwitch2 = e.AddContours;
    role.HatchAngle = e.HatchAngle;
    role.LayerSwitch3 = e.Strategy;
    role.LayerAllowance = e.Allowance;
}

// On confirmation it changes g and stores the whole group, so g should have been read just before;
// a cancel does neither.
void EditLayerMachiningParameters(TGeneralSettings& g) {
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(1881, -39), 'S', std::clamp(+g.EntryAngle, 10.0f, 90.0f), 10,
                  90, 8, 3);
    SetDialogItem(items[1], GetText(3093, -39), 'A',
                  static_cast<float>(std::clamp<int16_t>(+g.ReliefReductionChoice, 1, 6)), 1, 6, 8,
                  0);
    items[1].list = std::make_unique<TDropDownList>();
    for (int k = 0; k < 6; ++k) items[1].list->entries[k] = GetText(At(3095 + k), 20).view();
    ShowParamDialog(GetText(2373, -39), items, 2);
    if (DialogEndCode(items) == EndCancel) return;
    g.EntryAngle = std::clamp(items[0].value, 10.0f, 90.0f);
    // The list answers with a float, which is rounded to the nearest choice. The limits are long
    // because std::lround returns long and std::clamp needs one type.
    g.ReliefReductionChoice = static_cast<int16_t>(std::clamp(std::lround(items[1].value), 1L, 6L));
    WriteGroup(g);
}

// The edit may already be changed when endCode is EndCancel, so the caller must look at the code
// before using it.
void EditReliefLayerMachining(TReliefLayerEdit& edit, const TReliefHeader& workRelief,
                              uint8_t& endCode) {
    TLayerDialog d;
    d.edit = &edit;
    d.relief = workRelief;
    endCode = ShowRowDialog([&] { return d.Run(); });
}

// Just F1 counts as confirmed. After false the settings may still have been changed and should be
// dropped.
bool EditReliefZLevels(TZLevelMachining& settings) {
    TZLevelDialog d;
    d.s = &settings;
    return ShowRowDialog([&] { return d.Run(); }) == EndF1;
}

// Prepares a reduced relief, offsets it by the tool and has the level engine mill it into layer
// file 0. The allowance widens the tool for the reduction, offset and border, and is taken off
// again before the line spacing is worked out. Each stage needs the one before it to have
// succeeded, and the steps at the end run in either case.
void MillReliefLayers() {
    PendingErrorCode = Code(ErrorCode::None);
    if (!CheckWorkReliefPresent()) return;
    TExtentsPair e{};
    const bool invert = Params.ReliefInvert != 0;
    if (!GetWorkReliefExtents(e, invert)) return;
    if (!CheckPathsBelowZero(e)) return;
    // Both heights are kept aside because the next two lines overwrite them. They move the range
    // to start at zero: heights from -5 to 0 become 0 to 5. An inverted relief has its signs
    // turned and its ends swapped instead, which here also gives 0 to 5.
    const float zmin = e.Min.Z, zmax = e.Max.Z;
    e.Min.Z = invert ? -zmax : 0;
    e.Max.Z = invert ? -zmin : zmax - zmin;
    const float depth = e.Max.Z;

    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    TReliefHeader work{};
    ReadWorkReliefHeader(work);
    TReliefLayerEdit edit = LayerEditOfRole(job.Role[0]);
    uint8_t endCode = EndCancel;
    EditReliefLayerMachining(edit, work, endCode);
    if (endCode == EndCancel) {
        RefreshGraphicsToolbar();
        ClearProgressBar();
        return;
    }
    // The job is read again after the dialog, so that the edit goes into the group as it is stored
    // now and not into the copy from before.
    job = ReadGroup<TReliefMillingJob>();
    StoreLayerEdit(edit, job.Role[0]);
    // The mark also serves as the offset mode for the tool growth and the relief offset below.
    job.Role[0].RecordMark = 2;
    WriteGroup(job);
    const int mode = job.Role[0].RecordMark;
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    RefreshGraphicsToolbar();
    // The old path layers are deleted just now, after the dialog was confirmed, so a cancel keeps
    // them.
    DeletePLayerFilesFrom(0);

    TToolRecord tool{};
    GetTool(edit.Tool, tool);
    const float v = LayerToolAllowance(edit.Allowance);
    // From here the tool is wider by the eased allowance, so the offset keeps the paths further
    // from the relief. The reduction cell is worked out from this wider tool too.
    tool.FrS += v;
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    ResultCode = 0;
    MakeReducedWorkRelief(LayerReductionCell(
        g.ReliefReductionChoice,
        PercentOfSum(tool.FrK, tool.FrS, static_cast<float>(edit.SpacingPercent))));
    int errorClass = TakeReliefErrorClass();
    TReliefHeader reduced{};
    // Goes on if the reduction reported no error class, no error is pending and the header of the
    // reduced relief can be read; its pitches are needed for the tool growth.
    if (errorClass == 0 && PendingErrorCode <= 0 && ReadReducedReliefHeader(reduced)) {
        // The offset reads the backup and writes under the reduced relief's own name, so the
        // reduced relief has to move out of the way first.
        MoveReducedReliefToBackup();
        // The growth for the grid pitch goes into a copy, because the border width and the line
        // spacing below must be worked out without it.
        TToolRecord grown = tool;
        float snr = grown.SnR, frs = grown.FrS;
        GrowByToolAllowance(snr, frs, mode, reduced.PitchX, reduced.PitchY);
        grown.SnR = snr;
        grown.FrS = frs;
        const Str255 backup = Work(kRelief1BackupFile), relief = Work(kRelief1File);
        OffsetReliefForToolCommand(backup.view(), relief.view(), mode, TToolShape::Of(grown));
        errorClass = TakeReliefErrorClass();
        if (errorClass == 0) {
            if (edit.Border == 'J') {
                // The border width is measured on the tool with the allowance still in it. The
                // bordered relief is first written to the backup name and then copied back, since
                // the engine reads the other file.
                TToolRecord measured = tool;
                const float w = ToolWidthAtDepth(measured);
                if (AddReliefBorder(TBorderMode::Fill, relief.view(), backup.view(), w, 0) ==
                    TReliefKernelError::None)
                    CopyFileBlocks(backup.view(), relief.view());
                // The milled area grows by the same width on each side, to match the widened
                // relief.
                e.Min.X -= w, e.Min.Y -= w, e.Max.X += w, e.Max.Y += w;
            }
            RedrawGraphicsToolbar();
            // The tool block has to stand in the layer file before the engine adds its paths.
            StartPLayerWithToolBlock(0, edit.Tool);
            // Takes the allowance off again, so that the line spacing follows the real tool size;
            // the offset relief already holds the allowance.
            tool.FrS -= v;
            RunReliefLevels(
                relief, PLayerFileName(0), edit, reduced, e,
                PercentOfSum(tool.FrK, tool.FrS, static_cast<float>(edit.SpacingPercent)));
        }
    }
    SetReliefPathViewValue(depth);
    ShowReliefMillingError(errorClass);
    RefreshGraphicsToolbar();
    ClearProgressBar();
}

// Slices the relief at Z steps and hatches each slice with a laser tool into layer file 0. During
// the run the working relief is replaced by a bordered one and the inversion is off; both are put
// back at the end. An early return added in between would leave them changed.
void MillReliefZLevels() {
    PendingErrorCode = Code(ErrorCode::None);
    if (!CheckWorkReliefPresent()) return;
    TZLevelMachining s = ReadGroup<TZLevelMachining>();
    if (!EditReliefZLevels(s)) return;
    WriteGroup(s);
    // The settings are stored before this test, so the input is kept even if the step is too small
    // to run. The negated form also stops on a NaN.
    if (!(s.ZStep > 0.001f)) return;
    const uint8_t invertBefore = Params.ReliefInvert;
    Params.ReliefInvert = 0;

    TToolRecord tool{};
    BuildZLevelLaserTool(s, tool);
    DeletePLayerFilesFrom(0);
    const Str255 output = PLayerFileName(0);
    // The layer file starts empty and gets its tool block first. The block and its position are
    // kept in block and start, because the extents are entered into it at the end.
    CreateEmptyFileQ(output.view());
    TToolBlock block{};
    int32_t start = 0;
    AppendToolBlock(output.view(), 0, tool, PathKindRelief, block, start);

    // Header and extents are read before the relief is moved away, so area covers the relief
    // without the border added below.
    TReliefHeader header{};
    ReadWorkReliefHeader(header);
    TExtentsPair area{};
    GetReliefHeaderExtents(header, area, false);
    MoveWorkReliefToBackup();
    const Str255 relief = Work(kWorkReliefFile), backup = Work(kWorkReliefBackupFile);
    // The border continues the edge heights so that the slices close along the relief's edges.
    AddReliefBorder(TBorderMode::ExtendEdges, backup.view(), relief.view(), 2 * header.PitchY, 0);
    PendingErrorCode = Code(ErrorCode::None);

    LoadScanSettings();
    const TLevelFileNames n;
    const TZLevelFiles files{.Relief = relief.view(),
                             .Bitmap = n.bitmap.view(),
                             .Swap = n.swap.view(),
                             .Contours = n.contours.view(),
                             .Work3 = n.work3.view(),
                             .Work4 = n.work4.view(),
                             .HatchInput = n.hatchIn.view(),
                             .HatchOutput = n.hatchOut.view(),
                             .HatchBand = n.band.view()};
    TZLevelSettings z;
    z.LineDistance = s.LineDistance;
    z.Connect = s.Connect == 'J';
    // Any value other than 0 counts as one way, in line with the dialog, which shows yes for both
    // ways at 0 alone.
    z.OneWay = s.OneWay != 0;
    z.Contours = s.Contours == 'J';
    z.Directions = s.Directions;
    z.ZStep = s.ZStep;
    z.Order = s.Order;
    // Called back for each slice. Besides showing the count, it tells the engine through its
    // result whether the disk space check came back with 0.
    z.OnLayer = [](int32_t layer, int32_t layers) {
        ShowBarInfoText(Str255("layer " + std::to_string(layer) + "/" + std::to_string(layers)));
        return CheckDiskSpace(kLayerDiskMiB) == 0;
    };
    // Gives the slices shades along the grey ramp by their number. The ramp's base is added after
    // rounding, and the clamp keeps the colour within 0 to 255 before it is narrowed to 16 bits.
    z.LayerColour = [](int32_t layer, int32_t layers) {
        const double grey = std::round((layer + 1) * GreyScaleFactor(layers + 3, 0));
        return static_cast<int16_t>(std::clamp(grey + Display.GreyRampBase, 0.0, 255.0));
    };
    TScreenProgress progress;
    const TZLevelResult r =
        MillReliefZLevelsIn(output.view(), files, z, area, header.PitchX, header.PitchY, progress);
    if (r.Error != ErrorCode::None) PutPendingError(r.Error);

    // Brings back the relief without the border, whether the run was finished or ended by an
    // error.
    RestoreWorkReliefBackup();
    WriteBackScanSettings();
    TExtentsPairH2R box{};
    box.Min = {OpMove, area.Min.X, area.Min.Y};
    box.Max = {OpMove, area.Max.X, area.Max.Y};
    // The box is entered into the tool block written at the start, with the X and Y limits of the
    // relief without its border.
    PatchToolBlockAtEnd(output.view(), box, block, start);
    SetReliefPathViewValue(area.Max.Z);
    Params.ReliefInvert = invertBefore;
    // Shows the count the engine reports, so after an early end it is the number of layers done
    // and not the number planned.
    ShowBarInfoText(Str255(std::to_string(r.LayersDone) + " layers finished"));
}

} // namespace vumo
