/*
 * Runs the height filters and the background combinations of the working relief, each behind a
 * menu entry or command. A typical filter first puts the relief into the backup file, then reads
 * from the backup and writes the result under the working name, so a failed or cancelled run can
 * be taken back from the backup. Kernel errors go through one helper that restores the relief,
 * while the tool offsets report an error class that is asked for right after the call. The
 * two-pass correction filter and emboss also use helper files, and emboss builds on the backup
 * that the arc limit leaves behind.
 */
#include "relief/workspace/ReliefFilterMenus.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefFilters.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/machining/ToolOffset.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// Message numbers: 42 and 8 go to ShowErrorByNumber, while 3178 is a text number for ShowInfo.
constexpr uint16_t kNoRelief = 42, kNoWorkRelief = 3178, kWriteError = 8;
// The error the correction filter leaves when an offset failed.
constexpr int16_t kFilterFailed = 10;
// The difference menu's title and its four entries.
constexpr int16_t kDifferenceTitle = 5405, kDifferenceFirst = 5406;

// GetText gets the length negated here, so callers can write plain positive lengths.
Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

void Redraw() {
    RedrawFile(Str255(), kReliefView);
}
void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

// Each kernel call gets a new progress object; its Esc check is what lets a run end with the error
// Cancelled.
TScreenProgress RowProgress() {
    return TScreenProgress(CheckEscCancel, TProgressBar::Whole);
}

// A filter that failed after the working relief became the undo copy: the relief comes back from
// that copy, so that one is always left to work on; a cancel is no error.
bool Succeeded(TReliefKernelError e) {
    if (e == TReliefKernelError::None) return true;
    if (e == TReliefKernelError::Cancelled) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
    } else {
        ShowErrorByNumber(kWriteError);
    }
    CopyFileBlocks(WorkReliefBackupName().view(), WorkReliefName().view());
    return false;
}

// False means the header could not be read; the callers then leave before they have touched a
// file.
bool WorkReliefHeader(TReliefHeader& h) {
    return ReadReliefFileHeader(WorkReliefName().view(), h);
}

} // namespace

// Reads the stored group over the defaults and repairs the three filter fields; the other fields
// come back as stored. The size test is written negated so that a NaN, which fails every
// comparison, also falls back to 0.1.
TDraftSettings ReadDraftSettings() {
    TDraftSettings s;
    ReadParamGroup(kDraftSettingsGroup, s);
    // A group never written holds zeros: the size and mode then take their defaults.
    if (!(s.FilterSize >= 0.01f && s.FilterSize <= 10.0f)) s.FilterSize = 0.1f;
    // Just the modes 2 and 3 are accepted, so a stored 0 becomes 2.
    if (s.OffsetMode != 2 && s.OffsetMode != 3) s.OffsetMode = 2;
    if (s.FilterTool > 1) s.FilterTool = 0;
    return s;
}

void WriteDraftSettings(const TDraftSettings& settings) {
    WriteParamGroup(kDraftSettingsGroup, settings);
}

// The size is halved for the cutter radius in both forms, but the ball takes it whole. With size
// 0.4 the cutter radius is 0.2, and the ball radius is 0.4 or the flat tip radius 0.2.
TToolShape CorrectionFilterTool(uint8_t choice, float size) {
    TToolShape tool;
    tool.CutterRadius = size / 2;
    if (choice == 1)
        tool.BallRadius = size;
    else
        tool.TipRadius = size / 2;
    return tool;
}

// ---- The filter menu ----------------------------------------------------------------------------

