// The groove lines of a relief: the points that lie at the bottom of a V-shaped valley seen along
// several of twelve lines through them. The groove relief marks them with 1 mm (1000 steps of
// 0.001 mm) on a floor of 0; its outline is what the outline command traces.
#pragma once

#include "kernel/scan/ScanTrace.h"
#include "relief/core/ReliefRowStream.h"
#include "relief/core/ReliefSlicing.h"
#include "state/Progress.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vumo {

// The groove relief's mark height in steps of its Z step of 0.001 mm.
constexpr int16_t kGrooveMark = 1000;
// The threshold's range: a point is a groove point when more than threshold lines show a valley.
constexpr int kMaxGrooveThreshold = 5;

// Seven rows around the centre row (rows y - 3 .. y + 3, the centre at index 3).
using TGrooveWindow = std::array<const int16_t*, 7>;

// The number of the twelve lines through column x of the centre row (3 <= x < columns - 3) along
// which the heights fall towards the point and rise again.
int GrooveLineCount(const TGrooveWindow& rows, int32_t x);

// Writes the groove relief of the source into the target (created anew): the source header with
// heights 0 .. 1000 in steps of 0.001 mm from Z 0, every point 0 or 1000. Points within three
// rows or columns of the border stay 0. The threshold is held to 0 .. 5. A cancel ends the scan:
// the rows not yet scanned are written as 0, and cancelled is set. CannotRead and NotInt16 leave
// no target.
TReliefKernelError DetectReliefGrooves(std::string_view source, std::string_view target,
                                       int threshold, TProgress& progress, bool& cancelled);

// The outline of a groove relief: sliced at its mark (1 mm), the slice thinned once and traced
// by the pixel-path tracer into open paths along the strokes, each pixel placed on its relief
// point. Nothing is traced when the slice fails or is cancelled (Slice tells which).
struct TGrooveOutlineRequest {
    std::string_view Grooves; // the groove relief
    std::string_view Bitmap;  // the slice, created anew
    std::string_view Swap;    // the thinning's and the tracer's work file
    std::string_view Output;  // the traced paths, created anew
    uint8_t TraceStyle = 2, TraceOption = 2;
    int64_t FreeMemory = INT64_MAX, FreeDisk = INT64_MAX;
};
struct TGrooveOutlineResult {
    TReliefSliceError Slice = TReliefSliceError::None;
    bool SliceCancelled = false;
    TScanTraceError Trace = TScanTraceError::None;
    bool Traced() const {
        return Slice == TReliefSliceError::None && !SliceCancelled &&
               Trace == TScanTraceError::None;
    }
};
TGrooveOutlineResult TraceGrooveOutline(const TGrooveOutlineRequest& request, TProgress& progress);

} // namespace vumo
