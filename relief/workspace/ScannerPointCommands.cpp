/*
 * Reads a scanner point file into the working relief and writes the working relief out as one.
 * Both directions pass through the same helper file and the same inversion, since the file holds
 * distances where the relief holds heights. The import reads into the helper first and replaces
 * the working relief after that; the export inverts into the helper, loads it as a grid and hands
 * it to the writer.
 */
#include "relief/workspace/ScannerPointCommands.h"

#include "platform/DefaultRecords.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_services.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "platform/WindowTitle.h"
#include "relief/core/ReliefExportReport.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/exchange/ScannerPointFile.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/ViewRedraw.h"

#include <cstdio>

namespace vumo {

namespace {

constexpr uint8_t kOpen = 0, kSave = 1, kGivenExtension = 0;
constexpr int16_t kReliefView = 7;

Str255 WorkFileName(const char* name) {
    return Program.WorkFolder + name;
}

// Both parts are padded with zeros, so nine minutes and two seconds past seven becomes "07:09:02".
// The hundredths are fetched because GetTime delivers them, but they are not used.
TScannerStamp CurrentStamp() {
    uint16_t year = 0, month = 0, day = 0, weekDay = 0, hour = 0, minute = 0, second = 0, hs = 0;
    GetDate(year, month, day, weekDay);
    GetTime(hour, minute, second, hs);
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02u.%02u.%04u", unsigned(day), unsigned(month),
                  unsigned(year));
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned(hour), unsigned(minute),
                  unsigned(second));
    return {date, time};
}

} // namespace

void ImportScannerPointFile() {
    const Str255 file = ChooseFileInGroupFolder(kImportFolderGroup, ".DAT", kGivenExtension, kOpen);
    if (file.Empty()) return;
    const Str255 helper = WorkFileName(kRelief1File);
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TScannerError e = ReadScannerPointFile(file.view(), helper.view(), progress);
    // A cancelled read ends here without a message, before the working relief has been touched.
    if (e == TScannerError::Cancelled) return;
    if (e != TScannerError::None) {
        ShowInfo("Fehler beim Import!");
        // The user has just been told, so no error code is left pending for this failure.
        PendingErrorCode = Code(ErrorCode::None);
        return;
    }
    // Only a file that was read whole replaces the working relief.
    MoveWorkReliefToBackup();
    DeleteFeatureReliefFiles();
    const Str255 work = WorkFileName(kWorkReliefFile);
    // The result goes to the working relief's own file name, which is why the backup move has to
    // come first. Anything but None, a cancel included, brings the backup back.
    if (TransformReliefFile(helper.view(), work.view(), TReliefTransform::Invert, progress) !=
        TReliefKernelError::None) {
        RestoreWorkReliefBackup();
        ShowInfo("Fehler beim Import!");
        PendingErrorCode = Code(ErrorCode::None);
    }
    // Reached after a failed inversion too, so the screen then shows the restored relief.
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    UpdateWindowTitle(kProgramVersion);
}

void ExportScannerPointFile() {
    if (!WorkReliefValid()) return;
    const Str255 file = ChooseFileInGroupFolder(kExportFolderGroup, ".DAT", kGivenExtension, kSave);
    if (file.Empty()) return;
    const Str255 work = WorkFileName(kWorkReliefFile);
    const Str255 helper = WorkFileName(kRelief1File);
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    TReliefGrid distances;
    const TReliefKernelError inverted =
        TransformReliefFile(work.view(), helper.view(), TReliefTransform::Invert, progress);
    // The order matters: the helper is loaded only after a successful inversion, since it could
    // otherwise hold an earlier command's data. A grid of floats is turned down as a failed
    // export.
    if (inverted != TReliefKernelError::None ||
        LoadAnyReliefGrid(helper.view(), distances) != TReliefLoadError::None ||
        IsFloatGrid(distances.Header)) {
        ReportReliefExport(inverted == TReliefKernelError::Cancelled ? TExportOutcome::Cancelled
                                                                     : TExportOutcome::Failed,
                           file.view());
        // Code 1: the journal marks the command as not done.
        if (PendingErrorCode == 0) PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    const TScannerError e = WriteScannerPointFile(distances, file.view(), CurrentStamp(), progress);
    if (e == TScannerError::NoRange) {
        ShowErrorByNumber(42);
    } else if (e == TScannerError::Cancelled) {
        ReportReliefExport(TExportOutcome::Cancelled, file.view());
    } else if (e == TScannerError::DataShort || e == TScannerError::CannotCreate) {
        ReportReliefExport(TExportOutcome::Failed, file.view());
        // A code that is already pending is kept, as it tells more than the general one.
        if (PendingErrorCode == 0) PendingErrorCode = Code(ErrorCode::Cancelled);
    } else if (e == TScannerError::None) {
        ReportReliefExport(TExportOutcome::Written, file.view());
    }
}

} // namespace vumo
