// A relief cut into horizontal slabs from the top down, for milling it slab by slab: the slab
// thickness and count that go together, the slabs' heights, the relief of one slab (its heights
// held between the slab's floor and top) and the grid rectangle that a slab occupies, widened by
// a margin.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Slabs closer than this to the relief's lowest height are not cut (mm).
inline constexpr float kSlabFloorTolerance = 0.02f;

// The number of slabs of thickness t over a height range r: trunc(r / t), one more when those
// fall short of r; 1 for a thickness that is no positive number.
int32_t SlabCountForThickness(float range, float thickness);

// One slab in mm (with the Z offset): from its floor to its top.
struct TReliefSlab {
    float Top = 0, Bottom = 0;
};
// The slabs from the highest height down, each thickness thick: the first always, then as long
// as the top of the next lies more than the tolerance above the lowest height.
std::vector<TReliefSlab> PlanReliefSlabs(float lowest, float highest, float thickness);

// A slab in height steps of the header: its floor and top rounded to steps, held to the
// header's range.
struct TSlabSteps {
    int32_t Lower = 0, Upper = 0;
};
TSlabSteps ReliefSlabSteps(const TReliefHeader& header, const TReliefSlab& slab);

// Writes the source's heights held between lower and upper (steps) into the target (int16
// reliefs): the header's range becomes the slab; empty points stay empty. The target may not be
// the source.
TReliefKernelError CutReliefHeightSlab(std::string_view source, std::string_view target,
                                       int32_t lower, int32_t upper, TProgress& progress);

// The smallest grid rectangle (rows counted from the top) holding every point above the
// header's lowest height; false when there is none, or when the progress stopped the scan.
bool FindOccupiedArea(std::string_view relief, TGridIndexBox& area, TProgress& progress);
// The area widened by the margin (mm) on every side, in whole points of each pitch, and held to
// the relief.
TGridIndexBox WidenGridArea(const TReliefHeader& header, const TGridIndexBox& area, float margin);

} // namespace vumo
