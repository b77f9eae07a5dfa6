// Tracer C: the outlines of the scan bitmap through the pixel centres, each contour collected
// whole, moved outward by an outline offset (half a pixel puts it on the pixel edges), smoothed
// with its corners kept, and written as 13-byte vector records. A pure engine: the bitmap, the
// swap file of its marks and the output are paths in the setup; the preview and the question to
// stop come in through interfaces that the caller fills.
#pragma once

#include "kernel/scan/ScanTrace.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The settings of the smoothed trace.
struct TSmoothTraceSettings {
    int16_t MinPoints = 6;     // contours of at most this many points are dropped (6..20)
    float OutlineOffset = 0;   // mm, outward; at most twice the pixel size
    int16_t Level = 0;         // smoothing level, at most 200
    float PassFraction = 1;    // the closed-curve level is at most this fraction of the points
    float CornerThreshold = 2; // pixels; 2 or more keeps no corner
    int32_t RecordCapacity = 200000; // points a contour may have
};

// Traces the bitmap of the setup into its output file (created anew). The bitmap file is only
// read; its first and last rows and columns count as clear.
TScanTraceError TraceScanSmoothed(const TScanTraceSetup& setup,
                                  const TSmoothTraceSettings& settings, TProgress& progress,
                                  TScanTracePreview& preview);

// The settings brought into range for a pixel size of scaleX mm, with the corner threshold in
// millimetres (0: off).
TSmoothTraceSettings ClampSmoothTraceSettings(const TSmoothTraceSettings& settings, float scaleX);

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
