// The side-panel stepper that reports every value its buttons or the wheel reach (not the typed
// ones) while it runs, so that the caller can show the value live; the caller may set the value
// to the one it actually took, and the box then shows that.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <functional>

namespace vumo {

struct TStepperBox;

// Runs an opened stepper box until it ends; every value its buttons or the wheel reach (not a
// number being typed) goes to changed, which may take another value: the box then shows that.
// value starts as the box's value and ends as the last one taken over.
void RunStepperBoxLive(TStepperBox& box, float& value, const std::function<void(float&)>& changed);

void StepperDialogFloatLive(const Str255& title, int16_t row, float& value, float minimum,
                            float maximum, float step, uint8_t& result,
                            const std::function<void(float&)>& changed);

} // namespace vumo
