// The run kinds of the machine output menu: the whole job or from a chosen start, on the machine
// or drawn in the run view only, and the tool change command; each with the checks that must
// agree before the machine moves, and the settings written back after a machine run.
#pragma once

#include "machine/MachineJob.h"
#include "machine/MachineSettings.h"

#include <cstdint>

namespace vumo {

enum : int16_t {
    RunWholeJob = 1,   // command 3224
    RunFromStart = 2,  // command 3225
    DrawWholeJob = 3,  // command 3226
    DrawFromStart = 4, // command 3227
    RunToolChange = 5, // command 3223
};

// One run kind on the menu's settings copy and job. The drawing kinds leave the settings and
// the job's start untouched; the machine kinds write the settings to group 22 after the run,
// also after a failed one, but not when a check refused it.
void RunMachineJob(TMachineSettings& s, TMachineJob& job, int16_t kind);

} // namespace vumo
