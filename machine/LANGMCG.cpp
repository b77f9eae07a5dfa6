/*
 * Turns the calls of the driver table at the end into serial command bytes and keeps in one state
 * record what the controller was last told: position in steps, channel, speed and output flags.
 * Start creates that record and opens the port, so it comes before handlers such as LangMove and
 * LangSpindleOn, which return at once without it; LangEndJob closes the port again. Failures
 * travel through SerCom.ComStatus and MachineError, and the send helpers send nothing once
 * MachineError is set, so a sequence can run through and be tested at its end. Changing a flag
 * draws nothing: Redraw must follow to bring the panel up to date.
 */
#include "machine/LANGMCG.h"

#include "machine/DriverStream.h"
#include "machine/SerCom.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vumo {

TLangMcgModule LangMcgModule;
// The reset goes through FreeState so that an open panel is closed before the state goes.
VUMO_STATE_RESET(LangMcgModule, Program, [] { LangMcgDriver.FreeState(); });

namespace {

// Null before the first Start and again after LangFree, which is why the callers test it.
TLangMcgState* State() {
    return LangMcgModule.State.get();
}

// ---- The status panel ------------------------------------------------------------------------

struct TPanelRow {
    // The bit of TLangMcgState::Flags that the row shows; Redraw uses the same bit to tell whether
    // the row has changed.
    uint16_t flag;
    const char* on;
    const char* off;
};
// clang-format off
const TPanelRow kPanelRows[] = {
    {LangTransfer, "\xDC" "bertrag. ein", "\xDC" "bertrag. aus"},
    {LangSpindle, "Spindel ein", "Spindel aus"},
    {LangClampReleased, "Entspann. ein", "Entspann. aus"},
    {LangFlapOpen, "WW-Klappe auf", "WW-Klappe zu "},
    {LangJoystick, "Joy-Stick ein", "Joy-Stick aus"},
    {LangSpray, "Spr\xFC" "hen ein", "Spr\xFC" "hen aus"},
    {LangExtraction, "Absaugung ein", "Absaugung aus"},
    {LangMeasuring, "Messfahrt akt", "Messfahrt aus"},
    {LangWaiting, "Warte auf MCG", "MCG bereit   "},
};
// clang-format on
const char* const kChannelNames[] = {"Poti Z ", "Poti A ", "Poti E1", "Poti E2"};

// Rows 0 to 8 are lamps from kPanelRows; the row after them shows the potentiometer channel as
// four small squares and a name.
void DrawPanelRow(const TLangMcgState& m, int row) {
    const TPopupWindow& p = m.Panel;
    // Below the title bar, inside the panel's frame.
    const int16_t y = static_cast<int16_t>(p.y1 + 30 + row * 16);
    // Rounds the left edge down to a multiple of 8 and goes 32 pixels right of it: x1 = 847 gives
    // 105 + 4 = 109, so the text starts at 872.
    const int16_t textX = static_cast<int16_t>(((p.x1 / 8) + 4) * 8);
    // The text is drawn without a background of its own, so the old text has to be wiped first.
    FillRectangleRgb(static_cast<int16_t>(p.x1 + 6), y, static_cast<int16_t>(p.x2 - 6),
                     static_cast<int16_t>(y + 15), ColourCodeToRgb(261));
    SetBackgroundOpaque(false);
    SetColour(274);
    if (row < static_cast<int>(std::size(kPanelRows))) {
        const TPanelRow& r = kPanelRows[row];
        const bool on = (m.Flags & r.flag) != 0;
        // The lamp keeps inside its row, so that a row drawn alone leaves its neighbours whole.
        DrawNamedBitmap(static_cast<int16_t>(p.x1 + 6), y, 14, 14,
                        Str255(on ? "AktionEin" : "AktionAus"), 0xCC0020);
        DrawTextSmall(textX, static_cast<int16_t>(y + 1), Str255(on ? r.on : r.off));
    } else {
        const int channel = m.Flags & LangChannelMask;
        for (int i = 0; i < 4; ++i) {
            const int16_t sx = static_cast<int16_t>(p.x1 + 8 + (i % 2) * 7);
            const int16_t sy = static_cast<int16_t>(y + 1 + (i / 2) * 7);
            FillRectangleRgb(sx, sy, static_cast<int16_t>(sx + 5), static_cast<int16_t>(sy + 5),
                             ColourCodeToRgb(i == channel ? 12 : 10));
        }
        DrawTextSmall(textX, static_cast<int16_t>(y + 1), Str255(kChannelNames[channel]));
    }
    ResetDrawMode();
}

void Redraw() {
    TLangMcgState* m = State();
    if (!m || !m->PanelOpen) return;
    for (int row = 0; row < 10; ++row) {
        // The last row has no flag of its own and watches the two channel bits instead.
        const uint16_t bits =
            row < 9 ? kPanelRows[row].flag : static_cast<uint16_t>(LangChannelMask);
        // The XOR leaves the bits that changed since the last drawing: with 4 drawn and 12 now,
        // bit 8 differs and only the spindle row is painted.
        if (m->DrawnFlags < 0 || ((m->DrawnFlags ^ m->Flags) & bits) != 0) DrawPanelRow(*m, row);
    }
    m->DrawnFlags = m->Flags;
}

// Serves as the popup's callback without arguments, so it fetches the state itself. The frame is
// drawn anew, so no row may count as drawn any more; -1 makes Redraw paint them all.
void RepaintPanel() {
    if (TLangMcgState* m = State()) {
        m->DrawnFlags = -1;
        DrawPopupFrame(m->Panel, Str255("MCG-\xDC"
                                        "bertragung"));
        Redraw();
    }
}

void OpenPanel(TLangMcgState& m) {
    if (m.PanelOpen) return;
    TPopupWindow& p = m.Panel;
    p = TPopupWindow{};
    p.x2 = Win.ScreenMaxX;
    p.x1 = static_cast<int16_t>(p.x2 - 176);
    // The top edge is laid out in steps of 16 pixels from the bottom: ScreenMaxY = 767 gives 48 -
    // 12 = 36 steps, less 8 pixels, so y1 is 568 and y2 is 762.
    p.y1 = static_cast<int16_t>(((Win.ScreenMaxY + 1) / 16 - 12) * 16 - 8);
    p.y2 = static_cast<int16_t>(p.y1 + 194);
    p.lineCount = 13;
    OpenPopupWithCallback(RepaintPanel, p);
    // Must be set before RepaintPanel, because Redraw paints nothing while the panel counts as
    // closed.
    m.PanelOpen = true;
    m.Flags = 0;
    RepaintPanel();
}

void ClosePanel(TLangMcgState& m) {
    if (!m.PanelOpen) return;
    ClosePopupWithCallback(m.Panel);
    m.PanelOpen = false;
}

// Changes the model only. The caller sends the matching output command and calls Redraw itself.
void SetFlag(uint16_t flag, bool on) {
    TLangMcgState* m = State();
    if (!m) return;
    if (on)
        m->Flags = static_cast<uint16_t>(m->Flags | flag);
    else
        m->Flags = static_cast<uint16_t>(m->Flags & ~flag);
}

// ---- Commands ------------------------------------------------------------------------------

void Command(std::initializer_list<uint8_t> bytes, bool checked = false) {
    // After a failure further commands are dropped without a sign, so a run of commands needs no
    // test between its steps.
    if (MachineError != 0) return;
    for (const uint8_t b : bytes) {
        // A failed byte ends the command; its remaining bytes are not sent.
        if (SerCom.ComStatus != 0) break;
        if (checked)
            SendComByteChecked(b);
        else
            SendComByteAlways(b);
    }
    // Callers look for a failed send in MachineError, so the port status has to be handed on
    // before returning.
    StorePortFailure();
}

// The output number becomes one character: 8 is sent as '8', 12 as '<' (48 + 12 = 60) and 13 as
// '='.
void OutputOn(int n) {
    Command({'h', static_cast<uint8_t>(48 | n)});
}
void OutputOff(int n) {
    Command({'g', static_cast<uint8_t>(48 | n)});
}

// The pause is a command for the controller; the program does not sleep here. Its argument is one
// byte, so longer times are split: 500 units go out as 255 and 245. Zero and negative times send
// nothing.
void Wait(int32_t units) {
    if (units <= 0) return;
    for (int32_t i = 0; i < units / 255; ++i) Command({'t', 255});
    if (units % 255 > 0) Command({'t', static_cast<uint8_t>(units % 255)});
}

void SpindleSpeedCommand(double rpm) {
    // Speeds are sent in hundreds, high byte first: 24000 gives 240, sent as 0 and 240, and the
    // upper limit of 50000 gives 500, sent as 1 and 244. Clamping before the division keeps the
    // value within two bytes and never negative.
    const int32_t v = std::clamp(DriverWhole(rpm), 0, 50000) / 100;
    Command({128, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF)});
}

