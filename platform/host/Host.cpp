/*
 * Provides the parts of the host layer that do not depend on a particular window system. One back
 * end is held in a slot and must be installed before Current is used; its input passes through
 * EventTranslator, which turns keys, text and mouse events into Windows-style messages for a
 * queue. Signals only set a flag, which the queue later delivers as a quit message, while crash
 * signals write one journal line and then take their former course. The rest queries processes,
 * disks, memory, folders and machine facts, and converts between code page 1252 and UTF-8.
 */
#include "platform/host/Host.h"
#include "platform/host/HostFolders.h"
#include "platform/host/HostSignals.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <pwd.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vumo::host {

namespace {
// A static inside a function is built at first use, so the slot is ready even for code that runs
// during static initialisation.
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
} // namespace

// Ends the program when nothing is installed; code that may run without a back end has to ask
// Installed first, as UserFilesFolder does.
Backend& Current() {
    auto& b = Slot();
    if (!b) {
        std::fprintf(stderr, "vumo: no host back end installed\n");
        std::abort();
    }
    return *b;
}
bool Installed() {
    return Slot() != nullptr;
}
namespace {
// The user's folder named for the back end in use (SetUserFilesFolder); none when unset.
std::string& NamedUserFiles() {
    static std::string folder;
    return folder;
}
// Kept apart from the name because an empty folder is a valid choice: SetUserFilesFolder("")
// counts as named and yields no folder.
bool& UserFilesNamed() {
    static bool named = false;
    return named;
}
} // namespace

void Install(std::unique_ptr<Backend> backend) {
    Slot() = std::move(backend);
    // A folder named for the earlier back end is forgotten, so SetUserFilesFolder must come after
    // Install.
    UserFilesNamed() = false;
    NamedUserFiles().clear();
}
void Uninstall() {
    Slot().reset();
    // A request to end was made to this host's program: the next host starts without it.
    ClearQuitRequest();
}

// Keeps the picture in the overlap of the old and new sizes and fills the rest. The old width is
// still needed to find the source rows, so the members change only after the copy.
void Framebuffer::Resize(int w, int h, uint32_t fill) {
    TLargeArray<uint32_t> next(static_cast<size_t>(w) * h, fill);
    for (int y = 0; y < std::min(h, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x)
            next[static_cast<size_t>(y) * w + x] = pixels[static_cast<size_t>(y) * width + x];
    pixels.swap(next);
    width = w;
    height = h;
}

void Backend::RequestPaint() {
    // Several requests before the paint is taken share one message, so the queue does not fill
    // with repeated paints.
    if (!paintPending_) {
        paintPending_ = true;
        PostMessage({MsgPaint, 0, 0});
    }
}

bool Backend::TakeUpdateRegion() {
    bool was = paintPending_;
    // Clearing the mark lets the next RequestPaint post again; if it stayed set, no further paint
    // message would be posted.
    paintPending_ = false;
    return was;
}

void Backend::Touch() {
    dirty_ = true;
    uint32_t now = Ticks();
    // Presents at most once per 16 ticks; in between, the picture only stays marked dirty. The
    // unsigned difference survives a wrap of the counter: from 0xFFFFFFF8 to 8 is 16.
    if (now - lastPresent_ >= 16) {
        Present();
        lastPresent_ = now;
        dirty_ = false;
    }
}

namespace {
// Written inside a signal handler, hence this type; the handler does nothing but set it.
volatile std::sig_atomic_t gQuitRequested = 0;
bool gEndingOnRequest = false;

extern "C" void OnQuitSignal(int) {
    gQuitRequested = 1;
}
} // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls interrupted by the signal carry on, so the request takes effect
    // only when the queue is next asked.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void RequestQuit() {
    gQuitRequested = 1;
}

bool QuitPending() {
    return gQuitRequested != 0;
}

