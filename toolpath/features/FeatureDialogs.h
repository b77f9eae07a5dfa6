// The dialogs of the milling feature settings (parameter group 35); the shared feature dialog
// they and the drilling patterns use is platform/FeatureParamDialog.h.
#pragma once

#include "platform/FeatureParamDialog.h"

namespace vumo {

// Edit parameter group 35 and write it back on confirmation: all ten settings, the drilling
// settings (first plunge feed and cycle), and the ramp angle with the holding tabs.
void MillFeatureParamsDialog();
void DrillParamsDialog();
void RampAndTabParamsDialog();

} // namespace vumo
