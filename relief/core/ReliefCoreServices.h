// Relief core services the frame calls.
#pragma once

#include "state/ShortString.h"

namespace vumo {

// The name of the working relief file.
Str255 WorkReliefName();
// Its backup copy, "RELAR0.BAK": the source of the passes that rewrite the relief.
Str255 WorkReliefBackupName();
// Frees the saved screens of the generators' view markers (relief/core/GeneratorServices.h).
void FreeViewMarkers();
void SetReliefFolder();
// Saves the working relief into a relief file chosen in the save dialog of the relief settings'
// file class (relief/core/ReliefFileCommands.cpp); true when the whole relief was written.
bool SaveReliefCommand();

} // namespace vumo