void SelectChannel(uint8_t channel) {
    TLangMcgState* m = State();
    // A channel that is already selected is not sent again. Start sets the model to 255, which no
    // channel equals, to force the command out.
    if (!m || m->Channel == channel) return;
    Command({'f', static_cast<uint8_t>('0' + channel)});
    m->Channel = channel;
    // The channel also goes into the two lowest flag bits for the panel, so it must stay within 0
    // to 3.
    m->Flags = static_cast<uint16_t>((m->Flags & ~LangChannelMask) | channel);
}

void SelectSpeed(uint8_t speed) {
    TLangMcgState* m = State();
    // Like the channel, the speed goes out only when it differs from the last one sent.
    if (!m || m->Speed == speed) return;
    Command({'`', static_cast<uint8_t>(speed & 127)});
    m->Speed = speed;
}

// A reply byte; the wait for it ends with Esc or the input limit.
uint8_t ReplyByte() {
    // With a failed port the byte is 0 at once, without a wait. As 0 can also be a real reply,
    // callers must look at the port status as well.
    if (SerCom.ComStatus != 0) return 0;
    return ReadComByteUntilCancel();
}

// The resolution is mm per step: 10 mm at 0.125 gives 80 steps. A resolution of zero or less gives
// 0 steps instead of a division by zero.
int32_t Steps(float mm, float resolution) {
    return resolution > 0 ? DriverWhole(static_cast<double>(mm) / resolution) : 0;
}

