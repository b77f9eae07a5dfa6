// The contour gradient: inside closed contours the heights follow a profile by the distance from
// the contours. The contours are offset again and again by growing distances and every offset
// path is drawn into the grid at the profile height of its distance.
#pragma once

#include "kernel/OffsetEngine.h"
#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vumo {

// The height in Z steps of the offset at distance d: the profile's sample trunc(d / step) (its end
// height from its length on) plus the base.
int16_t ContourGradientLevel(const TProfileCurve& curve, float base, double d, float zStep);

// Draws the draws of the records (each from its predecessor, a draw or a move) into the grid at
// the height: both ends snapped to multiples of the pitches, the points between them at most one
// pitch apart along the longer axis; a point takes the height when it holds less. A move's own
// point is set too when a draw follows it. Points off the grid are skipped.
void DrawPathsIntoGrid(TGeneratorGrid& grid, std::span<const TVectorRecord> records,
                       int16_t height);

// The offsets' settings: the profile, the corners (sharp: rounding steps of 170 degrees, else 10),
// the base and the box the offset engine measures its working distance by.
struct TContourGradientSettings {
    TProfileCurve Curve;
    bool SharpCorners = true;
    float BaseHeight = 0;
    TExtentsPairH2R Area{};
};

// Fills the begun grid: the contours (closed, oriented so that their right side is the inside)
// offset to the right at d = step / 4, step / 4 + step, ... up to the profile's length (the first
// always), step half the smaller pitch, each offset drawn at its height; then gaps up to three
// columns filled along the rows. The offset engine works in the store's files and writes each
// distance's paths to the offsets file. Fewer than 3 records or a step below 0.0001 draw nothing.
// An engine error or a cancel stops at once (the grid then is not to be combined).
ErrorCode RasterizeContourGradientGrid(TGeneratorGrid& grid,
                                       std::span<const TVectorRecord> contours,
                                       const TContourGradientSettings& settings,
                                       const TOffsetStore& store, std::string_view offsets,
                                       TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The preparation of the contours of "VekAR1.TMP": points reduced, outer contours turned
// counter-clockwise and holes clockwise; with sideMode 0 every path then reversed.
void PrepareContourGradientPaths(uint8_t sideMode);
// The kernel on the contours of "VekAR1.TMP" with the profile file, combined into the working
// relief by the logic code. sideMode and the flag are not read. An engine error is shown and left
// in PendingErrorCode; nothing is then combined.
TGeneratorEnd RasterizeContourGradient(std::string_view profile, uint8_t sharpCorners,
                                       uint8_t sideMode, uint8_t flag, float baseHeight,
                                       TReliefLogic logic, TProgress& progress);
void EditContourGradientObject(uint8_t create);
void RecomputeContourGradientObject(int32_t objectNumber);

} // namespace vumo