// Hands out a request once and remembers that the program is now ending because of it, which
// EndingOnRequest reports until ClearQuitRequest.
bool TakeQuitRequest() {
    if (!gQuitRequested) return false;
    gQuitRequested = 0;
    gEndingOnRequest = true;
    return true;
}

bool EndingOnRequest() {
    return gEndingOnRequest;
}

void ClearQuitRequest() {
    gQuitRequested = 0;
    gEndingOnRequest = false;
}

namespace {

// The position in this list is also the index into gPreviousActions.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Path and line head are prepared in fixed buffers beforehand, because a signal handler must not
// allocate memory.
char gCrashPath[PATH_MAX] = {};
char gCrashHead[256] = {};
// Limits each installed journal to one line: after OnTerminate has written its reason, the SIGABRT
// that follows adds no second one.
volatile std::sig_atomic_t gCrashWritten = 0;
struct sigaction gPreviousActions[std::size(kCrashSignals)] = {};
std::terminate_handler gPreviousTerminate = nullptr;

// Copies the text after `at` in the line, as far as it fits; async-signal-safe.
size_t AppendText(char* line, size_t at, size_t size, const char* text) {
    while (*text && at + 1 < size) line[at++] = *text++;
    // No terminating null is written; one byte is left for it, and a caller that needs it sets it
    // at the returned position.
    return at;
}

// Appends the journal line once: open, write, close and nothing else, as a signal allows.
void WriteCrashLine(const char* detail) {
    if (gCrashWritten || gCrashPath[0] == 0) return;
    gCrashWritten = 1;
    char line[512];
    // The reduced size keeps room for CR LF however long the texts are.
    size_t n = AppendText(line, 0, sizeof line - 2, gCrashHead);
    n = AppendText(line, n, sizeof line - 2, " ");
    n = AppendText(line, n, sizeof line - 2, detail);
    line[n++] = '\r';
    line[n++] = '\n';
    // Without O_CREAT a journal that does not exist is not created, and the line is dropped.
    const int fd = ::open(gCrashPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t put = ::write(fd, line, n);
    (void)put;
    ::close(fd);
}

extern "C" void OnCrashSignal(int signal) {
    char number[16];
    size_t n = sizeof number - 1;
    number[n] = 0;
    unsigned v = static_cast<unsigned>(signal);
    // The digits are written from the end backwards, since the printf family is not
    // async-signal-safe. Signal 11 fills the last two places before the null, and number + n
    // points to "11".
    do number[--n] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0 && n > 0);
    char detail[32];
    size_t d = AppendText(detail, 0, sizeof detail, "signal ");
    d = AppendText(detail, d, sizeof detail, number + n);
    detail[d] = 0;
    WriteCrashLine(detail);
    // The handler that was there before takes over; with none, the signal's own end.
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == signal) sigaction(signal, &gPreviousActions[i], nullptr);
    // Raised again under the restored handler. With the default action the process ends by the
    // original signal, so its parent still sees the true cause.
    raise(signal);
}

[[noreturn]] void OnTerminate() {
    const char* what = "std::terminate";
    // An exception's message can only be reached by throwing it again; one not derived from
    // std::exception leaves the general text.
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
    }
    WriteCrashLine(what);
    if (gPreviousTerminate) gPreviousTerminate();
    // Reached when there was no earlier handler or when it returned, as a terminate handler must
    // not return.
    std::abort();
}

} // namespace

