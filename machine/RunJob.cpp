#include "machine/RunJob.h"

#include "machine/MachineDriver.h"
#include "machine/MachineRun.h"
#include "machine/RestartPoint.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"

namespace vumo {

namespace {

// The run on the machine once the checks agreed, with the settings written back after it.
void RunOnMachine(TMachineSettings& s, TMachineJob& job, bool showToolShift) {
    DrawViewBackground();
    if (showToolShift && s.ToolShift != 0) ShowStatusMessage(1, GetText(2325, -39), 261, 12);
    TransferMachineJob(job, true, s);
    if (showToolShift) RestoreCommandBar();
    WriteMachineSettings(s);
    CloseMachineStatusPanel(s);
}

// A drawing run in the run view: the option is on for the run only.
void DrawInRunView(TMachineSettings& s, TMachineJob& job) {
    const char runView = s.RunView;
    s.RunView = 'J';
    TransferMachineJob(job, false, s);
    s.RunView = runView;
}

void ChangeToolByType(TMachineSettings& s, TMachineJob& job) {
    switch (s.MachineType) {
    case MachineMimaki:
    case MachineLangMcg:
    case MachineKuhlmann:
    case MachinePcNc:
    case MachineIsel:
        ChangeToolCommand(job, s, true, true);
        break;
    case MachineVhf:
        ChangeToolVhf(job, s, true);
        break;
    case MachineGravograph:
    case MachineRoland3D:
    case MachineRoland2D:
        SetToolInSpindle(s);
        break;
    default:
        return; // no tool change, nothing written
    }
    WriteMachineSettings(s);
}

} // namespace

void RunMachineJob(TMachineSettings& s, TMachineJob& job, int16_t kind) {
    if (IsYes(s.StepRepeat)) AnalyseMachineJob(job, true, JobSafeHeightOffset(s));
    switch (kind) {
    case RunWholeJob: {
        ResetJobStart(job);
        const int16_t changes = CountJobToolChanges(job);
        if (!CheckToolShiftMultiTool(s, job, changes) || !CheckJobBeforeRun(s, job) ||
            (IsYes(s.ToolChanger) && !CheckToolShiftSingleTool(s, job)) ||
            !ConfirmVhfToolChanges(s, changes))
            return;
        job.EndRecord = kJobEndOfFile;
        RunOnMachine(s, job, true);
        break;
    }
    case RunFromStart: {
        if (!ChooseRunStart(s, job)) return;
        const int16_t changes = CountJobToolChanges(job);
        if (!CheckToolShiftSingleTool(s, job) || !CheckJobBeforeRun(s, job) ||
            !ConfirmVhfToolChanges(s, changes))
            return;
        RunOnMachine(s, job, false);
        break;
    }
    case DrawWholeJob: {
        // The job's start fields are the restart window's last choice: they stay as they were.
        const TMachineJob kept = job;
        ResetJobStart(job);
        job.EndRecord = kJobEndOfFile;
        DrawInRunView(s, job);
        job = kept;
        break;
    }
    case DrawFromStart:
        if (ChooseRunStart(s, job)) DrawInRunView(s, job);
        break;
    case RunToolChange:
        ChangeToolByType(s, job);
        break;
    default:
        break;
    }
}

} // namespace vumo
