// The contour distance surface: the inside of closed contours raised by a profile read at each
// point's distance from the contours. The distance is the nearest distance to the contour lines,
// or a weighted mean distance over densely sampled contour points or over the contour vertices,
// as the method code says. The mirror surface, the fade mask of scale and smooth and the ornament
// shapes fill their outlines with it.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The distance method (`MirrorMethodCode`): the two low bits the family (0 and 1 nearest, 2
// weighted over sampled points, 3 weighted over vertices); for family 2 the bits 4 .. 10 choose
// the weighting.
enum class TDistanceFamily : uint8_t { Nearest, WeightedPoints, WeightedVertices };
TDistanceFamily MirrorMethodFamily(int16_t code);
int32_t MirrorWeightSelector(int16_t code);

// Up to this many contour records the nearest family measures to the segments themselves; above
// it, to the contour sampled at one column pitch.
inline constexpr int32_t kExactSegmentRecords = 50;

// The contours as the distances are measured to them, with the sampled points where the method
// needs them and a grid of those points for the nearest one.
struct TContourDistanceMeasure {
    TDistanceFamily Family = TDistanceFamily::Nearest;
    int32_t Weighting = 0;
    bool Dense = false;
    float Length = 0; // the profile's length: nearest distances beyond it count as far
    std::vector<TVectorRecord> Records;
    std::vector<float> PointX, PointY; // the sampled points, in cell order for the nearest family
    // The square cells of the points (nearest family), row by row; CellStart[i] .. CellStart[i + 1]
    // are the points of cell i.
    float CellOriginX = 0, CellOriginY = 0, CellSize = 1;
    int32_t CellColumns = 0, CellRows = 0;
    std::vector<int32_t> CellStart;
};

enum class TContourDistanceError : uint8_t {
    None,
    Cancelled,
    TooManyPoints, // the sampled contour needs more than 1000 blocks of 2000 points
};

// Prepares the measure for contours (moves and draws, draws with Z already plain draws): the family
// of the method, the sampled points at the pitch when the family needs them. TooManyPoints when
// the sampling overflows.
TContourDistanceError PrepareContourDistance(TContourDistanceMeasure& m,
                                             std::vector<TVectorRecord> records, int16_t method,
                                             float profileLength, float pitch);
// The distance D at (x, y) by the measure's method.
float ContourDistanceAt(const TContourDistanceMeasure& m, float x, float y);
// The profile height at the distance: the end height from the profile's length on, otherwise the
// sample the distance falls in.
float ProfileHeightAtDistance(const TProfileCurve& profile, float distance);

struct TContourDistanceSettings {
    int16_t GapStep = 1; // every n-th column of a span (and its two edge columns on either side)
    int16_t Method = 1;  // `MirrorMethodCode`
    bool SurroundFrame = false;
    float ExtraHeight = 0; // mm, added to every profile height
    TAreaRect WorkArea{};  // the frame encloses the work area too
};

// Fills the inside of the contours (records and bounds as the selection reader gives them) in the
// grid: every computed point takes round((profile height at D + extra height) / Z step) where
// that is above what it holds. With the frame, a rectangle around the contours and the work area
// counts as a contour too. Points that the gap step skips stay as they were. The weighted family
// over sampled points ends by scaling the grid's positive heights so that its highest point
// lies at the extra height plus the profile's end height. A scan line that crosses the contours
// more than 5,001 times is left out. Cancelled: the rows done stay. The rows are shared out among
// the threads (0: as many as the machine has) with the same grid on any number of them.
TContourDistanceError RasterizeContourDistanceSurface(const std::vector<TVectorRecord>& records,
                                                      const TExtentsPairH2R& bounds,
                                                      const TContourDistanceSettings& settings,
                                                      const TProfileCurve& profile,
                                                      TGeneratorGrid& grid, TProgress& progress,
                                                      int threads = 0);

} // namespace vumo
