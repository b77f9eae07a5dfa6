// The directional surface: inside closed contours every line in one chosen direction gets the
// whole direction profile, stretched or squeezed to the length of its stretch inside the
// contours, from the stretch's rear end to its front end seen along the direction arrow.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TDirectionalSurfaceSettings {
    TProfileCurve Direction;  // laid over every stretch, its start at the rear end
    TProfileCurve Cross;      // a factor by the line's distance from the first line
    float BaseHeight = 0;     // mm
    float Angle = 0;          // degrees: 0 the +X direction, 90 the +Y direction
    uint8_t CrossMode = 0;    // 0 distance from the first line, 1 from the last, else the nearer
    uint8_t SmoothPasses = 0; // 0 .. 5
};

// The cross profile without a file: length 10000, every sample 1.
TProfileCurve FlatCrossProfile();
// The cross value at the distance x: 1 beyond the profile's length, else its sample trunc(x /
// step).
double CrossProfileValue(const TProfileCurve& cross, double x);

// One stretch from the rear end P to the front end Q into the grid: points one pitch apart along
// its longer axis from P up to Q itself, each at the direction profile's height for its share of
// the stretch (its start at P, its last sample at Q) plus the base. A stretch shorter than half a
// pitch is one point at P with the profile's middle height times t times its length over the
// profile's. A point takes round(h / Z step) where that is higher than the grid's value.
void FillDirectionalStretch(TGeneratorGrid& grid, const TProfileCurve& direction, double px,
                            double py, double qx, double qy, double t, float base);

// Fills the begun grid from the contours (turned in place into the frame of the direction):
// scan lines across the direction one row pitch apart from the contours' edge, each line's
// stretches inside the contours by even-odd pairing, then gaps of up to 5 columns filled along
// the rows and the smoothing passes. A single record gives no scan. A cancel returns Cancelled
// (the grid then is not to be combined).
TGeneratorInputError RasterizeDirectionalSurfaceGrid(TGeneratorGrid& grid,
                                                     std::vector<TVectorRecord>& records,
                                                     const TDirectionalSurfaceSettings& settings,
                                                     TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP" with the profile files, combined into the working
// relief by the logic code. A direction profile shorter than 0.01 mm makes no grid at all.
TGeneratorEnd RasterizeDirectionalSurface(TReliefLogic logic, uint8_t smoothPasses,
                                          uint8_t crossMode, float baseHeight, float angle,
                                          std::string_view profile, std::string_view crossProfile,
                                          TProgress& progress);
// The angle input: a stepper box whose every step moves the arrow at once; Esc gives the angle
// from before back, a typed expression is evaluated and limited. Returns the end code.
uint8_t AskDirectionAngle(const Str255& label, int16_t column, int16_t row, float& angle,
                          float minimum, float maximum, float step, uint8_t decimals);
// The direction arrow over the selection's bounds, drawn in exclusive-or: the one shown before
// is erased first. With hide, only that.
void DrawSurfaceDirectionArrow(float angle, bool hide = false);
void EditDirectionalSurfaceObject(uint8_t create);
void RecomputeDirectionalSurfaceObject(int32_t objectNumber);

} // namespace vumo