void InstallCrashJournal(std::string_view journalPath, std::string_view head) {
    // An empty path, or one that does not fit with its null, changes nothing: an earlier journal
    // stays in use and no handler is installed.
    if (journalPath.size() >= sizeof gCrashPath || journalPath.empty()) return;
    std::memcpy(gCrashPath, journalPath.data(), journalPath.size());
    gCrashPath[journalPath.size()] = 0;
    const size_t h = std::min(head.size(), sizeof gCrashHead - 1);
    std::memcpy(gCrashHead, head.data(), h);
    gCrashHead[h] = 0;
    // A new journal may take its own line, even if one was already written to the previous
    // journal.
    gCrashWritten = 0;
    static bool installed = false;
    if (installed) return; // a new run in the same process keeps the handlers, with its journal
    installed = true;
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    sigemptyset(&action.sa_mask);
    // The signal is not blocked while its handler runs, so the raise at the handler's end acts at
    // once instead of waiting for the return.
    action.sa_flags = SA_NODEFER;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        sigaction(kCrashSignals[i], &action, &gPreviousActions[i]);
    gPreviousTerminate = std::set_terminate(OnTerminate);
}

bool Backend::TakeQueued(Message& m) {
    // A request to quit overtakes all queued messages; these stay in the queue for later calls.
    if (TakeQuitRequest()) {
        m = {MsgQuit, kQuitRequested, 0};
        return true;
    }
    // Messages are taken by moving an index, not by erasing at the front. The storage is emptied
    // only once everything was read.
    if (queueHead_ >= queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
        return false;
    }
    m = queue_[queueHead_++];
    return true;
}

bool Backend::MessageWaiting() const {
    // Tests the same two sources as TakeQueued without consuming either, so a true answer means
    // the next take succeeds.
    return QuitPending() || queueHead_ < queue_.size();
}

// Starts a program found through PATH and returns its process id, or -1. The caller collects the
// child with WaitProcess or ProcessEnded, else it remains as a zombie after its end.
int Backend::Spawn(const std::vector<std::string>& argv, bool /*hidden*/) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call; the cast only meets the C
    // interface.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    // posix_spawnp may report success for a program that exec cannot run; the child then
    // exits with 127, which the waiting callers see.
    return static_cast<int>(pid);
}

bool Backend::ShowStartFailure(const std::string& titleUtf8, const std::string& textUtf8) {
    // The desktop's notification service, through its command-line client.
    const int pid =
        Spawn({"notify-send", "--urgency=critical", "--app-name=Vumo", titleUtf8, textUtf8}, true);
    // Only a client that ran and returned 0 counts as having shown the message, so the call waits
    // for its end.
    return pid > 0 && WaitProcess(pid) == 0;
}

int WaitProcess(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A wait interrupted by a signal is taken up again; any other error gives -1, as does a
        // child killed by a signal.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

bool ProcessEnded(int pid, int* exitCode) {
    if (pid <= 0) return true;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // Zero means that the child still runs. An error counts as ended and leaves exitCode
    // untouched, which includes asking again about a child already collected.
    if (r == 0) return false;
    if (r == pid && exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

int64_t DiskFree(const std::string& path) {
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0) return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
    // first so that the product is formed in 64 bits.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int64_t DiskSize(const std::string& path) {
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize);
}

uint64_t FreePhysicalMemory() {
    // MemAvailable is what a program can still get without swapping.
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb = 0;
            // Only the wanted line matches up to the number, so other lines leave the count below
            // 1. The value is in units of 1024 bytes.
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                std::fclose(f);
                return static_cast<uint64_t>(kb) * 1024;
            }
        }
        std::fclose(f);
    }
    // Fallback for a system without that entry: free pages times page size, or 0 when either is
    // unknown.
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * size : 0;
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating null, so the length it returns bounds the text.
    return std::string(buf, static_cast<size_t>(n));
}

std::string DocumentsFolder() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (struct passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    // HOME comes first, then the account's entry; with neither there is no folder.
    if (home.empty()) return {};
    std::error_code ec;
    const std::filesystem::path documents = std::filesystem::path(home) / "Documents";
    // The error code form does not throw: a folder that is missing or unreadable leads to the home
    // folder itself.
    return std::filesystem::is_directory(documents, ec) ? documents.string() : home;
}

