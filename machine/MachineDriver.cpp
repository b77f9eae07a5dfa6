/*
 * Routes each machine operation to the driver registered for the MachineType of the settings
 * passed in. The lookup is repeated on every call, and a missing driver or an empty slot makes the
 * operation do nothing or return a fixed value. Operations that move or switch are also held back
 * once MachineError records a port or output file failure, while starting, ending and aborting a
 * job still reach the driver. The driver table and the error word share one state object, so
 * resetting it restores both.
 */
#include "machine/MachineDriver.h"

#include "machine/EngraverDrivers.h"
#include "machine/LANGMCG.h"
#include "machine/MKuhlman.h"
#include "machine/MachineRun.h"
#include "machine/MaschISO.h"
#include "machine/Maschvhf.h"
#include "machine/SerCom.h"
#include "machine/SmallDrivers.h"
#include "state/ModuleState.h"

namespace vumo {

// clang-format off
const TMachineDriverRow kMachineDrivers[] = {
    {MachineMimaki, &MimakiDriver},
    {MachineLangMcg, &LangMcgDriver},
    {MachineIso, &IsoDriver},
    {MachineVhf, &VhfDriver},
    {MachineKuhlmann, &KuhlmannDriver},
    {MachinePcNc, &PcncDriver},
    {MachineIsel, &IselDriver},
    {MachineGravograph, &GravographDriver},
    {MachineRoland3D, &Roland3DDriver},
    {MachineRoland2D, &Roland2DDriver},
};
// clang-format on
const int kMachineDriverRowCount = static_cast<int>(std::size(kMachineDrivers));

namespace {
// Only addresses of the drivers are copied, so this works during static initialisation even if the
// driver objects in other files have not been filled in yet. Types without a row keep nullptr, and
// a second row for the same type would replace the first.
TMachineControlState DefaultMachineControl() {
    TMachineControlState s;
    for (const TMachineDriverRow& row : kMachineDrivers)
        if (row.type < kMachineTypeCount) s.Drivers[row.type] = row.driver;
    return s;
}
} // namespace

TMachineControlState MachineControl = DefaultMachineControl();
VUMO_STATE_RESET(MachineControl, Program, ResetMachineControl);

void ResetMachineControl() {
    // MachineError is a reference into this object, so assigning the whole object clears the error
    // and leaves the reference valid.
    MachineControl = DefaultMachineControl();
}

void ResetMachineState() {
    ResetMachineControl();
    ResetSerCom();
    IsoDriverModule.State.reset();
    VhfModule = TVhfModule{};
    PcncModule.State.reset();
    KuhlmannModule.State.reset();
    EngraverModule.State.reset();
    // The controller's state outlives the jobs; its status panel is closed with it.
    LangMcgDriver.FreeState();
    ResetMachineRunUi();
}

const TMachineDriver* MachineDriverOf(uint8_t type) {
    // The bound check comes first because the type is taken from the settings and may lie outside
    // the table; 11 and above give nullptr.
    return type < kMachineTypeCount ? MachineControl.Drivers[type] : nullptr;
}

bool MachineDriverFailed() {
    // Only the low byte holds the class. Port status 5 is stored as 5 x 256 + 3 = 1283, whose low
    // byte 3 counts as a failure, whereas a cancel (class 5) does not and lets the machine still
    // park.
    const uint8_t c = MachineError & 0xFF;
    return c == MachineErrorPort || c == MachineErrorOutput;
}

namespace {

// Used directly by the operations that have to work after a failure as well; the others go through
// Acting.
const TMachineDriver* Driver(const TMachineSettings& s) {
    return MachineDriverOf(s.MachineType);
}

// The driver of an operation that moves or switches: none once a driver has failed.
const TMachineDriver* Acting(const TMachineSettings& s) {
    return MachineDriverFailed() ? nullptr : Driver(s);
}

} // namespace

void StartMachineJob(TMachineSettings& s, const TMachineJob& job) {
    // Cleared before the driver starts, so that an error set while starting is still there for the
    // caller, and so that a failure of the previous job no longer blocks the operations.
    MachineError = 0;
    if (const TMachineDriver* d = Driver(s); d && d->StartJob) d->StartJob(s, job);
}

void InsertProgramStop(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->InsertProgramStop) d->InsertProgramStop(s);
}

void SwitchMachineOutput(TMachineSettings& s, int16_t mode, int16_t output) {
    if (const TMachineDriver* d = Acting(s); d && d->SwitchOutput) d->SwitchOutput(s, mode, output);
}

