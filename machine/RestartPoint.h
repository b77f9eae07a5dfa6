// Where a job starts again after an interruption: a chosen tool, an exact point of a path, the
// start of a path, a cut distance or a copy of a step and repeat. Only the job's start fields
// change; the run (the transfer loop) then starts there.
#pragma once

#include "machine/MachineJob.h"
#include "machine/MachineSettings.h"

#include <cstdint>

namespace vumo {

// The moves of the start by the restart window's step buttons.
enum class TStartStep : uint8_t {
    BackMm,        // "- mm": back along the cut by the step size
    ForwardMm,     // "+ mm"
    BackRecord,    // "- Pos"
    ForwardRecord, // "+ Pos"
    BackPath,      // "- Kont": the start of this or the previous path
    ForwardPath,   // "+ Kont": the start of the next path
};

// The first path record of a tool's section (after its tool block).
int32_t SectionPathStart(const TMachineJob& job, int tool);
// The start fields as they were when the job was analysed or last reset; the end at the end of
// the file.
void RestoreInitialStart(TMachineJob& job);
// Starts at the first path of a tool and ends with its section.
void StartFromTool(TMachineJob& job, int16_t tool);
// Moves the start record; true when it moved (the start path is recounted then). stepMm is used
// by the millimetre steps.
bool StepStartRecord(TMachineJob& job, TStartStep kind, float stepMm);
// The number of the path that holds the start record within the start tool's section (1 at
// least).
int32_t CountStartPath(const TMachineJob& job);
// The start at the cut of the start tool nearest to (x, y): its own record with exact, else the
// start of its path.
void PickStartNear(TMachineJob& job, float x, float y, bool exact);
// The start at the line record where the cut distance from the beginning of the job (the plunge
// of each path counted with its tool's depth) reaches distance; the last line when it never
// does. The start tool follows the section that holds it.
void StartAtDistance(TMachineJob& job, double distance);

// The choice before a run from a chosen start: a point of the job (the restart window) or the
// first path of a tool. False when the run shall not start.
bool ChooseRunStart(TMachineSettings& s, TMachineJob& job);
// The restart window; true when left with OK.
bool RunRestartWindow(TMachineSettings& s, TMachineJob& job);

} // namespace vumo