std::string UserFilesFolder() {
    // A named folder wins over everything, even with no back end. Otherwise the headless back end
    // gets none, so its runs do not pick up the user's real documents.
    if (UserFilesNamed()) return NamedUserFiles();
    if (!Installed() || std::string(Current().Name()) == "headless") return {};
    return DocumentsFolder();
}

void SetUserFilesFolder(const std::string& realPath) {
    NamedUserFiles() = realPath;
    UserFilesNamed() = true;
}

std::string UserName() {
    // The name the user logged in with, as the session states it; else the owner of the process.
    if (const char* name = std::getenv("LOGNAME"); name && *name) return name;
    if (struct passwd* pw = getpwuid(geteuid())) return pw->pw_name ? pw->pw_name : "";
    return {};
}

namespace {
std::string FirstLine(const char* path) {
    std::string line;
    if (FILE* f = std::fopen(path, "r")) {
        char buf[512];
        // One buffer is read, so a longer line is cut at 511 characters.
        if (std::fgets(buf, sizeof buf, f)) line = buf;
        std::fclose(f);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The value of the first line of a text file that starts with key (the rest of the line after it).
std::string LineValue(const char* path, const char* key) {
    std::string value;
    if (FILE* f = std::fopen(path, "r")) {
        char buf[512];
        const size_t n = std::strlen(key);
        while (std::fgets(buf, sizeof buf, f))
            if (std::strncmp(buf, key, n) == 0) {
                value = buf + n;
                break;
            }
        std::fclose(f);
    }
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    // Skips the separators of the different file formats: PRETTY_NAME="Name" and "model name :
    // Name" both yield Name once the closing quote is gone.
    size_t start = value.find_first_not_of(" \t:=\"");
    value = start == std::string::npos ? std::string() : value.substr(start);
    while (!value.empty() && (value.back() == '"' || value.back() == ' ')) value.pop_back();
    return value;
}
} // namespace

std::string DisplayAdapters(const std::string& pciDevices) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty range, and thus an empty
    // result, instead of an exception.
    for (const auto& d : fs::directory_iterator(pciDevices, ec)) {
        const std::string dir = d.path().string();
        // Class 0x03....: a display controller.
        if (FirstLine((dir + "/class").c_str()).rfind("0x03", 0) != 0) continue;
        auto id = [&](const char* file) {
            std::string v = FirstLine((dir + "/" + file).c_str());
            // The prefix is dropped, so 0x1234 and 0xabcd are shown as "PCI 1234:abcd".
            if (v.rfind("0x", 0) == 0) v.erase(0, 2);
            return v;
        };
        std::string text = "PCI " + id("vendor") + ":" + id("device");
        // The link's last component is the driver's name; a device without a driver has no link
        // and is listed without one.
        const fs::path driver = fs::read_symlink(d.path() / "driver", ec);
        if (!ec && !driver.filename().empty()) text += " (" + driver.filename().string() + ")";
        found.push_back(text);
    }
    // Directory order is not fixed; sorting gives the same text for the same devices.
    std::sort(found.begin(), found.end());
    std::string all;
    for (const std::string& f : found) all += (all.empty() ? "" : ", ") + f;
    return all;
}

MachineFacts QueryMachineFacts() {
    MachineFacts m;
    m.manufacturer = FirstLine("/sys/class/dmi/id/sys_vendor");
    m.productName = FirstLine("/sys/class/dmi/id/product_name");
    m.systemVersion = LineValue("/etc/os-release", "PRETTY_NAME");
    m.processorName = LineValue("/proc/cpuinfo", "model name");
    unsigned long long kb = 0;
    const std::string total = LineValue("/proc/meminfo", "MemTotal");
    // The value still carries its unit, as in "16384000 kB"; the scan stops after the digits. On
    // failure the field keeps its initial value.
    if (std::sscanf(total.c_str(), "%llu", &kb) == 1)
        m.totalMemory = static_cast<uint64_t>(kb) * 1024;
    m.availableMemory = FreePhysicalMemory();
    m.graphicsAdapter = DisplayAdapters("/sys/bus/pci/devices");
    return m;
}

std::string ComputerName() {
    char buf[256] = {};
    // The last byte is withheld and the buffer starts zeroed, so the name is terminated even when
    // it fills the space.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

namespace {
// Code points of bytes 0x80..0x9F in the Windows code page; 0 where the byte is unassigned.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, so the code point must lie below 0x10000, as all those of the code
// page do. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

uint32_t Cp1252CodePoint(uint8_t c) {
    // An unassigned byte stands for the code point of its own value: 0x81 stays 0x81.
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
    return c;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
        AppendUtf8(out, cp);
    }
    return out;
}

namespace {
// The code point of the UTF-8 sequence at i, and i moved behind it; false for a malformed or
// cut sequence, of which only its first byte is passed.
bool NextCodePoint(std::string_view utf8, size_t& i, uint32_t& cp) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    size_t len = 1;
    // The smallest value that needs this many bytes. It rejects overlong forms: C0 80 decodes to
    // 0, which is below 0x80.
    uint32_t least = 0;
    if (c < 0x80)
        cp = c;
    else if ((c & 0xE0) == 0xC0)
        cp = c & 0x1F, len = 2, least = 0x80;
    else if ((c & 0xF0) == 0xE0)
        cp = c & 0x0F, len = 3, least = 0x800;
    else if ((c & 0xF8) == 0xF0)
        cp = c & 0x07, len = 4, least = 0x10000;
    else
        len = 0;
    // The length is checked before any following byte is read, so a sequence cut off by the end of
    // the text is not read past it.
    bool valid = len > 0 && i + len <= utf8.size();
    for (size_t k = 1; valid && k < len; ++k) {
        const auto next = static_cast<unsigned char>(utf8[i + k]);
        valid = (next & 0xC0) == 0x80;
        cp = (cp << 6) | (next & 0x3F);
    }
    valid = valid && cp >= least && cp <= 0x10FFFF;
    // A bad sequence still moves on by one byte, so the callers' loops end, and decoding can
    // resume at the next byte.
    i += valid ? len : 1;
    return valid;
}
} // namespace

char Cp1252OfCodePoint(uint32_t cp) {
    // These ranges agree with the code page byte for byte. Zero is handled here, so it cannot
    // match the zeros that mark unassigned places in the table.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == cp) return static_cast<char>(0x80 + k);
    return '?';
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp = 0;
        // A character outside the code page gives one question mark, a malformed sequence one for
        // each byte that is passed over singly.
        out += NextCodePoint(utf8, i, cp) ? Cp1252OfCodePoint(cp) : '?';
    }
    return out;
}

