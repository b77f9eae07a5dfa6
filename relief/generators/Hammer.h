// The hammer blows: the inside of closed contours (or, switched over, the band between them and a
// frame round them and the work area) covered with rows of small elliptic dents of random size
// and sideways shift, like a hand-hammered surface. The blows come from the generators' one
// random routine, so a stored seed repeats the pattern exactly.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct THammerSettings {
    int32_t RandomNumber = 0; // the seed; 0 takes a new one from the clock at every run
    uint8_t Transition = 5;   // the cross-section: 0 step, 1 straight, 2 circular, 4 parabola, 5 S
    float Level = 1;          // the height of a blow
    float Plateau = 0;        // the share of each half-chord that stays flat at the top
    float BaseHeight = 0;     // mm, added to every blow point
    float RadiusX = 10, RadiusY = 10;     // mm, the mean half-axes of a blow
    float VariationX = 1, VariationY = 1; // mm, how far the half-axes (and the shift) vary
    float SpacingX = 9, SpacingY = 9;     // mm between blows along a row and between rows
    bool AroundContour = false;           // the band outside the contours, not their inside
};

// Settings the placement cannot work with: a spacing of 0 (or none at all) never advances it.
enum class THammerValueError : uint8_t { None, NoSpacingX, NoSpacingY };
THammerValueError CheckHammerSettings(const THammerSettings& s);

// The cross-section of the blows: the transition type's curve with the plateau, length and
// height scaled by the level (a level of 0 gives a flat curve at height 0).
TProfileCurve HammerCrossSection(const THammerSettings& s);
// The curve's height at the relative position t (0 at the outline, 1 and above in the middle).
float HammerCurveHeight(const TProfileCurve& curve, double t);

// Renders one blow (a closed outline, its bounds) into the grid by maximum: a point gets
// sqrt(P(tRow) x P(tColumn)) + base height, where tRow and tColumn are its relative distances from
// the nearer end of its horizontal and its vertical chord through the outline and P the curve.
// Only the grid's own rows and columns are touched. False when cancelled (asked every row and
// column): the blow then leaves the grid as it was.
bool RasterizeHammerBlow(const TVectorRecord* outline, int32_t count, const TExtentsPairH2R& bounds,
                         float baseHeight, const TProfileCurve& curve, TGeneratorGrid& grid,
                         TProgress& progress);

// The outline of one blow about (x, y): the ellipse with half-axes rx, ry, a move to its start
// (x + rx, y) and the line points of the flattened arc, at most 1001 records.
std::vector<TVectorRecord> HammerBlowOutline(float x, float y, float rx, float ry);

// Fills the grid (begun empty) from the contours (pen-up marks already moves) and their bounds:
// the blows in rows spacing Y apart from half a spacing above the top scan line down, along each
// span of a row from its left crossing every spacing X (at least one a span), each with its two
// draws from the seed; then the points outside the contours (switched: inside them) are emptied,
// with the frame round the bounds joined with the work area as the outer edge. Settings that fail
// CheckHammerSettings draw nothing and come back in Value. Cancelled: the grid is left half done.
struct THammerResult {
    TGeneratorInputError Error = TGeneratorInputError::None;
    THammerValueError Value = THammerValueError::None;
    int32_t Blows = 0;
};
THammerResult RasterizeHammerGrid(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                                  const TExtentsPairH2R& bounds, const TAreaRect& workArea,
                                  const THammerSettings& s, uint32_t seed, TProgress& progress);

// The kernel on the contours of "VekAR1.TMP" and the work area: a grid of the working relief
// filled and combined by the logic code (the grid becomes "ROSICH.TMR"); seeded by the random
// number, or from the clock when it is 0. Settings that fail CheckHammerSettings combine nothing.
// The last argument changes nothing.
TGeneratorEnd RasterizeHammer(int32_t randomNumber, TReliefLogic logic, uint8_t transition,
                              float level, float plateau, float baseHeight, float radiusX,
                              float radiusY, float variationX, float variationY, float spacingX,
                              float spacingY, int32_t aroundContour, uint8_t fromDialog,
                              TProgress& progress);

// The edit entry: create 1 makes a hammer object of the clipboard's closed contours (command
// 1814, the pattern menu), 0 re-edits the object in "VekAR1.TMP".
void EditHammerObject(uint8_t create);
// The recompute entry of object n, whose contours are in "VekAR1.TMP".
void RecomputeHammerObject(int32_t n);

} // namespace vumo