// Appends the low 24 bits in two's complement, high byte first: 1000 becomes 00 03 E8 and -1
// becomes FF FF FF. Anything beyond 24 bits would be cut off, which is why LangMove clamps first.
void Put24(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v) & 0xFFFFFF;
    out.push_back(static_cast<uint8_t>(u >> 16));
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u));
}

// The counterpart of Command for messages whose length is known only at run time, with the same
// stop at the first failed byte.
void SendBytes(const std::vector<uint8_t>& bytes) {
    if (MachineError != 0) return;
    for (const uint8_t b : bytes) {
        if (SerCom.ComStatus != 0) break;
        SendComByteAlways(b);
    }
    StorePortFailure();
}

// A rapid move sends one absolute position and selects its own channel and speed. A feed move
// sends differences from the model position and keeps the channel and speed that stand, so after a
// rapid move the feed must be set again before the next cut.
void LangMove(TMachineSettings& s, bool rapid, float x, float y, float z) {
    TLangMcgState* m = State();
    if (!m) return;
    const int32_t tx = Steps(x, s.Resolution[0]);
    const int32_t ty = Steps(y, s.Resolution[1]);
    const int32_t tz = Steps(z, s.Resolution[2]);
    if (rapid) {
        SelectChannel(LangChannelRapid);
        SelectSpeed(127);
        // The machine goes where the wire can say: the model follows it there, so that the
        // relative moves after it start from where the machine stands.
        m->X = std::clamp(tx, -kLangMaxSteps, kLangMaxSteps);
        m->Y = std::clamp(ty, -kLangMaxSteps, kLangMaxSteps);
        m->Z = std::clamp(tz, -kLangMaxSteps, kLangMaxSteps);
        std::vector<uint8_t> bytes{'0'};
        Put24(bytes, m->X);
        Put24(bytes, m->Y);
        Put24(bytes, m->Z);
        SendBytes(bytes);
        return;
    }
    // Taken in 64 bits, since the difference of two 32-bit positions may not fit into 32.
    const int64_t d[3] = {int64_t{tx} - m->X, int64_t{ty} - m->Y, int64_t{tz} - m->Z};
    // Bit 8 is always set; 4, 2 and 1 mark a negative X, Y and Z. A move of X -10 and Y +5 gives
    // 12, sent as 28 in the short form or 44 in the long one.
    const uint8_t direction =
        static_cast<uint8_t>(8 | (d[0] < 0 ? 4 : 0) | (d[1] < 0 ? 2 : 0) | (d[2] < 0 ? 1 : 0));
    // The direction byte carries the signs, so from here on only the amounts count.
    int64_t rest[3] = {std::llabs(d[0]), std::llabs(d[1]), std::llabs(d[2])};
    while (MachineError == 0 && (rest[0] > 0 || rest[1] > 0 || rest[2] > 0)) {
        // Splits the move so that the largest share fits into 16 bits: 100000 steps give n = 2 and
        // a block of 50000, then n = 1 for the other 50000. All axes are divided by the same n,
        // which keeps the blocks close to the straight line, and the last block, with n = 1, takes
        // up what the divisions left over.
        const int64_t n = std::max({rest[0], rest[1], rest[2]}) / 65536 + 1;
        int64_t share[3];
        for (int i = 0; i < 3; ++i) share[i] = rest[i] / n;
        std::vector<uint8_t> bytes;
        // The short form has one byte per axis and needs all three shares below 256. One larger
        // share puts all three into the two-byte form, high byte first.
        if (share[0] < 256 && share[1] < 256 && share[2] < 256) {
            bytes.push_back(static_cast<uint8_t>(direction + 16));
            for (const int64_t v : share) bytes.push_back(static_cast<uint8_t>(v));
        } else {
            bytes.push_back(static_cast<uint8_t>(direction + 32));
            for (const int64_t v : share) {
                bytes.push_back(static_cast<uint8_t>(v >> 8));
                bytes.push_back(static_cast<uint8_t>(v));
            }
        }
        SendBytes(bytes);
        for (int i = 0; i < 3; ++i) rest[i] -= share[i];
    }
    m->X = tx, m->Y = ty, m->Z = tz;
}

