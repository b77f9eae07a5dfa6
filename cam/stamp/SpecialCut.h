// The special depth cut (command 2023): one tool cuts the stamp contours in chip depths down to
// a cutting height with a flank of a given angle, optionally clearing at every depth or at the
// last, with ramped entries between the depths. All passes go to tool-path layer file 0, each
// depth behind its own tool block.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <vector>

namespace vumo {

void StartSpecialCut(const TExtentsPairH2R& extents);
bool EditSpecialCutSettings(TCorrectionSettings& settings);
void RunSpecialCut(const TCorrectionSettings& settings, const TExtentsPairH2R& extents);

float SpecialCutTipOffset(const TToolRecord& tool);
// min(w + a, max(1.05 w, w + 0.01)).
float ClampedMargin(float w, float a);
// The depths of the passes down to the height (the last one the height itself).
std::vector<float> SpecialCutDepths(float height, float chipDepth);
// The number of chip depths for a height: nearest(height / chip), one more when the quotient
// exceeds that by more than 0.001.
int16_t SpecialCutChipCount(float height, float chipDepth);

} // namespace vumo
