// The smoothed trace of the scan bitmap as the commands run it: the bitmap of the work folder
// traced with tracer C into a vector file, drawn into the graphic area while it runs, Esc asked
// per row, the outcome in PendingErrorCode.
#pragma once

#include "kernel/scan/ScanTrace.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Traces "Scan0.TMP" (ScanWidth x ScanHeight) into the output file with the preview of the scan
// display (zoom 0: none), scaleX/Y mm per pixel and the offsets of pixel (0, ScanHeight); the
// corner threshold in pixels. PendingErrorCode: 0, 1 after Esc, or the failure.
void TraceScanBitmapC(int32_t zoom, int32_t rowOffset, uint8_t reduce, float scaleX, float scaleY,
                      float offsetX, float offsetY, int16_t minPoints, float outlineOffset,
                      int16_t level, float passFraction, float cornerThreshold,
                      int32_t recordCapacity, std::string_view outputFile);

// The pending error of a trace's outcome; a bitmap or contour beyond the limits counts as a
// picture too large, whose message ShowScanTraceLimit gives.
int32_t ScanTraceErrorCode(TScanTraceError e);
void ShowScanTraceLimit(TScanTraceError e);

} // namespace vumo