void Start(TMachineSettings& s, bool spray, bool extraction) {
    // An error status left from an earlier session would stop Command at its first byte.
    SerCom.ComStatus = 0;
    if (!LangMcgModule.State) LangMcgModule.State = std::make_unique<TLangMcgState>();
    TLangMcgState& m = *LangMcgModule.State;
    // A set transfer flag means that the session is still open, and then the port is not opened a
    // second time.
    if (!(m.Flags & LangTransfer)) {
        OpenComPort(s.Serial);
        if (SerCom.ComStatus > 0) StorePortFailure();
    }
    OpenPanel(m);
    if (MachineError != 0) return;
    Command({'U'}, true);
    if (MachineError != 0) {
        // A failed "U" is undone here: with the port closed and the flags cleared, the next Start
        // opens the port afresh.
        ClosePanel(m);
        CloseComPort();
        m.Flags = 0;
        return;
    }
    SetFlag(LangTransfer, true);
    Command({'a', 1});
    Command({'b', static_cast<uint8_t>(s.LangStartValue & 0xFF)});
    // What an earlier session sent no longer counts. 255 differs from the values selected below,
    // so both commands surely go out.
    m.Speed = 255;
    SelectSpeed(127);
    m.Channel = 255;
    SelectChannel(LangChannelRapid);
    // ZeroNeeded starts as 1, so the first start does this whatever the setting says; later starts
    // do it only when the setting asks for it. The model must be zeroed with it, as the feed moves
    // are differences from it.
    if (IsYes(s.LangReferenceAtStart) || m.ZeroNeeded) {
        Command({'A', '0'});
        m.X = m.Y = m.Z = 0;
        Delay(500);
        m.ZeroNeeded = 0;
    }
    Wait(100);
    if (spray) {
        OutputOn(0);
        SetFlag(LangSpray, true);
    }
    if (extraction) {
        OutputOn(8);
        SetFlag(LangExtraction, true);
    }
    if (s.LangSpindleOutput > 0 && IsYes(s.SpindleSwitching)) SpindleSpeedCommand(0);
    Wait(255);
    Redraw();
}

void LangStartJob(TMachineSettings& s, const TMachineJob&) {
    Start(s, IsYes(s.CoolantSpray), IsYes(s.DustExtraction));
}

void LangEndJob(TMachineSettings& s) {
    TLangMcgState* m = State();
    if (!m) return;
    // With a failed port nothing can be sent any more, so only the program's side is put away:
    // panel, port and flags.
    if (MachineError != 0) {
        ClosePanel(*m);
        CloseComPort();
        m->Flags = 0;
        return;
    }
    // The outputs go off before "T" ends the transfer, and the port stays open until "T" has gone
    // out.
    OutputOff(0);
    SetFlag(LangSpray, false);
    OutputOff(1);
    SetFlag(LangClampReleased, false);
    OutputOff(8);
    SetFlag(LangExtraction, false);
    OutputOff(12);
    OutputOff(13);
    SetFlag(LangSpindle, false);
    if (s.LangSpindleOutput > 0 && IsYes(s.SpindleSwitching)) SpindleSpeedCommand(0);
    Command({'T'}, true);
    SetFlag(LangTransfer, false);
    Redraw();
    StorePortFailure();
    CloseComPort();
    // Clears the transfer flag too, so that the next Start opens the port again.
    m->Flags = 0;
    ClosePanel(*m);
}

// Gives the units for Wait: a run-up of 2.5 makes 2500, sent as nine pauses of 255 and one of 205.
// A time that is not finite counts as 0, so no pause is sent.
int32_t SpindleTime(const TMachineSettings& s) {
    const float t = s.SpindleRunUp;
    return std::isfinite(t) ? DriverWhole(t * 1000.0) : 0;
}

// Unlike the spindle time, this setting is already in the units of Wait and is not scaled.
int32_t ClampTime(const TMachineSettings& s) {
    const float t = s.ToolClampTime;
    return std::isfinite(t) ? DriverWhole(t) : 0;
}

