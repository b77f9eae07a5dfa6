// The headless back end: an in-memory framebuffer, a scripted event queue and a virtual clock.
// Tests, CI and batch runs use it.
#pragma once

#include "platform/host/Host.h"

#include <deque>
#include <stdexcept>

namespace vumo::host {

// Raised when the program waits for input that the script no longer provides.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(int screenWidth = 1280, int screenHeight = 1024);
    const char* Name() const override { return "headless"; }

    bool CreateWindow(int x, int y, int width, int height) override;
    void ShowWindow(ShowMode mode) override;
    void DestroyWindow() override { hasWindow_ = false; }
    bool HasWindow() const override { return hasWindow_; }
    void SetTitle(const std::string& utf8) override { title_ = utf8; }
    std::string Title() const override { return title_; }
    void GetWindowOrigin(int& x, int& y) override { x = originX_, y = originY_; }
    // Like the real platform, placing the pointer over the window moves the mouse there. The
    // real window server reports that move a little later, while the program goes on polling:
    // with warpMotionDelayMs above 0 the move arrives once the clock has passed that much.
    void SetMousePos(int x, int y) override;
    uint32_t warpMotionDelayMs = 0;
    void CaptureMouse(bool capture) override { captured_ = capture; }
    void ShowSystemCursor(bool show) override { systemCursor_ = show; }

    bool PollMessage(Message& m) override;
    void Present() override { ++presents_; }

    uint32_t Ticks() override { return static_cast<uint32_t>(clockMs_); }
    void Sleep(uint32_t ms) override;
    // Returns at once when a message is queued or the next script step can run; otherwise the
    // virtual clock sleeps until the next scripted input is due (a wait step's end, a late
    // pointer move), at most ms.
    bool WaitEvent(uint32_t ms) override;
    LocalTime Now() override;

    void Beep(int kind) override { beeps.push_back(kind); }
    bool PlayWave(const std::string& path) override;
    void StopWave() override { ++soundStops; }
    bool HasSoundDevice() override { return soundDevice; }
    bool soundDevice = true; // a session may run as on a machine without sound
    void SetClipboardText(const std::string& utf8) override { clipboard_ = utf8; }
    std::optional<std::string> ClipboardText() override { return clipboard_; }
    int Spawn(const std::vector<std::string>& argv, bool hidden) override;
    std::string ProgramFile() override {
        return programFile.empty() ? Backend::ProgramFile() : programFile;
    }
    std::string programFile; // the program file of a headless session
    // Print jobs are recorded with the bytes the file held when it was handed over; the
    // printers offered and the service's answer are set by the session.
    bool PrintRawFile(const std::string& printer, const std::string& path, const std::string& title,
                      std::string* error) override;
    std::vector<std::string> PrinterNames() override { return printers; }
    struct PrintJob {
        std::string printer, path, title, bytes;
    };
    std::vector<PrintJob> printJobs;
    std::vector<std::string> printers;
    bool printerAccepts = true;
    // Printed pages are kept as pictures and, when a folder is set, written there as PDF files
    // named after the printer and the page's number ("<printer>-1.pdf" ...). Every printer
    // offered has the page set here (A4 at 150 dpi with 5 mm margins unless the session says).
    bool PrinterPageOf(const std::string& printer, PrinterPage& page, std::string* error) override;
    bool PrintPage(const std::string& printer, const PrinterPage& page, const Framebuffer& picture,
                   const std::string& title, std::string* error) override;
    struct PrintedPage {
        std::string printer, title, file;
        PrinterPage page;
        Framebuffer picture;
    };
    std::vector<PrintedPage> printedPages;
    PrinterPage printerPage = A4Page(150, 5);
    std::string printFolder;
    static PrinterPage A4Page(int dpi, double marginMm);

