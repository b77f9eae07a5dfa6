// The command side of the smoothed trace: the work files, the free memory and disk, the preview
// lines in the graphic area, Esc, and the pending error.
#include "pictures/ScanTracingSmoothed.h"

#include "kernel/scan/ScanTraceSmoothed.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vumo {

namespace {

constexpr uint16_t kTooLargeToTrace = 5150, kContourTooLong = 5151;

int16_t ScreenCoordinate(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// The traced points as lines on the screen; the view port keeps them in the graphic area.
class TScreenTracePreview final : public TScanTracePreview {
  public:
    void MoveTo(int32_t x, int32_t y) override {
        MoveToScreen(ScreenCoordinate(x), ScreenCoordinate(y));
    }
    void LineTo(int32_t x, int32_t y) override {
        LineToScreen(ScreenCoordinate(x), ScreenCoordinate(y));
    }
};

// Esc, confirmed, stops the trace; the trace shows no progress bar of its own.
class TEscapeTraceProgress final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return EscapeAbortQ(); }
};

} // namespace

// A bitmap or a contour beyond the tracer's limits is told here: its code shows no box of its own.
void ShowScanTraceLimit(TScanTraceError e) {
    if (e == TScanTraceError::TooLarge) ShowErrorByNumber(kTooLargeToTrace);
    if (e == TScanTraceError::ContourTooLong) ShowErrorByNumber(kContourTooLong);
}

int32_t ScanTraceErrorCode(TScanTraceError e) {
    switch (e) {
    case TScanTraceError::None:
        return Code(ErrorCode::None);
    case TScanTraceError::Cancelled:
        return Code(ErrorCode::Cancelled);
    case TScanTraceError::DiskSpace:
        return Code(ErrorCode::RasterTraceFailed);
    case TScanTraceError::ShortWrite:
        return Code(ErrorCode::ShortWrite);
    case TScanTraceError::Unreadable:
        return Code(ErrorCode::FileOpenRecords);
    case TScanTraceError::CreateFailed:
        return Code(ErrorCode::FileCreateRecords);
    case TScanTraceError::TooLarge:
    case TScanTraceError::ContourTooLong:
        return Code(ErrorCode::PictureTooWide);
    }
    return Code(ErrorCode::PictureTooWide);
}

void TraceScanBitmapC(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, int16_t minPoints, float outlineOffset,
                      int16_t level, float passFraction, float cornerThreshold,
                      int32_t recordCapacity, std::string_view outputFile) {
    PendingErrorCode = Code(ErrorCode::None);
    PumpMessages();
    SetViewPort(0, ScreenLayout.MenuBarHeight, static_cast<int16_t>(ScreenLayout.SidePanelLeft - 1),
                Win.ScreenMaxY);
    SetDrawModeColour(13, 1);

    TScanTraceSetup setup;
    setup.Width = ScanState.ScanWidth;
    setup.Height = ScanState.ScanHeight;
    setup.BitmapPath = kScanBitmapFile;
    setup.SwapPath = kScanWorkBitmapFile;
    setup.OutputPath = std::string(outputFile);
    setup.ScaleX = scaleX, setup.ScaleY = scaleY, setup.OffsetX = offsetX, setup.OffsetY = offsetY;
    setup.FreeMemory = GetFreeMemory();
    const int64_t disk = GetDiskFree(0);
    setup.FreeDisk = disk < 0 ? std::numeric_limits<int64_t>::max() : disk;
    setup.Preview = {zoom, rowOffset, reduce};
    TSmoothTraceSettings s;
    s.MinPoints = minPoints, s.OutlineOffset = outlineOffset, s.Level = level;
    s.PassFraction = passFraction, s.CornerThreshold = cornerThreshold;
    s.RecordCapacity = recordCapacity;

    TScreenTracePreview preview;
    TEscapeTraceProgress progress;
    const TScanTraceError e = TraceScanSmoothed(setup, s, progress, preview);
    PendingErrorCode = ScanTraceErrorCode(e);
    ResetViewPort();
    ShowScanTraceLimit(e);
}

} // namespace vumo
