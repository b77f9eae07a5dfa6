// Smoothing of traced contours: polylines that follow a pixel staircase become smooth contours
// with their sharp corners kept. Very short segments are merged, corners are found, and the run of
// points between two corners is replaced by a curve. The vectorise chain runs it on the tracers'
// output; the drawing's path smoothing runs it on contours from anywhere.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// How a run ended. The first three numbers are the ones the command shows.
enum class TSmoothError : uint8_t {
    None = 0,
    CurveInPath = 1,      // an op-12 record inside a path
    LineWithoutStart = 2, // an op-10 record with no start before it
    TooManyPoints = 3,    // a path of more than kSmoothMaxPoints points
    FloatFailure = 4,     // a division by zero, an overflow or a value that is no number
    Cancelled = 5,        // the progress asked to stop
    FileFailure = 6,      // the source could not be read or the target not written whole
};

constexpr int32_t kSmoothMaxPoints = 99000;

// The distances of a smoothing mode (0..3) for the pixel size p (mm).
struct TSmoothThresholds {
    double CornerSegment; // A: shortest segment next to a corner
    double MergeRadius;   // B
    double CornerRadius;  // C: radius of the corner test
};
TSmoothThresholds SmoothThresholdsFor(uint8_t mode, double pixelSize);

// Where the written points go for the eye: the first point of a path moves, the others draw.
class TSmoothPreview {
  public:
    virtual ~TSmoothPreview() = default;
    virtual void MoveTo(float x, float y) = 0;
    virtual void LineTo(float x, float y) = 0;
};

// Smooths the paths of the records (op 11 starts a path, op 10 continues it; other records are
// passed over) and appends the result to out. Paths with fewer than minimumPoints points are left
// out. The progress counts the records read and is asked after each path. On an error the paths
// finished before it stay in out.
TSmoothError SmoothPathRecords(const std::vector<TVectorRecord>& in,
                               std::vector<TVectorRecord>& out, uint8_t mode, uint8_t minimumPoints,
                               float pixelSize, TProgress& progress,
                               TSmoothPreview* preview = nullptr);

// The same from the source file into the target file, created anew (quiet file access). The
// source is not changed.
TSmoothError SmoothTracedPaths(std::string_view source, std::string_view target, uint8_t mode,
                               uint8_t minimumPoints, float pixelSize, TProgress& progress,
                               TSmoothPreview* preview = nullptr);

} // namespace vumo
