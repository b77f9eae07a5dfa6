#include "machine/SerCom.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <algorithm>
#include <cctype>

namespace vumo {

TSerComState SerCom;
VUMO_STATE_RESET(SerCom, Program, ResetSerCom);

namespace {

// Received bytes beyond this are lost, as a device overruns when nobody reads it.
constexpr size_t kInputCapacity = 1u << 20;

void DropPort() {
    SerCom.Device.Close();
    SerCom.Open = 0;
    SerCom.Input.clear();
    SerCom.HeldByXoff = false;
    SerCom.XoffSent = false;
}

// The device failed under a read or write: nothing more can reach the machine.
void DeviceFailed() {
    SerCom.ComStatus = ComDeviceFailed;
    DropPort();
}

// Takes what the device holds into the input queue. Under XON/XOFF the machine's XOFF holds our
// stream and its XON releases it; we ask the machine to wait while our queue is full.
void PumpInput() {
    if (!SerCom.Open) return;
    uint8_t buffer[512];
    for (;;) {
        const int n = SerCom.Device.Read(buffer, sizeof buffer);
        if (n < 0) {
            DeviceFailed();
            return;
        }
        if (n == 0) break;
        for (int i = 0; i < n; ++i) {
            const uint8_t b = buffer[i];
            if (SerCom.Handshake == 3 && (b == kXoff || b == kXon))
                SerCom.HeldByXoff = b == kXoff;
            else if (SerCom.Input.size() < kInputCapacity)
                SerCom.Input.push_back(b);
        }
    }
    if (SerCom.Handshake == 3 && !SerCom.XoffSent &&
        SerCom.Input.size() > static_cast<size_t>(kComXoffLimit)) {
        const uint8_t x = kXoff;
        if (SerCom.Device.Write(&x, 1) == 1) SerCom.XoffSent = true;
    }
}

bool TakeByte(uint8_t& b) {
    PumpInput();
    if (SerCom.Input.empty()) return false;
    b = SerCom.Input.front();
    SerCom.Input.pop_front();
    if (SerCom.XoffSent && SerCom.Input.size() <= static_cast<size_t>(kComXonLimit)) {
        const uint8_t x = kXon;
        if (SerCom.Device.Write(&x, 1) == 1) SerCom.XoffSent = false;
    }
    return true;
}

void ByteDelay() {
    if (SerCom.ByteDelay > 0) Delay(SerCom.ByteDelay);
}

// The message of a wait that lasts: shown once after the delay, in the first line of the
// status bar; from then on Esc (with the cancel question) ends the wait.
struct TWaitMessage {
    uint32_t start = GetTicks();
    bool shown = false;