void LangSpindleOn(TMachineSettings&) {
    TLangMcgState* m = State();
    // The spindle does not start while the clamp is released. LangRelease keeps the other half of
    // the rule by stopping a running spindle before it opens the clamp.
    if (!m || (m->Flags & LangClampReleased)) return;
    OutputOn(12);
    OutputOn(13);
    SetFlag(LangSpindle, true);
    Redraw();
}

void LangSpindleOff(TMachineSettings& s) {
    if (!State()) return;
    OutputOff(12);
    OutputOff(13);
    // The run-down pause is sent before the flag falls, so LangRelease, which calls this first,
    // opens the clamp only after it.
    Wait(SpindleTime(s));
    SetFlag(LangSpindle, false);
    Redraw();
}

void LangSetSpindleSpeed(TMachineSettings& s, float speed) {
    if (!State()) return;
    float v = speed;
    // The lower limit is applied last and so wins if the two limits cross.
    if (v > s.SpindleMax) v = s.SpindleMax;
    if (v < s.SpindleMin) v = s.SpindleMin;
    // With spindle switching off, speed 0 is sent whatever was asked; without a speed output
    // nothing but the pause goes out.
    if (s.LangSpindleOutput > 0) SpindleSpeedCommand(IsYes(s.SpindleSwitching) ? v : 0.0);
    Wait(SpindleTime(s));
}

void LangRelease(TMachineSettings& s) {
    TLangMcgState* m = State();
    if (!m) return;
    if (m->Flags & LangSpindle) LangSpindleOff(s);
    OutputOn(1);
    SetFlag(LangClampReleased, true);
    Redraw();
    Wait(ClampTime(s));
}

void LangClamp(TMachineSettings& s) {
    if (!State()) return;
    OutputOff(1);
    SetFlag(LangClampReleased, false);
    Redraw();
    Wait(ClampTime(s));
}

void LangSwitchOutput(TMachineSettings&, int16_t mode, int16_t number) {
    if (!State()) return;
    // Outputs above 15 have no character of their own: 48 OR 16 would switch output 0.
    if (number < 0 || number > 13) return;
    // The numbers start behind outputs 0 and 1, which carry spray and clamp: number 5 switches
    // output 7.
    const int out = number + 2;
    if (mode == 1) OutputOn(out);
    if (mode == 2) OutputOff(out);
    // This command takes the plain number, not a character, and goes out for outputs 2 to 7 only.
    if (mode == 3 && out <= 7) Command({'{', static_cast<uint8_t>(out)});
}

void LangSetFeedXY(TMachineSettings& s, float feed) {
    if (!State()) return;
    SelectChannel(LangChannelXY);
    // The X resolution stands for both axes of the plane.
    SelectSpeed(LangSpeedByte(feed, s.Resolution[0]));
}

void LangSetFeedZ(TMachineSettings& s, float feed) {
    if (!State()) return;
    SelectChannel(LangChannelZ);
    SelectSpeed(LangSpeedByte(feed, s.Resolution[2]));
}

void LangPause(TMachineSettings& s) {
    LangMcgPause(s, IsYes(s.LangFlapOnPause));
}

void LangResume(TMachineSettings& s) {
    TLangMcgState* m = State();
    if (!m) return;
    // LangMcgPause saved these flags before it switched anything off; they tell what has to come
    // back on.
    const uint16_t saved = m->SavedFlags;
    if (saved & LangSpindle) LangSpindleOn(s);
    // The flap closes only if it was not already open before the pause.
    if (!(saved & LangFlapOpen)) {
        OutputOff(2);
        OutputOff(7);
        SetFlag(LangFlapOpen, false);
    }
    if (saved & LangSpray) {
        OutputOn(0);
        SetFlag(LangSpray, true);
    }
    if (saved & LangExtraction) {
        OutputOn(8);
        SetFlag(LangExtraction, true);
    }
    Redraw();
}

// The measuring run "7": the travel in steps until the contact, or 0 when the port failed.
int32_t MeasuringRun() {
    Command({'7'});
    int32_t n = 0;
    if (SerCom.ComStatus == 0 && MachineError == 0) {
        const uint8_t hi = ReplyByte();
        const uint8_t lo = ReplyByte();
        // High byte first: 1 and 44 make 300 steps. The callers test the port status and
        // MachineError before they use the number.
        n = (hi << 8) | lo;
        if (SerCom.ComStatus == 0) {
            PurgeComInput();
            Command({'3'});
        }
    }
    StorePortFailure();
    return n;
}

