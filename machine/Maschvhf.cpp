/*
 * Turns the calls of a running job into text commands for the serial port or an output file. The
 * program enters through the function table VhfDriver, and the data kept between calls lives in
 * VhfModule.State, created by VhfStartJob and dropped by VhfEndJob. With a positive arc tolerance,
 * moves are collected in Run and come back through TVhfSink as lines or arcs. Commands that change
 * speed, spindle or tool therefore flush the collected cuts first, so that the stream keeps the
 * order of the job.
 */
#include "machine/Maschvhf.h"

#include "machine/DriverStream.h"
#include "machine/SerCom.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <cmath>

namespace vumo {

TVhfModule VhfModule;
VUMO_STATE(VhfModule, Program);

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

TVhfState* RunningVhf() {
    return VhfModule.State.get();
}

void Send(TVhfState& v, std::string_view text) {
    SendDriverText(v.Out, text);
}

void Output(TVhfState& v, int n, bool on) {
    Send(v, "!O" + std::to_string(n) + "," + (on ? "1" : "0") + ";");
}

// Sends a speed only when it differs from the last one sent. The start values 16667 and 16666
// differ, so a job that begins with a feed move sends VS16666 even if no feed was set. A rapid
// takes its speed from MaxFeed: 6 gives 6 / 0.06 * 1000 = 100000 µm/s.
void SpeedLine(TVhfState& v, bool rapid, const TMachineSettings& s) {
    if (rapid) v.WantedSpeed = DriverWhole(s.MaxFeed / 0.06 * 1000.0);
    if (v.WantedSpeed == v.CurrentSpeed) return;
    Send(v, std::string(rapid ? "VS-" : "VS") + std::to_string(v.WantedSpeed) + ";");
    v.CurrentSpeed = v.WantedSpeed;
}

// Picks the command by the axes that changed by at least one step: from 0,0,0 to 5,0,0 only XA
// goes out, while Z together with X or Y needs A3. The last branch, ZA, also takes a move in which
// no axis changed by a step.
void DirectMove(TVhfState& v, const TMachineSettings& s, bool rapid, float x, float y, float z) {
    // Read by value: the settings are a packed record.
    const float res[3] = {s.Resolution[0], s.Resolution[1], s.Resolution[2]};
    // A move below the threshold on all axes is dropped and LastX to LastZ stay, so small moves
    // add up: with a MoveTolerance of 0.05 and steps of 0.02 the third, at 0.06, is sent. After an
    // arc the threshold is the resolution. LastKind 0 lets the first move of a job through.
    if (v.LastKind != 0) {
        const float tx = v.Fine ? s.MoveTolerance : res[0];
        const float ty = v.Fine ? s.MoveTolerance : res[1];
        const float tz = v.Fine ? s.MoveTolerance : res[2];
        if (std::fabs(x - v.LastX) < tx && std::fabs(y - v.LastY) < ty &&
            std::fabs(z - v.LastZ) < tz)
            return;
    }
    v.LastKind = rapid ? 11 : 12;
    SpeedLine(v, rapid, s);
    const bool cx = !(std::fabs(x - v.LastX) < res[0]);
    const bool cy = !(std::fabs(y - v.LastY) < res[1]);
    const bool cz = !(std::fabs(z - v.LastZ) < res[2]);
    const std::string X = StepsText(x, res[0]), Y = StepsText(y, res[1]), Z = StepsText(z, res[2]);
    if (cz && (cx || cy))
        Send(v, "A3" + X + "," + Y + "," + Z + ";");
    else if (cx && cy)
        Send(v, "PA" + X + "," + Y + ";");
    else if (cx)
        Send(v, "XA" + X + ";");
    else if (cy)
        Send(v, "YA" + Y + ";");
    else
        Send(v, "ZA" + Z + ";");
    v.Fine = 1;
    v.LastX = x, v.LastY = y, v.LastZ = z;
}

class TVhfSink : public TArcSink {
  public:
    TVhfSink(TVhfState& v, const TMachineSettings& s) : v_(v), s_(s) {}
    void DirectMove(bool rapid, float x, float y, float z) override {
        vumo::DirectMove(v_, s_, rapid, x, y, z);
    }
    void ArcMove(const TArcRun& run, const TVectorRecord& last) override {
        SpeedLine(v_, false, s_);
        // Sweep is in radians and the command takes degrees with the opposite sign: a sweep of
        // pi/2 goes out as -90.
        Send(v_, "AA" + StepsText(run.CentreX, s_.Resolution[0]) + "," +
                     StepsText(run.CentreY, s_.Resolution[1]) + "," +
                     DecimalText(-run.Sweep * kRadToDeg, 4, true) + ";");
        v_.Fine = 0;
        v_.LastKind = 12;
        v_.LastX = last.X, v_.LastY = last.Y, v_.LastZ = last.Z;
    }

