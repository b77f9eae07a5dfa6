// The relief workspace and the relief wizard that the dispatcher hands over. This version does
// not have them yet; each says so.
#pragma once

#include <cstdint>

namespace vumo {

void RunReliefWizard();                                // 9915
void RunReliefWizardSteps(int16_t step, int16_t flag); // 6005
void RunReliefWorkspace(int16_t mode);                 // 9944, 9945, 9948

} // namespace vumo
