/*
 * Runs the commands that turn, cut, frame and limit the working relief. The menus dispatch to
 * functions that first ask the user and then, with nothing left to cancel, move the relief to its
 * backup and let a kernel write the new one under the old name. When a kernel fails, the backup is
 * put back. The depth limit works differently: it loads the whole grid, changes it in memory and
 * writes it back. Levels are handled in millimetres as the user sees them and become Z steps only
 * just before the work, with the shown offset taken off again.
 */
#include "relief/core/ReliefLimitMenus.h"
#include "relief/core/ReliefCoreServices.h"

#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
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
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HStepper_live.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefFilters.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// Numbers for ShowErrorByNumber. The first also answers a cut that kept no points and a depth
// limit asked for on a float grid.
constexpr uint16_t kNoRelief = 42, kWriteError = 8;

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

// Heights are shown and entered with the Z offset when the user asked for absolute heights.
float ShownOffset(const TReliefHeader& h) {
    // Whoever adds this offset for display must subtract it before turning a level into steps.
    // With a Z offset of 2 and a Z step of 0.01, height 300 is shown as 5 mm, and (5 - 2) / 0.01
    // gives 300 again.
    return Params.ReliefInvert != 0 ? h.ZOffset : 0.0f;
}

// Each kernel run gets a fresh progress object that asks CheckEscCancel, which is how a kernel
// comes to return Cancelled.
TScreenProgress RowProgress() {
    return TScreenProgress(CheckEscCancel, TProgressBar::Whole);
}

void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

// A kernel that failed after the working relief became the undo copy: the user is told, and the
// relief comes back from that copy so that a relief is always left to work on.
void FailedFromBackup(TReliefKernelError e) {
    if (e == TReliefKernelError::NothingToCut) {
        ShowErrorByNumber(kNoRelief);
    } else if (e != TReliefKernelError::Cancelled) {
        ShowErrorByNumber(kWriteError);
        PendingErrorCode = Code(ErrorCode::ChainPieceLeftOver); // not written whole
    }
    // Done after a silent cancel too: the relief was moved to the backup before the kernel
    // started, so the file under its own name cannot be relied on in any of these cases.
    RestoreWorkReliefBackup();
}

// ReliefLimitsMenu calls this once the chosen entry has returned, whether or not the user
// cancelled inside it, so a line records the choice and not a change of the relief.
void Journal(TLanguageWord label) {
    WriteLogEntry(static_cast<uint16_t>(Program.CurrentCommand),
                  std::string(FormatTime().view()) + " " + LanguageWord(label).str());
}

} // namespace

// ---- Rotate and mirror --------------------------------------------------------------------------

void ReliefRotateMenu() {
    if (!WorkReliefValid()) return;
    const Str255 turn = Text(784, 20);
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = Text(1007, 16).view();
    // The order is fixed by the switch below: menu.result counts from 1, and results 1 to 4 are
    // cast straight to TReliefTransform. An entry inserted among the first four would select the
    // wrong transform.
    const Str255 texts[7] = {Text(785, 20),     Text(786, 20),     Text(1210, 20), Text(2454, 20),
                             turn + " +90\xF8", turn + " -90\xF8", Text(1154, 29)};
    static constexpr const char* kKeys[7] = {"TeModZe",  "TeModMi",  "SpiegelnZ", "SpiegelnZ",
                                             "drehep90", "drehem90", "HILFE_W"};
    for (int i = 0; i < 7; ++i) {
        menu.texts[i] = texts[i].view();
        menu.keys[i] = kKeys[i];
        menu.states[i] = i == 0 ? 2 : i == 6 ? 34 : 1;
    }
    ShowIconMenu(menu);
    const int entry = menu.result;
    WaitMouseRelease();
    switch (entry) {
    case 1:
    case 2:
    case 3:
    case 4:
        // The transform keeps its own undo step: one step per change.
        TransformRelief(WorkReliefName().str(), static_cast<TReliefTransform>(entry));
        break;
    case 5:
    case 6:
        // RotateWorkRelief keeps no undo step itself, unlike TransformRelief, so it has to be
        // taken here, before the relief is moved to its backup.
        SaveReliefUndo();
        RotateWorkRelief(entry == 5);
        break;
    case 7:
        SharedDialogs.ShowHelpTopic(1738);
        break;
    default:
        break;
    }
}

