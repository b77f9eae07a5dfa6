// The relief wizard that the dispatcher hands over. This version does not have it yet; each entry
// says so. The relief workspace is relief/workspace/ReliefWorkspace.h.
#pragma once

#include <cstdint>

namespace vumo {

void RunReliefWizard();                                // 9915
void RunReliefWizardSteps(int16_t step, int16_t flag); // 6005

} // namespace vumo
