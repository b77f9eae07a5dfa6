// Loading the parameter file at start-up: the image read and checked, then its settings handed to
// the modules that keep copies of them.
#pragma once

#include "state/VumoPar.h"

namespace vumo {

void LoadParamFile();
void ApplyParamsToGlobals();
void SetArcStepLimits();
// Checks the values that index tables and buffers; a bad one gets its default. Returns the
// number of values replaced (each also noted in Params.LoadRepairs and the journal).
int ValidateParamImage();

} // namespace vumo