void TransformRelief(std::string_view fileName, TReliefTransform type) {
    SaveReliefUndo();
    // Compared as plain text: the same file named with another path spelling takes the branch for
    // other files, without the work backup and the redraw.
    const bool work = fileName == WorkReliefName().str();
    std::string source;
    if (work) {
        BackupWorkRelief();
        source = WorkReliefBackupName().str();
    } else {
        source = BackupFileName(fileName).str();
        // The kernel reads one file while writing the other, so the original has to give up its
        // name first. On failure the rename is reversed below.
        RenameFileIfExists(fileName, source);
    }
    TScreenProgress progress = RowProgress();
    const TReliefKernelError e = TransformReliefFile(source, fileName, type, progress);
    if (e != TReliefKernelError::None) {
        if (work) {
            FailedFromBackup(e);
        } else {
            ShowErrorByNumber(kWriteError);
            PendingErrorCode = Code(ErrorCode::ChainPieceLeftOver); // not written whole
            RenameFileIfExists(source, fileName);
        }
    }
    if (work) RedrawFile(Str255(), kReliefView);
}

// The caller must have saved the undo step. The view is drawn again after a failure as well, since
// by then the relief has been restored from the backup.
void RotateWorkRelief(bool positive) {
    BackupWorkRelief();
    TScreenProgress progress = RowProgress();
    const TReliefKernelError e =
        RotateReliefFile(WorkReliefBackupName().str(), WorkReliefName().str(), positive, progress);
    if (e != TReliefKernelError::None) FailedFromBackup(e);
    RedrawFile(Str255(), kReliefView);
}

// ---- Limits -------------------------------------------------------------------------------------

void ReliefLimitsMenu(int callerFlag) {
    if (!WorkReliefValid()) return;
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = Text(959, 10).view();
    menu.picture = Str255("ReliefGrenzen");
    menu.pictureWidth = menu.pictureHeight = 40;
    // Only two of the eleven lines are filled, the rest stay empty. The menu keeps a pointer to
    // this array, so it must live until ShowIconMenu has returned.
    ShortString<39> explanation[11] = {Text(2186).view(), Text(2187).view()};
    menu.extraLines = &explanation;
    // The position in this table plus one is the case number in the switch below, so both have to
    // change together.
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {
        {1211, "Auszug"}, {1212, "RandAdd"}, {1213, "GrenzeOben"}, {1214, "GrenzeUnten"}};
    for (int i = 0; i < 4; ++i) {
        menu.texts[i] = Text(kEntries[i].text, 20).view();
        menu.keys[i] = std::string(kEntries[i].key);
        menu.states[i] = i == 0 ? 2 : 1;
    }
    ShowIconMenu(menu);
    // The button that chose the entry has to be up before the entry runs, because the cut-out and
    // the two height limits go on to take a point with the mouse.
    WaitMouseRelease();
    switch (menu.result) {
    case 1:
        ExtractReliefRect();
        Journal(kWordCutOutXY);
        break;
    case 2:
        ReliefBorderDialog(callerFlag);
        Journal(kWordAddBorder);
        break;
    case 3:
        LimitReliefHeight(2);
        Journal(kWordUpperLimit);
        break;
    case 4:
        LimitReliefHeight(3);
        Journal(kWordLowerLimit);
        break;
    default:
        break;
    }
}

