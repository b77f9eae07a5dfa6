// Relief core services the frame calls.
#pragma once

#include "state/ShortString.h"

namespace vumo {

// The name of the working relief file.
Str255 WorkReliefName();
void FreeViewMarkers();
void SetReliefFolder();
// Saves the working relief into a relief file; true when a file was written.
bool SaveReliefCommand();

} // namespace vumo
