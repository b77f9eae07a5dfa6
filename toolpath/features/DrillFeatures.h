// The paths of the drilling features of a drawing's points: a plain hole (drilled, or milled
// when it is wider than the tool), a spiral-drilled hole, and a countersink with an optional
// counterbore above the cone. The tool is the layer's own: its depth, its step, its feeds.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <vector>

namespace vumo {

// A hole of the hole radius at the point. Message 1425 when the tool is wider than the hole.
void MillDrillFeature(std::vector<TVectorRecord>& out, float x, float y, const TToolRecord& tool,
                      float toolRadius, float holeRadius);
// A helix down to the tool's depth at the hole radius less the tool radius, with a full circle
// at the bottom for end-circle option 2, then back to the centre.
void MillSpiralDrillFeature(std::vector<TVectorRecord>& out, float x, float y,
                            const TToolRecord& tool, float toolRadius, int endCircleOption,
                            float depthPerTurn, float holeRadius);
// A countersink: the counterbore (when deeper than 0), the cone of the half angle (degrees) down
// to the hole radius, then the rest of the hole to the tool's depth.
void MillCountersinkFeature(std::vector<TVectorRecord>& out, float x, float y,
                            const TToolRecord& tool, float toolRadius, float holeRadius,
                            float halfAngle, float countersinkRadius, float counterboreDepth);
} // namespace vumo
