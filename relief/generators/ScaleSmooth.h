// Scale and smooth: the working relief as the objects before this one left it, smoothed and scaled
// inside a region (a band along lines, the inside of contours, or a band along contours) and put
// back by the object's combine mode. It adds no shape of its own, so its result always depends on
// the relief below it.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The region modes; the dialog offers Lines, Inside and ContourBand, the others come only from a
// stored line.
enum TScaleSmoothRegion : uint8_t {
    RegionLines = 0,       // a band of the radius along open paths
    RegionInside = 1,      // the inside of closed contours
    RegionOffsetOut = 2,   // the inside of the contours offset by the radius (side 0)
    RegionContourBand = 3, // between the contours offset by the radius to either side
    RegionBandRight = 4,   // as RegionOffsetOut
    RegionBandLeft = 5,    // the inside of the contours offset by the radius (side 1)
};

// A transition width at or below this smooths without fading in from the region's edge.
inline constexpr float kNoFadeWidth = 0.01f;
// Mask heights are counted in micrometres.
inline constexpr float kMaskZStep = 0.001f;
// The fixed window's half size in cells.
inline constexpr int32_t kFixedWindowLimit = 1000;

struct TScaleSmoothSettings {
    uint8_t Transition = 5;    // shape of the smoothing weights
    float Radius = 0.5f;       // mm: the window's radius, the band's half width, the offset
    float HeightFactor = 1;    // multiplies the smoothed heights
    float TransitionWidth = 0; // mm over which the smoothing fades in from the region's edge
    uint8_t RegionMode = RegionInside;
};

// The transition type the kernels use: a type with no weight shape of its own (3, which a stored
// line may hold) smooths as the default type 5.
uint8_t ScaleSmoothTransition(uint8_t type);

// The weights of the fixed window: k (Round(radius / pitch), 1 .. 1000) and k x k entries, entry
// (i, j) the rising profile of the type read backwards from the radius at the distance
// sqrt(i^2 + j^2) x pitch, 0 beyond it.
std::vector<float> FixedSmoothingWeights(uint8_t type, float radius, float pitch, int32_t& k);

// Copies the relief's points inside the contours (scan lines as every fill kernel scans them)
// into the region grid (begun empty); nothing for 3 records or fewer. Both grids bottom row
// first, of one size.
TGeneratorInputError CopyReliefInsideContours(const TGeneratorGrid& relief, TGeneratorGrid& region,
                                              const std::vector<TVectorRecord>& records,
                                              const TExtentsPairH2R& bounds, TProgress& progress);
// Every set point of the region becomes the weighted mean of the region's set points in the fixed
// window around it times the height factor (rounded, limited to -32767 .. 32767; no weight at all
// keeps the point's own value); points outside stay empty. The result goes into `result` (begun
// empty, the region's size). The rows are shared out among the threads (0: as many as the
// machine has), with the same grid on any number of them.
TGeneratorInputError SmoothRegionFixed(const TGeneratorGrid& region, TGeneratorGrid& result,
                                       uint8_t type, float radius, float heightFactor,
                                       TProgress& progress, int threads = 0);

// The band mask of the line mode: the profile of height 1 across the radius (falling to 0 over
// the radius after a flat of the transition width, limited to the radius, when that is above
// 0.01) swept along the paths with round ends into the mask grid (begun empty; its Z step becomes
// 0.001 mm). The profile's points are what the running profile file holds.
std::vector<TH2RRecord> LineBandProfilePoints(float radius, float transitionWidth);
TGeneratorInputError BuildLineBandMask(TGeneratorGrid& mask,
                                       const std::vector<TVectorRecord>& records,
                                       const TScaleSmoothSettings& settings, TProgress& progress);
// The fade mask of the area mode: inside the contours a straight rise from 0 at the contour to 1
// at the transition width (nearest distance, every third column, gaps filled), Z step 0.001 mm.
TGeneratorInputError BuildFadeMask(TGeneratorGrid& mask, const std::vector<TVectorRecord>& records,
                                   const TExtentsPairH2R& bounds,
                                   const TScaleSmoothSettings& settings, TProgress& progress);

// The whole kernel on the relief (bottom row first) into the grid (begun empty, the relief's
// size): the line mode, the area mode with fade, or the area mode without fade, as the settings
// say. The region's contours are the records (already offset for modes 2 to 5). Cancelled: the
// grid is not to be combined.
TGeneratorInputError ScaleSmoothGrid(const TGeneratorGrid& relief, TGeneratorGrid& grid,
                                     const std::vector<TVectorRecord>& records,
                                     const TExtentsPairH2R& bounds,
                                     const TScaleSmoothSettings& settings, TProgress& progress,
                                     int threads = 0);

// The kernel on the working relief and "VekAR1.TMP" (offset into "VekAR4.TMP" and "VekAR3.TMP"
// for modes 2 to 5, the selection kept in "VekAR8.TMP" meanwhile), combined by the logic code;
// no raster of its own is kept. No working relief: nothing.
TGeneratorEnd RasterizeScaleSmooth(uint8_t transition, TReliefLogic logic, float radius,
                                   float heightFactor, float transitionWidth, uint8_t regionMode,
                                   TProgress& progress);

// The edit entry: create 1 makes a scale-and-smooth object from the selection, 0 re-edits the
// object in "VekAR1.TMP". The previews work on the relief as the dialog found it, each afresh.
void EditScaleSmoothObject(uint8_t create);
// The recompute entry: the kernel runs on the relief as the objects before it left it.
void RecomputeScaleSmoothObject(int32_t n);

} // namespace vumo
