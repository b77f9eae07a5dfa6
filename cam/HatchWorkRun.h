// The hatch engine as the CAM commands run it: on the program folder's scratch files, with the
// progress bar's Esc.
#pragma once

#include "kernel/hatch/HatchEngine.h"
#include "platform/HDialogs.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/VecStatus.h"

namespace vumo {

// The scratch and the progress of one command's hatch runs. The scratch views the names held
// here, so a run is neither copied nor moved.
struct THatchWorkRun {
    const Str255 BandLines = WorkFile(kHatchBandLinesFile), Points = WorkFile(kVekH2R0),
                 Lines = WorkFile(kVekH2R1), Saved = WorkFile(kVekH2R4);
    const THatchScratch Scratch{BandLines.view(), Points.view(), Lines.view(), Saved.view()};
    TScreenProgress Progress{VecCheckEscCancel};

    THatchWorkRun() = default;
    THatchWorkRun(const THatchWorkRun&) = delete;
    THatchWorkRun& operator=(const THatchWorkRun&) = delete;
};

} // namespace vumo