float LangMeasure(TMachineSettings& s) {
    if (!State()) return 0.0f;
    const float sx = s.SensorX, sy = s.SensorY;
    // Travels to the sensor at Z 0 and goes down to the start height only there. The result is the
    // distance travelled from SensorStartZ to the contact.
    LangMove(s, true, sx, sy, 0);
    LangMove(s, false, sx, sy, s.SensorStartZ);
    SelectChannel(LangChannelMeasure);
    // Dividing by 0.06 turns the setting into the mm/s that LangSpeedByte expects: 0.6 becomes 10
    // mm/s.
    SelectSpeed(LangSpeedByte(s.MeasureFeed / 0.06f, s.Resolution[2]));
    Delay(100);
    PurgeComInput();
    LangMcgWaitReady();
    SetFlag(LangMeasuring, true);
    Redraw();
    Delay(100);
    PurgeComInput();
    const int32_t n = MachineError == 0 ? MeasuringRun() : 0;
    SetFlag(LangMeasuring, false);
    Redraw();
    // The travel of the measuring run is not entered in the model. The way back is an absolute
    // move, which does not depend on it.
    if (MachineError == 0) LangMove(s, true, sx, sy, 0);
    if (SerCom.ComStatus != 0 || MachineError != 0) return 0.0f;
    return static_cast<float>(n * static_cast<double>(s.Resolution[2]));
}

float LangProbeHeight(TMachineSettings& s, float x, float y, float z) {
    if (!State()) return 0.0f;
    LangMove(s, true, x, y, z);
    SelectChannel(LangChannelMeasure);
    const int32_t n = MachineError == 0 ? MeasuringRun() : 0;
    if (SerCom.ComStatus != 0 || MachineError != 0) {
        StorePortFailure();
        // The -1 tells a failed port from a contact without any travel, which gives 0.
        return -1.0f;
    }
    return static_cast<float>(n * static_cast<double>(s.Resolution[2]));
}

// The inputs E7 .. E0; false when the port failed.
bool ReadInputs(uint8_t& inputs) {
    // Old bytes are dropped first, so that the next byte read is the answer to this request.
    PurgeComInput();
    Command({142});
    if (MachineError != 0) return false;
    inputs = ReplyByte();
    StorePortFailure();
    return MachineError == 0;
}

void LangJoystickOn(TMachineSettings& s) {
    Start(s, false, false);
    if (MachineError != 0 || !LangMcgWaitReady()) return;
    Delay(100);
    PurgeComInput();
    Command({'D'});
    if (MachineError != 0) return;
    Delay(100);
    PurgeComInput();
    Command({'5'});
    // The first position is asked for and thrown away: two bytes are awaited here, and the purges
    // below take whatever else arrives within about a quarter of a second.
    if (MachineError == 0) {
        ReplyByte();
        ReplyByte();
        StorePortFailure();
    }
    for (int i = 0; i < 5; ++i) {
        Delay(50);
        PurgeComInput();
    }
    PurgeComInput();
    SetFlag(LangJoystick, true);
    Redraw();
}

bool LangReadJoystick(TMachineSettings& s, float& x, float& y, int16_t& failures) {
    Delay(10);
    PurgeComInput();
    Command({'5'});
    int32_t v[3] = {};
    bool ok = MachineError == 0;
    // All three axes are read, though only X and Y are handed out, because Z is part of the same
    // reply.
    for (int i = 0; i < 3 && ok; ++i) {
        uint32_t u = 0;
        for (int b = 0; b < 3 && ok; ++b) {
            u = (u << 8) | ReadComByteQuick();
            ok = SerCom.ComStatus == 0;
        }
        // Shifting up by 8 puts the sign bit at the top and shifting back spreads it: FF FF FE
        // becomes -2.
        v[i] = static_cast<int32_t>(u << 8) >> 8; // 24-bit two's complement
    }
    if (!ok || MachineError != 0) {
        // A position that did not come in time is one failed read, not a failed port: the
        // caller counts the failures.
        if (MachineError == 0) SerCom.ComStatus = 0;
        x = y = 0;
        failures = static_cast<int16_t>(failures + 1);
        return false;
    }
    x = static_cast<float>(v[0] * static_cast<double>(s.Resolution[0]));
    y = static_cast<float>(v[1] * static_cast<double>(s.Resolution[1]));
    // A good read takes one failure off the count, so single misses among good reads do not add
    // up.
    if (failures > 0) --failures;
    return true;
}

void LangJoystickOff(TMachineSettings&) {
    if (!State()) return;
    Command({'E'});
    StorePortFailure();
    SetFlag(LangJoystick, false);
    Redraw();
}

