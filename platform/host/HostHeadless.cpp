/*
 * Runs a program without a screen or a user: a script supplies the input, clockMs_ stands in for
 * real time, and sounds, print jobs and started programs are recorded in lists. The Script calls
 * queue steps, which PollMessage runs in order when no message is waiting; input steps go through
 * translator_, whose callback posts the resulting messages. Time advances in Sleep, or when
 * PollMessage cuts a wait short. A program that goes on polling after the script has run out gets
 * a ScriptExhausted exception.
 */
#include "platform/host/HostHeadless.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>

namespace vumo::host {

// The callback keeps this pointer, so a copied or moved object would still post into the old one.
HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight)
    : translator_([this](const Message& m) { PostMessage(m); }), screenW_(screenWidth),
      screenH_(screenHeight) {}

bool HeadlessBackend::CreateWindow(int x, int y, int width, int height) {
    hasWindow_ = true;
    originX_ = x, originY_ = y;
    normalW_ = width, normalH_ = height;
    fb_.Resize(width, height, 0xD0D0D0);
    return true;
}

// Maximizing leaves normalW_ and normalH_ alone, so a later show in another mode gets the created
// size back.
void HeadlessBackend::ShowWindow(ShowMode mode) {
    showMode_ = mode;
    int w = normalW_, h = normalH_;
    if (mode == ShowMode::Maximized) {
        w = screenW_, h = screenH_;
        originX_ = originY_ = 0;
    }
    if (w != fb_.width || h != fb_.height) fb_.Resize(w, h, 0xD0D0D0);
    if (mode != ShowMode::Hidden) RequestPaint();
}

// Base time plus the virtual milliseconds since it was set. timegm and gmtime_r both work in UTC,
// so the host's time zone and daylight saving cannot shift the result.
LocalTime HeadlessBackend::Now() {
    std::tm tm{};
    tm.tm_year = baseTime_.year - 1900;
    tm.tm_mon = baseTime_.month - 1;
    tm.tm_mday = baseTime_.day;
    tm.tm_hour = baseTime_.hour;
    tm.tm_min = baseTime_.minute;
    tm.tm_sec = baseTime_.second;
    // The base milliseconds join in before the division so that they carry: with a base of
    // 23:59:59.600 and 500 ms passed, elapsed is 1100, which gives 00:00:00.100 on the next day.
    uint64_t elapsed = clockMs_ - clockAtBase_ + static_cast<uint64_t>(baseTime_.millisecond);
    std::time_t t = timegm(&tm) + static_cast<std::time_t>(elapsed / 1000);
    std::tm out{};
    gmtime_r(&t, &out);
    LocalTime r;
    r.year = out.tm_year + 1900;
    r.month = out.tm_mon + 1;
    r.day = out.tm_mday;
    r.dayOfWeek = out.tm_wday;
    r.hour = out.tm_hour;
    r.minute = out.tm_min;
    r.second = out.tm_sec;
    r.millisecond = static_cast<int>(elapsed % 1000);
    return r;
}

bool HeadlessBackend::PlayWave(const std::string& path) {
    sounds.push_back(path);
    return true;
}

// The contents are read now, so the record survives the program deleting its file. A file that
// cannot be opened is recorded with empty bytes, and a refused job is recorded too.
bool HeadlessBackend::PrintRawFile(const std::string& printer, const std::string& path,
                                   const std::string& title, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    printJobs.push_back({printer, path, title, bytes});
    if (!printerAccepts && error) *error = "the printer refused the job";
    return printerAccepts;
}

// At 300 dpi with a 5 mm margin the paper is 2480 x 3508 pixels, the margin 59 and the printable
// area 2362 x 3390. Subtracting the rounded margin twice keeps opposite margins equal.
PrinterPage HeadlessBackend::A4Page(int dpi, double marginMm) {
    auto px = [dpi](double mm) { return static_cast<int>(std::lround(mm * dpi / 25.4)); };
    PrinterPage p;
    p.dpiX = p.dpiY = dpi;
    p.paperWidth = px(210), p.paperHeight = px(297);
    p.left = p.top = px(marginMm);
    p.width = p.paperWidth - 2 * p.left, p.height = p.paperHeight - 2 * p.top;
    return p;
}

