// The machine output menu: the workspace from which a prepared path file goes to a directly
// controlled machine, with the run commands until the operator leaves it.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TMachineSettings;

constexpr int16_t kMachineMenuGroup = 27;

// The choice of the machine type (command 3208) on the menu's settings copy: the type's
// defaults, written to group 22 when the type changed; menuType becomes the new type. Nothing
// happens in a menu opened with a fixed type.
void ChooseMachineType(TMachineSettings& s, uint8_t& menuType, bool fixedType);

// Runs the menu on the path file; a fixedType of 0 or more replaces the machine type of the
// settings for the menu's time (the export dispatcher passes -1).
void RunMachineMenu(const Str255& pathFile, int16_t fixedType);

} // namespace vumo
