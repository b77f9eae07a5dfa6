// The driver of the LANG MCG controller (machine type 2): a byte protocol of one command byte and
// its argument bytes over the serial port. The driver keeps a model of the machine position in
// machine steps, shows the controller's outputs in a status panel while it is connected and
// offers the controller-only functions of the probing pages: the probe move that finds a
// contact in ever smaller steps, the switch input test, the pause with the tool change flap and
// the wait until the controller is ready. Its state lives until the program ends.
#pragma once

#include "machine/MachineDriver.h"
#include "platform/D_Fenster.h"

#include <memory>

namespace vumo {

// State flags.
enum : uint16_t {
    LangChannelMask = 3, // the potentiometer channel last selected
    LangTransfer = 4,    // between "U" and "T"
    LangSpindle = 8,
    LangClampReleased = 16,
    LangFlapOpen = 32,
    LangJoystick = 64,
    LangSpray = 128,
    LangExtraction = 256,
    LangMeasuring = 512,
    LangWaiting = 1024,
};

// Potentiometer channels.
enum : uint8_t {
    LangChannelZ = 0,
    LangChannelRapid = 1,
    LangChannelXY = 2,
    LangChannelMeasure = 3
};

constexpr int32_t kLangMaxSteps = 8388607; // the 24-bit range of an absolute move

struct TLangMcgState {
    int32_t X = 0, Y = 0, Z = 0; // where the machine stands, in steps
    uint8_t Channel = 255;       // 255: none selected yet
    uint8_t Speed = 255;         // 255: none sent yet
    uint8_t ZeroNeeded = 1;
    TPopupWindow Panel;
    bool PanelOpen = false;
    uint16_t Flags = 0;
    int32_t DrawnFlags = -1; // -1: draw every row
    uint16_t SavedFlags = 0; // by the pause
};

struct TLangMcgModule {
    std::unique_ptr<TLangMcgState> State; // from the first job start to the program's end
};
extern TLangMcgModule LangMcgModule;
extern const TMachineDriver LangMcgDriver;

// The speed byte of a feed (mm/s) on an axis of the resolution (mm per step): 127 stands for
// 28000 steps a second; at least 1.
uint8_t LangSpeedByte(float feed, float resolution);

// True when the controller answered ready (and the port is well).
bool LangMcgWaitReady();
// Stops spindle, spray and extraction for an operator's intervention; opens the tool change
// flap when asked.
void LangMcgPause(TMachineSettings& s, bool openFlap);

// The probe move: from the start point along an angle in the XY plane (kind 0) or down along
// Z (kind 1) in steps of 1, 0.2, 0.04, 0.008 and 0.001 mm until the probe input closes. Lift
// modes: 0 lift before and after, 1 after only, 2 before only, 3 none. True with the contact
// point in x, y, z; otherwise they hold the start point.
enum class LangProbeResult { Found, Exceeded, PortFailed, Cancelled };
LangProbeResult LangMcgProbeMove(int kind, int liftMode, TMachineSettings& s, float x0, float y0,
                                 float z0, float angleDeg, float maxTravel, float& x, float& y,
                                 float& z);
// Shows the switch inputs E7 .. E0 until Esc.
void LangMcgInputTest(TMachineSettings& s);
// The text of the input test for an inputs byte.
std::string LangInputText(uint8_t inputs);

} // namespace vumo
