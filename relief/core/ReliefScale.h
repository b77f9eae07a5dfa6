// The arithmetic and the file passes of the relief scaling menu: a header scaled by percentages or
// distorted to given sizes (the pitches and the Z step; float reliefs rescale their heights), a
// relief resampled to a coarser grid, and its heights quantised into a number of levels.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// ---- The arithmetic -----------------------------------------------------------------------------

// Mode 'S': X, Y and Z are percentages of the current size; 'M': the new spans in mm. The pitches
// (and, int16 reliefs, the Z step) change; the factor returned is new Z step / old Z step.
float ScaleInt16ReliefHeader(TReliefHeader& header, char mode, float x, float y, float z);
// The same for float heights (kind 10): the pitches change, and the factor by which every height
// and ZMin/ZMax are multiplied (range the grid's height range in mm) is returned.
float ScaleFloatReliefHeader(TReliefHeader& header, char mode, float x, float y, float z,
                             float range);
// The Z step that makes the relief's step range that height in mm (a range below 2 steps takes
// the value itself).
float ZStepForHeight(const TReliefHeader& header, float height);
// A height on one of n levels from the lowest to the highest (range = highest - lowest, > 0);
// empty points stay empty.
int16_t QuantisedHeight(int16_t v, int16_t lowest, int32_t range, int32_t levels);
// The resampling factor of a reduction by percent and to a pitch; 0 when nothing is to be done.
float ReducePercentFactor(float percent);
float ReducePitchFactor(float currentPitch, float newPitch);

// One of three coupled values (index 0 .. 2) changed from old to its value now: the other two are
// multiplied by the same ratio, each held between smallest and largest. An old value of 0 or no
// change leaves them.
void CoupleScaleValues(float (&v)[3], int changed, float old, float smallest, float largest);

// ---- The files ----------------------------------------------------------------------------------

// Scales the header of the relief file in place (float reliefs: the heights rewritten); the factor
// out as above. CannotRead when the file holds no relief.
TReliefKernelError ScaleReliefHeader(TReliefHeader& header, std::string_view fileName, char mode,
                                     float x, float y, float z, float& factor);
// The heights of the int16 source on n levels into the target; the header's highest becomes
// lowest + n - 1. BadSetting for a flat relief or fewer than 2 levels (nothing written).
TReliefKernelError QuantiseReliefFile(std::string_view source, std::string_view target,
                                      int32_t levels);

} // namespace vumo
