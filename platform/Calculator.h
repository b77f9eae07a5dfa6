// The formula calculator that number fields open with Alt+R: the user types a formula, the
// result comes back as text.
#pragma once

#include "state/ShortString.h"

namespace vumo {

// Runs the calculator; the result as text of up to 20 characters, empty when nothing was
// calculated (cancelled, or a formula that cannot be evaluated).
void RunCalculator(ShortString<20>& result);

} // namespace vumo
