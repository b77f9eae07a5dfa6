// The side-panel stepper that reports every value its buttons or the wheel reach (not the typed
// ones) while it runs, so that the caller can show the value live; the caller may set the value
// to the one it actually took, and the box then shows that.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <functional>

namespace vumo {

void StepperDialogFloatLive(const Str255& title, int16_t row, float& value, float minimum,
                            float maximum, float step, uint8_t& result,
                            const std::function<void(float&)>& changed);

} // namespace vumo
