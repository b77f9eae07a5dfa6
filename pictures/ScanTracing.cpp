#include "pictures/ScanTracing.h"

#include "kernel/scan/ScanTrace.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vumo {

namespace {

enum class TTracer { Edges, Polygon, Pixels };

// Asked before every row: a waiting key is read; Esc asks whether to stop.
class TTraceAbortQuery final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override {
        PumpMessages();
        if (!KeyPressed()) return false;
        if (ReadKey() != 27) return false;
        bool yes = false;
        AskYesNoByNumber(29, yes);
        SetDrawModeColour(13, 1);
        MoveToScreen(Win.ScreenMaxX, Win.ScreenMaxY);
        return yes;
    }
};

int16_t Clip16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// Draws the trace as it is written: a start moves the pen, every other point draws a line.
class TScreenTracePreview final : public TScanTracePreview {
  public:
    void MoveTo(int32_t sx, int32_t sy) override {
        x_ = sx;
        y_ = sy;
    }
    void LineTo(int32_t sx, int32_t sy) override {
        DrawLine(Clip16(x_), Clip16(y_), Clip16(sx), Clip16(sy));
        x_ = sx;
        y_ = sy;
    }

  private:
    int32_t x_ = 0, y_ = 0;
};

void RunTracer(TTracer tracer, int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX,
               float scaleY, float offsetX, float offsetY, bool openPath,
               std::string_view outputName) {
    PendingErrorCode = Code(ErrorCode::None);
    TScanTraceSetup s;
    s.Width = ScanState.ScanWidth;
    s.Height = ScanState.ScanHeight;
    s.BitmapPath = kScanBitmapFile;
    // The mark blocks that do not fit in memory are swapped through the morphology's file.
    s.SwapPath = kScanWorkBitmapFile;
    s.OutputPath = std::string(outputName);
    s.ScaleX = scaleX;
    s.ScaleY = scaleY;
    s.OffsetX = offsetX;
    s.OffsetY = offsetY;
    s.TraceStyle = ScanState.ScanTraceStyle;
    s.TraceOption = ScanState.ScanTraceOption;
    s.FreeMemory = GetFreeMemory();
    // A disk that cannot be asked is not taken for a full one.
    const int64_t disk = GetDiskFree(0);
    s.FreeDisk = disk < 0 ? INT64_MAX : disk;
    s.Preview = {zoom, rowOffset, reduce};

    PumpMessages();
    SetViewPort(0, ScreenLayout.MenuBarHeight, static_cast<int16_t>(ScreenLayout.SidePanelLeft - 1),
                Win.ScreenMaxY);
    SetDrawModeColour(13, 1);
    TTraceAbortQuery query;
    TScreenTracePreview preview;
    TScanTraceError e = TScanTraceError::None;
    switch (tracer) {
    case TTracer::Edges:
        e = TraceEdgeRuns(s, query, preview);
        break;
    case TTracer::Polygon:
        e = TraceEdgePolygon(s, query, preview);
        break;
    case TTracer::Pixels:
        e = TracePixelPaths(s, openPath, query, preview);
        break;
    }
    ResetViewPort();

    const bool polygon = tracer == TTracer::Polygon;
    switch (e) {
    case TScanTraceError::None:
        break;
    case TScanTraceError::Cancelled:
        PendingErrorCode = Code(ErrorCode::Cancelled);
        break;
    case TScanTraceError::ShortWrite:
        if (polygon) {
            PendingErrorCode = Code(ErrorCode::ShortWrite);
        } else {
            ShowErrorByNumber(8);
            PendingErrorCode = Code(ErrorCode::Cancelled);
        }
        break;
    default:
        // Too little disk space, or a bitmap that cannot be traced: no output is left, and the
        // caller must not go on with one of an earlier trace.
        if (!polygon) ShowErrorByNumber(e == TScanTraceError::DiskSpace ? 59 : 8);
        PendingErrorCode = Code(ErrorCode::RasterTraceFailed);
        break;
    }
}

} // namespace

void TraceScanBitmapA(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, std::string_view outputName) {
    RunTracer(TTracer::Edges, zoom, rowOffset, reduce, scaleX, scaleY, offsetX, offsetY, false,
              outputName);
}

void TraceScanBitmapB(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, std::string_view outputName) {
    RunTracer(TTracer::Polygon, zoom, rowOffset, reduce, scaleX, scaleY, offsetX, offsetY, false,
              outputName);
}

void TraceScanBitmapD(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, uint8_t openPath, std::string_view outputName) {
    RunTracer(TTracer::Pixels, zoom, rowOffset, reduce, scaleX, scaleY, offsetX, offsetY,
              openPath != 0, outputName);
}

} // namespace vumo
