// The clamping devices: twenty work zero points on the machine table, edited in a dialog whose
// device position is taught with the manual control or, on a LANG MCG machine, found by one of
// the edge probing cycles chosen from the probing menu. And the step-by-step setup of the tool
// length compensation.
#pragma once

#include "machine/MKantenT.h"
#include "machine/MachineSettings.h"

#include <cstdint>

namespace vumo {

struct TMachineJob;

// The device number after a step button (3: -1, 4: -5, 5: +5, 6: +1); beep is set when the
// number stopped at 1 or 20.
uint8_t StepClampingDevice(uint8_t device, int button, bool& beep);

// Start points of a cycle whose X and Y are both 0 count as unset.
bool EdgeCycleStartUnset(const TMachineSettings& s, EdgeCycleKind kind);
// Every start point of the cycle to the device's X and Y (each Z kept).
void SetEdgeCycleStarts(TMachineSettings& s, EdgeCycleKind kind, float x, float y);

// The dialog on the caller's working copy; OK writes it as parameter group 22, Cancel undoes
// every change of the dialog.
void RunClampingDeviceDialog(TMachineSettings& s, TMachineJob& job);
// The probing menu for the current device (the position teach run at once on other machines);
// result becomes 3 when the dialog must end as cancelled.
void ChooseProbingCycle(TMachineSettings& s, TMachineJob& job, uint8_t& result);
void TeachClampingDevicePosition(TMachineSettings& s, TMachineJob& job, uint8_t& result);

// The tool length setup on the caller's working copy, written back as group 22 at its end.
void RunToolLengthProbingSetup(TMachineSettings& s);

} // namespace vumo