  private:
    TVhfState& v_;
    const TMachineSettings& s_;
};

void Flush(TVhfState& v, const TMachineSettings& s) {
    TVhfSink sink(v, s);
    FlushArcRun(v.Run, sink);
}

void SendInitFile() {
    const Str255 path = Program.ProgramFolder + kVhfInitFile;
    // A missing file leaves InitNeeded as it was, so a requested initialisation is tried again at
    // the next start.
    if (!FileExistsChecked(path.view())) {
        ShowInfo(Str255(GetText(4867, -39).str() + "\r\n" + GetText(4868, -39).str()));
        return;
    }
    ShowStatusMessage(1, Str255("Steuerungs-Initialisierung"), 261, 12);
    PurgeComInput();
    TFile f;
    // An error already pending would keep the file from being opened, so it is set aside here and
    // put back after the transfer.
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    AssignFileChecked(f, path.view());
    if (PendingErrorCode == 0) ResetFileChecked(f, 1, 0);
    // Kept outside the loop because a comment may begin in one block of 1000 bytes and end in the
    // next.
    bool inComment = false;
    if (PendingErrorCode == 0) {
        char block[1000];
        for (;;) {
            uint16_t read = 0;
            BlockReadChecked(f, block, sizeof block, read);
            for (const char c : StripVhfInit(std::string_view(block, read), inComment)) {
                if (StorePortFailure()) break;
                SendComByteAlways(static_cast<uint8_t>(c));
            }
            StorePortFailure();
            // A block that is not full marks the end of the file; at exactly 2000 bytes a third
            // read returns 0.
            if (read < sizeof block || MachineError != 0 || PendingErrorCode != 0) break;
        }
        CloseFileChecked(f);
    }
    PendingErrorCode = before;
    DrawCommandBar();
    VhfModule.InitNeeded = false;
}

void VhfStartJob(TMachineSettings& s, const TMachineJob&) {
    if (!VhfModule.State) VhfModule.State = std::make_unique<TVhfState>();
    TVhfState& v = *VhfModule.State;
    v = TVhfState{};
    ResetArcRun(v.Run, ReadGroup<TGeneralSettings>().ArcTolerance, false);
    v.Out.FileMode = s.Serial.Port == 0;
    v.Out.PurgeInput = true;
    SerCom.ComStatus = 0;
    if (v.Out.FileMode) {
        ShowStatusMessage(1, Str255("Export in Datei!"), 261, 12);
        OpenDriverFile(v.Out, kVhfOutputFile);
    } else {
        OpenComPort(s.Serial);
        StorePortFailure();
    }
    if (IsYes(s.LangReferenceAtStart) || VhfModule.InitNeeded) {
        if (v.Out.FileMode) {
            Send(v, "Steuerungs-Initialisierung");
            VhfModule.InitNeeded = false;
        } else if (MachineError == 0) {
            SendInitFile();
        }
    }
    if (IsYes(s.CoolantSpray)) Output(v, 3, true);
    if (IsYes(s.DustExtraction)) Output(v, 1, true);
}

void VhfMoveAxes(TMachineSettings& s, bool rapid, float x, float y, float z) {
    TVhfState* v = RunningVhf();
    if (!v) return;
    if (v->Run.Tolerance <= 0) {
        DirectMove(*v, s, rapid, x, y, z);
        return;
    }
    TVhfSink sink(*v, s);
    ArcRunMove(v->Run, sink, rapid, x, y, z);
}

void VhfSetFeed(TMachineSettings& s, float feed) {
    TVhfState* v = RunningVhf();
    if (!v) return;
    // Converts mm/s to µm/s: 20 gives 20000. The cuts collected so far belong to the old speed, so
    // the flush must come before WantedSpeed changes; sending the new value is left to SpeedLine.
    const int32_t n = DriverWhole(feed * 1000.0);
    if (n != v->CurrentSpeed) Flush(*v, s);
    v->WantedSpeed = n;
}

void VhfSetSpindleSpeed(TMachineSettings& s, float speed) {
    TVhfState* v = RunningVhf();
    if (!v) return;
    const int32_t n = DriverWhole(speed);
    if (n == v->SpindleSent) return;
    // A new speed applies to the cuts after it, not to those still collected.
    Flush(*v, s);
    v->SpindleSent = n;
    Send(*v, "RV" + std::to_string(n) + ";");
}

void VhfSpindleOn(TMachineSettings& s) {
    if (TVhfState* v = RunningVhf()) {
        Flush(*v, s);
        Send(*v, "RM1;");
    }
}

void VhfSpindleOff(TMachineSettings& s) {
    if (TVhfState* v = RunningVhf()) {
        // The collected cuts must be made while the spindle still turns.
        Flush(*v, s);
        Send(*v, "RM0;");
    }
}

void VhfSelectTool(int16_t tool, TMachineSettings& s) {
    TVhfState* v = RunningVhf();
    if (!v) return;
    // The collected cuts belong to the tool that is in the spindle now.
    Flush(*v, s);
    Send(*v, "RM0;");
    // Tools count from 1 in the program and from 0 in the command: tool 3 gives SP2,1 and a number
    // below 1 the bare SP.
    Send(*v, tool < 1 ? std::string("SP;") : "SP" + std::to_string(tool - 1) + ",1;");
    Send(*v, "!H0;");
    Send(*v, "!H0;");
    // The position is forgotten, so DirectMove sees all three axes changed at the next line and
    // sends a full A3.
    v->LastX = v->LastY = v->LastZ = kNoPosition;
    if (v->SpindleSent >= 1) {
        Send(*v, "RM1;");
        Send(*v, "RV" + std::to_string(v->SpindleSent) + ";");
    }
}

void VhfEndJob(TMachineSettings& s) {
    TVhfState* v = RunningVhf();
    if (!v) return;
    // The last cuts of the job are still in the compressor: they must reach the machine.
    Flush(*v, s);
    if (IsYes(s.CoolantSpray)) Output(*v, 3, false);
    if (IsYes(s.DustExtraction)) Output(*v, 1, false);
    if (v->Out.FileMode) {
        CloseDriverFile(v->Out);
        BeepByType(1);
        Delay(500);
        DrawCommandBar();
    } else if (!IsYes(s.KeepPortOpen)) {
        CloseComPort();
    }
    // v points into State, so this comes last; afterwards moves and spindle commands do nothing
    // until the next start.
    VhfModule.State.reset();
}

float VhfMeasure(TMachineSettings&) {
    return 0.0f;
}
bool VhfSupports(TMachineSettings&, int16_t) {
    return false;
}
bool VhfJoystick(TMachineSettings&, float&, float&, int16_t&) {
    return false;
}
void VhfFree() {
    VhfModule.State.reset();
}

} // namespace

