#include "relief/core/ReliefFileCommands.h"

#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/WindowTitle.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefExportReport.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kReliefFolderGroup = 13; // load, save, RLF and ISO
constexpr int16_t kBffFolderGroup = 50;
constexpr uint8_t kOpen = 0, kSave = 1;
constexpr uint8_t kGivenExtension = 0, kUnpackedReliefs = 6, kReliefFiles = 13;

constexpr uint16_t kUnreadableFile = 28;
// A save that did not complete: "Write error: ...", then that the file is as it was.
constexpr int16_t kWriteError = 8, kFileKept = 4457;
constexpr uint16_t kPitchesDiffer = 632;
// What is wrong with a relief file that is refused before it is loaded.
constexpr uint16_t kReliefTooLarge = 5640, kReliefNoDiskSpace = 5641, kReliefWithoutPoints = 5642,
                   kReliefFileShort = 5643, kReliefWithoutHeights = 5644;
// The warning of a repaired height range: "relief", then what was repaired.
constexpr int16_t kReliefText = 697, kRangeRepaired = 58;
constexpr uint16_t kOptionsTitle = 1282, kOptionSaveClass = 1283, kOptionFullNewRelief = 2611,
                   kOptionSlopeContrast = 2914;

TScreenProgress RowProgress() {
    return TScreenProgress(CheckEscCancel, TProgressBar::Whole);
}

// A new working relief: its picture over the work area, and its size in the title.
void ShowNewWorkRelief() {
    RedrawFileInRect(Str255(), View.WorkArea, 7);
    UpdateWindowTitle(kProgramVersion);
}

void ReportError(THrpError e) {
    switch (e) {
    case THrpError::None:
    case THrpError::Cancelled: // the user knows
        break;
    case THrpError::CannotOpen:
        PendingErrorCode = Code(ErrorCode::FileOpenRecords);
        break;
    case THrpError::CannotCreate:
        PendingErrorCode = Code(ErrorCode::FileCreateRecords);
        break;
    case THrpError::NoRelief:
        ShowErrorByNumber(kUnreadableFile);
        break;
    case THrpError::Truncated:
        ShowInfo("Fehler!");
        break;
    case THrpError::WriteFailed: // the file layer has left why
        if (PendingErrorCode == 0) PendingErrorCode = Code(ErrorCode::ShortWrite);
        break;
    case THrpError::Stopped: // only a row reader stops early
        break;
    case THrpError::TooLarge:
        ShowErrorByNumber(kReliefTooLarge);
        break;
    case THrpError::NoDiskSpace:
        ShowErrorByNumber(kReliefNoDiskSpace);
        break;
    case THrpError::Empty:
        ShowErrorByNumber(kReliefWithoutPoints);
        break;
    case THrpError::ShortFile:
        ShowErrorByNumber(kReliefFileShort);
        break;
    case THrpError::NoHeights:
        ShowErrorByNumber(kReliefWithoutHeights);
        break;
    }
}

void ReportError(TExchangeError e) {
    switch (e) {
    case TExchangeError::None:
    case TExchangeError::Cancelled:
    case TExchangeError::Flat: // nothing to import; the working relief is as it was
        break;
    case TExchangeError::CannotOpen:
        PendingErrorCode = Code(ErrorCode::FileOpenRecords);
        break;
    case TExchangeError::CannotCreate:
        PendingErrorCode = Code(ErrorCode::FileCreateRecords);
        break;
    case TExchangeError::WriteFailed:
        PendingErrorCode = Code(ErrorCode::ShortWrite);
        break;
    case TExchangeError::BadHeader:
    case TExchangeError::DataShort:
        ShowErrorByNumber(kUnreadableFile);
        break;
    }
}

// An export that wrote nothing says so after its own error; a written one is journaled.
void ReportExportOutcome(TExchangeError e, std::string_view file) {
    ReportError(e);
    ReportReliefExport(e == TExchangeError::None        ? TExportOutcome::Written
                       : e == TExchangeError::Cancelled ? TExportOutcome::Cancelled
                                                        : TExportOutcome::Failed,
                       file);
}

Str255 WorkRelief() {
    return WorkFile(kWorkReliefFile);
}