void LangCloseStatusPanel(TMachineSettings&) {
    if (TLangMcgState* m = State()) ClosePanel(*m);
}

bool LangSupports(TMachineSettings&, int16_t feature) {
    return feature == MachineProbing || feature == MachineMeasuresTools;
}

void LangFree() {
    // The panel's window record lives in the state, so it must be closed before the state is
    // freed.
    if (TLangMcgState* m = State()) ClosePanel(*m);
    LangMcgModule.State.reset();
}

} // namespace

const TMachineDriver LangMcgDriver = [] {
    TMachineDriver d;
    d.StartJob = LangStartJob;
    d.SwitchOutput = LangSwitchOutput;
    d.Pause = LangPause;
    d.MeasureToolLength = LangMeasure;
    d.Resume = LangResume;
    d.ProbeHeightAt = LangProbeHeight;
    d.MoveAxes = LangMove;
    d.SetSpindleSpeed = LangSetSpindleSpeed;
    d.ReleaseToolClamp = LangRelease;
    d.ClampTool = LangClamp;
    d.SpindleOn = LangSpindleOn;
    d.SpindleOff = LangSpindleOff;
    d.SetFeedXY = LangSetFeedXY;
    d.SetFeedZ = LangSetFeedZ;
    d.EndJob = LangEndJob;
    d.Supports = LangSupports;
    d.JoystickOn = LangJoystickOn;
    d.ReadJoystickPosition = LangReadJoystick;
    d.JoystickOff = LangJoystickOff;
    d.CloseStatusPanel = LangCloseStatusPanel;
    d.FreeState = LangFree;
    return d;
}();

uint8_t LangSpeedByte(float feed, float resolution) {
    // At 0.01 mm per step the full speed is 280 mm/s: a feed of 280 gives 127, while 1 mm/s gives
    // about 0.45 and is raised to 1. A resolution of zero or less, or a quotient that is not
    // finite, gives full speed.
    double f = resolution > 0 ? static_cast<double>(feed) / (28000.0 * resolution) : 1.0;
    if (!std::isfinite(f) || f > 1) f = 1;
    double v = f * 127;
    if (v < 1) v = 1;
    return static_cast<uint8_t>(DriverWhole(v));
}

bool LangMcgWaitReady() {
    SetFlag(LangWaiting, true);
    Redraw();
    Delay(10);
    PurgeComInput();
    if (MachineError == 0) {
        PurgeComInput();
        uint32_t since = GetTicks();
        for (;;) {
            Command({'l'});
            const uint8_t reply = MachineError == 0 ? ReplyByte() : 0;
            PurgeComInput();
            StorePortFailure();
            // Each of these three replies ends the wait as ready; with any other the question is
            // put again.
            if (MachineError != 0 || reply == ' ' || reply == '$' || reply == 'E') break;
            // A controller that stays busy can be left with Esc, and after ten minutes the
            // operator is asked whether to go on waiting.
            if (CheckEscCancel()) {
                // Esc is stored as a port failure, so callers stop the same way as for a dead
                // line.
                SerCom.ComStatus = ComNoByte;
                StorePortFailure();
                break;
            }
            if (GetTicks() - since > static_cast<uint32_t>(kComReadyQuestionMs)) {
                // Yes gives up and stores a failure; any other answer starts a new waiting period.
                if (AskYesNo(GetText(759, -39) + "\r\n" + GetText(29, -39))) {
                    SerCom.ComStatus = ComNotReady;
                    StorePortFailure();
                    break;
                }
                since = GetTicks();
            }
        }
    }
    SetFlag(LangWaiting, false);
    Redraw();
    return SerCom.ComStatus == 0 && MachineError == 0;
}

void LangMcgPause(TMachineSettings& s, bool openFlap) {
    TLangMcgState* m = State();
    if (!m) return;
    LangMcgWaitReady();
    // Saved before anything is switched off, since LangResume restores from this copy.
    m->SavedFlags = m->Flags;
    if (m->Flags & LangSpindle) LangSpindleOff(s);
    if (m->Flags & LangSpray) {
        OutputOff(0);
        SetFlag(LangSpray, false);
    }
    if (openFlap && !(m->Flags & LangFlapOpen)) {
        OutputOn(2);
        OutputOn(7);
        Wait(500);
        SetFlag(LangFlapOpen, true);
    }
    if (m->Flags & LangExtraction) {
        OutputOff(8);
        SetFlag(LangExtraction, false);
    }
    Redraw();
    // The pause leaves clamp and joystick as they are, and LangResume does not restore them, so
    // the operator gets a message.
    if (m->SavedFlags & (LangClampReleased | LangJoystick)) ShowError(GetText(58, 39));
}