// Known printers share the one printerPage; for an unknown name, page is left untouched.
bool HeadlessBackend::PrinterPageOf(const std::string& printer, PrinterPage& page,
                                    std::string* error) {
    if (std::find(printers.begin(), printers.end(), printer) == printers.end()) {
        if (error) *error = "no printer \"" + printer + "\"";
        return false;
    }
    page = printerPage;
    return true;
}

bool HeadlessBackend::PrintPage(const std::string& printer, const PrinterPage& page,
                                const Framebuffer& picture, const std::string& title,
                                std::string* error) {
    PrintedPage printed{printer, title, "", page, picture};
    if (!printFolder.empty()) {
        // The number counts pages over all printers: a first page on A ends in A-1.pdf, a
        // following one on B in B-2.pdf.
        printed.file =
            printFolder + "/" + printer + "-" + std::to_string(printedPages.size() + 1) + ".pdf";
        const std::vector<uint8_t> pdf = PagePdf(page, picture);
        std::ofstream out(printed.file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pdf.data()),
                  static_cast<std::streamsize>(pdf.size()));
        if (!out) printed.file.clear();
    }
    printedPages.push_back(std::move(printed));
    if (!printerAccepts && error) *error = "the printer refused the job";
    return printerAccepts;
}

// The command line is recorded even when nothing is started. Real process ids go into children_,
// which Sleep watches.
int HeadlessBackend::Spawn(const std::vector<std::string>& argv, bool hidden) {
    spawned.push_back(argv);
    int pid = realSpawn ? Backend::Spawn(argv, hidden) : -1;
    if (pid > 0) children_.push_back(pid);
    return pid;
}

void HeadlessBackend::Sleep(uint32_t ms) {
    // The clock moves before the hook runs, so onSleep sees the time after the sleep.
    clockMs_ += ms;
    if (onSleep) onSleep();
    // Virtual time races ahead of real programs; while one that was started still runs, let a
    // little real time pass too, so that waiting for it does not look like an idle program.
    for (auto it = children_.begin(); it != children_.end();) {
        siginfo_t info{};
        // WNOWAIT leaves the exit status for whoever collects it later. A child still running
        // gives success with si_pid 0, hence the zeroed info; an error means there is no such
        // child to wait for, and it is dropped as well.
        if (waitid(P_PID, static_cast<id_t>(*it), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == *it) {
            it = children_.erase(it);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(ms, 2)));
            return;
        }
    }
}

// Sleeps until the earliest of ms, the end of the front wait and the first late motion. At clock
// 1000 with a 50 ms wait in front, ms = 200 sleeps 50 and returns true; ms = 20 stops at 1020 and
// returns false.
bool HeadlessBackend::WaitEvent(uint32_t ms) {
    if (MessageWaiting()) return true;
    uint64_t due = UINT64_MAX; // when the next scripted input arrives
    if (!script_.empty()) {
        Step& front = script_.front();
        if (front.run) return true;
        // The wait step starts now, as the next poll would start it.
        if (!front.waiting) {
            front.waiting = true;
            front.until = clockMs_ + front.waitMs;
            front.blockedPolls = 0;
        }
        due = front.until;
    }
    if (!lateMotions_.empty()) due = std::min(due, lateMotions_.front().due);
    if (due <= clockMs_) return true;
    const uint64_t sleep = std::min<uint64_t>(ms, due - clockMs_);
    Sleep(static_cast<uint32_t>(sleep));
    return clockMs_ >= due;
}

