// The mirror surface generator: the inside of the selected closed contours rises by a profile read
// at each point's distance from the contours, so the profile is mirrored inward from every edge.
// Its values: the profile (scaled in height and length), an extra height, the distance method,
// gap interpolation, smoothing passes and whether a frame around contours and work area counts.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/generators/ContourDistance.h"
#include "state/Progress.h"
#include "vectordata/ReliefObjectParams.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The profile's heights and end height times the height scale, its length and step times the
// width scale.
void ScaleMirrorProfile(TProfileCurve& profile, float scaleZ, float scaleX);

// The surface on the grid: the distance surface with the values (gap step, method, frame, extra
// height; the profile already scaled), the gaps filled along rows and then columns when the gap
// step is above 1, and n smoothing passes of depth n.
TContourDistanceError RasterizeMirrorSurfaceGrid(const std::vector<TVectorRecord>& records,
                                                 const TExtentsPairH2R& bounds,
                                                 const TFeatureSPIEGF& values,
                                                 const TProfileCurve& profile,
                                                 const TAreaRect& workArea, TGeneratorGrid& grid,
                                                 TProgress& progress, int threads = 0);

// The kernel on the working relief: the contours of "VekAR1.TMP", the profile of "SPVERL.TMP"
// scaled by the values, the grid combined by the logic code and kept as "ROSICH.TMR". The backup
// flag (1 from the dialog, 0 from the recompute) changes nothing in the result.
TGeneratorEnd RasterizeMirrorSurface(const TFeatureSPIEGF& values, bool backup,
                                     TProgress& progress);

// The distance methods the dialog offers, in the order of its method menu.
struct TMirrorMethodEntry {
    int16_t Code;
    int16_t Text;  // message text
    int8_t Number; // shown after the text (0: none)
    const char* Icon;
    int16_t State; // the entry's menu state
};
inline constexpr TMirrorMethodEntry kMirrorMethods[] = {
    {1, 1440, 0, "1_SPMETHODE00", 257},   {18, 2713, 1, "1_SPMETHODE01", 258},
    {34, 2713, 2, "1_SPMETHODE02", 258},  {50, 2713, 3, "1_SPMETHODE03", 258},
    {66, 2713, 4, "1_SPMETHODE04", 257},  {82, 2713, 5, "1_SPMETHODE05", 257},
    {98, 2713, 6, "1_SPMETHODE06", 257},  {114, 2713, 7, "1_SPMETHODE07", 258},
    {130, 2713, 8, "1_SPMETHODE08", 258}, {3, 2640, 0, "1_SPMETHODE09", 257},
};
// The entry of the code; any code the menu does not offer shows as the first.
const TMirrorMethodEntry& MirrorMethodEntry(int16_t code);

// The edit entry: create 1 makes a mirror surface from the selection, 0 re-edits the object in
// "VekAR1.TMP".
void EditMirrorSurfaceObject(uint8_t create);
// The recompute entry of object n: the stored values, its cache when it fits, else the kernel
// with its profile file (a missing or empty one is named to the user and the object skipped).
void RecomputeMirrorSurfaceObject(int32_t n);

} // namespace vumo