LangProbeResult LangMcgProbeMove(int kind, int liftMode, TMachineSettings& s, float x0, float y0,
                                 float z0, float angleDeg, float maxTravel, float& x, float& y,
                                 float& z) {
    static const float kProbeSteps[] = {1.0f, 0.2f, 0.04f, 0.008f, 0.001f};
    x = x0, y = y0, z = z0;
    Start(s, false, false);
    if (MachineError != 0 || !LangMcgWaitReady()) return LangProbeResult::PortFailed;
    if (liftMode == 0 || liftMode == 2) LangMove(s, true, x0, y0, 0);
    LangMove(s, true, x0, y0, z0);
    SelectChannel(LangChannelMeasure);
    Delay(100);
    PurgeComInput();
    ShowStatusMessage(1, Str255(" "), 261, 12);
    const double a = angleDeg * 3.14159265358979323846 / 180.0;
    double d = 0;
    bool cancelled = false, contact = false, beyond = false;
    float cx = x0, cy = y0, cz = z0;
    for (int level = 0; level < 5;) {
        // Steps until contact, then takes back the last step and goes on with the next finer one.
        // For an edge at 2.3505 mm the contacts come at 3, 2.4, 2.36, 2.352 and finally 2.351,
        // which is the result.
        d += kProbeSteps[level];
        const float tx = kind == 1 ? x0 : static_cast<float>(x0 + d * std::cos(a));
        const float ty = kind == 1 ? y0 : static_cast<float>(y0 + d * std::sin(a));
        // Z grows downwards here, so the travel is added to it; X and Y stay at the start point.
        const float tz = kind == 1 ? static_cast<float>(z0 + d) : z0;
        cancelled = CheckEscCancel();
        beyond = d > maxTravel + 1e-9;
        // Cleared for each step, so after the loop it speaks for the last one only: coarse
        // contacts are not enough if the finest step runs beyond the travel.
        contact = false;
        if (!beyond) {
            LangMove(s, false, tx, ty, tz);
            uint8_t inputs = 0;
            contact = ReadInputs(inputs) && (inputs & 0x20) != 0;
            if (contact) cx = tx, cy = ty, cz = tz;
        }
        if (beyond || contact || MachineError != 0 || cancelled) {
            d -= kProbeSteps[level];
            ++level;
            if (MachineError != 0 || cancelled) break;
        }
    }
    LangProbeResult result = LangProbeResult::Exceeded;
    if (contact && MachineError == 0 && !cancelled) {
        result = LangProbeResult::Found;
        x = cx, y = cy, z = cz;
    } else {
        const char* text = "Me\xDFweg wurde \xFC"
                           "berschritten!";
        if (MachineError != 0) {
            text = "Schnittstellenfehler!";
            result = LangProbeResult::PortFailed;
        }
        // Tested after the port error, so a cancel wins when both have happened.
        if (cancelled) {
            text = "Abbruch mit <Es>!";
            result = LangProbeResult::Cancelled;
        }
        ShowStatusMessage(1, Str255(text), 261, 12);
    }
    // The way back is tried after every outcome of the loop; with a failed port the send helpers
    // drop it.
    LangMove(s, true, x0, y0, z0);
    if (liftMode == 0 || liftMode == 1) LangMove(s, true, x0, y0, 0);
    LangEndJob(s);
    return result;
}

std::string LangInputText(uint8_t inputs) {
    std::string t = "(";
    for (int bit = 7; bit >= 0; --bit) t += (inputs >> bit) & 1 ? '1' : '0';
    t += ")B";
    // Both texts have 13 characters, so one fully covers the other in the same screen cells.
    t += inputs == 255 ? " kein Kontakt" : " Kontakt     ";
    return t;
}

void LangMcgInputTest(TMachineSettings& s) {
    ShowStatusMessage(1, Str255("Teste MCG-Schalteing\xE4nge E7..E0 - Abbrechen mit <Esc>"), 261,
                      12);
    Start(s, false, false);
    if (MachineError == 0) {
        if (LangMcgWaitReady()) {
            Delay(100);
            PurgeComInput();
            for (;;) {
                uint8_t inputs = 0;
                if (!ReadInputs(inputs)) break;
                WriteCellText(1, 2, Str255(LangInputText(inputs)), 7, 0);
                if (CheckEscCancel() || SerCom.ComStatus > 0) break;
            }
        }
        // Runs after a failed wait or read as well, so that panel and port are put away in each
        // case once Start has succeeded.
        LangEndJob(s);
    }
    DrawCommandBar();
}

} // namespace vumo
