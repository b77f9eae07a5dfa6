// Smoothing a relief inside a mask whose height sets the smoothing radius point by point: a mask
// that rises from 0 at a contour to its full height inside fades the smoothing in from the edge.
// The scale-and-smooth and the sculpt generators use it.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"

#include <cstdint>

namespace vumo {

// The sample index reached at a window's edge: Trunc(20 / sqrt 2) x 100, so that the corners
// stay below the profile's last sample.
inline constexpr int32_t kMaskWindowScale = 1400;
// The radius factor never exceeds this many column pitches.
inline constexpr float kMaskRadiusCap = 100;

// The falling weight profile of a transition type n: shape code n + 128 with h 1 and w 0 (1 at
// distance 0, 0 at distance 1). A type whose falling shape code sets nothing takes the falling
// shape of the default type 5, so that no weight profile is ever all zero by its type.
void BuildMaskSmoothingWeights(uint8_t type, TProfileCurve& weights);

// Replaces every set point of the mask (above -32767) by the weighted mean of the relief over the
// mask's set points in a window around it: the mask value x its Z step x the radius factor is the
// window's radius in mm there (at least one cell), the weights are the profile's samples at
// Round(d) with d the distance scaled so that the window's edge lies at sample 1400, and the mean
// is multiplied by the output factor, rounded and limited to -32767 .. 32767. The relief is read
// only; both grids have the same size, bottom row first. Points already done count as members of
// later windows unless their result was -32767 (empty). A point whose weights sum to 0 takes its
// relief value times the output factor. Cancelled: rows not yet done keep their mask values. The
// rows are shared out among the threads (0: as many as the machine has), with the same grid on
// any number of them.
TGeneratorInputError SmoothReliefByMaskWeights(const TGeneratorGrid& relief, TGeneratorGrid& mask,
                                               const TProfileCurve& weights, float radiusFactor,
                                               float outputFactor, TProgress& progress,
                                               int threads = 0);
// The same with the weight profile of the transition type.
TGeneratorInputError SmoothReliefByMaskHeight(const TGeneratorGrid& relief, TGeneratorGrid& mask,
                                              uint8_t type, float radiusFactor, float outputFactor,
                                              TProgress& progress, int threads = 0);

} // namespace vumo
