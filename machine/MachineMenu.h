// The machine output menu: the workspace from which a prepared path file goes to a directly
// controlled machine, with the run commands until the operator leaves it.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TMachineSettings;

constexpr int16_t kMachineMenuGroup = 27;

// Whether the menu offers the command to a machine of the type: the engravers and the vhf
// control (types 4, 8, 9, 10) have no tool setup, no tool length setup and no grid probe, and
// only a LANG MCG machine probes and mills.
bool MachineMenuCommandAvailable(uint8_t type, int16_t command);
// Greys the side-panel rows of the menu's commands that the type cannot do.
void EnableMachineMenuEntries(uint8_t type);

// The choice of the machine type (command 3208) on the menu's settings copy: the type's
// defaults, written to group 22 when the type changed; menuType becomes the new type. Nothing
// happens in a menu opened with a fixed type.
void ChooseMachineType(TMachineSettings& s, uint8_t& menuType, bool fixedType);

// Runs the menu on the path file; a fixedType of 0 or more replaces the machine type of the
// settings for the menu's time (the export dispatcher passes -1).
void RunMachineMenu(const Str255& pathFile, int16_t fixedType);

} // namespace vumo
