// The character projection generator: a profile swept along the selected lines (mostly the
// outlines of characters) whose heights stand on the working relief under the stroke instead of
// on a flat base, optionally with the inside of the contours raised to the profile's top first.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The relief's height (in Z steps) at the grid point nearest to (x, y), clamped to the grid; 0
// for an empty relief.
int16_t ReliefHeightUnder(const TReliefGrid& relief, double x, double y);

// The kernel into a begun grid of the relief's size: with fill set, the inside of the closed
// contours (at least 4 records) rises to the profile's largest sample plus the base above the
// relief at each point; then every path (moves and pen-up marks start paths) gets its strokes:
// bands of half width L (the profile's length) along the segments, each point at the profile of
// its distance from the centre line plus the base above the relief at its foot there, and round
// caps at the path ends, at corners of more than 2 degrees and at the start of segments not
// longer than L / 2, each at the relief under its centre. A point keeps the higher value. False
// when cancelled (the grid then holds what was done).
bool RasterizeCharProjectionGrid(const std::vector<TVectorRecord>& records,
                                 const TProfileCurve& curve, const TReliefGrid& relief, float base,
                                 bool fill, TGeneratorGrid& grid, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on "VekAR1.TMP" over the working relief with the profile file, combined by the
// logic code. A profile file of fewer than 2 bytes is said; a profile of length 0 changes nothing.
TGeneratorEnd RasterizeCharProjection(std::string_view profileName, uint8_t logic, bool fill,
                                      float baseHeight, TProgress& progress);
void EditCharProjectionObject(uint8_t create);
void RecomputeCharProjectionObject(int32_t n);

} // namespace vumo
