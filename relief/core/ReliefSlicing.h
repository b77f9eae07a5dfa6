// Reliefs cut at a height: the slice as a scan bitmap (a pixel per relief point, set where the
// relief stands at or above the slice) and its contours traced by the scan bitmap's tracers.
// Pure engines: file paths, the slice and a progress in, the bitmap's size or the traced file and
// a named error out. The shells that load the scan settings, name the work files and poll Esc are
// the functions further down (relief/core/ReliefSlicingShell.cpp).
//
// The bitmap is (Columns + 2) pixels rounded up to a multiple of 8 wide and Rows + 2 rows high:
// a blank row above and below, relief column k at pixel k + 1. Traced with the scale (PitchX,
// PitchY) and the offsets (OriginX - PitchX, OriginY - 2 * PitchY), pixel k + 1 of row j + 1 lies
// on relief column k of relief row j. Empty points are never set: a slice counts them deepest.
#pragma once

#include "kernel/scan/ScanTrace.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum class TReliefSliceError : uint8_t {
    None,
    NoHeader,   // the relief file is missing, shorter than its header or holds float heights:
                // nothing was written
    CannotWrite // the bitmap could not be written whole: it is removed
};

// The slice value: absolute, level is minus the height in mm (the slice value is
// R((-ZOffset - level) / ZStep)); otherwise level is a depth below the relief's top (MaxHeight -
// R(level / ZStep)). Either is then kept between MinHeight + 2 and MaxHeight.
int32_t ReliefSliceValue(const TReliefHeader& header, bool absolute, float level);

struct TReliefSlice {
    TReliefHeader Header{}; // as read and repaired
    int32_t ScanWidth = 0;  // pixels, a multiple of 8
    int32_t ScanHeight = 0; // rows written: Rows + 2, fewer when cancelled or the relief is short
    int32_t Value = 0;      // the slice value used
    bool Cancelled = false; // the progress stopped it: the rows up to there are written
    bool RangeRepaired = false; // the header's height range was unusable and was replaced
};

// Writes the slice of the relief file as the bitmap file (created anew). A cancel ends the bitmap
// early, closed by its blank row, and is no error: the trace runs on what was written.
TReliefSliceError SliceReliefFile(std::string_view relief, std::string_view bitmap, bool absolute,
                                  float level, TProgress& progress, TReliefSlice& out);

// What the traced contours become: 0 edge runs, corners rounded and rebuilt; 1 polygons, rounded,
// rebuilt and small loops removed; 2 the smoothed outline; any other: nothing is traced.
struct TReliefTraceRequest {
    std::string_view Bitmap; // the slice
    std::string_view Swap;   // the tracers' swap file
    std::string_view Output; // created anew
    std::string_view Work1;  // intermediate vector files of the rounding and rebuild
    std::string_view Work2;
    int16_t ContourType = 0;
    float OffsetX = 0, OffsetY = 0; // mm, usually OriginX - PitchX and OriginY - 2 * PitchY
    uint8_t TraceStyle = 2, TraceOption = 2;
    int64_t FreeMemory = INT64_MAX, FreeDisk = INT64_MAX;
};
// The tracers' setup for the slice: its size and pitches, the request's files, offsets and limits
// (the output path is the caller's to set).
TScanTraceSetup ReliefTraceSetup(const TReliefSlice& slice, const TReliefTraceRequest& request);
TScanTraceError TraceReliefSlice(const TReliefSlice& slice, const TReliefTraceRequest& request,
                                 TProgress& progress);

// Slices at the height level in mm (absolute) into request.Bitmap and traces it with the edge-run
// tracer straight into request.Output, no post-processing. Unreadable when the relief has no
// header; the output is then, as after any failure but a cancel, empty.
TScanTraceError SliceReliefFileToContoursIn(std::string_view relief, float level,
                                            const TReliefTraceRequest& request,
                                            TProgress& progress);

// ---- The program's own calls: scan settings loaded with trace style and option 2, ScanWidth and
// ScanHeight of the scan state set, "Scan0.TMP" as the slice, Esc polled once a row.

// 1 written, -1 the header could not be read.
int16_t SliceReliefToBitmap(std::string_view relief, std::string_view bitmap, bool absolute,
                            float level);
// Traces "Scan0.TMP" (as sliced from a relief with this header) into output; the tracers' errors
// go to PendingErrorCode.
void TraceReliefBitmap(const TReliefHeader& header, int16_t contourType, std::string_view output,
                       float offsetX, float offsetY);
// Slices at minus level (absolute) and traces with the edge-run tracer into output; the output
// is emptied when nothing could be sliced. "Scan0.TMP" is emptied afterwards.
void SliceReliefFileToContours(std::string_view relief, std::string_view output,
                               const TReliefHeader& header, float level);
// The contours of the relief file at a height in mm into the vector file.
void WriteReliefLevelContours(std::string_view relief, float height, std::string_view output);

// For the shells that trace a slice with a tracer of their own choice: the setup of a trace of
// "Scan0.TMP" as the slicing left it (the scan state's size, style and option, the machine's free
// memory and disk), in the relief's pitches; and the tracer's error put into PendingErrorCode
// (none leaves it as it was).
TScanTraceSetup ReliefSliceTraceSetup(const TReliefHeader& header, std::string_view output,
                                      float offsetX, float offsetY);
void PutReliefTraceError(TScanTraceError e);
// Grows the set pixels of "Scan0.TMP" by passes dilations.
void DilateReliefSlice(int32_t passes);

} // namespace vumo