void ReliefFilterMenu() {
    // Checked before the menu opens, because the entries below go on to copy and rewrite the
    // working file.
    if (!IsReliefFileValid(WorkReliefName().view())) {
        ShowInfo(Text(kNoWorkRelief));
        return;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = Text(1347, 20).view();
    // The menu stores just the address of this array, so it has to live until ShowIconMenu has
    // returned.
    ShortString<39> explanation[11] = {Text(2460).view(), Text(2461).view(), Text(2462).view()};
    menu.extraLines = &explanation;
    // Entries 3 and 4 share text 1350; the added text 1047 tells the larger kernel from the
    // smaller one. The order of texts and keys must match the cases of the switch below, where
    // entry 1 is index 0.
    const Str255 texts[10] = {Text(1348, 20),        Text(1349, 20),
                              Text(1350, 20),        Text(1350, 20) + " " + Text(1047, 16),
                              Text(2435, 20),        Text(1971, 20),
                              Text(1976, 20) + " 1", Text(1976, 20) + " 2",
                              Str255("emboss"),      Text(1154, 29)};
    static constexpr const char* kKeys[10] = {
        "BAHNGLAE",   "BAHNGLAE",   "RelFiltern",   "RelFiltern", "RelFiltern",
        "RelFiltern", "RelFiltern", "STL3DSystems", "BAHNGLAE",   "HILFE_W"};
    for (int i = 0; i < 10; ++i) {
        menu.texts[i] = texts[i].view();
        menu.keys[i] = kKeys[i];
        menu.states[i] = i == 9 ? 34 : 18;
    }
    ShowIconMenu(menu);
    WaitMouseRelease();
    const int entry = menu.result;
    // The undo step is taken before the command runs, so it holds the relief from before the
    // filter, and it is taken even if the command's own dialog is then cancelled. Entry 10 shows
    // help and changes nothing, so it needs none.
    if (entry >= 1 && entry <= 9) SaveReliefUndo();
    switch (entry) {
    case 1:
        SpikeFilterCommand();
        break;
    case 2:
        MedianFilterCommand();
        break;
    case 3:
        SmoothWorkRelief(5);
        break;
    case 4:
        SmoothWorkRelief(7);
        break;
    case 5:
        RefineWorkRelief();
        break;
    case 6:
        CircleLimitCommand();
        break;
    case 7:
        SimpleCorrectionCommand();
        break;
    case 8:
        CorrectionFilterCommand();
        break;
    case 9:
        EmbossWorkRelief();
        break;
    case 10:
        HideMouseCursor();
        Cursor.CursorKind = 4;
        SharedDialogs.ShowHelpTopic(1741);
        break;
    default:
        break;
    }
}

// The pause leaves the count on the screen for a moment before the calling filter redraws the
// view.
void ShowChangedPointCount(int32_t count) {
    WriteCellText(1, 2, FormatFloat(0, 3, float(count)) + " " + Text(476), 274, 261);
    Delay(500);
}

// Takes the threshold from a dialog with one value in use; the other value slots are filled with
// the dummy variable.
void SpikeFilterCommand() {
    float value = 0.1f, unused = 0;
    uint8_t code = 0;
    EditValuesDialog(Text(470), Text(472, 29), value, Str255(), unused, Str255(), unused, Str255(),
                     unused, 1, code);
    // A value outside 0.01 to 10 ends the command like a cancel, before the backup is written; it
    // is not pulled into the range.
    if (code == EndCancel || value < 0.01f || value > 10.0f) return;
    BackupWorkRelief();
    TScreenProgress progress = RowProgress();
    const TReliefFilterResult r =
        RemoveReliefSpikes(WorkReliefBackupName().view(), WorkReliefName().view(), value, progress);
    if (!Succeeded(r.Error)) return;
    // The filter has altered heights, so the height range is scanned again before the relief is
    // drawn.
    RescanReliefRange(WorkReliefName().view());
    ShowChangedPointCount(int32_t(r.Changed));
    Redraw();
}

// Follows the same steps as the spike filter, but has no setting to ask for and so starts at once.
void MedianFilterCommand() {
    BackupWorkRelief();
    TScreenProgress progress = RowProgress();
    const TReliefFilterResult r =
        MedianFilterReliefFile(WorkReliefBackupName().view(), WorkReliefName().view(), progress);
    if (!Succeeded(r.Error)) return;
    RescanReliefRange(WorkReliefName().view());
    ShowChangedPointCount(int32_t(r.Changed));
    Redraw();
}

// The result of Succeeded can be dropped here: after a failure it has already put the old relief
// back, so the redraw shows a complete relief either way.
void SmoothWorkRelief(int kernelSize) {
    BackupWorkRelief();
    TScreenProgress progress = RowProgress();
    Succeeded(SmoothReliefFile(WorkReliefBackupName().view(), WorkReliefName().view(), kernelSize,
                               progress));
    Redraw();
}

void RefineWorkRelief() {
    BackupWorkRelief();
    // The grid changes its size: the generator caches no longer fit it.
    DeleteFeatureReliefFiles();
    TScreenProgress progress = RowProgress();
    Succeeded(
        RefineReliefFile(WorkReliefBackupName().view(), WorkReliefName().view(), 7, progress));
    Redraw();
}

// Turns the percentage into a radius through the grid pitch. The start value 25 gives (25 * 10 +
// 2) / 2 = 126 pitches, which is 12.6 mm at a pitch of 0.1 mm.
void CircleLimitCommand() {
    TReliefHeader h;
    if (!WorkReliefHeader(h)) return;
    float value = 25;
    uint8_t code = 0;
    StepperDialogFloat(Str255("1%..100%"), 6, value, 1, 100, 2, code);
    if (code == EndCancel) return;
    CircleLimitWorkRelief((value * 10 + 2) * h.PitchX / 2);
    Redraw();
}

// Leaves the unlimited relief in the backup and does not redraw. Emboss needs both: it subtracts
// the limited form from that backup and draws just its own result.
void CircleLimitWorkRelief(float radiusMm) {
    BackupWorkRelief();
    TScreenProgress progress = RowProgress();
    if (Succeeded(CircleLimitReliefFile(WorkReliefBackupName().view(), WorkReliefName().view(),
                                        radiusMm, progress)))
        RescanReliefRange(WorkReliefName().view());
}

// The percentage becomes a ball size of (value + 2) / 2 pitches, so the start value 10 gives 6
// pitches, or 0.6 mm at a pitch of 0.1 mm. The dialog comes before the header is read, and a
// cancel leaves the files alone.
void SimpleCorrectionCommand() {
    if (!CheckWorkReliefPresent()) return;
    float value = 10;
    uint8_t code = 0;
    StepperDialogFloat(Str255("1%..100%"), 6, value, 1, 100, 2, code);
    if (code == EndCancel) return;
    TReliefHeader h;
    if (!WorkReliefHeader(h)) return;
    OffsetWorkReliefByBall(2, (value + 2) * h.PitchX / 2);
    Redraw();
}

// The relief is renamed, not copied, so until the offset has written its target there is no
// working relief.
void OffsetWorkReliefByBall(int mode, float size) {
    RenameWorkReliefToBackup();
    OffsetReliefForToolCommand(WorkReliefBackupName().view(), WorkReliefName().view(), mode,
                               CorrectionFilterTool(1, size));
    // A failed offset may have left part of a target file. It is deleted first, which frees the
    // working name for renaming the backup back.
    if (TakeReliefErrorClass() != 0) {
        DeleteFileIfExists(WorkReliefName().view());
        RenameFileIfExists(WorkReliefBackupName().view(), WorkReliefName().view());
        return;
    }
    RescanReliefRange(WorkReliefName().view());
}

// Clears the pending error first, because RunCorrectionFilter skips its stages while one is set
// and the test after the run would take an old error for a new one. The confirmed settings are
// stored before the run and so are kept even if it fails.
void CorrectionFilterCommand() {
    if (!CheckWorkReliefPresent()) return;
    PendingErrorCode = Code(ErrorCode::None);
    TDraftSettings s = ReadDraftSettings();
    if (!CorrectionFilterDialog(s.FilterSize, s.OffsetMode, s.FilterTool)) return;
    WriteDraftSettings(s);
    RunCorrectionFilter(s.OffsetMode, s.FilterTool, true, s.FilterSize);
    // RunCorrectionFilter does not put the relief back itself. After a failure the working file
    // may hold the bordered relief, so the backup is copied over it.
    if (PendingErrorCode > 0) {
        CopyFileBlocks(WorkReliefBackupName().view(), WorkReliefName().view());
        Redraw();
    }
}

// Shows choice and mode as list positions starting at 1: choice 0 or 1 becomes 1 or 2, and mode 2
// or 3 becomes 1 or 2. The three references are written on confirmation, so a cancel leaves the
// caller's values as they were.
bool CorrectionFilterDialog(float& size, int16_t& mode, uint8_t& choice) {
    TDialogItem items[20];
    SetDialogItem(items[0], Text(2456), 'S', size, 0.01f, 10.0f, 8, 3);
    SetDialogItem(items[1], Text(2457), 'A', float(choice + 1), 1, 2, 8);
    items[1].list = std::make_unique<TDropDownList>();
    items[1].list->entries[0] = Text(2458, 8).view();
    items[1].list->entries[1] = Text(2459, 8).view();
    SetDialogItem(items[2], Text(2340), 'A', mode == 3 ? 2.0f : 1.0f, 1, 2, 8);
    items[2].list = std::make_unique<TDropDownList>();
    items[2].list->entries[0] = Text(1741, 8).view();
    items[2].list->entries[1] = Text(1728, 8).view();
    ParamDialogHelp(Text(1976, 20) + " 2", items, 3, Str255("RelKorrFilter"), 80, 180);
    if (DialogEndCode(items) == EndCancel) return false;
    size = std::clamp(items[0].value, 0.01f, 10.0f);
    choice = items[1].value >= 2 ? 1 : 0;
    mode = items[2].value >= 2 ? 3 : 2;
    return true;
}

namespace {

// One offset of the correction filter from file to file; a failure is shown and left in
// PendingErrorCode.
void OffsetWithFilterTool(int mode, uint8_t choice, std::string_view source,
                          std::string_view target, float size) {
    OffsetReliefForToolCommand(source, target, mode, CorrectionFilterTool(choice, size));
    const int errorClass = TakeReliefErrorClass();
    if (errorClass != 0) {
        ShowReliefMillingError(errorClass);
        PendingErrorCode = kFilterFailed;
    }
}

// Source and target are the same file, so the heights are turned over in place. A cancel counts as
// a failure too and sets kFilterFailed.
bool InvertInPlace(std::string_view file) {
    TScreenProgress progress = RowProgress();
    const TReliefKernelError e =
        TransformReliefFile(file, file, TReliefTransform::Invert, progress);
    if (e == TReliefKernelError::None) return true;
    PendingErrorCode = kFilterFailed;
    return false;
}

} // namespace

// Widens the relief by a border, offsets it, inverts it, offsets it again, inverts it back and
// cuts the border off. Each stage runs if no error is pending, so the caller has to clear
// PendingErrorCode first and restore the relief from the backup when it is set afterwards.
void RunCorrectionFilter(int mode, uint8_t choice, bool redraw, float size) {
    TReliefHeader before;
    // The old header is needed to the end: its lowest height fills the border and its columns and
    // rows set the size of the final cut.
    if (!WorkReliefHeader(before)) return;
    const Str255 helper = WorkFile(kRelief1File), helperBackup = WorkFile(kRelief1BackupFile);
    MoveWorkReliefToBackup();
    DeleteFeatureReliefFiles();
    // A border as wide as the filter at the lowest height keeps the tool off the relief's edge.
    const float floor = float(before.MinHeight) * before.ZStep;
    TReliefKernelError e = AddReliefBorder(TBorderMode::Fill, WorkReliefBackupName().view(),
                                           WorkReliefName().view(), size, floor);
    if (e != TReliefKernelError::None) PendingErrorCode = kFilterFailed;
    if (PendingErrorCode <= 0)
        OffsetWithFilterTool(mode, choice, WorkReliefName().view(), helper.view(), size);
    // The second offset runs over the inverted relief: it takes back what the first one added
    // wherever the tool reaches, and keeps the tool's shape in the corners it could not reach.
    if (PendingErrorCode <= 0 && InvertInPlace(helper.view()))
        OffsetWithFilterTool(mode, choice, helper.view(), helperBackup.view(), size);
    // The second inversion turns the heights the right way up again before the cut.
    if (PendingErrorCode <= 0 && InvertInPlace(helperBackup.view())) {
        TReliefHeader bordered;
        ReadReliefFileHeader(helperBackup.view(), bordered);
        // The border is the same on both sides, so half of the added cells lie on the left. If 100
        // columns grew to 120, left is 10 and the cut runs from column 10 to 109, both included.
        const int32_t left = (bordered.Columns - before.Columns) / 2;
        const int32_t top = (bordered.Rows - before.Rows) / 2;
        const TGridIndexBox box{left, top, left + before.Columns - 1, top + before.Rows - 1};
        e = CutOutReliefRect(helperBackup.view(), WorkReliefName().view(), box, true, false);
        if (e != TReliefKernelError::None)
            PendingErrorCode = kFilterFailed;
        else if (redraw)
            RedrawWorkArea();
    }
    // The helper files go on success and on failure alike.
    DeleteFileIfExists(helper.view());
    DeleteFileIfExists(helperBackup.view());
}

// Subtracts an arc-limited form of the relief from the relief itself, then rescales the result to
// the old height range. The slider value is a radius in pitches, so 50 at a pitch of 0.1 mm is 5
// mm.
void EmbossWorkRelief() {
    TReliefHeader h;
    if (!WorkReliefHeader(h)) return;
    // The range in mm is taken now, because the working file and its header are replaced below.
    const float before = float(float(h.MaxHeight - h.MinHeight) * h.ZStep);
    float value = 50;
    uint8_t code = 0;
    SliderDialogEx(6, Str255("emboss"), value, 50, 500, 50, 500, code);
    // Esc or the right button leave the relief as it is.
    if (code == EndCancel) return;
    CircleLimitWorkRelief(h.PitchX * value);
    if (PendingErrorCode > 0) return;
    // The backup holds the relief, the working relief its arc-limited form: the emboss is the
    // difference of the two.
    const Str255 smoothed = WorkFile(kRelief2File);
    // Any older file under this name is removed so that the rename finds it free. Moving the
    // limited relief away also frees the working name for the difference.
    DeleteFileIfExists(smoothed.view());
    RenameFileIfExists(WorkReliefName().view(), smoothed.view());
    TScreenProgress progress = RowProgress();
    const TReliefKernelError e = SubtractSmoothedRelief(
        WorkReliefBackupName().view(), smoothed.view(), WorkReliefName().view(), progress);
    if (!Succeeded(e)) {
        RedrawWorkArea();
        return;
    }
    TReliefHeader after;
    if (WorkReliefHeader(after)) {
        const float range = float(float(after.MaxHeight - after.MinHeight) * after.ZStep);
        // The embossed relief spans the height range it had before; a flat one keeps its step.
        if (range > 0 && std::fabs(range - before) >= 0.0005f) {
            // The stored heights stay as they are and just the step in the header changes. If the
            // difference spans 0.5 mm, the relief spanned 2 mm before and the step is 0.001, the
            // new step is 0.004 and the range is 2 mm again.
            after.ZStep = after.ZStep * before / range;
            WriteReliefHeaderInPlace(WorkReliefName().view(), after);
        }
    }
    RedrawWorkArea();
}

// ---- The difference menu ------------------------------------------------------------------------

void ReliefDifferenceMenu() {
    // The working relief is needed by all four entries; the background is checked later, since
    // entry 4 creates it.
    if (!IsReliefFileValid(WorkReliefName().view())) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(kDifferenceTitle, -39).view();
    for (int i = 0; i < 4; ++i) {
        menu.texts[i] = GetText(int16_t(kDifferenceFirst + i), -39).view();
        menu.states[i] = i == 0 ? 2 : 1;
    }
    ShowIconMenu(menu);
    WaitMouseRelease();
    const int entry = menu.result;
    const Str255 background = WorkFile(kBackgroundPictureFile);
    // Entries 1 to 3 are the background modes 0 to 2 in the same order, which the cast of entry -
    // 1 relies on.
    if (entry >= 1 && entry <= 3) {
        if (!IsReliefFileValid(background.view())) {
            ShowErrorByNumber(kNoRelief);
            return;
        }
        SaveReliefUndo();
        // CopyFileBlocks returns nonzero on failure. Without a good backup the combination has no
        // source and no way back, so the command ends here with the working relief untouched.
        if (CopyFileBlocks(WorkReliefName().view(), WorkReliefBackupName().view())) {
            ShowErrorByNumber(kWriteError);
            return;
        }
        TScreenProgress progress = RowProgress();
        const TReliefKernelError e = CombineWithBackgroundRelief(
            WorkReliefBackupName().view(), background.view(), WorkReliefName().view(),
            TBackgroundMode(entry - 1), progress);
        // Reliefs of another size or place are not combined, and nothing is said.
        if (e == TReliefKernelError::BadSetting)
            CopyFileBlocks(WorkReliefBackupName().view(), WorkReliefName().view());
        else
            Succeeded(e);
        Redraw();
    } else if (entry == 4) {
        // Here the background file is the target and the working relief is just read, so neither a
        // restore nor a redraw follows.
        SaveReliefUndo();
        TScreenProgress progress = RowProgress();
        const TReliefKernelError e =
            ShiftReliefCopy(WorkReliefName().view(), background.view(), 2, 2, progress);
        if (e == TReliefKernelError::Cancelled) PendingErrorCode = Code(ErrorCode::Cancelled);
    }
}

} // namespace vumo
