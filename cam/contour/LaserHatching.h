// Command 710: the working contours prepared for a laser: an optional small offset, then hatch
// lines in one to six directions, all one path behind the block of a laser tool.
#pragma once

#include "kernel/CamOpRecords.h"
#include "platform/DefaultRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The hatch angles of a direction set in degrees: set n hatches at k x 180 / n, k = 0 .. n - 1;
// a set outside 1 .. 6 has none.
std::vector<float> LaserDirectionAngles(uint8_t directionSet);

// The settings of the laser hatching (groups 32 and 24) with the laser tool built for the target
// layer; result 8 confirmed, 3 cancelled.
void EditLaserHatchSettings(THatchSettings& hatch, TCamOpSettings& settings, TToolRecord& tool,
                            uint8_t& result);
// Command 710.
void LaserHatching();

} // namespace vumo
