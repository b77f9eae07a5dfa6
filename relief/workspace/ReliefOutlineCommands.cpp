/*
 * Both commands work through relief files and keep the former relief in a backup meanwhile.
 * Tracing moves the working relief aside, has a groove relief written in its place, lets
 * TraceGrooves turn that into vector paths, copies these to the clipboard file and puts the relief
 * back. Closing an area changes the working relief itself, after an undo step and a backup copy,
 * and goes back to that copy when the paste fails. A cancelled trace or closing sets
 * PendingErrorCode and shows no message here.
 */
#include "relief/workspace/ReliefOutlineCommands.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_services.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefGrooves.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/machining/ReliefAreaClosing.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
constexpr int16_t kThresholdTitle = 1901;
constexpr int16_t kThresholdRow = 2;
constexpr uint8_t kDialogCancelled = 3;
// What a failed closing offset leaves in PendingErrorCode.
constexpr int16_t kClosingFailed = 10;
// The closing's tool: a flat cylinder (direction 0) of radius 1 mm.
constexpr uint8_t kFlatTool = 0;
constexpr float kClosingToolSize = 1.0f;

Str255 Work(const char* name) {
    return WorkFile(name);
}

// The pixel paths of the groove relief in "RELAR0.TMR" into "VekAR1.TMP"; true when they were
// traced whole.
bool TraceGrooves() {
    // The request takes views of these names, not copies, so the strings must be named locals that
    // outlive the trace; views of temporaries would dangle.
    const Str255 grooves = WorkReliefName(), bitmap = Work(kScanBitmapFile),
                 swap = Work(kScanWorkBitmapFile), output = Work(kVekAR1);
    TGrooveOutlineRequest r;
    r.Grooves = grooves.view();
    r.Bitmap = bitmap.view();
    r.Swap = swap.view();
    r.Output = output.view();
    r.FreeMemory = GetFreeMemory();
    // A disk that cannot be asked is not taken for a full one.
    const int64_t disk = GetDiskFree(0);
    r.FreeDisk = disk < 0 ? INT64_MAX : disk;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TGrooveOutlineResult result = TraceGrooveOutline(r, progress);
    // A cancel in either stage is tested first, so it is not reported as a failure. A full disk
    // comes next with its own message, before the general one.
    if (result.SliceCancelled || result.Trace == TScanTraceError::Cancelled) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
    } else if (result.Trace == TScanTraceError::DiskSpace) {
        ShowErrorByNumber(59);
    } else if (result.Slice != TReliefSliceError::None || result.Trace != TScanTraceError::None) {
        ShowErrorByNumber(8);
    }
    return result.Traced();
}

} // namespace

void TraceReliefOutline() {
    if (!WorkReliefValid()) return;
    // From here to RestoreWorkReliefBackup the working relief's name belongs to the groove relief.
    // Every path must reach that call; an early return in between would leave the user's relief
    // only in the backup.
    MoveWorkReliefToBackup();
    // The dialog edits a float, but the groove scan takes a whole number: 2.6 is rounded to 3
    // below.
    float threshold = 1;
    uint8_t result = 0;
    StepperDialogFloat(GetText(kThresholdTitle, -20), kThresholdRow, threshold, 0,
                       float(kMaxGrooveThreshold), 1, result);
    if (result != kDialogCancelled) {
        TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
        bool cancelled = false;
        // A cancelled scan leaves the rows not scanned without grooves: the outline is traced
        // from what was scanned.
        const TReliefKernelError e =
            DetectReliefGrooves(WorkReliefBackupName().view(), WorkReliefName().view(),
                                int(std::lround(threshold)), progress, cancelled);
        if (e != TReliefKernelError::None) {
            ShowErrorByNumber(8);
        } else if (TraceGrooves() &&
                   FileSizeBytesQ(Work(kVekAR1).view()) >= int32_t(sizeof(TVectorRecord))) {
            // Nothing traced leaves the clipboard as it was.
            CopyVectorFileEx(Work(kVekAR1).view(), Work(kVekArZw).view(), CopyCreate, 11);
        }
        // Emptied only after the clipboard copy, which reads this file. This also runs when the
        // scan or the trace failed, so no partial paths stay behind.
        CreateEmptyFile(Work(kVekAR1).view());
        CreateEmptyFile(Work(kScanBitmapFile).view());
    }
    RestoreWorkReliefBackup();
    DrawWorkRelief();
}

void OffsetReliefAreaForTool() {
    if (!WorkReliefValid()) return;
    TH2RRecord rect[2];
    uint8_t accepted = 0;
    InputPointByMouse(rect, accepted);
    // The undo step and the backup are made only once the box and the header are known, so leaving
    // before that touches neither.
    if (!accepted) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const TGridIndexBox area = GridBoxInside(h, TExtentsPairH2R{rect[0], rect[1]});
    SaveReliefUndo();
    // A nonzero result means the copy failed. The closing is then not started, because undoing a
    // broken paste relies on this backup.
    if (CopyFileBlocks(WorkReliefName().view(), WorkReliefBackupName().view())) return;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TReliefClosingResult r =
        CloseReliefArea(WorkReliefName().view(), Work(kRelief1File).view(), area,
                        ClosingTool(kFlatTool, kClosingToolSize), progress);
    // The offset's outcome is examined before the relief's: when the offset did not finish, the
    // function returns without looking at the paste.
    if (r.Offset == TToolOffsetError::Cancelled) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    if (r.Offset != TToolOffsetError::None) {
        // The code passes through ResultCode so that TakeReliefErrorClass can classify it, which
        // also sets ResultCode back to 0. Class 4 shows no message, and PendingErrorCode is then
        // the only sign of the failure.
        ResultCode = int16_t(ToolOffsetResultCode(r.Offset));
        ShowReliefMillingError(TakeReliefErrorClass());
        PendingErrorCode = kClosingFailed;
        return;
    }
    // NothingToCut counts as an ordinary outcome: no restore and no message.
    if (r.Relief != TReliefKernelError::None && r.Relief != TReliefKernelError::NothingToCut) {
        // A paste that stopped half way is undone from the copy.
        CopyFileBlocks(WorkReliefBackupName().view(), WorkReliefName().view());
        ShowErrorByNumber(8);
    }
    RedrawFile(Str255(), kReliefView);
}

} // namespace vumo
