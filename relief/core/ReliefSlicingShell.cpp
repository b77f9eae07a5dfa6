// The program's own calls of the relief slicing: the scan settings and globals, the work files of
// the scan bitmap, Esc and the errors the user sees.
#include "relief/core/ReliefSlicing.h"

#include "kernel/scan/ScanMorphology.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_services.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/ScanSettingsFile.h"

#include <algorithm>

namespace vumo {

namespace {

// Esc is asked once a row; the slice shows no progress bar of its own.
class TEscPerRow final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return CheckEscCancel(); }
};

void PrepareScanSettings() {
    LoadScanSettings();
    ScanState.ScanTraceStyle = 2;
    ScanState.ScanTraceOption = 2;
}

// The work files of a relief trace; the request points into them, so they outlive it.
struct TTraceFiles {
    Str255 Bitmap = WorkFile(kScanBitmapFile);
    Str255 Swap = WorkFile(kScanWorkBitmapFile);
    Str255 Work1 = WorkFile(kVekAR1);
    Str255 Work2 = WorkFile(kVekAR2);
};

TReliefTraceRequest TraceRequest(int16_t contourType, const TTraceFiles& files,
                                 std::string_view output) {
    TReliefTraceRequest r;
    r.Bitmap = files.Bitmap.view();
    r.Swap = files.Swap.view();
    r.Work1 = files.Work1.view();
    r.Work2 = files.Work2.view();
    r.Output = output;
    r.ContourType = contourType;
    r.TraceStyle = ScanState.ScanTraceStyle;
    r.TraceOption = ScanState.ScanTraceOption;
    r.FreeMemory = GetFreeMemory();
    // A disk that cannot be asked is not taken for a full one.
    const int64_t disk = GetDiskFree(0);
    r.FreeDisk = disk < 0 ? INT64_MAX : disk;
    return r;
}

} // namespace

int16_t SliceReliefToBitmap(std::string_view relief, std::string_view bitmap, bool absolute,
                            float level) {
    TEscPerRow progress;
    TReliefSlice slice;
    const TReliefSliceError e = SliceReliefFile(relief, bitmap, absolute, level, progress, slice);
    if (slice.RangeRepaired) ShowInfo(GetText(697, -39) + " " + GetText(58, -39));
    if (e == TReliefSliceError::NoHeader) return -1;
    ScanState.ScanWidth = slice.ScanWidth;
    ScanState.ScanHeight = slice.ScanHeight;
    if (e == TReliefSliceError::CannotWrite) PendingErrorCode = Code(ErrorCode::ShortWrite);
    return 1;
}

void TraceReliefBitmap(const TReliefHeader& header, int16_t contourType, std::string_view output,
                       float offsetX, float offsetY) {
    TReliefSlice slice;
    slice.Header = header;
    slice.ScanWidth = ScanState.ScanWidth;
    slice.ScanHeight = ScanState.ScanHeight;
    const TTraceFiles files;
    TReliefTraceRequest r = TraceRequest(contourType, files, output);
    r.OffsetX = offsetX;
    r.OffsetY = offsetY;
    TEscPerRow progress;
    PutReliefTraceError(TraceReliefSlice(slice, r, progress));
}

// The header is read again from the relief file itself, which the slice needs whole.
void SliceReliefFileToContours(std::string_view relief, std::string_view output,
                               const TReliefHeader&, float level) {
    PrepareScanSettings();
    const TTraceFiles files;
    const TReliefTraceRequest r = TraceRequest(0, files, output);
    TEscPerRow progress;
    const TScanTraceError e = SliceReliefFileToContoursIn(relief, level, r, progress);
    // A relief without a header leaves an empty output and nothing to tell.
    if (e != TScanTraceError::Unreadable) PutReliefTraceError(e);
    CreateEmptyFile(files.Bitmap.view());
}

void WriteReliefLevelContours(std::string_view relief, float height, std::string_view output) {
    TReliefHeader header;
    if (!ReadReliefFileHeader(relief, header)) {
        CreateEmptyFile(output);
        return;
    }
    SliceReliefFileToContours(relief, output, header, height);
}

TScanTraceSetup ReliefSliceTraceSetup(const TReliefHeader& header, std::string_view output,
                                      float offsetX, float offsetY) {
    TReliefSlice slice;
    slice.Header = header;
    slice.ScanWidth = ScanState.ScanWidth;
    slice.ScanHeight = ScanState.ScanHeight;
    const TTraceFiles files;
    TReliefTraceRequest r = TraceRequest(0, files, output);
    r.OffsetX = offsetX;
    r.OffsetY = offsetY;
    TScanTraceSetup s = ReliefTraceSetup(slice, r);
    s.OutputPath = std::string(output);
    return s;
}

void PutReliefTraceError(TScanTraceError e) {
    switch (e) {
    case TScanTraceError::None:
        return;
    case TScanTraceError::Cancelled:
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    case TScanTraceError::ShortWrite:
        PendingErrorCode = Code(ErrorCode::ShortWrite);
        return;
    default:
        PendingErrorCode = Code(ErrorCode::RasterTraceFailed);
        return;
    }
}

void DilateReliefSlice(int32_t passes) {
    const Str255 bitmap = WorkFile(kScanBitmapFile), work = WorkFile(kScanWorkBitmapFile);
    TEscPerRow progress;
    for (int32_t k = 0; k < passes; ++k) {
        const TScanPassResult r = RunScanPass(TScanPass::Dilate, bitmap.view(), work.view(),
                                              ScanState.ScanWidth, progress);
        if (r.error == TScanPassError::Cancelled) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return;
        }
        if (r.error != TScanPassError::None) return;
    }
}

} // namespace vumo
