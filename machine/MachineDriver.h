// The machine driver operations: everything that a job run, a tool change, manual control, the
// setup window and the probing cycles ask of a machine. Each machine type has one driver, a row
// of routines in the order of the operations below; a driver leaves out (nullptr) what its
// machine has nothing to do for. The operations pass the working copy of the settings to the
// driver of its MachineType; a type without a driver (1, or a value above 10) does nothing.
//
// Units: coordinates in millimetres of the machine's coordinate system, feeds in millimetres per
// second, spindle speeds in revolutions per minute.
//
// MachineError is the machine error word of a job: low byte the class, high byte a detail.
// Drivers set class 3 when the port fails (the detail is the port status masked to 7 bits) and
// class 12 when their output file fails; from then on the operations that move or switch do
// nothing until the next StartMachineJob. Errors of the job run itself (a cancel, a file that
// cannot be read) leave the driver working, so that the machine still parks and stops its
// spindle.
#pragma once

#include "machine/MachineSettings.h"
#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

struct TMachineJob;

// MachineError classes.
enum : uint8_t {
    MachineErrorRead = 1,       // reading the path file failed
    MachineErrorNoJob = 2,      // the job holds nothing to run
    MachineErrorPort = 3,       // serial port failure (detail: the port status)
    MachineErrorWorkArea = 4,   // work area limit (detail 1 .. 6)
    MachineErrorCancelled = 5,  // the operator cancelled
    MachineErrorBadLength = 8,  // measured tool length not valid
    MachineErrorBelowZero = 10, // a machine Z below 0 with the tool length check on
    MachineErrorNoLength = 11,  // tool length missing
    MachineErrorOutput = 12,    // the driver's output file could not be written
    MachineErrorMethod = 20,    // tool length method not 1, 2 or 3
};

// Feature numbers of MachineSupports.
enum : int16_t { MachineProbing = 1, MachineMeasuresTools = 2 };

struct TMachineDriver {
    void (*StartJob)(TMachineSettings& s, const TMachineJob& job) = nullptr;
    void (*InsertProgramStop)(TMachineSettings& s) = nullptr;
    void (*SwitchOutput)(TMachineSettings& s, int16_t mode, int16_t output) = nullptr;
    void (*Pause)(TMachineSettings& s) = nullptr;
    float (*MeasureToolLength)(TMachineSettings& s) = nullptr;
    void (*Resume)(TMachineSettings& s) = nullptr;
    float (*ProbeHeightAt)(TMachineSettings& s, float x, float y, float z) = nullptr;
    void (*MoveAxes)(TMachineSettings& s, bool rapid, float x, float y, float z) = nullptr;
    void (*SetSpindleSpeed)(TMachineSettings& s, float speed) = nullptr;
    void (*SelectTool)(int16_t tool, TMachineSettings& s) = nullptr;
    void (*ReleaseToolClamp)(TMachineSettings& s) = nullptr;
    void (*ClampTool)(TMachineSettings& s) = nullptr;
    void (*SpindleOn)(TMachineSettings& s) = nullptr;
    void (*SpindleOff)(TMachineSettings& s) = nullptr;
    void (*CountPath)(TMachineSettings& s) = nullptr;
    void (*SetFeedXY)(TMachineSettings& s, float feed) = nullptr;
    void (*SetFeedZ)(TMachineSettings& s, float feed) = nullptr;
    void (*EndJob)(TMachineSettings& s) = nullptr;
    void (*AbortJob)(TMachineSettings& s) = nullptr;
    bool (*Supports)(TMachineSettings& s, int16_t feature) = nullptr;
    void (*JoystickOn)(TMachineSettings& s) = nullptr;
    bool (*ReadJoystickPosition)(TMachineSettings& s, float& x, float& y,
                                 int16_t& failures) = nullptr;
    void (*JoystickOff)(TMachineSettings& s) = nullptr;
    void (*CloseStatusPanel)(TMachineSettings& s) = nullptr;
    void (*ReadAxisPosition)(TVectorRecord& position, TMachineSettings& s) = nullptr;
    // Frees what the driver keeps beyond a job (called when the program ends).
    void (*FreeState)() = nullptr;
};

constexpr int kMachineTypeCount = 11;

struct TMachineControlState {
    uint16_t MachineError = 0;
    // The driver of each machine type; nullptr where a type has none.
    const TMachineDriver* Drivers[kMachineTypeCount] = {};
};
extern TMachineControlState MachineControl;
inline uint16_t& MachineError = MachineControl.MachineError;

// The drivers of the program, one row per machine type that has one.
struct TMachineDriverRow {
    uint8_t type;
    const TMachineDriver* driver;
};
extern const TMachineDriverRow kMachineDrivers[];
extern const int kMachineDriverRowCount;

// Back to the drivers of the program and no error.
void ResetMachineControl();
// Every module of machine control back to its state at program start (closes the port).
void ResetMachineState();
const TMachineDriver* MachineDriverOf(uint8_t type);

// A port failure as the drivers store it: (status and 127) x 256 + 3.
inline uint16_t PortErrorWord(int16_t comStatus) {
    return static_cast<uint16_t>(((comStatus & 127) << 8) | MachineErrorPort);
}
// A driver has failed: the port or its output file.
bool MachineDriverFailed();

// ---- The operations, in slot order -----------------------------------------------------------
void StartMachineJob(TMachineSettings& s, const TMachineJob& job);
void InsertProgramStop(TMachineSettings& s);
void SwitchMachineOutput(TMachineSettings& s, int16_t mode, int16_t output);
void PauseMachine(TMachineSettings& s);
// The Z measured on the tool length sensor; negative when the measurement failed (also when the
// driver failed during it, whatever it returned).
float MeasureToolLength(TMachineSettings& s);
void ResumeMachine(TMachineSettings& s);
float ProbeHeightAt(TMachineSettings& s, float x, float y, float z);
void MoveMachineAxes(TMachineSettings& s, bool rapid, float x, float y, float z);
void SetSpindleSpeed(TMachineSettings& s, float speed);
void SelectMachineTool(int16_t tool, TMachineSettings& s);
void ReleaseToolClamp(TMachineSettings& s);
void ClampTool(TMachineSettings& s);
void SpindleOn(TMachineSettings& s);
void SpindleOff(TMachineSettings& s);
void CountMachinePath(TMachineSettings& s);
void SetFeedXY(TMachineSettings& s, float feed);
void SetFeedZ(TMachineSettings& s, float feed);
void EndMachineJob(TMachineSettings& s);
void AbortMachineJob(TMachineSettings& s);
bool MachineSupports(TMachineSettings& s, int16_t feature);
void JoystickOn(TMachineSettings& s);
bool ReadJoystickPosition(TMachineSettings& s, float& x, float& y, int16_t& failures);
void JoystickOff(TMachineSettings& s);
void CloseMachineStatusPanel(TMachineSettings& s);
void ReadAxisPosition(TVectorRecord& position, TMachineSettings& s);
// At program end: every driver frees what it keeps.
void FreeMachineDriverState();

} // namespace vumo
