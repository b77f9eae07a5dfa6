// The path of a countersink at a point: an optional counterbore in layers, the cone down along
// its wall, then the rest of the hole to the total depth.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <vector>

namespace vumo {

// The countersink at a point in tool-centre radii (r the hole, R the top of the cone, w the
// counterbore depth), the half angle in radians. False when the hole's drill cycle was cut short.
[[nodiscard]] bool MillCountersinkAtPoint(std::vector<TVectorRecord>& out, const TToolRecord& tool,
                                          float firstPlungePercent, float lift, float rampAngle,
                                          float step, float allowancePercent, float toolRadius,
                                          float totalDepth, float r, float halfAngle, float R,
                                          float w, float y, float x);

} // namespace vumo
