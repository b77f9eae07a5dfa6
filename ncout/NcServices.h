// NC program output services the frame calls.
#pragma once

#include "state/ShortString.h"

namespace vumo {

// The default mail program; this host keeps no such setting, so the name is empty.
Str255 GetDefaultMailProgram();

} // namespace vumo
