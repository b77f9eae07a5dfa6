// The line blend: inside closed contours a surface that is 0 on the contours and reaches a level
// on a guide line (or guide point); in between the height follows the ratio of the distances to
// the contours and to the guide through a linear, parabolic or cubic blend.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The guide: start and end point (op 10 set, op 0 unset). The kernel measures from the segment
// between their coordinates, a single point when they coincide.
struct TGuideLine {
    TH2RRecord Start{}, End{};
};

enum TLineBlendMode : uint8_t { BlendLinear = 0, BlendParabolic = 1, BlendCubic = 2 };

// The blend factor of the distances d (to the contours) and f (to the guide): 0 where both are 0;
// with t = d / (d + f): linear t, parabolic 1 - (f / (d + f))^2, cubic (and any other mode)
// 3t^2 - 2t^3.
double LineBlendFactor(double d, double f, uint8_t mode);
// The distance from the point to the contours' draws (each from its predecessor; beside a
// segment to its end point), 10000 when there are none.
double LineBlendContourDistance(const std::vector<TVectorRecord>& records, double x, double y);
// The distance from the point to the guide segment (or point).
double LineBlendGuideDistance(const TGuideLine& guide, double x, double y);

// Raises the begun grid inside the contours (pen-up marks moves, Z draws plain draws): a computed
// point takes round(level x blend / Z step) when that is higher. With columnStep above 1 only the
// columns j with j mod columnStep 0 and the first two and last two of a span are computed, and
// gaps up to columnStep wide are then filled along the rows. The rows are shared out among the
// threads (0: as many as the machine has) with the same grid on any number of them. Cancelled:
// the rows done so far stay and no gap is filled.
TGeneratorInputError RasterizeLineBlendGrid(TGeneratorGrid& grid,
                                            const std::vector<TVectorRecord>& records,
                                            const TExtentsPairH2R& bounds, const TGuideLine& guide,
                                            int32_t columnStep, uint8_t blendMode, float level,
                                            TProgress& progress, int threads = 0);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP", combined into the working relief by the logic code;
// the flag is not read.
TGeneratorEnd RasterizeLineBlend(TReliefLogic logic, uint8_t flag, const TGuideLine& guide,
                                 int32_t columnStep, uint8_t blendMode, float level,
                                 TProgress& progress);
void EditLineBlendObject(uint8_t create);
void RecomputeLineBlendObject(int32_t objectNumber);

} // namespace vumo