// Plain ASCII and an empty text count as UTF-8 too, so a true answer does not show that the text
// has multi-byte characters.
bool IsUtf8(std::string_view bytes) {
    size_t i = 0;
    uint32_t cp = 0;
    while (i < bytes.size())
        if (!NextCodePoint(bytes, i, cp)) return false;
    return true;
}

// ---- Event translation -------------------------------------------------------------------

uint32_t EventTranslator::KeyFlags() const {
    uint32_t f = 0;
    if (left_) f |= MkLButton;
    if (right_) f |= MkRButton;
    if (shift_) f |= MkShift;
    if (ctrl_) f |= MkControl;
    if (middle_) f |= MkMButton;
    return f;
}

void EventTranslator::Key(const KeyEvent& e) {
    shift_ = e.shift;
    ctrl_ = e.ctrl;
    // For the modifier keys themselves the direction of the event decides, whichever state the
    // event reports along with it.
    if (e.vk == VkControl) ctrl_ = e.down;
    if (e.vk == VkShift) shift_ = e.down;
    // The Windows layout of a key message: repeat count 1 in the low word, the scan code from bit
    // 16, the extended mark in bit 24, Alt in bit 29.
    uint32_t lp = 1u | (static_cast<uint32_t>(e.scan) << 16) | (e.extended ? 1u << 24 : 0u);
    if (e.alt) lp |= 1u << 29;
    if (!e.down)
        lp |= (1u << 30) | (1u << 31);
    else if (e.repeat)
        lp |= 1u << 30;
    const int32_t lParam = static_cast<int32_t>(lp);
    // Alt without Ctrl makes system keys; Ctrl+Alt is AltGr and types characters.
    const bool system = e.alt && !e.ctrl;
    if (!e.down) {
        post_({system ? MsgSysKeyUp : MsgKeyUp, e.vk, lParam});
        return;
    }
    // Each new key press ends the wait for a late letter from an earlier Alt key.
    systemChar_ = 0;
    if (system) {
        post_({MsgSysKeyDown, e.vk, lParam});
        if (e.layoutChar) post_({MsgSysChar, e.layoutChar, lParam});
        // A window system may type the letter as text too, reported after the key and judged
        // by the modifiers of a later moment (Alt already released): it is the same key.
        systemChar_ = e.layoutChar;
        return;
    }
    post_({MsgKeyDown, e.vk, lParam});
    // Only control characters are made here, Ctrl+C giving 3; printable ones arrive through Text,
    // so that a letter is not typed twice.
    uint8_t ch = 0;
    if (e.ctrl && !e.alt && e.vk >= 'A' && e.vk <= 'Z')
        ch = static_cast<uint8_t>(e.vk - 'A' + 1);
    else if (e.vk == VkReturn)
        ch = 13;
    else if (e.vk == VkEscape)
        ch = 27;
    else if (e.vk == VkTab)
        ch = 9;
    else if (e.vk == VkBack)
        ch = 8;
    if (ch) post_({MsgChar, ch, lParam});
}