    // ---- Script -----------------------------------------------------------------------
    // Steps run in order whenever the program polls and no message waits.
    void ScriptMessage(const Message& m);
    void ScriptKey(const KeyEvent& e);
    void ScriptText(const std::string& utf8);
    void ScriptMouseMove(int x, int y);
    void ScriptMouseButton(MouseButton b, bool down, int x, int y);
    void ScriptWheel(int steps, int x, int y);
    // The user does nothing for that long: the steps behind it wait until the program's sleeps
    // (the virtual clock) have passed that much time.
    void ScriptWait(uint32_t ms);
    static constexpr uint32_t kBusyPollsPerWait = 20000;
    // The steps behind it wait for the program's next poll: a check that looks again while a
    // long operation runs, once at each poll, without feeding the program input.
    void ScriptNextPoll();
    void ScriptCall(std::function<void()> fn); // a check or action at that point
    // Runs at every sleep of the program: a machine played by a test answers on the serial
    // line while the program waits for it.
    std::function<void()> onSleep;
    void ScriptResize(int width, int height);
    void ScriptClose();
    bool ScriptDone() const { return script_.empty(); }
    // Drops the steps not run yet and the messages not taken yet.
    void ClearScript() {
        script_.clear();
        queue_.clear();
        queueHead_ = 0;
        lateMotions_.clear();
    }

    // Translated events go straight into the message queue (no script step).
    EventTranslator& Input() { return translator_; }

    // Virtual clock start and the local time it corresponds to.
    void SetLocalTime(const LocalTime& t) {
        baseTime_ = t;
        clockAtBase_ = clockMs_;
    }
    void AdvanceClock(uint64_t ms) { clockMs_ += ms; }

    // Empty polls (or virtual waiting time) allowed after the script ran out.
    void SetExhaustionLimits(uint64_t polls, uint64_t ms) { pollLimit_ = polls, waitLimitMs_ = ms; }

    // Records
    std::vector<int> beeps;
    std::vector<std::string> sounds;
    int soundStops = 0;
    std::vector<std::vector<std::string>> spawned;
    bool realSpawn = true;
    int presents() const { return presents_; }
    bool captured() const { return captured_; }
    bool systemCursorShown() const { return systemCursor_; }
    int mouseScreenX() const { return mouseScreenX_; }
    int mouseScreenY() const { return mouseScreenY_; }
    ShowMode showMode() const { return showMode_; }

  private:
    struct Step {
        std::function<void()> run;
        uint32_t waitMs = 0;
        bool waiting = false;
        uint64_t until = 0;
        uint32_t blockedPolls = 0;
        uint32_t pollLimit = kBusyPollsPerWait;
    };
    void Push(std::function<void()> fn) { script_.push_back({std::move(fn), 0}); }
    bool RunNextStep();

    EventTranslator translator_;
    std::deque<Step> script_;
    int screenW_, screenH_;
    int normalW_ = 800, normalH_ = 600;
    int originX_ = 0, originY_ = 0;
    bool hasWindow_ = false;
    ShowMode showMode_ = ShowMode::Hidden;
    std::string title_;
    std::optional<std::string> clipboard_;
    bool captured_ = false, systemCursor_ = true;
    int mouseScreenX_ = 0, mouseScreenY_ = 0;
    struct LateMotion {
        uint64_t due;
        int x, y;
    };
    std::deque<LateMotion> lateMotions_;
    int presents_ = 0;
    uint64_t clockMs_ = 0;
    LocalTime baseTime_{2026, 1, 2, 5, 9, 5, 7, 0};
    uint64_t clockAtBase_ = 0;
    uint64_t emptyPolls_ = 0;
    uint64_t exhaustedAtMs_ = 0;
    bool exhausted_ = false;
    uint64_t pollLimit_ = 2'000'000;
    uint64_t waitLimitMs_ = 600'000;
    std::vector<int> children_;
};

// The headless back end in use (aborts when another one is installed).
HeadlessBackend& Headless();

} // namespace vumo::host
