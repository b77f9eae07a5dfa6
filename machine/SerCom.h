// The serial port layer: the one way in which the program talks to machines. It keeps exactly
// one port open at a time and reports through the status word ComStatus, never through a
// message box; callers test the status after each call. Waits poll the port, the clock and,
// once their message shows, the keyboard, so that the user can end them with Esc.
//
// On Linux a port number names a device through the port map "COMPORTS.TXT" in the program
// folder (one line "COM" + number + "=" + device, such as "COM1=/dev/ttyUSB0"); a number the
// map does not name is the standard serial device of that number ("/dev/ttyS0" for COM1).
#pragma once

#include "platform/host/HostSerial.h"
#include "state/SerialSettings.h"
#include "state/ShortString.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vumo {

// ComStatus values.
enum : int16_t {
    ComOk = 0,
    ComDeviceFailed = 3, // the device failed (unplugged, the machine's side gone); port closed
    ComWriteTimeout = 4, // the port took no byte within the time limit
    ComTimeout = 5,      // no byte arrived within the time limit
    ComNotReady = 6,     // the machine stayed not ready and the user chose to stop
    ComNotConfigured = 7,
    ComNotOpen = 8,
    ComNoByte = 9, // a read ended without a byte: cancelled, or the caller's limit ran out
    ComCancelled = 1000,
};

constexpr uint8_t kXon = 17, kXoff = 19;
constexpr int32_t kComInputLimitMs = 30000;     // WaitComInput
constexpr int32_t kComWriteLimitMs = 30000;     // a port that takes no byte
constexpr int32_t kComReadyQuestionMs = 600000; // a machine that stays not ready
constexpr int kComXoffLimit = 768, kComXonLimit = 512;
// Bytes the device may hold unsent: an XOFF then stops the stream within a few bytes.
constexpr int kComSendAhead = 64;

struct TSerComState {
    host::SerialDevice Device;
    uint8_t Open = 0;
    int16_t ComStatus = 0;
    uint8_t Handshake = 0;
    uint8_t ByteDelay = 0;
    int32_t ComWaitMessageDelay = 2000;
    // How long a read waits for a machine that has gone silent, and a write for a port that
    // takes no byte; tests shorten them so that a silent peer costs milliseconds.
    int32_t InputLimitMs = kComInputLimitMs;
    int32_t WriteLimitMs = kComWriteLimitMs;
    std::string DevicePath;    // of the open port
    std::deque<uint8_t> Input; // received bytes without the handshake characters
    bool HeldByXoff = false;   // the machine sent XOFF and no XON since
    bool XoffSent = false;     // we asked the machine to wait
};
extern TSerComState SerCom;
// Back to the state at program start (closes an open port).
void ResetSerCom();

// ---- The port map ----------------------------------------------------------------------------
constexpr const char* kComPortMapFile = "COMPORTS.TXT";
// The device that the map text gives a port number; empty when it names none.
std::string ComPortFromMap(std::string_view mapText, uint8_t port);
// The device of a port number: the map's, else "/dev/ttyS" + (number - 1); empty for 0.
std::string ComPortDevice(uint8_t port);

// ---- Operations ------------------------------------------------------------------------------
void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits,
                 uint8_t handshake, uint8_t byteDelay);
inline void OpenComPort(const TSerialSettings& s) {
    OpenComPort(s.Port, s.Baud, s.Parity, s.StopBits, s.DataBits, s.Handshake, s.ByteDelay);
}
// Sends what is still queued (as long as the line moves it), then closes.
void CloseComPort();
uint16_t ComInputCount();
void WaitComInput();
uint8_t ReadComByte();
uint8_t ReadComByteQuick();
// Waits for a byte until Esc, or until the machine has been silent for SerCom.InputLimitMs.
uint8_t ReadComByteUntilCancel();
uint8_t ReadComByteTimeout(int32_t limitMs);
bool ComBusy();
void WaitComReady();
void PutComByte(uint8_t byte);
void SendComText(std::string_view text, char terminator);
bool ComReady();
void SendComByteChecked(uint8_t byte);
void SendComByteAlways(uint8_t byte);
void PurgeComPort();
void PurgeComInput();

} // namespace vumo
