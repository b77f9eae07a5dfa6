// The path replay of the virtual 3D milling: the tool travels along the paths of a vector file at
// the programmed feed times a feed factor, and the material it removes is stamped, frame by frame,
// into a relief that is drawn in the CAD view as the tool advances (grey or lit). The stamping of
// a frame's batch runs on a worker thread while the main thread updates the side panel and waits
// out the frame; the working relief is borrowed as the canvas and put back at the end.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

// The simulation cuts the tool into the working relief: the relief generators' canvas (created,
// drawn, backed up) and the tool's stamping into it come with this header.
#include "relief/generators/ToolStamping.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vumo {

constexpr int32_t kReplayBatchLimit = 1000;

// What the main thread hands to the worker of one frame. The worker owns the batch, the grid and
// the relief file from the start until it reports Done under Lock; the main thread waits on
// Signal before it touches any of them again.
struct TReplayJob {
    std::mutex Lock;
    std::condition_variable Signal;
    bool Done = true;
    std::vector<TVectorRecord> Batch;
    float Margin = 1.5f;
    float Step = 0.5f;
    TGeneratorGrid* Grid = nullptr;
    TToolProfileCurve Profile;
    float ProfileMax = 0;
    TExtentsPair BatchBox{};
    std::string ReliefPath; // real path of "RELAR0.TMR"
    int Threads = 1;
    bool WriteFailed = false;
};

// The state of one run.
struct TReplayRun {
    TToolRecord Tool{};
    float Feed = 1.0f, CutDepth = 0, FeedFactor = 1.0f;
    int32_t FrameInterval = 80, MinFrameInterval = 30, Granularity = 1;
    float StepLength = 0; // 0: no feed to pace by, the tool moves without interpolated frames
    float ToolRadius = 1.5f;
    int32_t MarkerPixels = 3;
    float MarkerWorld = 1.5f;
    float TotalLength = 0, ProcessedLength = 0;
    uint32_t StartTime = 0, LastFrame = 0, FeedStart = 0;
    float FeedDistance = 0;
    int32_t LoadSamples = 0;
    float LoadSum = 0, LoadAverage = 0;
    TExtentsPair ReliefWindow{}, InnerWindow{};
    float PathDistance = 0, PreviousDistance = 0, NextFrameDistance = 0;
    TVectorRecord Previous{}, Interpolated{};
    std::vector<TVectorRecord> Batch;
    TReliefHeader Header;
    TGeneratorGrid Grid;
    bool ReliefReady = false, ToolSetUp = false, HasProfile = false;
    bool NoToolShape = false; // a tool without a shape stopped the run
    uint8_t Lit = 0;
    int16_t Resolution2D = 1, Resolution3D = 1;
    TPopupWindow Panel;
    int32_t LargestShade = 0;
    int32_t Frames = 0;
    int Threads = 1; // stamping threads of the worker
    std::thread Worker;
    TReplayJob Job;
};

// Whether a path file can be simulated, and whether it carries its own tool blocks; without them
// the active layer's tool must be usable and the file must hold two records (errors shown).
// False also for no name or the bare work folder.
bool PathFileReadyToSimulate(const Str255& fileName, bool& withTools);

// The dialog's entry: runs the replay of the file and leaves the working relief as it was.
void ReplayPathFile(const Str255& fileName, int16_t resolution2D, uint8_t lit, int16_t resolution3D,
                    int32_t frameInterval, float feedFactor);
// The same with the run's state kept for the caller (the generator grid holds what was cut).
void RunReplay(const Str255& fileName, int16_t resolution2D, uint8_t lit, int16_t resolution3D,
               int32_t frameInterval, float feedFactor, TReplayRun& run);

// ---- Parts of the run, for its tests -----------------------------------------------------------
// XY length of the paths (ops 10 and 12 from the point before), from a previous point at 0, 0.
float BatchPathLength(const TVectorRecord* records, int32_t count);
// Sets every op-1 record's Z to the XY length of its block's path; the total length.
float MeasurePathLengths(std::vector<TVectorRecord>& records);
// The clock's granularity and the frame intervals rounded up to it.
void CalibrateReplayClock(TReplayRun& run, int32_t granularity);
// The distance the tool covers in one frame at the feed and factor; 0 for no feed.
float ReplayStepLength(float feed, float factor, int32_t frameInterval);
// "hh:mm:ss" of a number of seconds.
Str255 FormatElapsedTime(int32_t seconds);
// Stamps the job's batch into its grid and writes the changed rows into its relief file.
void StampBatchWorker(TReplayJob& job);

} // namespace vumo
