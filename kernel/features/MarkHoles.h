// What point marks (op 11 and op 10 at one place) become: a circle of a diameter at each mark, or
// at each mark a drilling cycle or a milled hole of a diameter with a tool. Used by the rhinestone
// layouts and the hole patterns.
#pragma once

#include "kernel/features/MillFeatureSettings.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <vector>

namespace vumo {

// A circle of the diameter about the point of every op 11 of marks (starting on its right, op
// 11 then op 10 points, closed), appended to out; every other record is left behind.
void CirclesAtMarks(const std::vector<TVectorRecord>& marks, float diameter,
                    std::vector<TVectorRecord>& out);

struct TMarkHoles {
    bool TooWide = false;  // the tool cuts wider than the hole: drilled at the mark instead
    bool CycleCut = false; // a drill cycle was cut short (message 27)
};

// At the point of every op 11 of marks a hole of the diameter with the tool (its cutting depth,
// step, lift and finishing allowance) whose cut is toolWidth to each side: a peck-drilling cycle
// when the path radius (half the diameter less the cut) is 0.001 or less, else a milled hole with
// its end slowed down by the feature settings. Appended to out, without a tool block.
TMarkHoles HolesAtMarks(const std::vector<TVectorRecord>& marks, const TToolRecord& tool,
                        float toolWidth, float diameter, const TMillFeatureSettings& settings,
                        std::vector<TVectorRecord>& out);

} // namespace vumo
