// Command 50: the material inside the working contours, or around them within the work area,
// cleared with parallel hatch lines behind a tool block in a target layer.
#pragma once

#include "kernel/CamOpRecords.h"
#include "platform/DefaultRecords.h"

#include <cstdint>

namespace vumo {

// The settings of the hatch clearing (groups 32 and 24): result 8 confirmed with a complete tool
// (or without "save with tool", when the tool number in memory becomes -1), 3 cancelled.
void EditHatchClearingSettings(THatchSettings& hatch, TCamOpSettings& settings, TToolRecord& tool,
                               uint8_t& result);
// Command 50.
void HatchClearing();

} // namespace vumo