void EventTranslator::Text(const std::string& utf8) {
    std::string text = Utf8ToCp1252(utf8);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    // Compared without regard to ASCII case, since the late text may follow another Shift state.
    // Only the first character is dropped; anything after it is typed.
    if (systemChar_ && !text.empty() &&
        lower(static_cast<unsigned char>(text[0])) == lower(systemChar_))
        text.erase(0, 1);
    // The remembered letter serves for one text only; the same letter typed later goes through.
    systemChar_ = 0;
    for (char c : text) post_({MsgChar, static_cast<uint8_t>(c), 1});
}

void EventTranslator::MouseMove(int x, int y) {
    lastX_ = x, lastY_ = y;
    post_({MsgMouseMove, KeyFlags(), MakeLParam(x, y)});
}

void EventTranslator::MouseButtonEvent(MouseButton b, bool down, int x, int y) {
    lastX_ = x, lastY_ = y;
    // A click also ends the wait for a late letter.
    systemChar_ = 0;
    uint32_t id = 0;
    switch (b) {
    case MouseButton::Left:
        // The state changes before KeyFlags is read: a press carries its own button's flag, a
        // release no longer does.
        left_ = down;
        id = down ? MsgLButtonDown : MsgLButtonUp;
        break;
    case MouseButton::Right:
        right_ = down;
        id = down ? MsgRButtonDown : MsgRButtonUp;
        break;
    case MouseButton::Middle:
        middle_ = down;
        id = down ? MsgMButtonDown : MsgMButtonUp;
        break;
    }
    post_({id, KeyFlags(), MakeLParam(x, y)});
}

void EventTranslator::Wheel(int steps, int x, int y) {
    // One step is 120 units, kept as a signed 16-bit value in the high word: a step of -1 becomes
    // 0xFF88. The inner casts stop the sign from spreading into other bits.
    uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(steps * 120));
    post_({MsgMouseWheel, (delta << 16) | (KeyFlags() & 0xFFFF), MakeLParam(x, y)});
}

} // namespace vumo::host
