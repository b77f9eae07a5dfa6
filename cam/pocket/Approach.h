// Approach and retract: a closed contour rebuilt to start and end at a picked place on one of its
// segments, entered by a tangential arc from the right or the left of the direction of travel
// and, when asked, left by the mirror arc.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The contour (a closed path: its move first) entered at P on the segment ending at record i
// (records i - 1 and i), by an arc of radius |radius| sweeping arcAngle degrees; a negative
// radius puts the arc's centre on the left of the travel. With retract the path ends with the
// mirror arc leaving the contour. Empty when the segment has no length or i lies outside the
// path.
std::vector<TVectorRecord> TangentialApproachPath(const std::vector<TVectorRecord>& contour,
                                                  int32_t i, float px, float py, float radius,
                                                  float arcAngle, bool retract);

} // namespace vumo