void ExtractReliefRect() {
    TH2RRecord rect[2];
    uint8_t accepted = 0;
    InputPointByMouse(rect, accepted);
    if (!accepted) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    // Every grid point inside the rectangle, its edges included, is kept.
    const TGridIndexBox box = GridBoxInside(h, TExtentsPairH2R{rect[0], rect[1]});
    // All exits that leave the relief alone lie above this line. The undo step comes first, while
    // the relief is still under its own name.
    SaveReliefUndo();
    DeleteFeatureReliefFiles();
    BackupWorkRelief();
    const TReliefKernelError e =
        CutOutReliefRect(WorkReliefBackupName().str(), WorkReliefName().str(), box, true, false);
    // A rectangle for which the kernel reports NothingToCut ends here with message 42, and the
    // uncut relief comes back.
    if (e != TReliefKernelError::None) FailedFromBackup(e);
    RedrawWorkArea();
}

void ReliefBorderDialog(int callerFlag) {
    if (!WorkReliefValid()) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    // Only the relief workspace (flag 0) shows heights with the Z offset; for other callers the
    // offset is 0 and the subtraction at the end changes nothing.
    const float offset = callerFlag == 0 ? ShownOffset(h) : 0.0f;
    const float lowest = float(h.MinHeight) * h.ZStep + offset;
    // Keeps the limits of the height field in order even when the header holds a maximum below its
    // minimum.
    const float highest = std::max(float(h.MaxHeight) * h.ZStep + offset, lowest);
    TDialogItem items[20];
    SetDialogItem(items[0], Text(1751), 'S', 0, 0, 9999.999f, 8, 3);
    SetDialogItem(items[1], Text(1752), 'B', 0, 0, 1, 5);
    SetDialogItem(items[2], Text(1753), 'S', lowest, lowest, highest, 8, 3);
    ParamDialogHelp(Text(1750), items, 3, Str255("RelRandBild"), 192, 63);
    // A border width of 0 is treated like a cancel, so no undo step is spent on it.
    if (DialogEndCode(items) == EndCancel || items[0].value <= 0) return;
    DeleteFeatureReliefFiles();
    // ApplyReliefBorder returns at once while an error is pending, so one left from earlier work
    // has to be cleared first.
    PendingErrorCode = Code(ErrorCode::None);
    // The switch comes back as a float of 0 or 1, hence the test at one half. The height goes on
    // without the shown offset: 5 entered with an offset of 2 passes 3 mm.
    ApplyReliefBorder(items[1].value >= 0.5f ? TBorderMode::ExtendEdges : TBorderMode::Fill,
                      items[0].value, items[2].value - offset);
}

void ApplyReliefBorder(TBorderMode mode, float widthMm, float heightMm) {
    if (PendingErrorCode != 0) return;
    SaveReliefUndo();
    BackupWorkRelief();
    const TReliefKernelError e = AddReliefBorder(mode, WorkReliefBackupName().str(),
                                                 WorkReliefName().str(), widthMm, heightMm);
    // Handled apart from the other failures because it has its own message and sets no pending
    // error; the relief is restored all the same.
    if (e == TReliefKernelError::TooLarge) {
        ShowErrorByNumber(27);
        RestoreWorkReliefBackup();
    } else if (e != TReliefKernelError::None) {
        FailedFromBackup(e);
    }
    RedrawWorkArea();
}

void LimitReliefHeight(int mode) {
    int16_t height = 0, grey = 0;
    // The pick keeps the undo step of the limit.
    if (!PickReliefHeight(height, grey, false, Params.ReliefInvert != 0)) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const float offset = ShownOffset(h);
    // The slider starts one step above the picked point: height 300 at a Z step of 0.01 and no
    // offset starts at 3.01 mm. An upper limit left there keeps the picked height itself.
    float level = float(height + 1) * h.ZStep + offset;
    // On a cancel no backup has been made yet, so there is nothing to restore; the redraw only
    // removes the preview from the view.
    if (!ReliefLevelPicker(level, mode, h, offset + h.ZStep * float(h.MinHeight),
                           offset + h.ZStep * float(h.MaxHeight))) {
        DrawWorkRelief();
        DrawCommandBar();
        return;
    }
    // Back from shown millimetres to Z steps: 5 mm with an offset of 2 and a step of 0.01 gives
    // 300. The rounding absorbs the small float error of the way there.
    const int32_t l = RoundClamped<int32_t>((double(level) - offset) / h.ZStep);
    BackupWorkRelief();
    TScreenProgress progress = RowProgress();
    // The limit replaces one end of the header's range and the other end stays: mode 2 keeps
    // MinHeight up to l, any other mode l up to MaxHeight.
    const TReliefKernelError e =
        mode == 2 ? ClampReliefHeights(WorkReliefBackupName().str(), WorkReliefName().str(),
                                       h.MinHeight, false, l, progress)
                  : ClampReliefHeights(WorkReliefBackupName().str(), WorkReliefName().str(), l,
                                       false, h.MaxHeight, progress);
    if (e != TReliefKernelError::None) FailedFromBackup(e);
    RedrawWorkArea();
    DrawCommandBar();
}

