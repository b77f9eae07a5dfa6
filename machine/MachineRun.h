// One run of a job: the path file read record by record and turned into driver operations
// (rapid moves at the safe height between paths, plunges at the Z feed, cuts at the XY feed),
// tool changes at each tool section, repeated passes at growing depth, repetitions of the whole
// job or a grid of copies with marks, and the park move at the end. Every point of the path
// file is in drawing coordinates (Z a depth that grows into the material) and becomes a machine
// position through the copy and centring offsets, the axis letters, the zero point of the
// clamping device and the tool length. The same loop draws a job in the run view without a
// machine.
#pragma once

#include "machine/MachineJob.h"
#include "machine/MachineSettings.h"
#include "machine/RunPanels.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vumo {

// What the run asks of the user beyond its own panels; tests install their answers.
struct TMachineRunUi {
    // The position dialog of manual control at the tool length sensor: preset with the sensor's
    // X, Y and start Z; gives the position reached and the measured Z back; false when the
    // operator broke off. mode 2: the machine measures by itself.
    bool (*PositionDialog)(TMachineSettings& s, const Str255& title, float& x, float& y, float& z,
                           int16_t mode) = nullptr;
};
extern TMachineRunUi MachineRunUi;
void ResetMachineRunUi();

// The path file read one record at a time, through a buffer of a block.
struct TRecordCursor {
    uint16_t Handle = 0;
    int32_t Size = 0; // records in the file
    std::vector<TVectorRecord> Buffer;
    int32_t BufferStart = 0, BufferCount = 0;
    bool Failed = false;

    bool Open(const Str255& file);
    void Close();
    bool AtEnd(int32_t record) const { return record >= Size; }
    // Record n; false when it cannot be read.
    bool Read(int32_t n, TVectorRecord& r);
};

constexpr double kNoToolLife = std::numeric_limits<double>::infinity();

struct TMachineRun {
    TMachineRun(TMachineSettings& settings, TMachineJob& job, bool toMachine)
        : S(settings), Job(job), ToMachine(toMachine) {}
    TMachineSettings& S;
    TMachineJob& Job;
    bool ToMachine;

    // Positions: the last point handed to a move (drawing coordinates, before any offset) and
    // the last machine position.
    TVectorRecord Last{};
    float MachineX = 0, MachineY = 0, MachineZ = 0;
    float ZeroX = 0;
    float ToolLength = 0;
    float CentreX = 0, CentreY = 0;
    float CopyX = 0, CopyY = 0;
    // Feeds, mm/s, and which one the driver was given last (0 none, 1 rapid, 2 XY, 3 Z).
    uint8_t FeedState = 0;
    float RapidFeed = 0, FeedXY = 0, FeedZ = 0;
    double CutDistance = 0;
    double ToolLife = kNoToolLife;
    bool ToolChangeRequest = false;
    // The job's extents per machine axis, and the same box in machine coordinates.
    float BoxMin[3] = {}, BoxMax[3] = {};
    float MachineBoxMin[3] = {}, MachineBoxMax[3] = {};

    // The pass.
    uint8_t PathState = 0; // 0 up, 1 cutting 2D, 2 cutting 3D, 3 just after a tool change
    TRecordCursor File;
    int32_t CurrentRecord = 0, SectionStart = 0, StartRecord = 0;
    int16_t ToolIndex = 1;
    int32_t CurrentTool = 0, NewTool = 0;
    int16_t StartPass = 1;
    int16_t PassNumber = 0;
    float PassDepth = 0, PassFraction = 1;
    bool ClipPass = false;
    float SafeZ = 0, SurfaceZ = 0, CutZ = 0;
    bool FirstMove = false;
    bool ToolBlockSeen = false;
    // The tool of the section.
    float CuttingDepth = 0, Offset = 0, SpindleSpeed = 0;
    bool SpeedSent = false;
    int16_t ToolChangesInRun = 0;
    TRunStatistics Stats;

    // The run view.
    bool ViewOn = false, ViewMachine = false;
    TExtentsPair ViewBox{};
};

// ---- Moves, coordinates and feeds -------------------------------------------------------------
// The machine Z of "the machine's top", where moves between tool sections and to the park
// position go: 0 for a machine whose Z counts down from its top.
float MachineTopZ(const TMachineSettings& s);
// The value of an extents record for a machine axis letter.
float AxisValue(const TVectorRecord& extents, char letter);
void JobMove(TMachineRun& r, bool rapid, bool zToZero, float z, float y, float x);
void JobMachineMove(TMachineRun& r, bool send, float z, float y, float x);
void FeedRapid(TMachineRun& r);
void FeedXY(TMachineRun& r);
void FeedZ(TMachineRun& r);
void ParkAfterJob(TMachineRun& r);
void ComputeJobBox(TMachineRun& r);
void BeginPassBox(TMachineRun& r, float copyX, float copyY);

// ---- The transfer loop -----------------------------------------------------------------------
void TransferMachineJob(TMachineJob& job, bool toMachine, TMachineSettings& s);
void TransferPass(TMachineRun& r, bool park, bool firstMove, float copyX, float copyY);
void BeginToolSection(TMachineRun& r);
bool NextDepthPass(TMachineRun& r);
void CutJobMarks(TMachineRun& r);
// The point where a line from (L, z0) to (P, z1) reaches the depth d.
void EntryPointAtDepth(float d, float z1, const TVectorRecord& p, float z0, const TVectorRecord& l,
                       float& x, float& y);

// ---- Tool changes ------------------------------------------------------------------------------
void ChangeJobTool(TMachineRun& r);
void ChangeToolInMachine(TMachineRun& r);
void ExchangeMagazineTool(TMachineRun& r, int32_t tool, bool clamp);
void ShowToolChangeWindow(TMachineRun& r, int32_t tool);
void ShowToolChangeMessage(int32_t tool, const TMachineSettings& s);
// The tool number dialog of the menu commands; false when cancelled.
bool AskToolNumber(int16_t& tool, int16_t minimum, const TMachineSettings& s);
void ExchangeMagazineToolDirect(TMachineSettings& s, int32_t place, bool clamp);
void ChangeToolDirect(TMachineSettings& s, int32_t oldTool, int32_t newTool, float& lastX,
                      float& lastY);
// The measured Z at the sensor, negative when nothing could be measured.
float MeasureToolByHand(TMachineSettings& s, int32_t tool);
void ChangeToolCommand(TMachineJob& job, TMachineSettings& s, bool askIfSame, bool park);
void ChangeToolVhf(TMachineJob& job, TMachineSettings& s, bool park);
void SetToolInSpindle(TMachineSettings& s);
void CheckToolLengthCommand(TMachineJob& job, TMachineSettings& s, bool park);

} // namespace vumo
