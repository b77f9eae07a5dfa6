/*
 * Sends the calls of a job straight to the serial port as short text commands, without collecting
 * moves or keeping a state of its own. The start opens the port and the end closes it. Once
 * MachineError is set, Send drops what follows, so the rest of the job passes without output.
 */
#include "machine/DriverStream.h"
#include "machine/SerCom.h"
#include "machine/SmallDrivers.h"

namespace vumo {

namespace {

// A command is cut at 40 characters, which would cost a longer one its closing ";".
void Send(std::string_view text) {
    if (MachineError != 0) return;
    SendComText(text.substr(0, 40), '\r');
    StorePortFailure();
}

void MimakiStartJob(TMachineSettings& s, const TMachineJob&) {
    SerCom.ComStatus = 0;
    OpenComPort(s.Serial);
    if (SerCom.ComStatus <= 0) SendComText("DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;", '\r');
    StorePortFailure();
}

void MimakiMoveAxes(TMachineSettings& s, bool, float x, float y, float z) {
    Send("ZM" + StepsText(x, s.Resolution[0]) + "," + StepsText(y, s.Resolution[1]) + "," +
         StepsText(z, s.Resolution[2]) + ";");
}

void MimakiSetFeedXY(TMachineSettings&, float feed) {
    Send("VS" + WholeText(feed) + ";");
}

void MimakiSetFeedZ(TMachineSettings&, float feed) {
    Send("!VZ" + DecimalText(feed, 2, false) + ";");
}

void MimakiSpindleOn(TMachineSettings&) {
    Send("!MC1;");
}

void MimakiSpindleOff(TMachineSettings&) {
    Send("!MC0;");
}

void MimakiEndJob(TMachineSettings&) {
    CloseComPort();
}

bool MimakiSupports(TMachineSettings&, int16_t) {
    return false;
}

} // namespace

// Pause and Resume only switch the spindle off and on.
const TMachineDriver MimakiDriver = [] {
    TMachineDriver d;
    d.StartJob = MimakiStartJob;
    d.Pause = MimakiSpindleOff;
    d.Resume = MimakiSpindleOn;
    d.MoveAxes = MimakiMoveAxes;
    d.SpindleOn = MimakiSpindleOn;
    d.SpindleOff = MimakiSpindleOff;
    d.SetFeedXY = MimakiSetFeedXY;
    d.SetFeedZ = MimakiSetFeedZ;
    d.EndJob = MimakiEndJob;
    d.Supports = MimakiSupports;
    return d;
}();

} // namespace vumo
