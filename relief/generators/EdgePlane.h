// The edge plane: the inside of closed contours becomes a flat plane at one height (or, switched
// to the outside, the area between the contours and the work area), and a profile may be swept
// along the contours as an edge. With every value 0 it only sets the inside of the contours to 0,
// which the previews of the scattering generators start from.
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

struct TEdgePlaneSettings {
    uint8_t Edge = 0;        // exactly 1: the profile is swept along the contours
    uint8_t Outside = 0;     // exactly 1: the plane lies outside the contours
    float PlaneHeight = 0;   // mm
    float SweepOffset = 0;   // mm, added to the swept heights
    uint8_t PassThrough = 0; // handed on by the callers; not read
};

// The plane's value in Z steps: round(height / Z step), held to the heights a grid can hold.
int16_t EdgePlaneValue(const TReliefHeader& h, float planeHeight);

// Fills the grid (begun empty) from the contours (pen-up marks already moves) and their bounds:
// with at least 4 records the even-odd fill of the contours at the plane height, overwriting
// what the rows hold; with the outside switch a frame round the bounds joined with the work area
// (its top one row higher) is one more contour of the fill, so the plane lies between it and the
// contours. Then, with the edge switch and a profile of some length, the profile is swept along
// the contours (without the frame) with round ends. Cancelled: what was done stays in the grid.
TGeneratorInputError RasterizeEdgePlaneGrid(TGeneratorGrid& grid,
                                            const std::vector<TVectorRecord>& records,
                                            const TExtentsPairH2R& bounds,
                                            const TAreaRect& workArea, const TProfileCurve& profile,
                                            const TEdgePlaneSettings& s, TProgress& progress);

// The kernel on the contours of "VekAR1.TMP", the profile of "SPVERL.TMP" and the work area:
// a grid of the working relief filled and combined by the logic code (the grid becomes
// "ROSICH.TMR"). Called with every value 0 it sets the inside of the contours to 0 by COPY.
TGeneratorEnd RasterizeEdgePlane(uint8_t edge, TReliefLogic logic, uint8_t outside,
                                 float planeHeight, float sweepOffset, uint8_t passThrough,
                                 TProgress& progress);

// The edit entry: create 1 makes an edge plane object of the clipboard's closed contours (command
// 1723), 0 re-edits the object in "VekAR1.TMP".
void EditEdgePlaneObject(uint8_t create);
// The recompute entry of object n, whose contours are in "VekAR1.TMP".
void RecomputeEdgePlaneObject(int32_t n);

} // namespace vumo
