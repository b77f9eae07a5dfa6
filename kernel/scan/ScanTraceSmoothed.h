// Tracer C: the outlines of the scan bitmap through the pixel centres, each contour collected
// whole, moved outward by an outline offset (half a pixel puts it on the pixel edges), smoothed
// with its corners kept, and written as 13-byte vector records. A pure engine: the bitmap, the
// swap file of its marks and the output are paths; the preview and the question to stop come in
// through interfaces that the caller fills.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Where the trace shows its points while it runs, in screen pixels of the graphic area.
class TTracePreview {
  public:
    virtual ~TTracePreview() = default;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
};

// How a trace ended. The numbers are those the callers leave in PendingErrorCode.
enum class TScanTraceError : int16_t {
    None = 0,
    Cancelled = 1,       // the question to stop was answered yes; what was written stays
    ShortWrite = 50,     // a contour could not be written whole
    DiskSpace = 60,      // too little free disk space; no file was touched
    TooLarge = 61,       // the bitmap needs more blocks than the cache holds, or rows too wide
    ContourTooLong = 62, // a contour has more points than the record capacity
    ReadFailed = 63,     // the bitmap or the swap file could not be opened, read or written
};

struct TSmoothTraceSettings {
    // Preview: screen x = column x zoom, y = (row - row offset) x zoom, or divided by the zoom
    // when reducing; zoom 0 shows nothing.
    int32_t PreviewZoom = 0;
    int32_t PreviewRowOffset = 0;
    uint8_t PreviewReduce = 0;
    // Millimetres per pixel and the position of pixel (0, bitmap height).
    float ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
    int32_t Width = 0;         // pixels per row, a multiple of 8
    int32_t Height = 0;        // rows
    int16_t MinPoints = 6;     // contours of at most this many points are dropped (6..20)
    float OutlineOffset = 0;   // mm, outward; at most twice the pixel size
    int16_t Level = 0;         // smoothing level, at most 200
    float PassFraction = 1;    // the closed-curve level is at most this fraction of the points
    float CornerThreshold = 2; // pixels; 2 or more keeps no corner
    int32_t RecordCapacity = 200000;
    // Bytes the block cache may take (-1: the free physical memory), and the free disk space
    // (-1: ask the host). Tests set them to force swapping or a full disk.
    int64_t MemoryForBlocks = -1;
    int64_t DiskFree = -1;
};

// Traces the bitmap file into the output file (created anew). The first and last rows of the
// bitmap file are cleared, and the file is padded to whole blocks.
TScanTraceError TraceScanSmoothed(const TSmoothTraceSettings& settings, std::string_view bitmapFile,
                                  std::string_view swapFile, std::string_view outputFile,
                                  TProgress& progress, TTracePreview* preview);

// The settings brought into range, with the corner threshold in millimetres (0: off).
TSmoothTraceSettings ClampSmoothTraceSettings(const TSmoothTraceSettings& settings);

// The steps of one contour, closed (its last point repeats its first), in millimetres.
// Moves every vertex by t along the left normals of its segments: outward for a clockwise
// outline, into the hole for a counter-clockwise one.
void OffsetClosedContour(std::vector<TVectorRecord>& contour, double t);
// Smooths with level, pass fraction and corner threshold (mm, 0: none); corners stay put and the
// contour then starts at its first corner.
void SmoothContour(std::vector<TVectorRecord>& contour, int level, double passFraction,
                   double corner);
void SmoothClosedContour(std::vector<TVectorRecord>& contour, int level);
void SmoothOpenPolyline(std::vector<TVectorRecord>& line, int level);
// One pass of the kernel of an order (2 to 10; others copy).
void FilterClosedContour(std::vector<TVectorRecord>& contour, int order);
void FilterOpenPolyline(std::vector<TVectorRecord>& line, int order);

} // namespace vumo