void PauseMachine(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->Pause) d->Pause(s);
}

float MeasureToolLength(TMachineSettings& s) {
    const TMachineDriver* d = Acting(s);
    // Having no driver or no routine counts as a failed measurement, not as a length of zero.
    if (!d || !d->MeasureToolLength) return -1.0f;
    const float z = d->MeasureToolLength(s);
    // A measurement that the port broke off measured nothing, whatever the driver made of it.
    return MachineDriverFailed() ? -1.0f : z;
}

void ResumeMachine(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->Resume) d->Resume(s);
}

float ProbeHeightAt(TMachineSettings& s, float x, float y, float z) {
    // Tested apart from the driver lookup because the results differ: -1 after a failure, but 0
    // when the machine simply has no probing routine. Acting would return nullptr for both.
    if (MachineDriverFailed()) return -1.0f;
    const TMachineDriver* d = Driver(s);
    return d && d->ProbeHeightAt ? d->ProbeHeightAt(s, x, y, z) : 0.0f;
}

void MoveMachineAxes(TMachineSettings& s, bool rapid, float x, float y, float z) {
    if (const TMachineDriver* d = Acting(s); d && d->MoveAxes) d->MoveAxes(s, rapid, x, y, z);
}

void SetSpindleSpeed(TMachineSettings& s, float speed) {
    if (const TMachineDriver* d = Acting(s); d && d->SetSpindleSpeed) d->SetSpindleSpeed(s, speed);
}

void SelectMachineTool(int16_t tool, TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->SelectTool) d->SelectTool(tool, s);
}

void ReleaseToolClamp(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->ReleaseToolClamp) d->ReleaseToolClamp(s);
}

void ClampTool(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->ClampTool) d->ClampTool(s);
}

void SpindleOn(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->SpindleOn) d->SpindleOn(s);
}

void SpindleOff(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->SpindleOff) d->SpindleOff(s);
}

void CountMachinePath(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->CountPath) d->CountPath(s);
}

void SetFeedXY(TMachineSettings& s, float feed) {
    if (const TMachineDriver* d = Acting(s); d && d->SetFeedXY) d->SetFeedXY(s, feed);
}

void SetFeedZ(TMachineSettings& s, float feed) {
    if (const TMachineDriver* d = Acting(s); d && d->SetFeedZ) d->SetFeedZ(s, feed);
}

void EndMachineJob(TMachineSettings& s) {
    // Not held back by a failure, since this is where a driver can release what the job holds,
    // such as its port and state.
    if (const TMachineDriver* d = Driver(s); d && d->EndJob) d->EndJob(s);
}

void AbortMachineJob(TMachineSettings& s) {
    // Also passed on after a failure, like the job end.
    if (const TMachineDriver* d = Driver(s); d && d->AbortJob) d->AbortJob(s);
}

bool MachineSupports(TMachineSettings& s, int16_t feature) {
    const TMachineDriver* d = Driver(s);
    // The answer depends on the driver alone, so a failed job does not change which features are
    // reported.
    return d && d->Supports && d->Supports(s, feature);
}

void JoystickOn(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->JoystickOn) d->JoystickOn(s);
}

bool ReadJoystickPosition(TMachineSettings& s, float& x, float& y, int16_t& failures) {
    const TMachineDriver* d = Acting(s);
    // False also covers a failed driver and a missing routine; x, y and failures are then left as
    // the caller set them.
    return d && d->ReadJoystickPosition && d->ReadJoystickPosition(s, x, y, failures);
}

void JoystickOff(TMachineSettings& s) {
    if (const TMachineDriver* d = Acting(s); d && d->JoystickOff) d->JoystickOff(s);
}

void CloseMachineStatusPanel(TMachineSettings& s) {
    if (const TMachineDriver* d = Driver(s); d && d->CloseStatusPanel) d->CloseStatusPanel(s);
}

void ReadAxisPosition(TVectorRecord& position, TMachineSettings& s) {
    // Without a working driver the position is not written, so the caller must give it a usable
    // value beforehand.
    if (const TMachineDriver* d = Acting(s); d && d->ReadAxisPosition)
        d->ReadAxisPosition(position, s);
}

void FreeMachineDriverState() {
    // Goes through the whole table instead of the selected type, because the machine type may have
    // changed since a driver stored something. A driver must therefore accept the call when it
    // holds nothing.
    for (const TMachineDriver* d : MachineControl.Drivers)
        if (d && d->FreeState) d->FreeState();
}

} // namespace vumo