// A file that could not be read or written at all leaves the working relief as it was; anything
// else replaced it, if only with the rows before a fault or a cancel.
bool Replaced(THrpError e) {
    switch (e) {
    case THrpError::None:
    case THrpError::Truncated:
    case THrpError::Cancelled:
    case THrpError::Stopped:
        return true;
    default:
        return false;
    }
}
bool Replaced(TExchangeError e) {
    return e != TExchangeError::CannotOpen && e != TExchangeError::BadHeader &&
           e != TExchangeError::Flat && e != TExchangeError::CannotCreate;
}

// A file that replaces the working relief is a relief command like any other: the undo steps
// lead back over it to the relief before (an empty one included).
void SaveUndoStepBeforeReplacing() {
    if (FileExistsWild(WorkRelief().view())) SaveReliefUndo();
}

// After a new working relief: the relief object caches no longer fit it.
void ForgetReliefObjectCaches() {
    DeleteFeatureReliefFiles();
}

} // namespace

uint8_t GetSaveFileClassOption() {
    return ReadGroup<TReliefSettings>().SaveFileClass;
}

float GetMaxReliefHeight() {
    const TReliefSettings s = ReadGroup<TReliefSettings>();
    return s.SecondHeightLimit < s.HeightLimit ? s.SecondHeightLimit : s.HeightLimit;
}

TReliefOptionValues ReliefOptionValues(const TReliefSettings& s) {
    TReliefOptionValues v;
    v.SaveFileClass = s.SaveFileClass;
    v.FullNewReliefForm = s.ShortNewReliefForm == 0 ? 1.0f : 0.0f;
    v.SlopeContrastStep = s.SlopeContrastStep;
    return v;
}

void ApplyReliefOptionValues(const TReliefOptionValues& v, TReliefSettings& s) {
    auto byte = [](float value) {
        return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0f, 255.0f));
    };
    s.SaveFileClass = byte(v.SaveFileClass);
    s.ShortNewReliefForm = byte(v.FullNewReliefForm) == 0 ? 1 : 0;
    s.SlopeContrastStep = byte(v.SlopeContrastStep);
}

bool SaveReliefCommand() {
    const uint8_t option = GetSaveFileClassOption();
    if (option > 1) return false;
    if (!CheckWorkReliefPresent()) return false;
    const Str255 file =
        ChooseFileInGroupFolder(kReliefFolderGroup, option == 0 ? ".HRL" : ".HRP",
                                option == 0 ? kUnpackedReliefs : kReliefFiles, kSave);
    if (file.Empty()) return false;
    TScreenProgress progress = RowProgress();
    const THrpError e = SaveWorkReliefAs(file.view(), progress);
    // Said at once: the exit question's save has no later moment to show a pending error.
    if (e == THrpError::CannotCreate || e == THrpError::WriteFailed)
        ShowInfo(GetText(kWriteError, -39) + "\r\n" + GetText(kFileKept, -39).view());
    ReportError(e);
    // Only a whole relief counts as saved: otherwise the relief data are kept at exit.
    return e == THrpError::None;
}

void LoadReliefCommand() {
    const Str255 file = ChooseFileInGroupFolder(kReliefFolderGroup, ".HRP", kReliefFiles, kOpen);
    if (file.Empty()) return;
    TScreenProgress progress = RowProgress();
    const THrpError e = LoadReliefIntoWork(file.view(), progress, SaveUndoStepBeforeReplacing);
    if (Replaced(e)) {
        ForgetReliefObjectCaches();
        ShowNewWorkRelief();
        CreateEmptyFile(WorkFile(kRelief1File).view());
    }
    ReportError(e);
}

void StoreReliefAsBackground() {
    if (!CheckWorkReliefPresent()) return;
    if (SaveBackgroundRelief()) PendingErrorCode = Code(ErrorCode::ShortWrite);
}