void HeadlessBackend::ScriptMessage(const Message& m) {
    Push([this, m] { PostMessage(m); });
}
void HeadlessBackend::ScriptKey(const KeyEvent& e) {
    Push([this, e] { translator_.Key(e); });
}
void HeadlessBackend::ScriptText(const std::string& utf8) {
    Push([this, utf8] { translator_.Text(utf8); });
}
// Takes screen coordinates and subtracts the window origin: with the origin at 100,50, the point
// 130,70 becomes 30,20. A delayed motion keeps the origin of the moment of the call.
void HeadlessBackend::SetMousePos(int x, int y) {
    mouseScreenX_ = x, mouseScreenY_ = y;
    if (!hasWindow_) return;
    if (warpMotionDelayMs == 0)
        translator_.MouseMove(x - originX_, y - originY_);
    else
        lateMotions_.push_back({clockMs_ + warpMotionDelayMs, x - originX_, y - originY_});
}
// These coordinates are already relative to the window, unlike those of SetMousePos.
void HeadlessBackend::ScriptMouseMove(int x, int y) {
    Push([this, x, y] { translator_.MouseMove(x, y); });
}
void HeadlessBackend::ScriptMouseButton(MouseButton b, bool down, int x, int y) {
    Push([this, b, down, x, y] { translator_.MouseButtonEvent(b, down, x, y); });
}
void HeadlessBackend::ScriptWheel(int steps, int x, int y) {
    Push([this, steps, x, y] { translator_.Wheel(steps, x, y); });
}
// A step without a function is a wait; its time starts when it reaches the front, not when it is
// queued.
void HeadlessBackend::ScriptWait(uint32_t ms) {
    script_.push_back({nullptr, ms});
}
void HeadlessBackend::ScriptNextPoll() {
    Step s{nullptr, 1};
    s.pollLimit = 2; // this poll is held, the next one goes on
    script_.push_back(std::move(s));
}
void HeadlessBackend::ScriptCall(std::function<void()> fn) {
    Push(std::move(fn));
}
void HeadlessBackend::ScriptResize(int width, int height) {
    Push([this, width, height] {
        fb_.Resize(width, height, 0xD0D0D0);
        RequestPaint();
    });
}
void HeadlessBackend::ScriptClose() {
    Push([this] { PostMessage({MsgClose, 0, 0}); });
}

// The step leaves the queue before it runs, so it may itself queue further steps. A wait taken
// this way is dropped without time passing.
bool HeadlessBackend::RunNextStep() {
    if (script_.empty()) return false;
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.run) step.run();
    return true;
}

bool HeadlessBackend::PollMessage(Message& m) {
    if (dirty_) {
        Present();
        dirty_ = false;
        lastPresent_ = Ticks();
    }
    // Due motions go first so that their messages can be returned by this same poll.
    while (!lateMotions_.empty() && lateMotions_.front().due <= clockMs_) {
        translator_.MouseMove(lateMotions_.front().x, lateMotions_.front().y);
        lateMotions_.pop_front();
    }
    if (TakeQueued(m)) {
        emptyPolls_ = 0;
        exhausted_ = false;
        return true;
    }
    // Run script steps until one of them produces a message. A wait holds the steps behind it
    // until the program's own sleeps have let that much time pass; a program that polls without
    // sleeping lets it pass too, as real time would.
    while (!script_.empty()) {
        Step& front = script_.front();
        if (!front.run) {
            if (!front.waiting) {
                front.waiting = true;
                front.until = clockMs_ + front.waitMs;
                front.blockedPolls = 0;
            }
            // With the limit of 2 from ScriptNextPoll, the first poll counts 1 and returns false;
            // the second reaches 2, and the clock jumps to the end of the wait.
            if (clockMs_ < front.until && ++front.blockedPolls < front.pollLimit) return false;
            if (clockMs_ < front.until) clockMs_ = front.until;
            script_.pop_front();
            continue;
        }
        RunNextStep();
        // A step that yields no message, such as a call that only checks state, lets the next step
        // run within the same poll.
        if (TakeQueued(m)) {
            emptyPolls_ = 0;
            return true;
        }
    }
    if (!exhausted_) {
        exhausted_ = true;
        exhaustedAtMs_ = clockMs_;
        emptyPolls_ = 0;
    }
    ++emptyPolls_;
    // Some empty polls and some virtual time are tolerated, as a program may still finish work of
    // its own. The counters are reset before the throw, so a caller that catches it can go on
    // polling with a fresh allowance.
    if (emptyPolls_ > pollLimit_ || clockMs_ - exhaustedAtMs_ > waitLimitMs_) {
        exhausted_ = false;
        emptyPolls_ = 0;
        throw ScriptExhausted("headless session: the script is exhausted while the program "
                              "still waits for input");
    }
    return false;
}

// The pointer form of the cast gives null for another back end, which allows an error that names
// the cause.
HeadlessBackend& Headless() {
    auto* h = dynamic_cast<HeadlessBackend*>(&Current());
    if (!h) throw std::logic_error("the headless back end is not installed");
    return *h;
}

} // namespace vumo::host