    uint32_t Elapsed() const { return GetTicks() - start; }
    // True when the user cancelled.
    bool Step() {
        if (!shown && Elapsed() > static_cast<uint32_t>(SerCom.ComWaitMessageDelay)) {
            ShowStatusMessage(1, GetText(759, -39), 261, 12);
            ClearKeyBuffer();
            shown = true;
        }
        return shown && CheckEscCancel();
    }
    void End() const {
        if (shown) DrawCommandBar();
    }
};

// Waits while the machine is not ready. After ten minutes the user is asked whether to stop;
// No waits ten minutes more. Returns whether the message was shown.
bool WaitWhileBusy() {
    TWaitMessage wait;
    while (ComBusy()) {
        if (wait.Elapsed() > static_cast<uint32_t>(kComReadyQuestionMs)) {
            if (AskYesNo(GetText(759, -39) + "\r\n" + GetText(29, -39))) {
                SerCom.ComStatus = ComNotReady;
                break;
            }
            wait.start = GetTicks();
        } else if (wait.Step()) {
            SerCom.ComStatus = ComCancelled;
            break;
        }
        Delay(1);
    }
    wait.End();
    return wait.shown;
}

std::string Trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

} // namespace

void ResetSerCom() {
    DropPort();
    SerCom.ComStatus = 0;
    SerCom.Handshake = 0;
    SerCom.ByteDelay = 0;
    SerCom.ComWaitMessageDelay = 2000;
    SerCom.InputLimitMs = kComInputLimitMs;
    SerCom.WriteLimitMs = kComWriteLimitMs;
    SerCom.DevicePath.clear();
}

// ---- The port map ----------------------------------------------------------------------------

std::string ComPortFromMap(std::string_view mapText, uint8_t port) {
    std::string found;
    size_t at = 0;
    while (at < mapText.size()) {
        size_t end = mapText.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = mapText.size();
        const std::string line = Trimmed(mapText.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = Trimmed(std::string_view(line).substr(0, eq));
        if (name.size() < 4 || name.size() > 6) continue;
        if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
            std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
            std::toupper(static_cast<unsigned char>(name[2])) != 'M')
            continue;
        int number = 0;
        bool digits = true;
        for (size_t i = 3; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
                digits = false;
            else
                number = number * 10 + (name[i] - '0');
        }
        if (!digits || number != port) continue;
        // The last line that names the port holds.
        found = Trimmed(std::string_view(line).substr(eq + 1));
    }
    return found;
}

std::string ComPortDevice(uint8_t port) {
    if (port == 0) return {};
    const Str255 path = Program.WorkFolder + kComPortMapFile;
    std::string map;
    if (FileExistsChecked(path.view())) {
        TTextFile f;
        AssignFileChecked(f, path.view());
        if (ResetTextChecked(f)) {
            while (!Eof(f)) {
                const int32_t before = PendingErrorCode;
                std::string line;
                ReadLnLongChecked(f, line);
                if (PendingErrorCode != before && PendingErrorCode > 0) break;
                map += line;
                map += '\n';
            }
            CloseFileChecked(f);
        }
    }
    std::string device = ComPortFromMap(map, port);
    if (device.empty()) device = "/dev/ttyS" + std::to_string(port - 1);
    return device;
}

// ---- Operations ------------------------------------------------------------------------------

void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits,
                 uint8_t handshake, uint8_t byteDelay) {
    if (SerCom.Open) DropPort();
    SerCom.ComStatus = ComNotOpen;
    const std::string device = ComPortDevice(port);
    if (device.empty() || !SerCom.Device.Open(host::Cp1252ToUtf8(device))) {
        SerCom.Device.Close();
        return;
    }
    SerCom.DevicePath = device;
    SerCom.Open = 1;
    SerCom.ComStatus = ComNotConfigured;
    SerCom.ByteDelay = byteDelay;
    // A parity or stop bit count that the layer does not know leaves the port open and
    // unconfigured.
    if (parity != ' ' && parity != 'E' && parity != 'N' && parity != 'O') return;
    if (stopBits != 1 && stopBits != 2) return;
    SerCom.Handshake = handshake;
    if (dataBits < 5 || dataBits > 8 ||
        !SerCom.Device.Configure(host::SerialLine{baud, parity, stopBits, dataBits})) {
        CloseComPort();
        return;
    }
    PurgeComPort();
    SerCom.HeldByXoff = false;
    SerCom.XoffSent = false;
    SerCom.Device.RaiseDtrRts();
    SerCom.ComStatus = ComOk;
}

void CloseComPort() {
    if (!SerCom.Open) return;
    // The tail of the stream must reach the machine: wait as long as the line needs to send
    // what is queued (and two seconds more), then give up on what a held line keeps.
    const int queued = SerCom.Device.OutputQueued();
    if (queued > 0) {
        const uint32_t limit = 2000 + static_cast<uint32_t>(queued) * 10000u / 1200u;
        const uint32_t start = GetTicks();
        while (SerCom.Device.OutputQueued() > 0 && GetTicks() - start < limit) Delay(1);
        SerCom.Device.DiscardOutput();
    }
    DropPort();
}

uint16_t ComInputCount() {
    if (!SerCom.Open) return 0;
    PumpInput();
    return static_cast<uint16_t>(std::min<size_t>(SerCom.Input.size(), 65535));
}

void WaitComInput() {
    if (ComInputCount() >= 1) return;
    TWaitMessage wait;
    while (ComInputCount() < 1) {
        if (!SerCom.Open) {
            if (SerCom.ComStatus == 0) SerCom.ComStatus = ComNotOpen;
            break;
        }
        if (wait.Elapsed() > static_cast<uint32_t>(SerCom.InputLimitMs)) {
            SerCom.ComStatus = ComTimeout;
            break;
        }
        if (wait.Step()) {
            SerCom.ComStatus = ComCancelled;
            break;
        }
        Delay(1);
    }
    wait.End();
}

uint8_t ReadComByte() {
    if (!SerCom.Open) {
        SerCom.ComStatus = ComNotOpen;
        return ' ';
    }
    WaitComInput();
    uint8_t b = ' ';
    if (SerCom.ComStatus != 0 || !TakeByte(b)) return ' ';
    return b;
}