void EditReliefOptions() {
    TReliefSettings s = ReadGroup<TReliefSettings>();
    TReliefOptionValues v = ReliefOptionValues(s);
    enum Item : int { kSaveClass, kFullNewRelief, kSlopeContrast, kItemCount };
    TDialogItem a[20];
    SetDialogItem(a[kSaveClass], GetText(kOptionSaveClass, -29), 'B', v.SaveFileClass, 0, 1, 5);
    SetDialogItem(a[kFullNewRelief], GetText(kOptionFullNewRelief, -29), 'B', v.FullNewReliefForm,
                  0, 1, 5);
    SetDialogItem(a[kSlopeContrast], GetText(kOptionSlopeContrast, -29), 'I', v.SlopeContrastStep,
                  1, 5, 5);
    ShowParamDialog(GetText(kOptionsTitle, -39), a, kItemCount);
    if (DialogEndCode(a) == EndCancel) return;
    v.SaveFileClass = a[kSaveClass].value;
    v.FullNewReliefForm = a[kFullNewRelief].value;
    v.SlopeContrastStep = a[kSlopeContrast].value;
    ApplyReliefOptionValues(v, s);
    WriteGroup(s);
}

void ImportRlfCommand() {
    const Str255 file = ChooseFileInGroupFolder(kReliefFolderGroup, ".RLF", kGivenExtension, kOpen);
    if (file.Empty()) return;
    TScreenProgress progress = RowProgress();
    // The rows appear on screen while they are read.
    TRowPreview preview;
    TImportRowWatch watch;
    watch.Begin = [&](const TReliefHeader& h) { BeginImportPreview(h, preview); };
    watch.Row = [&](int32_t row, const int16_t* heights, int32_t columns) {
        DrawImportPreviewRow(preview, row, heights, columns);
    };
    const TExchangeError e =
        ImportRlfIntoWorkRelief(file.view(), progress, &watch, SaveUndoStepBeforeReplacing);
    if (Replaced(e)) {
        ForgetReliefObjectCaches();
        ShowNewWorkRelief();
    }
    ReportError(e);
}

void ExportRlfCommand() {
    if (!CheckWorkReliefPresent()) return;
    const Str255 file = ChooseFileInGroupFolder(kReliefFolderGroup, ".RLF", kGivenExtension, kSave);
    if (file.Empty()) return;
    TScreenProgress progress = RowProgress();
    bool pitchesDiffer = false, rangeRepaired = false;
    const TExchangeError e =
        ExportRlfRelief(WorkRelief().view(), file.view(), progress, pitchesDiffer, &rangeRepaired);
    // The header's height range was impossible: the full range was written instead.
    if (rangeRepaired) ShowInfo(GetText(kReliefText, -19) + " - " + GetText(kRangeRepaired, -39));
    // The RLF has one pitch: the X pitch was taken.
    if (pitchesDiffer) ShowError(GetText(kPitchesDiffer, -39));
    ReportExportOutcome(e, file.view());
}

void ImportBffCommand() {
    const Str255 file = ChooseFileInGroupFolder(kBffFolderGroup, ".BFF", kGivenExtension, kOpen);
    if (file.Empty()) return;
    const Str255 description =
        Str255("From ") + PathPart(file.view(), 'N') + PathPart(file.view(), 'E');
    TScreenProgress progress = RowProgress();
    const TExchangeError e = ImportBffIntoWorkRelief(file.view(), description.view(), progress,
                                                     SaveUndoStepBeforeReplacing);
    if (Replaced(e)) {
        ForgetReliefObjectCaches();
        ShowNewWorkRelief();
    }
    ReportError(e);
}

void ExportReliefAsIso() {
    if (!CheckWorkReliefPresent()) return;
    const Str255 file = ChooseFileInGroupFolder(kReliefFolderGroup, ".ISO", kGivenExtension, kSave);
    if (file.Empty()) return;
    TIsoTitles titles;
    titles.Title = GetProgramTitle().str();
    titles.Version = GetVersionLine().str();
    titles.DateTime = DateTimeText().str();
    // The cuts run at the XY feed of the active layer's tool (m/min).
    TToolRecord tool;
    GetTool(LayerFiles.ActiveLayer, tool);
    titles.Feed = tool.VXY * 1000.0f;
    TScreenProgress progress = RowProgress();
    ReportExportOutcome(WriteReliefIsoFile(WorkRelief().view(), file.view(), titles, progress),
                        file.view());
}

} // namespace vumo
