/*
 * Turns the program's machine calls into text commands on a serial port and offers them as one
 * TMachineDriver table. KStartJob creates the job state in KuhlmannModule and sets up the machine;
 * KEndJob, KAbort and KFree release that state, and without it Send drops its text. Moves go
 * through an arc run that can hold them back to join them into arcs, so a call that changes speed,
 * tool or outputs has to flush the run first. Port failures are kept in MachineError, and once it
 * is set the moves and the reply loops stop.
 */
#include "machine/MKuhlman.h"

#include "machine/SerCom.h"
#include "platform/HCommandBar.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vumo {

TKuhlmannModule KuhlmannModule;
VUMO_STATE_RESET(KuhlmannModule, Program, [] { KuhlmannModule.State.reset(); });

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// The thresholds of the spindle codes 0 .. 126; above the last one the code is 127.
// clang-format off
constexpr int32_t kSpindleThresholds[127] = {
    7200, 7250, 7300, 7350, 7400, 7450, 7500, 7550, 7600, 7650, 7700, 7760, 7820, 7880, 7940,
    8000, 8100, 8200, 8300, 8400, 8500, 8560, 8620, 8680, 8740, 8800, 8880, 8960, 9040, 9120,
    9200, 9240, 9280, 9320, 9360, 9400, 9480, 9560, 9640, 9720, 9800, 9900, 10000, 10120, 10260,
    10300, 10460, 10620, 10780, 10940, 11100, 11220, 11340, 11460, 11580, 11700, 11840, 11980,
    12120, 12260, 12400, 12560, 12720, 12880, 13040, 13200, 13380, 13560, 13740, 13920, 14100,
    14320, 14540, 14760, 14980, 15200, 15520, 15840, 16180, 16500, 16800, 17080, 17360, 17640,
    17920, 18200, 18540, 18880, 19220, 19560, 19900, 20320, 20740, 21160, 21580, 22000, 22200,
    22400, 22600, 22800, 23000, 23540, 24080, 24620, 25160, 25700, 26420, 27140, 27860, 28580,
    29300, 30900, 32500, 33550, 34600, 35800, 37000, 38350, 39700, 41200, 43000, 44700,
    // Code 122 lies between its neighbours, so that every code has its speeds.
    46600,
    48700, 51300, 53800, 58500};
// clang-format on
static_assert(kSpindleThresholds[126] == 58500, "127 thresholds");

// Null outside a job. Callers that use the state directly must test for that.
TKuhlmannState* State() {
    return KuhlmannModule.State.get();
}

// Does nothing without a job, which is why helpers such as Switch and WaitSeconds need no test of
// their own.
void Send(std::string_view text) {
    if (TKuhlmannState* k = State()) SendDriverText(k->Out, text);
}

// Texts without a state (the abort sends after it freed the state).
void SendRaw(std::string_view text) {
    TDriverStream out;
    out.ClearStatus = true;
    SendDriverText(out, text);
}

std::string Trim3(double v) {
    return DecimalText(v, 3, true);
}

// Output 8 gives "FK8E " when switched on and "FK8A " when switched off. Here 6 works the tool
// clamp, 7 is on during a pause, 8 is the coolant spray and 9 the dust extraction.
void Switch(int n, bool on) {
    Send("FK" + std::to_string(n) + (on ? "E" : "A") + " ");
}

// The wait is sent to the machine as a command, in its place among the others, instead of being
// spent here.
void WaitSeconds(double seconds) {
    Send("FT " + DecimalText(seconds, 2, false) + " ");
}

enum class ReadKind { Byte, Quick500, UntilCancel };

