// The contour cylinder: inside closed contours every point takes the height of a profile at its
// distance from an axis segment, so that a round profile gives a lying cylinder with rounded ends
// cut off by the contours.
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

// The axis: P (op 11) and Q (op 10). Both at one point is no axis.
#pragma pack(push, 1)
struct TCylinderAxis {
    TH2RRecord P{OpMove, 0, 0};
    TH2RRecord Q{OpLine, 0, 0};
};
#pragma pack(pop)
static_assert(sizeof(TCylinderAxis) == 18, "two 9-byte points");

inline bool CylinderAxisSet(const TCylinderAxis& a) {
    return a.P.X != a.Q.X || a.P.Y != a.Q.Y;
}

// The distance of a point from the axis: perpendicular where its foot falls between P and Q,
// else to the nearer end. An axis of no length measures from P.
double CylinderAxisDistance(const TCylinderAxis& axis, double x, double y);

// Heights below this (mm) leave a point empty.
inline constexpr double kCylinderLeastHeight = 0.0005;

// Raises the begun grid inside the contours (pen-up marks already moves): a point whose profile
// height h at its axis distance (sample trunc(d / step), the end height from the length on)
// exceeds 0.0005 mm takes round((h + base) / Z step) when that is higher. The rows are shared out
// among the threads (0: as many as the machine has) with the same grid on any number of them.
// Cancelled: the rows done so far stay.
TGeneratorInputError RasterizeContourCylinderGrid(TGeneratorGrid& grid,
                                                  const std::vector<TVectorRecord>& records,
                                                  const TExtentsPairH2R& bounds,
                                                  const TCylinderAxis& axis,
                                                  const TProfileCurve& curve, float base,
                                                  TProgress& progress, int threads = 0);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP" with the profile of "SPVERL.TMP", combined into the
// working relief by the logic code.
TGeneratorEnd RasterizeContourCylinder(const TCylinderAxis& axis, TReliefLogic logic,
                                       float baseHeight, TProgress& progress);
void EditContourCylinderObject(uint8_t create);
void RecomputeContourCylinderObject(int32_t objectNumber);

} // namespace vumo
