/*
 * Turns the steps of a machine job into text commands for three engravers that share one set of
 * functions and differ by the Kind kept in the job state. A start function creates that state and
 * sends the opening commands, to the serial port or, with port 0, to a file. Moves, feeds, spindle
 * and tool changes fetch the state through RunningEngraver and do nothing without one. A feed is
 * only noted as the wanted speed; a later cutting move sends it if it differs from the speed sent
 * last. Ending the job or freeing the driver drops the state.
 */
#include "machine/DriverStream.h"
#include "machine/EngraverDrivers.h"
#include "machine/SerCom.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// One state serves all three drivers, so starting a job replaces whatever state an earlier one
// left. It is null outside a job.
TEngraverModule EngraverModule;
VUMO_STATE_RESET(EngraverModule, Program, [] { EngraverModule.State.reset(); });

namespace {

TStreamDriverState* RunningEngraver() {
    return EngraverModule.State.get();
}

void Send(TStreamDriverState& e, std::string_view text) {
    SendDriverText(e.Out, text);
}

std::string Speed(float v) {
    return WholeText(v);
}

// Dividing by 0.06 is multiplying by 1000/60, the step from m/min to mm/s: a MaxFeed of 6 gives
// 100.
float RapidSpeed(const TMachineSettings& s) {
    return s.MaxFeed / 0.06f;
}

void EngraverStartJob(EngraverKind kind, TMachineSettings& s) {
    EngraverModule.State = std::make_unique<TStreamDriverState>();
    TStreamDriverState& e = *EngraverModule.State;
    e.Kind = kind;
    // Both speeds start equal because the opening commands below already send this one; SpeedLines
    // then stays silent until a different feed is asked for.
    e.CurrentSpeed = e.WantedSpeed = RapidSpeed(s);
    e.OptionFlag = IsYes(s.AskBeforeRepetition) ? 1 : 0;
    e.Out.FileMode = s.Serial.Port == 0;
    e.Out.PurgeInput = true;
    if (e.Out.FileMode) {
        ShowStatusMessage(1, Str255("Export in Datei!"), 261, 12);
        OpenDriverFile(e.Out, kind == EngraverKind::Gravograph ? kGravographOutputFile
                                                               : kRolandOutputFile);
    } else {
        OpenComPort(s.Serial);
        StorePortFailure();
    }
    const std::string v = Speed(e.CurrentSpeed);
    switch (kind) {
    case EngraverKind::Roland3D:
        if (e.OptionFlag) Send(e, "!NR");
        Send(e, "V " + v);
        Send(e, "F " + v);
        break;
    case EngraverKind::Roland2D:
        // The moves of this kind carry only ^PU or ^PD with X and Y, never a Z. ^IN resets an
        // HP-GL device to its defaults, so the other settings have to follow it.
        Send(e, "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
        Send(e, "!RC20000;!MC1;");
        Send(e, "!PZ0,4250;");
        Send(e, "!PZ-100,200;");
        Send(e, "^VS" + v);
        Send(e, "!VZ" + v);
        break;
    case EngraverKind::Gravograph:
        Send(e, "^DF");
        if (e.OptionFlag) Send(e, "!NR");
        Send(e, "V " + v);
        break;
    }
}

void Roland3DStart(TMachineSettings& s, const TMachineJob&) {
    EngraverStartJob(EngraverKind::Roland3D, s);
}
void Roland2DStart(TMachineSettings& s, const TMachineJob&) {
    EngraverStartJob(EngraverKind::Roland2D, s);
}
void GravographStart(TMachineSettings& s, const TMachineJob&) {
    EngraverStartJob(EngraverKind::Gravograph, s);
}

// Sends the speed only on a change and then notes it as sent. Callers run it just before the move
// text, so that the new speed already counts for that move.
void SpeedLines(TStreamDriverState& e) {
    if (e.WantedSpeed == e.CurrentSpeed) return;
    const std::string v = Speed(e.WantedSpeed);
    switch (e.Kind) {
    case EngraverKind::Roland3D:
        Send(e, "V " + v);
        Send(e, "F " + v);
        break;
    case EngraverKind::Roland2D:
        Send(e, "^VS" + v);
        Send(e, "!VZ" + v);
        break;
    case EngraverKind::Gravograph:
        Send(e, "V " + v);
        break;
    }
    e.CurrentSpeed = e.WantedSpeed;
}

// Compares the target with the last position sent, not the last one asked for. With a tolerance of
// 0.05, two steps of 0.03 send nothing for the first and the full 0.06 for the second. Roland2D
// ignores Z in this test, so a pure plunge sends nothing there and the next ^PD move lowers the
// tool.
void EngraverMoveAxes(TMachineSettings& s, bool rapid, float x, float y, float z) {
    TStreamDriverState* e = RunningEngraver();
    if (!e) return;
    const float tol = s.MoveTolerance;
    const bool flat = e->Kind == EngraverKind::Roland2D;
    // A move shorter than the tolerance waits until the moves after it add up to more.
    if (e->LastKind != 0 && std::fabs(x - e->LastX) < tol && std::fabs(y - e->LastY) < tol &&
        (flat || std::fabs(z - e->LastZ) < tol))
        return;
    const std::string X = StepsText(x, s.Resolution[0]), Y = StepsText(y, s.Resolution[1]);
    if (flat) {
        if (rapid) {
            e->LastKind = 11;
            Send(*e, "^PU" + X + "," + Y + ";");
        } else {
            SpeedLines(*e);
            e->LastKind = 10;
            Send(*e, "^PD" + X + "," + Y + ";");
        }
    } else {
        // The rapid speed overwrites the wanted feed, so a cutting move after it needs the feed
        // set again to run slower.
        if (rapid) e->WantedSpeed = RapidSpeed(s);
        e->LastKind = rapid ? 11 : 12;
        SpeedLines(*e);
        Send(*e, "Z " + X + " " + Y + " " + StepsText(-z, s.Resolution[2]));
    }
    e->LastX = x, e->LastY = y, e->LastZ = z;
}

void EngraverSetFeedXY(TMachineSettings&, float feed) {
    // Always the speed asked for: keeping an older wanted speed when the new one equals the
    // speed last sent would cut at that older speed.
    if (TStreamDriverState* e = RunningEngraver()) e->WantedSpeed = feed;
}

// Z and XY feeds share the one wanted speed, so the later call wins. The kinds that move in Z are
// held to 50 here: a feed of 80 becomes 50, one of 30 stays.
void EngraverSetFeedZ(TMachineSettings& s, float feed) {
    TStreamDriverState* e = RunningEngraver();
    if (!e) return;
    EngraverSetFeedXY(s, e->Kind == EngraverKind::Roland2D ? feed : std::min(feed, 50.0f));
}

void EngraverSetSpindleSpeed(TMachineSettings& s, float speed) {
    TStreamDriverState* e = RunningEngraver();
    if (!e || !IsYes(s.SpindleSwitching)) return;
    float v = speed;
    if (v < s.SpindleMin) v = s.SpindleMin;
    // The maximum is applied last and therefore wins if the two limits cross.
    if (v > s.SpindleMax) v = s.SpindleMax;
    // The Gravograph has no command for the speed.
    if (e->Kind == EngraverKind::Roland3D) Send(*e, "!RC " + WholeText(v));
    if (e->Kind == EngraverKind::Roland2D) Send(*e, "!RC" + WholeText(v));
}

void EngraverSpindleOn(TMachineSettings& s) {
    TStreamDriverState* e = RunningEngraver();
    if (!e) return;
    if (e->Kind == EngraverKind::Roland3D) Send(*e, "!MC 1");
    if (e->Kind == EngraverKind::Roland2D) Send(*e, "!MC1");
    // Only the Gravograph remembers that its spindle runs, so repeated calls send "! 1" once.
    if (e->Kind == EngraverKind::Gravograph && IsYes(s.SpindleSwitching) && !e->SpindleOn) {
        Send(*e, "! 1");
        e->SpindleOn = 1;
    }
}

void EngraverSpindleOff(TMachineSettings&) {
    TStreamDriverState* e = RunningEngraver();
    if (!e) return;
    if (e->Kind == EngraverKind::Roland3D) Send(*e, "!MC 0");
    if (e->Kind == EngraverKind::Roland2D) Send(*e, "!MC0");
    // The flag is set only where "! 1" was sent, so this needs no second look at SpindleSwitching.
    if (e->Kind == EngraverKind::Gravograph && e->SpindleOn) {
        Send(*e, "! 0");
        e->SpindleOn = 0;
    }
}

void EngraverSelectTool(int16_t, TMachineSettings& s) {
    TStreamDriverState* e = RunningEngraver();
    if (!e) return;
    // A set OptionFlag makes the first tool selection of the job skip these commands; it is
    // cleared below, so later selections send them. The spindle is switched off before "!NR", and
    // only the Gravograph branch switches it on again.
    if (IsYes(s.SendToolSelection) && e->OptionFlag == 0) {
        switch (e->Kind) {
        case EngraverKind::Roland3D:
            Send(*e, "!MC 0");
            Send(*e, "!NR");
            break;
        case EngraverKind::Roland2D:
            Send(*e, "!MC0");
            Send(*e, "^PU");
            Send(*e, "!NR");
            break;
        case EngraverKind::Gravograph:
            EngraverSpindleOff(s);
            Send(*e, "!NR");
            EngraverSpindleOn(s);
            break;
        }
    }
    e->OptionFlag = 0;
    // A position far off makes the next move exceed the tolerance, so it is sent even when it
    // leads back to the same place.
    e->LastX = e->LastY = e->LastZ = -10000;
}

void EngraverEndJob(TMachineSettings& s) {
    TStreamDriverState* e = RunningEngraver();
    if (!e) return;
    switch (e->Kind) {
    case EngraverKind::Roland3D:
        Send(*e, "!ZM 0");
        Send(*e, "!ZM 0");
        break;
    case EngraverKind::Roland2D:
        Send(*e, "^PU;!MC0;");
        Send(*e, "!PZ0,4250;^PU;");
        break;
    case EngraverKind::Gravograph:
        Send(*e, "H");
        break;
    }
    if (e->Out.FileMode) {
        // The file is closed before the question below, since the answer may open it in the text
        // viewer.
        CloseDriverFile(e->Out);
        DrawCommandBar();
        BeepByType(1);
        Delay(500);
        const std::string name = e->Out.FileName;
        // The literal is split after \xF6 because a hex escape takes in every hex digit that
        // follows, and the two f of the next word would count as such.
        if (AskYesNo(Str255("Datei \"" + name +
                            "\"\r\n\xF6"
                            "ffnen J/N")))
            SharedDialogs.ViewTextFile((Program.WorkFolder + name.c_str()).view());
    } else if (!IsYes(s.KeepPortOpen)) {
        CloseComPort();
    }
    EngraverModule.State.reset();
}

float Measure(TMachineSettings&) {
    return 0.0f;
}
bool Supports(TMachineSettings&, int16_t) {
    return false;
}
bool Joystick(TMachineSettings&, float&, float&, int16_t&) {
    return false;
}
void FreeState() {
    EngraverModule.State.reset();
}

// The three tables differ only in StartJob, which stores the Kind that the shared functions branch
// on.
TMachineDriver Driver(void (*start)(TMachineSettings&, const TMachineJob&)) {
    TMachineDriver d;
    d.StartJob = start;
    d.MeasureToolLength = Measure;
    d.MoveAxes = EngraverMoveAxes;
    d.SetSpindleSpeed = EngraverSetSpindleSpeed;
    d.SelectTool = EngraverSelectTool;
    d.SpindleOn = EngraverSpindleOn;
    d.SpindleOff = EngraverSpindleOff;
    d.SetFeedXY = EngraverSetFeedXY;
    d.SetFeedZ = EngraverSetFeedZ;
    d.EndJob = EngraverEndJob;
    d.Supports = Supports;
    d.ReadJoystickPosition = Joystick;
    d.FreeState = FreeState;
    return d;
}

} // namespace

// These tables are filled by a function call at program start, so static initialisers in other
// source files must not rely on them.
const TMachineDriver Roland3DDriver = Driver(Roland3DStart);
const TMachineDriver Roland2DDriver = Driver(Roland2DStart);
const TMachineDriver GravographDriver = Driver(GravographStart);

} // namespace vumo
