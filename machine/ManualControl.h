// Manual control: the operator drives the machine by hand in a small window at the right screen
// edge, one rapid move for every jog step, and takes the reached position (a probe point, a
// sensor, a park position) back to the caller.
#pragma once

#include "machine/MachineSettings.h"
#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TMachineJob;

// Bits of the axis mask.
enum : uint8_t {
    ManualX = 1,
    ManualY = 2,
    ManualZ = 4,
    ManualA = 8,
    ManualRun = 16, // without it nothing happens
    ManualNoParkQuestion = 32,
    ManualReferenceTool = 64, // the reference tool must be in the spindle
    ManualParkAroundPause = 128,
};
// Probe modes: the low two bits choose the extra button; bit 4 leaves Z alone.
enum : uint8_t { ProbeNone = 0, ProbeJoystick = 1, ProbeMeasure = 2, ProbeKeepZ = 4 };

// Results of the window.
enum : uint8_t { ManualRunning = 0, ManualAccepted = 2, ManualCancelled = 3 };

constexpr int kManualButtons = 27;

struct TManualControl {
    TMachineSettings* s = nullptr;
    uint8_t mask = 0, probeMode = 0;
    float cur[4] = {};             // X, Y, Z, A where the jog has brought the axes
    float taken[4] = {};           // the values handed back
    float start[4] = {};           // the caller's values
    uint8_t stepIndex[2] = {7, 7}; // XY pad, Z/A pad
    uint8_t pad = 0;               // 0 the XY pad, 1 the Z/A pad
    bool joystick = false;
    uint8_t result = ManualRunning;
    uint32_t lastSend = 0;
    int16_t joystickFailures = 0;
    // Drawing.
    TPopupWindow popup;
    TButtonRect buttons[kManualButtons + 1]; // 1-based
    Str255 title, prompt;
    int16_t px = 0, py = 0;     // the pads' origin
    int16_t readoutRow[4] = {}; // text rows of the readouts
    int16_t textColumn = 0;
};

// The pad may not act: the Z/A pad needs Z or A in the mask.
bool ManualPadAllowed(const TManualControl& w, int pad);
// The button that a key runs (0 none; -1 switch pads, -2 XY pad, -3 Z/A pad).
int ManualKeyButton(const TManualControl& w, uint8_t key, bool extended);
// One jog of a direction button (4-12, 16-20): the axes move by the pad's step within 0 and
// their maxima (the axis letters reverse a direction); no move is sent.
void JogAxisPair(TManualControl& w, int button);

// Runs the window on the open machine: the taken values come back when accepted; when cancelled
// PendingErrorCode is 1.
void ManualControlWindow(const Str255& title, const Str255& prompt, float& x, uint8_t mask,
                         uint8_t probeMode, TMachineSettings& s, float& a, float& z, float& y);
// Opens the machine as a job around the window (optionally paused) and asks whether to park.
void RunManualControl(const Str255& title, const Str255& prompt, uint8_t mask, uint8_t probeMode,
                      float& x, float& y, float& z, float& a, TMachineSettings& s,
                      const TMachineJob& job, bool pause);

} // namespace vumo
