// The mirror section: every scan line across the contours is a section in which, between each
// pair of crossings, the profile rises from both crossings to a ridge point (the profile mirrored
// about it). Sections run along the rows, the columns or both; with both, a point takes the
// geometric mean of its two heights, which gives a dome over a convex outline. The ridge can be
// moved off the span's centre and the heights tilted linearly across each span.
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

enum TMirrorSectionDirection : uint8_t {
    MirrorSectionBoth = 0,    // "UNI": rows and columns
    MirrorSectionRows = 1,    // "HOR"
    MirrorSectionColumns = 2, // "VER"
};

// A ridge shift is a share of the half span: 0 the centre, limited to +-0.99.
inline constexpr float kRidgeShiftLimit = 0.99f;

struct TMirrorSectionSettings {
    uint8_t Direction = MirrorSectionBoth;
    float ExtraHeight = 0;        // mm added to every height
    float ShiftX = 0, ShiftY = 0; // ridge shifts of the row and of the column sections
    float TiltX = 1, TiltY = 1;   // 0 .. 2: the factor runs from tilt to 2 - tilt across a span
};

// The section height (mm, the extra height aside) at distance u from the span's first crossing
// and t from its second, in a span of half width g: the profile over the section position (0 at
// the crossings, 1 at the ridge) times the tilt factor. Shifts beyond +-0.99 count as +-0.99.
float MirrorSectionHeight(const TProfileCurve& profile, float u, float t, float g, float shift,
                          float tilt);

// Fills the grid (begun empty) from the contours (pen-up marks already split, as
// ReadSelectionWithBounds leaves them) with their bounds: the row pass raises each point inside to
// its row section's value, the column pass raises it to its column section's value (columns
// only) or, with both, turns a point the row pass left at 0 or more into the rounded geometric
// mean of the two values (0 where the column value is negative). Other directions leave the grid
// as it is. Cancelled: the column pass does not run. The scan lines are shared out among the
// threads (0: as many as the machine has), with the same grid on any number of them.
TGeneratorInputError
RasterizeMirrorSectionCore(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                           const TExtentsPairH2R& bounds, const TMirrorSectionSettings& settings,
                           const TProfileCurve& profile, TProgress& progress, int threads = 0);

// The ridge marker's point: the bounds' centre moved by the shifts times the half extents.
TH2RRecord MirrorSectionRidgePoint(const TExtentsPairH2R& bounds, float shiftX, float shiftY);

// The kernel on the contours of "VekAR1.TMP": the profile shape (h the profile height, w its
// flat) written to "VekAR2.TMP" and loaded, the grid filled and combined by the logic code (the
// grid becomes "ROSICH.TMR"). No working relief: nothing.
TGeneratorEnd RasterizeMirrorSection(TReliefLogic logic, uint8_t direction, uint8_t shape,
                                     float height, float flat, float extraHeight, float shiftX,
                                     float shiftY, float tiltX, float tiltY, TProgress& progress);

// The edit entry: create 1 makes a mirror section from closed contours of the clipboard, 0
// re-edits the object in "VekAR1.TMP".
void EditMirrorSectionObject(uint8_t create);
// The recompute entry of object n, whose contours are in "VekAR1.TMP".
void RecomputeMirrorSectionObject(int32_t n);

} // namespace vumo