void ShowLevelRange(float lowest, float highest) {
    ShowPrompt(Str255("Max=" + FormatFixed(highest, 3) + "  Min=" + FormatFixed(lowest, 3)));
}

bool ReliefLevelPicker(float& level, int mode, const TReliefHeader& h, float lowest,
                       float highest) {
    // std::clamp below needs its lower bound not to exceed the upper one, so a reversed range is
    // collapsed to a single level.
    highest = std::max(highest, lowest);
    const float offset = ShownOffset(h);
    TReliefGrid grid;
    // The grid is loaded once for all preview pictures. If it cannot be loaded or holds floats,
    // the picker still works, only without a picture; the threshold view (mode below 0) needs no
    // grid.
    const bool preview =
        mode >= 0 && LoadAnyReliefGrid(WorkReliefName().str(), grid) == TReliefLoadError::None &&
        !IsFloatGrid(grid.Header);
    auto show = [&](float value) {
        if (mode < 0) {
            DrawReliefHeightThreshold(value);
            return;
        }
        if (!preview) return;
        // The relief as the limit would leave it: the cut heights drawn at the extreme grey.
        const int32_t l = RoundClamped<int32_t>((double(value) - offset) / h.ZStep);
        // Each picture starts from a fresh copy of the loaded grid. Changing the grid itself would
        // leave points cut after the slider moved back.
        TReliefGrid shown = grid;
        for (std::vector<int16_t>& row : shown.Rows)
            for (int16_t& v : row) {
                // Empty points are no heights: without this test a lower limit would fill them in
                // the preview.
                if (v <= kEmptyReliefHeight) continue;
                // In a relief of 0 to 400 with the level at 250, mode 2 draws a height of 260 as
                // 400 and leaves 240 alone; mode 3 draws 240 as 0 and leaves 260 alone.
                if (mode == 2 && v >= l) v = h.MaxHeight;
                if (mode == 3 && v <= l) v = h.MinHeight;
            }
        const TReliefHeader& g = grid.Header;
        // The box runs from the first to the last grid point, one pitch less than the count: 101
        // columns at 0.5 mm span 50 mm. The grey range is the uncut relief's, so the greys do not
        // shift as the level moves.
        DrawReliefGreyInBox(shown, g.OriginX, g.OriginY,
                            g.OriginX + float(g.Columns - 1) * g.PitchX,
                            g.OriginY + float(g.Rows - 1) * g.PitchY, h.MinHeight, h.MaxHeight);
    };
    ShowLevelRange(lowest, highest);
    TStepperBox box;
    // Needed for a pick at the very top, where LimitReliefHeight passes a level one step above the
    // highest point.
    box.value = std::clamp(level, lowest, highest);
    box.minimum = lowest;
    box.maximum = highest;
    box.decimals = 3;
    // Fifty steps cover the range; a flat relief gets a small fixed step so that it is never 0.
    const float step = highest > lowest ? (highest - lowest) / 50 : 0.001f;
    box.step = step;
    OpenStepperBoxTitled(static_cast<int16_t>(Win.ScreenMaxX / 8 - 22), 5, Text(1736, 20), box);
    // Set once more after opening, so that the step used in the run is this one whatever the
    // opening did to it.
    box.step = step;
    show(box.value);
    float shown = box.value;
    RunStepperBoxLive(box, shown, [&](float& v) { show(v); });
    ClosePopup(box.popup);
    // Leaves the caller's level as it was.
    if (box.result == 3) return false;
    // Typed text takes precedence over the slider and is held to the same limits. An expression
    // that does not evaluate leaves the slider's value standing.
    if (box.entryText.Length() > 0) {
        int16_t error = 0;
        const float typed = EvaluateExpression(box.entryText.view(), error);
        if (error == 0) box.value = std::clamp(typed, lowest, highest);
    }
    level = box.value;
    return true;
}