const TMachineDriver VhfDriver = [] {
    TMachineDriver d;
    d.StartJob = VhfStartJob;
    d.MeasureToolLength = VhfMeasure;
    d.MoveAxes = VhfMoveAxes;
    d.SetSpindleSpeed = VhfSetSpindleSpeed;
    d.SelectTool = VhfSelectTool;
    d.SpindleOn = VhfSpindleOn;
    d.SpindleOff = VhfSpindleOff;
    d.SetFeedXY = VhfSetFeed;
    d.SetFeedZ = VhfSetFeed;
    d.EndJob = VhfEndJob;
    d.Supports = VhfSupports;
    d.ReadJoystickPosition = VhfJoystick;
    d.FreeState = VhfFree;
    return d;
}();

void RequestVhfInit() {
    VhfModule.InitNeeded = true;
}

// The caller keeps inComment between calls, so a text can be passed in pieces. "PA 10{x}" followed
// by CR LF and "SP1;" gives "PA10SP1;". Only the space character counts as a blank, so a tab
// outside a comment is passed on.
std::string StripVhfInit(std::string_view bytes, bool& inComment) {
    std::string out;
    for (const char c : bytes) {
        if (c == '{') {
            inComment = true;
        } else if (c == '\r' || c == '\n' || c == '}') {
            inComment = false;
        } else if (!inComment && c != ' ') {
            out += c;
        }
    }
    return out;
}

void ShowVhfNotes() {
    std::string t;
    const auto text = [](int16_t n) { return GetText(n, -39).str(); };
    for (int16_t n = 3159; n <= 3165; n += 2) t += text(n) + " " + text(n + 1) + " ";
    t += text(3167) + " " + text(3168) + "\r\n\r\n";
    t += text(3169) + "\r\n";
    for (int16_t n = 3170; n <= 3174; n += 2) t += text(n) + " " + text(n + 1) + "\r\n";
    t += text(3176);
    AskMessageBoxLong(Str255(""), t.c_str(), MbOk);
}

} // namespace vumo
