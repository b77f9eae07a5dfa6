// The raster tracers: they turn the set pixels of a scan bitmap file into closed contours of
// 13-byte vector records in an output file created anew. Three of them live here:
// - TraceEdgeRuns: outlines along the pixel edges, thinned by runs;
// - TraceEdgePolygon: outlines along the pixel edges as polygons, collinear vertices merged and
//   bends between straight runs written as op 18;
// - TracePixelPaths: paths through the pixel centres, thinned by runs, optionally open paths along
//   strokes one pixel wide.
// They are engines: the caller hands in the bitmap, swap and output paths, the mapping to
// millimetres, the memory and disk the run may count on, a progress whose Cancelled() is asked
// before every row, and a preview that receives the screen positions of what is written. The
// user's bitmap file is only read: its first and last rows and columns count as clear during the
// trace without being changed.
#pragma once

#include "state/Progress.h"

#include <cstdint>
#include <string>

namespace vumo {

enum class TScanTraceError : uint8_t {
    None = 0,
    Cancelled,     // the progress asked to stop; the records written so far stay in the output
    DiskSpace,     // the free disk space is below what the swap and output may need; no output
    ShortWrite,    // a write of the output or the swap file came up short; the output is removed
    Unreadable,    // the bitmap file could not be opened or is shorter than its rows
    TooLarge,      // the bitmap's size is beyond what the tracer can address
    CreateFailed,  // the swap or output file could not be created
    ContourTooLong // a contour has more points than the tracer's record capacity
};

// Where the trace is drawn while it runs: screen positions, already scaled by the preview's zoom.
class TScanTracePreview {
  public:
    virtual ~TScanTracePreview() = default;
    virtual void MoveTo(int32_t sx, int32_t sy) = 0;
    virtual void LineTo(int32_t sx, int32_t sy) = 0;
};

// Draws nothing.
class TNoScanTracePreview final : public TScanTracePreview {
  public:
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
};

// A point at column x, row y is drawn at (x * Zoom, (y - RowOffset) * Zoom), or at
// (x / Zoom, (y - RowOffset) / Zoom) when Reduce is set. Zoom 0 draws nothing visible.
struct TScanTracePreviewView {
    int32_t Zoom = 0;
    int32_t RowOffset = 0;
    uint8_t Reduce = 0;
};

struct TScanTraceSetup {
    int32_t Width = 0;      // pixels per row, a multiple of 8
    int32_t Height = 0;     // rows
    std::string BitmapPath; // read only
    std::string SwapPath;   // created anew: the mark blocks that do not fit in memory
    std::string OutputPath; // created anew: 13-byte vector records
    // Millimetres: X = x * ScaleX + OffsetX, Y = (Height - y) * ScaleY + OffsetY for column x and
    // row y (or a vertex in pixel units).
    float ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
    // Trace style 0..4 (and above) and trace option 0..5 of the scan settings; they steer the run
    // thinning of TraceEdgeRuns and TracePixelPaths.
    uint8_t TraceStyle = 0;
    uint8_t TraceOption = 0;
    // Bytes of memory the block cache may count on (the free physical memory); blocks that do not
    // fit are swapped through SwapPath.
    int64_t FreeMemory = INT64_MAX;
    // Free bytes on the disk of the swap and output files.
    int64_t FreeDisk = INT64_MAX;
    TScanTracePreviewView Preview;
};

// Outlines along the pixel edges, thinned by runs (records 11 and 10).
TScanTraceError TraceEdgeRuns(const TScanTraceSetup& setup, TProgress& progress,
                              TScanTracePreview& preview);
// Outlines along the pixel edges as polygons (records 11, 10 and 18 for bends).
TScanTraceError TraceEdgePolygon(const TScanTraceSetup& setup, TProgress& progress,
                                 TScanTracePreview& preview);
// Paths through the pixel centres, thinned by runs; with openPaths a step back onto a traced
// pixel becomes a move, so strokes one pixel wide come out as open paths.
TScanTraceError TracePixelPaths(const TScanTraceSetup& setup, bool openPaths, TProgress& progress,
                                TScanTracePreview& preview);

} // namespace vumo
