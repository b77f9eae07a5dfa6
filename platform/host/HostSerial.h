// Serial ports: a termios device opened by its path, configured for the line settings of a
// machine, read and written without ever blocking, and a pseudo-terminal that stands in for a
// machine in tests. The program's port layer (machine/SerCom) keeps the protocol: waits, time
// limits, handshake and messages; this layer only reaches the device.
#pragma once

#include <cstdint>
#include <string>

namespace vumo::host {

struct SerialLine {
    int32_t baud = 9600;
    char parity = 'N';    // 'N' none, 'E' even, 'O' odd, ' ' space
    uint8_t stopBits = 1; // 1 or 2
    uint8_t dataBits = 8; // 5 .. 8
};

class SerialDevice {
  public:
    SerialDevice() = default;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;
    ~SerialDevice() { Close(); }

    // Opens the device for reading and writing, for this program alone (a second open of the
    // same device fails); false with the system's error text.
    bool Open(const std::string& path, std::string* error = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    // Raw transfer at the line settings; no flow control by the system (the port layer does the
    // handshake itself). False when the device refuses the settings or the baud rate has no
    // system setting.
    bool Configure(const SerialLine& line);
    // Bytes the device holds for reading; -1 when it cannot be asked.
    int InputWaiting() const;
    // Up to max bytes that are there already: the count, 0 when none waits, -1 when the device
    // failed (unplugged, the other end gone).
    int Read(uint8_t* buffer, int max);
    // Hands bytes to the device: the count taken, 0 when it takes none now, -1 when it failed.
    int Write(const uint8_t* bytes, int count);
    // Bytes written but not sent yet; 0 when the device cannot tell.
    int OutputQueued() const;
    // The CTS and DSR lines; false when the device has no modem lines to read.
    bool ModemLines(bool& cts, bool& dsr) const;
    void RaiseDtrRts();
    void DiscardInput();
    void DiscardOutput();
    void Close();

  private:
    int fd_ = -1;
};

// The system setting of a baud rate; false for a rate the system does not know.
bool SerialBaudSupported(int32_t baud);

// A pseudo-terminal pair: the program opens the device side by DevicePath() as it opens a
// serial port; the test plays the machine on the other side.
class PseudoTerminal {
  public:
    PseudoTerminal() = default;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal() { Close(); }

    bool Open();
    const std::string& DevicePath() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }
    // What the program has sent and is there to read now (never waits).
    std::string ReadAvailable();
    // Sends bytes to the program; false when the other side does not take them all.
    bool Write(const std::string& bytes);
    // The machine goes away: the program's side fails from now on.
    void Close();

  private:
    int fd_ = -1;
    std::string path_;
};

} // namespace vumo::host