uint8_t ReadComByteQuick() {
    if (!SerCom.Open) {
        SerCom.ComStatus = ComNotOpen;
        return 0;
    }
    const uint32_t start = GetTicks();
    uint8_t b = 0;
    while (!TakeByte(b)) {
        if (!SerCom.Open || GetTicks() - start >= 500) {
            if (SerCom.Open || SerCom.ComStatus == 0) SerCom.ComStatus = ComTimeout;
            return 0;
        }
        Delay(1);
    }
    return b;
}

uint8_t ReadComByteUntilCancel() {
    const uint32_t start = GetTicks();
    uint8_t b = ' ';
    for (;;) {
        if (TakeByte(b)) return b;
        // A port that failed (or was never open) brings nothing: do not wait for Esc.
        if (!SerCom.Open) {
            if (SerCom.ComStatus == 0) SerCom.ComStatus = ComNotOpen;
            return ' ';
        }
        if (CheckEscCancel()) {
            SerCom.ComStatus = ComNoByte;
            return ' ';
        }
        // A machine that has gone silent does not hold the program until someone presses Esc.
        if (GetTicks() - start >= static_cast<uint32_t>(SerCom.InputLimitMs)) {
            SerCom.ComStatus = ComTimeout;
            return ' ';
        }
        Delay(1);
    }
}

uint8_t ReadComByteTimeout(int32_t limitMs) {
    const uint32_t start = GetTicks();
    uint8_t b = ' ';
    for (;;) {
        if (TakeByte(b)) return b;
        if (!SerCom.Open) {
            if (SerCom.ComStatus == 0) SerCom.ComStatus = ComNotOpen;
            return ' ';
        }
        if (limitMs <= 0 || GetTicks() - start >= static_cast<uint32_t>(limitMs)) {
            SerCom.ComStatus = ComNoByte;
            return ' ';
        }
        Delay(1);
    }
}

bool ComBusy() {
    if (!SerCom.Open) return false;
    PumpInput();
    if (!SerCom.Open) return false;
    bool cts = true, dsr = true;
    switch (SerCom.Handshake) {
    case 255:
    case 4: // the "NO" choice of the HP-GL port settings
        return false;
    case 3:
        return SerCom.HeldByXoff;
    case 1:
        return SerCom.Device.ModemLines(cts, dsr) && !cts;
    default:
        return SerCom.Device.ModemLines(cts, dsr) && !dsr;
    }
}

void WaitComReady() {
    if (!ComBusy()) return;
    if (WaitWhileBusy() && PendingErrorCode == 0) PendingErrorCode = Code(ErrorCode::Working);
}

void PutComByte(uint8_t byte) {
    if (!SerCom.Open) return;
    TWaitMessage wait;
    for (;;) {
        // The device holds at most a few bytes unsent, so that a held line stops the stream
        // at once.
        const int r =
            SerCom.Device.OutputQueued() >= kComSendAhead ? 0 : SerCom.Device.Write(&byte, 1);
        if (r == 1) break;
        if (r < 0) {
            DeviceFailed();
            break;
        }
        WaitComReady();
        if (SerCom.ComStatus != 0 || !SerCom.Open) break;
        // A port that takes nothing (and says nothing of a hold) ends the wait after the
        // limit instead of trying forever.
        if (wait.Elapsed() > static_cast<uint32_t>(SerCom.WriteLimitMs)) {
            SerCom.ComStatus = ComWriteTimeout;
            break;
        }
        if (wait.Step()) {
            SerCom.ComStatus = ComCancelled;
            break;
        }
        Delay(1);
    }
    wait.End();
}

void SendComText(std::string_view text, char terminator) {
    std::string t(text.substr(0, 255));
    if (t.size() < 255) t += terminator;
    for (const char c : t) {
        ByteDelay();
        WaitComReady();
        if (SerCom.ComStatus != 0) return;
        PutComByte(static_cast<uint8_t>(c));
    }
}

bool ComReady() {
    ByteDelay();
    WaitComReady();
    return SerCom.ComStatus == 0;
}

void SendComByteChecked(uint8_t byte) {
    ByteDelay();
    WaitComReady();
    if (SerCom.ComStatus == 0) PutComByte(byte);
}

void SendComByteAlways(uint8_t byte) {
    ByteDelay();
    // The wait tells the user after a while that the machine holds the line, so that the
    // Esc that ends it is known.
    if (ComBusy()) WaitWhileBusy();
    PutComByte(byte);
}

void PurgeComPort() {
    if (!SerCom.Open) return;
    SerCom.Device.DiscardInput();
    SerCom.Device.DiscardOutput();
    SerCom.Input.clear();
}

void PurgeComInput() {
    if (!SerCom.Open) return;
    SerCom.Device.DiscardInput();
    SerCom.Input.clear();
}

} // namespace vumo
