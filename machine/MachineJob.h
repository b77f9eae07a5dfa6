// A job for the machine: the path file that the output pipeline prepared, analysed once into
// the list of its tools (one per tool block, in file order), where each tool's section starts,
// how many paths it has and how deep it cuts, the job's extents and the point from which a run
// starts and where it stops. Also the checks a run must pass before the machine moves.
#pragma once

#include "machine/MachineSettings.h"
#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

constexpr int kJobToolLimit = 200;
constexpr int32_t kJobEndOfFile = 2147483647;
constexpr int32_t kJobFirstPathRecord = 12; // after the first tool block

// One tool's part of the path file.
struct TMachineToolSection {
    int32_t FirstRecord = 0; // index of the section's op-150 record
    int32_t PathCount = 0;
    float DeepestZ = 0; // the largest cutting depth or 3D-line Z, mm
};

// Job status values.
enum : int16_t { JobReady = 0, JobEmptyExtents = -2, JobNoToolBlock = -3, JobNotRunnable = -1 };

struct TMachineJob {
    std::vector<TToolRecord> Tools;            // kJobToolLimit entries, tool i + 1 in [i]
    std::vector<TMachineToolSection> Sections; // kJobToolLimit entries
    int16_t ToolCount = 0;
    int16_t ProbeLineCount = 0; // tool blocks of probe-and-mill probe lines
    TExtentsPair Extents{};
    int16_t Status = 0;
    Str255 PathFile;
    Str255 SecondFile;
    int16_t StartRepetition = 0;
    int32_t StartRecord = kJobFirstPathRecord;
    int32_t EndRecord = kJobEndOfFile;
    int16_t StartTool = 1;
    int16_t StartPass = 1;
    int32_t StartPath = 1;
    int16_t StartColumn = 1, StartRow = 1;
    int32_t InitialStartRecord = kJobFirstPathRecord;
    int16_t InitialStartTool = 1, InitialStartPass = 1;
    int32_t InitialStartPath = 1;
    int16_t InitialStartColumn = 1, InitialStartRow = 1;
};

// The safe height when depths count from the surface, else 0.
float JobSafeHeightOffset(const TMachineSettings& s);
// Builds the tool list and sections from the job's path file; with computeExtents the tool
// blocks' extents records widen the extents too. offsetOverride above 0 replaces the tools'
// offsets. A file without a complete tool block offers a tool ("Export Grafik") to add in front.
void AnalyseMachineJob(TMachineJob& job, bool computeExtents, float offsetOverride);
void ResetJobStart(TMachineJob& job);
// The index after the first op-157 record among the first 5000 records; 12 when there is none.
int32_t FindFirstPathRecord(const TMachineJob& job);
// Writes the path file anew with a tool block of tool 1 in front of its records.
void PrependToolBlock(TMachineJob& job);
void FreeMachineJob(TMachineJob& job);
// Tool changes from the start tool up to the end record (the first tool counts as one).
int16_t CountJobToolChanges(const TMachineJob& job);

// ---- Checks before a run (each true when the run may start) ----------------------------------
bool CheckJobBeforeRun(TMachineSettings& s, const TMachineJob& job);
bool CheckToolShiftMultiTool(const TMachineSettings& s, const TMachineJob& job, int16_t changes);
bool CheckToolShiftSingleTool(const TMachineSettings& s, const TMachineJob& job);
bool ConfirmVhfToolChanges(const TMachineSettings& s, int16_t changes);

} // namespace vumo
