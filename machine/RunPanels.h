// The panels and messages that job runs, manual control and probing share: the jog step sizes
// and their gauge, the run statistics panel that follows a running job and lets the user stop
// it, the job summary and the job preview shown before a job, and ReportMachineError, the one
// place where the machine error word becomes a message.
#pragma once

#include "machine/MachineJob.h"
#include "machine/MachineSettings.h"
#include "platform/D_Fenster.h"

#include <cstdint>
#include <string>

namespace vumo {

// The jog step size of an index: 0.01 .. 1000 mm (15 and above give 1000).
float JogStepSize(uint8_t index);
constexpr uint8_t kJogStepCount = 16;
// A bar gauge of a value against a full scale, the value written over it.
void DrawValueGauge(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float value, float fullScale);

// What the job run fills (the first group) and the panel keeps to draw only what changed.
struct TRunStatistics {
    int16_t Pass = 1; // the run (repetition or copy) in progress
    int16_t Runs = 1; // the number of runs
    float DoneLength = 0, TotalLength = 0;
    float ToolLife = 0;
    int16_t Count = 0; // paths of the current tool
    int16_t SectionPaths = 0;
    float SectionDepth = 0;
    float FeedXY = 0, FeedZ = 0; // m/min
    int32_t SpindleSpeed = 0;
    uint8_t CancelRequest = 0;
    // The values last shown.
    int16_t ShownPass = -1;
    float ShownTotal = -1, ShownDone = -1, ShownToolLife = -1, ShownCount = -1;
    float ShownFeedXY = -1, ShownFeedZ = -1;
    int32_t ShownSpeed = -1;
    int32_t TimeSlot = -1, StartTime = 0;
    uint8_t RefreshCounter = 0;
    TPopupWindow Popup;
    int16_t ValueLeft = 0, ValueRight = 0;
    int16_t RowY[11] = {};
    int16_t ShownPercent = -1;
    int16_t TextColumn = 0, TextRow = 0;
    bool Open = false;
};

void OpenRunStatistics(TRunStatistics& st);
// Handles a click on the panel (or Esc) and redraws what changed, at most every two seconds
// unless forced.
void UpdateRunStatistics(TRunStatistics& st, bool force);
void CloseRunStatistics(TRunStatistics& st);

// The time estimate of a run: done of total after elapsed milliseconds gives the total time to
// expect and the time still needed; false (nothing to show) until more than 0.1 % is done. Early
// estimates are lowered, since a job's first paths are often its slowest.
bool EstimateRunTimes(float done, float total, int64_t elapsedMs, int64_t& totalMs,
                      int64_t& remainingMs);
// Whole seconds as hours:minutes:seconds.
std::string FormatRunTime(int64_t seconds);

void ShowJobSummary(const TMachineSettings& s, const TMachineJob& job);
void ShowJobPreview(const TMachineJob& job, const TMachineSettings& s);
// Shows the message of MachineError and clears it.
void ReportMachineError();
// The text ReportMachineError shows for an error word; empty when it shows none. info tells
// whether it is an information box rather than an error box.
std::string MachineErrorText(uint16_t error, bool& info);

} // namespace vumo