// ---- Depth limit and threshold ------------------------------------------------------------------

void ReliefDepthLimitMenu() {
    if (!WorkReliefValid()) return;
    const Str255 depth = Text(3953, 19);
    const int entry =
        ChooseIconMenuEntry(Text(3951, 19), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 80),
                            {{depth + " mm", nullptr}, {depth + " %", nullptr}}, 1);
    WaitMouseRelease();
    if (entry == 1 || entry == 2) ReliefDepthLimit(entry == 2);
}

void ReliefDepthLimit(bool percent) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    // The span below is computed from whole Z steps, which a float grid does not have.
    if (IsFloatGrid(h)) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    // The Z offset is left out on purpose: a depth is a difference between heights, so it would
    // cancel out.
    const float zmin = float(h.MinHeight) * h.ZStep, zmax = float(h.MaxHeight) * h.ZStep;
    const float span = zmax - zmin;
    float depth = 0;
    uint8_t code = 0;
    if (percent) {
        float value = 100;
        SidePanelStepperDialog(Text(1736), Text(3952, 19), Str255("Max.: 100%"), 0, value, 5, 100,
                               5, code);
        // Percent of the relief's full height: 25 % of a span of 8 mm is a depth of 2 mm.
        depth = value / 100 * span;
    } else {
        float value = span;
        // The dialog opens again after each code above 3, starting from the value reached so far.
        // Its lower bound is 0.1 mm, or the span itself in a flatter relief, so that the bounds
        // never cross.
        do {
            SidePanelStepperDialog(Text(1736), Text(3952, 19),
                                   Str255("Max.: " + FormatFixed(span, 3) + "mm"), 0, value,
                                   std::min(0.1f, span), span, StepForValue(span), code);
            float picked = 0;
            // A height picked on the relief: the depth reaches down to it.
            if (code == 9 && PickHeightFromRelief(false, false, picked))
                value = std::clamp(zmax - picked, std::min(0.1f, span), span);
        } while (code > 3);
        depth = value;
    }
    // Nothing has been saved or written up to here, so a cancel can simply leave.
    if (code == EndCancel) return;
    SaveReliefUndo();
    TReliefGrid grid;
    if (LoadAnyReliefGrid(WorkReliefName().str(), grid) != TReliefLoadError::None) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    // The depth is measured down from the top: the level lies that far below the highest point.
    LimitReliefGridDepth(grid, zmax - depth);
    if (!WriteAnyReliefGrid(grid, WorkReliefName().str(), false)) {
        ShowErrorByNumber(kWriteError);
        return;
    }
    // The cut may have removed the lowest heights, so the range in the header has to be found anew
    // before the relief is drawn.
    RescanReliefRange(WorkReliefName().str());
    DrawWorkRelief();
    DrawCommandBar();
}

void ShowReliefHeightThreshold() {
    if (!WorkReliefValid()) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const float offset = ShownOffset(h);
    // The level starts at the relief's top, which is also the upper end of the slider.
    float level = float(h.MaxHeight) * h.ZStep + offset;
    const float top = level;
    // The result is ignored because the level is only looked at; the redraw then removes the
    // threshold picture.
    ReliefLevelPicker(level, -1, h, offset + h.ZStep * float(h.MinHeight), top);
    DrawWorkRelief();
}

} // namespace vumo