// A reply line up to its LF; a read that fails stores its failure.
std::string ReplyLine(ReadKind kind) {
    std::string line;
    // With an error already set nothing is read and the result is empty. After a failure in
    // mid-line the part read so far is returned, so callers must check MachineError before they
    // trust the text.
    while (MachineError == 0) {
        uint8_t c = 0;
        switch (kind) {
        case ReadKind::Byte:
            c = ReadComByte();
            break;
        case ReadKind::Quick500:
            c = ReadComByteTimeout(500);
            // A machine that stops answering within the line did not answer in time.
            if (SerCom.ComStatus == ComNoByte) SerCom.ComStatus = ComTimeout;
            break;
        case ReadKind::UntilCancel:
            c = ReadComByteUntilCancel();
            break;
        }
        // Tested before the byte is appended, so the value returned by a failed read never gets
        // into the line.
        if (StorePortFailure(true)) break;
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    DrawCommandBar();
    return line;
}

// The reciprocal of each resolution, separated by blanks: 0.01 gives 100. A resolution of zero or
// below gives 0 instead of a division by zero. The caller adds the line end.
std::string StepsPerMm(const TMachineSettings& s) {
    std::string t;
    for (int i = 0; i < 4; ++i) {
        const float r = s.Resolution[i];
        if (i > 0) t += " ";
        t += DecimalText(r > 0 ? 1.0 / r : 0.0, 5, false);
    }
    return t;
}

void Initialise(TMachineSettings& s) {
    SerCom.ComWaitMessageDelay = 20000;
    // The set-up is a lambda so that each early return on an error still reaches the line that
    // puts the message delay back to 2000.
    const auto run = [&] {
        Send(std::string(30, '\x04') + " GN ZD ");
        if (MachineError) return;
        Send(StepsPerMm(s) + "\r\n");
        Send(DecimalText(s.WorkAreaX, 3, false) + " " + DecimalText(s.WorkAreaY, 3, false) + " " +
             DecimalText(s.WorkAreaZ, 3, false) + " " + DecimalText(s.WorkAreaX, 3, false) +
             "\r\n");
        Send("\x03");
        if (MachineError) return;
        // Discards input that arrived earlier, so that the next line read is the answer to OS.
        PurgeComInput();
        Send(" OS");
        const std::string os = ReplyLine(ReadKind::Byte);
        if (MachineError) return;
        // Ready means that the reply ends in B, CR, LF. The length test comes first because size()
        // - 3 would wrap around on a shorter reply.
        const bool ready = os.size() >= 3 && os.size() >= 3 && os[os.size() - 3] == 'B' &&
                           os.substr(os.size() - 2) == "\r\n";
        if (!ready) {
            Send("OX ");
            const std::string ox = ReplyLine(ReadKind::Quick500);
            if (MachineError) return;
            size_t at = 0;
            // A third of the first number in the OX reply goes back to the machine, so 90 is
            // answered with 30. A reply without a number counts as 0.
            Send(DecimalText(KuhlmannNumber(ox, at) / 3.0, 2, false) + "\r\n");
            Send(std::string(s.KuhlmannOptions.view()) + "  1\r\n");
        }
        if (MachineError) return;
        Send("OE");
        // The content is not used, but the line has to be taken out of the input or a later read
        // would find it.
        ReplyLine(ReadKind::Byte);
        if (MachineError) return;
        Send("KD " + StepsPerMm(s) + " 3 1000\r\n");
        Send("KS ");
        // Both outputs start switched off; KStartJob then turns on those that the settings ask
        // for.
        Switch(9, false);
        Switch(8, false);
        Send("KB 0 0 R 0\r\n");
        Send("VV\r\n");
    };
    run();
    SerCom.ComWaitMessageDelay = 2000;
}

// Sends a speed only when it differs from the last one sent. The moves call it just before their
// own command, so a speed that no move uses is never sent.
void SpeedLine(TKuhlmannState& k) {
    if (k.WantedSpeed == k.CurrentSpeed) return;
    Send("V " + Trim3(k.WantedSpeed) + "\r\n");
    k.CurrentSpeed = k.WantedSpeed;
}

void DirectMove(TKuhlmannState& k, const TMachineSettings& s, bool rapid, float x, float y,
                float z) {
    if (MachineError != 0) return;
    const float rx = s.Resolution[0], ry = s.Resolution[1], rz = s.Resolution[2];
    // A move below one resolution step on all three axes is left out, and the last position stays
    // as it was, so small steps add up: at 0.01, steps of 0.004 are sent with the third, at 0.012.
    if (std::fabs(x - k.LastX) < rx && std::fabs(y - k.LastY) < ry && std::fabs(z - k.LastZ) < rz)
        return;
    // The rapid speed remains the wanted one until another is set, as KMeasure does after its
    // approach.
    if (rapid) k.WantedSpeed = s.RapidFeed;
    SpeedLine(k);
    // The machine receives Z with the opposite sign, so 5 is sent as -5, while LastZ keeps the
    // program's sign for the next comparison.
    Send("Z " + Trim3(x) + " " + Trim3(y) + " " + Trim3(-static_cast<double>(z)) + "\r\n");
    k.LastX = x, k.LastY = y, k.LastZ = z;
}

// Receives what the arc run releases, either as straight moves or as joined arcs, and turns it
// into commands. It holds references only, so it must not outlive the call that creates it.
class TKuhlmannSink : public TArcSink {
  public:
    TKuhlmannSink(TKuhlmannState& k, const TMachineSettings& s) : k_(k), s_(s) {}
    void DirectMove(bool rapid, float x, float y, float z) override {
        vumo::DirectMove(k_, s_, rapid, x, y, z);
    }
    void ArcMove(const TArcRun& run, const TVectorRecord& last) override {
        if (MachineError != 0) return;
        SpeedLine(k_);
        double start = run.StartAngle * kRadToDeg;
        // Brings a negative start angle into the range from 0: -90 degrees becomes 270. The sweep
        // keeps its sign, which carries the direction of the arc.
        if (start < 0) start += 360.0;
        Send("AB " + Trim3(start) + " " + Trim3(run.Sweep * kRadToDeg) + " " + Trim3(run.Radius) +
             "\r\n");
        // The next straight move is compared with the end of the arc; without this it would be
        // measured from the arc's start.
        k_.LastX = last.X, k_.LastY = last.Y, k_.LastZ = last.Z;
    }

  private:
    TKuhlmannState& k_;
    const TMachineSettings& s_;
};

void Flush(TMachineSettings& s) {
    TKuhlmannState* k = State();
    if (!k) return;
    TKuhlmannSink sink(*k, s);
    FlushArcRun(k->Run, sink);
}

void Move(TMachineSettings& s, bool rapid, float x, float y, float z) {
    TKuhlmannState* k = State();
    if (!k || MachineError != 0) return;
    // Without a positive tolerance no arcs are looked for and each move goes straight out.
    if (k->Run.Tolerance <= 0) {
        DirectMove(*k, s, rapid, x, y, z);
        return;
    }
    TKuhlmannSink sink(*k, s);
    ArcRunMove(k->Run, sink, rapid, x, y, z);
}

// At least one second, also when the setting is not a finite number: 0.4 gives 1 and 3 stays 3.
float SpindleTime(const TMachineSettings& s) {
    const float t = s.SpindleRunUp;
    return std::isfinite(t) && t > 1 ? t : 1.0f;
}

void KStartJob(TMachineSettings& s, const TMachineJob&) {
    // Must exist before Initialise, whose commands would otherwise be dropped by Send.
    KuhlmannModule.State = std::make_unique<TKuhlmannState>();
    TKuhlmannState& k = *KuhlmannModule.State;
    ResetArcRun(k.Run, ReadGroup<TGeneralSettings>().ArcTolerance, true);
    k.Out.ClearStatus = true;
    // Clears what an earlier job left behind, so that the test below sees only the result of
    // opening the port.
    SerCom.ComStatus = 0;
    MachineError = 0;
    OpenComPort(s.Serial);
    StorePortFailure(true);
    if (MachineError == 0) Initialise(s);
    if (IsYes(s.CoolantSpray)) Switch(8, true);
    if (IsYes(s.DustExtraction)) Switch(9, true);
}

void KSetFeed(TMachineSettings& s, float feed) {
    TKuhlmannState* k = State();
    if (!k || MachineError != 0) return;
    const float m = feed * 0.06f;
    // Moves still held belong to the old speed. They have to go out before WantedSpeed changes,
    // because SpeedLine reads it when they are sent. A feed of 50 becomes 3 here.
    if (m != k->CurrentSpeed) Flush(s);
    k->WantedSpeed = m;
}

void KSpindleOn(TMachineSettings&) {
    Send("FKT 11 E 3.00 0.00 FKSE\r\n");
}

void KSpindleOff(TMachineSettings&) {
    Send("FKSA\r\n");
}

void KSetSpindleSpeed(TMachineSettings& s, float speed) {
    if (!State() || MachineError != 0) return;
    // The held cuts must run at the spindle speed they were programmed for.
    Flush(s);
    Send("FD " + std::to_string(KuhlmannSpindleCode(speed)) + "\r\n");
}

void KSwitchOutput(TMachineSettings& s, int16_t, int16_t) {
    if (MachineError == 0) Flush(s);
}

void KSelectTool(int16_t tool, TMachineSettings& s) {
    if (!State() || MachineError != 0) return;
    // The tool's cuts are all out before the machine is told of the next tool.
    Flush(s);
    // The tool number is announced only when the settings name no tool changer.
    if (!IsYes(s.ToolChanger)) Send("WZ " + std::to_string(tool) + "\n");
}

// The order matters: finish the cuts, stop the spindle, open the clamp, then give it
// ToolClampTime, which is in milliseconds, to move.
void KRelease(TMachineSettings& s) {
    if (!State() || MachineError != 0) return;
    Flush(s);
    KSpindleOff(s);
    Switch(6, true);
    WaitSeconds(s.ToolClampTime / 1000.0);
}

void KClamp(TMachineSettings& s) {
    if (!State() || MachineError != 0) return;
    Switch(6, false);
    WaitSeconds(s.ToolClampTime / 1000.0);
}

// Ends the held moves before the spindle stops, then switches spray and extraction off and output
// 7 on. KResume reverses this and turns spray and extraction back on only where the settings want
// them.
void KPause(TMachineSettings& s) {
    if (!State() || MachineError != 0) return;
    Flush(s);
    KSpindleOff(s);
    Switch(8, false);
    Switch(9, false);
    Switch(7, true);
    WaitSeconds(SpindleTime(s));
    if (IsYes(s.KuhlmannOption298)) Send("LW 1 0 3 ");
}

void KResume(TMachineSettings& s) {
    if (!State() || MachineError != 0) return;
    KSpindleOn(s);
    Switch(7, false);
    if (IsYes(s.CoolantSpray)) Switch(8, true);
    if (IsYes(s.DustExtraction)) Switch(9, true);
    // The spindle gets its run-up time before the job goes on cutting.
    WaitSeconds(SpindleTime(s));
    if (IsYes(s.KuhlmannOption298)) Send("LW 2 0 3 ");
}

// The answer to "LI 5 ": true for a contact ("0"), false for none ("1").
bool SensorContact() {
    Send("LI 5 ");
    // A machine that answers with anything else for long enough has not answered.
    for (int i = 0; i < 256 && MachineError == 0; ++i) {
        const uint8_t c = ReadComByte();
        if (StorePortFailure(true)) return false;
        if (c == '0') return true;
        if (c == '1') return false;
    }
    if (MachineError == 0) MachineError = PortErrorWord(ComTimeout);
    return false;
}

// Searches in ever finer steps: after a contact it takes the last step back and goes on with the
// next size. From 0 with contact from 3.307 on, it keeps 2, 3.0, 3.3, 3.30 and 3.305 and returns
// 3.31. The result is 0 after an error and -1 without a contact.
float KMeasure(TMachineSettings& s) {
    TKuhlmannState* k = State();
    if (!k || MachineError != 0) return 0.0f;
    static const float kSteps[] = {2.0f, 0.5f, 0.1f, 0.02f, 0.005f};
    Flush(s);
    const float sx = s.SensorX, sy = s.SensorY, sz = s.SensorStartZ;
    Move(s, true, sx, sy, 0);
    const float kept = k->CurrentSpeed;
    k->WantedSpeed = s.MeasureFeed;
    Move(s, false, sx, sy, sz);
    double h = sz, d = 0;
    bool contactFound = false, beyond = false;
    for (int level = 0; level < 5 && MachineError == 0;) {
        h += kSteps[level];
        d += kSteps[level];
        // Tested before the move, so the axis is not sent beyond the permitted travel. The small
        // margin allows for rounding in the sum when a step just reaches the limit.
        if (d > s.MaxMeasureTravel + 1e-9) {
            beyond = true;
            break;
        }
        Move(s, false, sx, sy, static_cast<float>(h));
        if (SensorContact()) {
            contactFound = true;
            h -= kSteps[level];
            d -= kSteps[level];
            ++level;
        }
    }
    // Goes back to height 0 before the result is judged, so the tool leaves the sensor after a
    // failed search as well.
    Move(s, true, sx, sy, 0);
    k->WantedSpeed = kept;
    if (MachineError != 0) return 0.0f;
    // A search that ran out of travel without touching the sensor measured nothing.
    if (beyond || !contactFound) return -1.0f;
    // Adds the last and finest step again, which gives the position where that contact was made.
    return static_cast<float>(h + 0.005);
}

void KReadAxisPosition(TVectorRecord& position, TMachineSettings&) {
    if (!State() || MachineError != 0) return;
    std::string reply;
    // Asks again until a reply begins with OT, 1001 times at the most. After an error or without
    // such a reply the caller's position is left unchanged.
    for (int replies = 0; MachineError == 0 && replies <= 1000; ++replies) {
        Send("OT");
        reply = ReplyLine(ReadKind::UntilCancel);
        if (reply.rfind("OT", 0) == 0) break;
    }
    if (MachineError != 0 || reply.rfind("OT", 0) != 0) return;
    // Starts behind the letters OT. Each call moves the index past the number it read, so the
    // three calls must stay in this order.
    size_t at = 2;
    const double x = KuhlmannNumber(reply, at);
    const double y = KuhlmannNumber(reply, at);
    const double z = KuhlmannNumber(reply, at);
    position =
        TVectorRecord{OpLine, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void KAbort(TMachineSettings&) {
    // Worked out before the state is released, because the last command is sent after that. Moves
    // still held are not flushed but vanish with the state.
    const bool send = MachineError == 0 && State() != nullptr;
    if (send) {
        Send("\x1B O*H\n");
        Switch(8, false);
        Switch(9, false);
    }
    KuhlmannModule.State.reset();
    if (send) SendRaw("\x1B O*A\n");
}

void KEndJob(TMachineSettings& s) {
    if (State()) {
        // Everything that has to reach the machine is sent before the port closes. The port is
        // closed even when there is no state.
        Flush(s);
        Switch(8, false);
        Switch(9, false);
        if (MachineError == 0 && IsYes(s.KuhlmannStopAtEnd)) Send("STOP");
    }
    CloseComPort();
    KuhlmannModule.State.reset();
}

bool KSupports(TMachineSettings&, int16_t feature) {
    return feature == MachineMeasuresTools;
}
void KJoystickOn(TMachineSettings& s) {
    if (MachineError == 0) Flush(s);
}
// There is no joystick reading here: the result is false and the arguments stay untouched.
bool KJoystick(TMachineSettings&, float&, float&, int16_t&) {
    return false;
}
void KFree() {
    KuhlmannModule.State.reset();
}

} // namespace

// Built once from the functions above. Both feed entries share KSetFeed because the driver keeps a
// single speed for all axes.
const TMachineDriver KuhlmannDriver = [] {
    TMachineDriver d;
    d.StartJob = KStartJob;
    d.SwitchOutput = KSwitchOutput;
    d.Pause = KPause;
    d.MeasureToolLength = KMeasure;
    d.Resume = KResume;
    d.MoveAxes = Move;
    d.SetSpindleSpeed = KSetSpindleSpeed;
    d.SelectTool = KSelectTool;
    d.ReleaseToolClamp = KRelease;
    d.ClampTool = KClamp;
    d.SpindleOn = KSpindleOn;
    d.SpindleOff = KSpindleOff;
    d.SetFeedXY = KSetFeed;
    d.SetFeedZ = KSetFeed;
    d.EndJob = KEndJob;
    d.AbortJob = KAbort;
    d.Supports = KSupports;
    d.JoystickOn = KJoystickOn;
    d.ReadJoystickPosition = KJoystick;
    d.ReadAxisPosition = KReadAxisPosition;
    d.FreeState = KFree;
    return d;
}();

int KuhlmannSpindleCode(float speed) {
    const int32_t v = DriverWhole(speed);
    // Values up to 127 are taken as the code itself, negative ones as 0. Larger ones are speeds
    // and get the first threshold that is not below them: 7300 gives 2, 7310 gives 3 and 60000
    // gives 127. This relies on the table being in ascending order.
    if (v <= 127) return std::max(v, 0);
    for (int code = 0; code < 127; ++code)
        if (v <= kSpindleThresholds[code]) return code;
    return 127;
}

// Reads the next number from position at and leaves at behind it: in "OT 12.5 -3", starting at 2,
// it returns 12.5 and leaves 7.
double KuhlmannNumber(const std::string& reply, size_t& at) {
    const auto inNumber = [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    while (at < reply.size() && !inNumber(reply[at])) ++at;
    const size_t start = at;
    while (at < reply.size() && inNumber(reply[at])) ++at;
    const std::string t = reply.substr(start, at - start);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole run of characters must form one number. A run such as "1-2", or none at all, gives
    // 0, which callers cannot tell from a real zero.
    return end && *end == '\0' && !t.empty() && std::isfinite(v) ? v : 0.0;
}

} // namespace vumo
