/*
 * Moves raw bytes over a serial line through termios and ioctl calls, and offers a pseudo-terminal
 * whose far end can be opened like a real port. A port is opened first, which takes it
 * exclusively, then configured, then read and written; each class keeps one descriptor, and -1 in
 * it means closed. The descriptors are non-blocking, so a transfer with nothing to do returns at
 * once and the caller does its own waiting. Calls on a closed object fail or do nothing.
 */
#include "platform/host/HostSerial.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace vumo::host {

namespace {

struct BaudRow {
    int32_t baud;
    speed_t speed;
};
// Only these exact rates are accepted: 9600 maps to B9600, while 14400 has no row and is refused
// rather than rounded.
constexpr BaudRow kBauds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Leaves speed unset when it returns false, so callers must check the result before using it.
bool SpeedOf(int32_t baud, speed_t& speed) {
    for (const BaudRow& r : kBauds)
        if (r.baud == baud) {
            speed = r.speed;
            return true;
        }
    return false;
}

bool IsPseudoTerminal(int fd) {
    struct stat st {};
    // The slaves of the Unix 98 pseudo-terminals have the major numbers 136 to 143.
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

bool Gone(int e) {
    return e == EIO || e == ENXIO || e == ENODEV || e == EBADF || e == EPIPE;
}

} // namespace

bool SerialBaudSupported(int32_t baud) {
    speed_t s;
    return SpeedOf(baud, s);
}

// Any port held before is closed first, so after a failure the object is closed, not back on its
// old port. fd_ is set only once the lock is held.
bool SerialDevice::Open(const std::string& path, std::string* error) {
    Close();
    // O_NOCTTY keeps the port from becoming the program's controlling terminal, and O_NONBLOCK
    // also keeps the open from waiting for a carrier.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // Not shared: a lock that other programs honour, and the terminal's exclusive mode.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (error) *error = "the port is in use";
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    return true;
}

// Starts from the device's current settings and replaces the parts that matter. An unlisted rate
// returns before the device is touched.
bool SerialDevice::Configure(const SerialLine& line) {
    if (fd_ < 0) return false;
    speed_t speed;
    if (!SpeedOf(line.baud, speed)) return false;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return false;
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem status lines, so a cable without carrier detect still works; CREAD
    // turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // Bits left by an earlier user must go before the new ones are or-ed in: 7 data bits, even
    // parity and 2 stop bits then give exactly CS7, PARENB and CSTOPB.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    switch (line.dataBits) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    default:
        t.c_cflag |= CS8;
        break;
    }
    switch (line.parity) {
    case 'E':
        t.c_cflag |= PARENB;
        break;
    case 'O':
        t.c_cflag |= PARENB | PARODD;
        break;
    case ' ':
        // With CMSPAR the parity bit is constant, and as PARODD stays clear it is 0, which is
        // space parity.
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (line.parity != 'N') t.c_iflag |= INPCK;
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With at least one byte asked for, a read of the non-blocking device that finds nothing
    // fails with EAGAIN, so that only a hang-up reads as the end of the file.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    if (::tcsetattr(fd_, TCSANOW, &t) == 0) return true;
    // A pseudo-terminal has no line hardware: it keeps 8 data bits without parity, which the C
    // library reports as settings refused. Its line is as good as any for the bytes.
    return errno == EINVAL && IsPseudoTerminal(fd_);
}

int SerialDevice::InputWaiting() const {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0) return -1;
    return n;
}

int SerialDevice::Read(uint8_t* buffer, int max) {
    if (fd_ < 0) return -1;
    if (max <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(max));
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // End of file on a terminal: the other end hung up.
        if (n == 0 || Gone(errno)) return -1;
        return -1;
    }
}

// May take fewer bytes than offered; the caller must send the rest again from the returned count.
int SerialDevice::Write(const uint8_t* bytes, int count) {
    if (fd_ < 0) return -1;
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::write(fd_, bytes, static_cast<size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

// A closed port also gives 0, so 0 alone does not prove that everything was sent.
int SerialDevice::OutputQueued() const {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0) return 0;
    return n;
}

// cts and dsr keep their old values when this returns false.
bool SerialDevice::ModemLines(bool& cts, bool& dsr) const {
    int bits = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    cts = (bits & TIOCM_CTS) != 0;
    dsr = (bits & TIOCM_DSR) != 0;
    return true;
}

void SerialDevice::RaiseDtrRts() {
    // TIOCMBIS sets only the bits named here and leaves the other modem lines as they are.
    int bits = TIOCM_DTR | TIOCM_RTS;
    if (fd_ >= 0) ::ioctl(fd_, TIOCMBIS, &bits);
}

void SerialDevice::DiscardInput() {
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialDevice::DiscardOutput() {
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

void SerialDevice::Close() {
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

// ---- Pseudo-terminal ------------------------------------------------------------------------

bool PseudoTerminal::Open() {
    Close();
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char name[128];
    // The device side cannot be opened until it is granted and unlocked, so its name is published
    // only after both.
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return false;
    }
    // The machine's side is raw too: what the program sends arrives byte for byte.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    fd_ = fd;
    path_ = name;
    return true;
}

// Reads until a call brings nothing; no data, a hang-up and an error all end the loop alike, with
// what was gathered so far.
std::string PseudoTerminal::ReadAvailable() {
    std::string out;
    if (fd_ < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return out;
    }
}

// On false, part of the bytes may already have been sent, and the count is not reported.
bool PseudoTerminal::Write(const std::string& bytes) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
}

// path_ keeps the old name, so IsOpen() and not DevicePath() tells whether the pair exists.
void PseudoTerminal::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace vumo::host
