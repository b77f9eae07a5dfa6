// The sand: every grid point inside closed contours gets, with a chosen probability, a grain of
// random height above a base height. The grains are drawn from the generators' one random
// routine, so a run is repeated exactly from its seed.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TSandSettings {
    int32_t Density = 3; // a point gets a grain with probability 1 / density (all at 1 or less)
    float ScatterHeight = 0.2f; // mm: grains rise up to this above the base
    float BaseHeight = 0;       // mm
};

// Fills the grid (begun empty) inside the contours (pen-up marks already moves), scan line by
// scan line from the top: for each column of a span, when the density is 1 or less or a random
// integer below the density is 0, the point gets round((r x scatter + base) / Z step) with r a
// fresh random float in [0, 1); other points stay empty. The draws come in that order from the
// seed. Cancelled: the rows done so far stay in the grid.
TGeneratorInputError RasterizeSandGrid(TGeneratorGrid& grid,
                                       const std::vector<TVectorRecord>& records,
                                       const TExtentsPairH2R& bounds, const TSandSettings& s,
                                       uint32_t seed, TProgress& progress);

// The kernel on the contours of "VekAR1.TMP", seeded from the clock at every run: a grid of the
// working relief filled and combined by the logic code (the grid becomes "ROSICH.TMR"). The
// third argument is not read.
TGeneratorEnd RasterizeSand(int32_t density, TReliefLogic logic, uint8_t spare, float scatterHeight,
                            float baseHeight, TProgress& progress);

// The edit entry: create 1 makes a sand object of the clipboard's closed contours (from the
// pattern menu), 0 re-edits the object in "VekAR1.TMP".
void EditSandObject(uint8_t create);
// The recompute entry of object n, whose contours are in "VekAR1.TMP": a new pattern unless the
// object's cache is combined.
void RecomputeSandObject(int32_t n);

} // namespace vumo
