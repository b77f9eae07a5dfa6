/*
 * Drives a machine by text commands sent over the serial port. A job start creates the state and
 * opens the port, moves and feeds then go out through that state, and the job end closes the port
 * and frees it; without a state nothing is sent. Between calls the state keeps the last position,
 * whether the next feed move must be absolute, and whether it must restate its command word.
 */
#include "machine/SerCom.h"
#include "machine/SmallDrivers.h"
#include "state/ModuleState.h"

#include <cmath>

namespace vumo {

TPcncModule PcncModule;
VUMO_STATE_RESET(PcncModule, Program, [] { PcncModule.State.reset(); });

namespace {

TPcncState* RunningPcnc() {
    return PcncModule.State.get();
}

void Send(TPcncState& p, std::string_view text) {
    SendDriverText(p.Out, text);
}

// A reply line up to its CR; its content is not used.
void ReadReplyLine() {
    if (MachineError != 0) return;
    PurgeComInput();
    // The failure check is the second way out, so a broken port does not leave the loop waiting
    // for a CR.
    for (;;) {
        const uint8_t c = ReadComByte();
        if (StorePortFailure(true) || c == '\r') return;
    }
}

std::string Micrometres(float mm) {
    return WholeText(static_cast<double>(mm) * 1000.0);
}

// Every operation other than a move makes the next relative move restate "V9,".
void Bookkeeping(TMachineSettings&) {
    if (TPcncState* p = RunningPcnc()) p->Prefix = 1;
}

void Purged(TMachineSettings& s) {
    Bookkeeping(s);
    PurgeComInput();
}

void PcncStartJob(TMachineSettings& s, const TMachineJob&) {
    PcncModule.State = std::make_unique<TPcncState>();
    TPcncState& p = *PcncModule.State;
    p.Out.Terminator = "\r";
    p.Out.ClearStatus = true;
    OpenComPort(s.Serial);
    StorePortFailure(true);
    Send(p, "@M0");
    // Dividing by 0.06 is the factor from millimetres per minute to micrometres per second: 1200
    // gives 20000.
    Send(p, "#G0," + WholeText(s.RapidFeed / 0.06));
    Send(p, "#G9,17");
    Send(p, "#C7,1");
    PurgeComInput();
    Send(p, "@M1");
    Send(p, "$Hzxy");
    ReadReplyLine();
    Send(p, "@M2");
    PurgeComInput();
}

void PcncMoveAxes(TMachineSettings&, bool rapid, float x, float y, float z) {
    TPcncState* p = RunningPcnc();
    if (!p) return;
    const std::string X = Micrometres(x), Y = Micrometres(y), Z = Micrometres(z);
    // A rapid leaves Absolute as it is, so a feed move that has to be absolute still is after any
    // number of rapids.
    if (rapid || p->Absolute) {
        Send(*p, std::string(rapid ? "V0," : "V9,") + "X" + X + "Y" + Y + "Z" + Z);
        p->X = x, p->Y = y, p->Z = z;
        p->Prefix = rapid ? 1 : 0;
        if (!rapid) p->Absolute = 0;
        return;
    }
    std::string words;
    const auto axis = [&](float target, float& position, char letter, const std::string& abs) {
        const int32_t d = DriverWhole((static_cast<double>(target) - position) * 1000.0);
        // The position stays put here, so steps too small to send add up until the difference
        // reaches a whole micrometre.
        if (d == 0) return;
        const std::string rel = std::to_string(d);
        // The shorter text wins, and a tie goes to the absolute form. From 10 to 10.0254 mm, d is
        // 25 and "x25" beats "X10025"; from 0 to 5 mm both numbers are "5000", so "X5000" is sent.
        if (rel.size() < abs.size())
            words += static_cast<char>(letter - 'A' + 'a') + rel;
        else
            words += letter + abs;
        // The position stays on the micrometre grid of what was sent.
        position += static_cast<float>(d) / 1000.0f;
    };
    axis(x, p->X, 'X', X);
    axis(y, p->Y, 'Y', Y);
    axis(z, p->Z, 'Z', Z);
    // Returning before the prefix test keeps a pending "V9," for the next move that sends
    // something.
    if (words.empty()) return;
    if (p->Prefix) {
        words = "V9," + words;
        p->Prefix = 0;
    }
    Send(*p, words);
}

void PcncSetFeed(TMachineSettings& s, float feed) {
    TPcncState* p = RunningPcnc();
    if (!p) return;
    Send(*p, "G9," + WholeText(static_cast<double>(feed) * 1000.0));
    Purged(s);
}

// Runs after a port failure too, so the port is closed and the state freed in that case as well.
void PcncEndJob(TMachineSettings&) {
    TPcncState* p = RunningPcnc();
    if (!p) return;
    Send(*p, "@M0");
    CloseComPort();
    PcncModule.State.reset();
}

bool PcncJoystick(TMachineSettings& s, float&, float&, int16_t&) {
    Purged(s);
    return false;
}
float PcncMeasure(TMachineSettings& s) {
    Bookkeeping(s);
    // Zero counts as a measured value; only a negative one reports failure.
    return 0.0f;
}
bool PcncSupports(TMachineSettings&, int16_t feature) {
    return feature == MachineMeasuresTools;
}
void PcncOutput(TMachineSettings& s, int16_t, int16_t) {
    Bookkeeping(s);
}
void PcncSpeed(TMachineSettings& s, float) {
    Bookkeeping(s);
}
void PcncTool(int16_t, TMachineSettings& s) {
    Bookkeeping(s);
}
void PcncFree() {
    PcncModule.State.reset();
}

} // namespace

const TMachineDriver PcncDriver = [] {
    TMachineDriver d;
    d.StartJob = PcncStartJob;
    d.SwitchOutput = PcncOutput;
    d.Pause = Bookkeeping;
    d.MeasureToolLength = PcncMeasure;
    d.Resume = Bookkeeping;
    d.MoveAxes = PcncMoveAxes;
    d.SetSpindleSpeed = PcncSpeed;
    d.SelectTool = PcncTool;
    d.ReleaseToolClamp = Bookkeeping;
    d.ClampTool = Bookkeeping;
    d.SpindleOn = Bookkeeping;
    d.SpindleOff = Bookkeeping;
    d.SetFeedXY = PcncSetFeed;
    d.SetFeedZ = PcncSetFeed;
    d.EndJob = PcncEndJob;
    d.AbortJob = Purged;
    d.Supports = PcncSupports;
    d.JoystickOn = Purged;
    d.ReadJoystickPosition = PcncJoystick;
    d.JoystickOff = Purged;
    d.FreeState = PcncFree;
    return d;
}();

} // namespace vumo
