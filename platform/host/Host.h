// The host layer: the only code that knows the windowing system, the clock, processes and
// the operating system's files. The program above it sees messages in the shape its window
// procedure expects, a 32-bit framebuffer it draws into, and a few system queries.
#pragma once

#include "platform/host/LargeArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vumo::host {

// Message identifiers, as the window procedure dispatches on them.
enum MessageId : uint32_t {
    MsgNull = 0x0000,
    MsgDestroy = 0x0002,
    MsgPaint = 0x000F,
    MsgClose = 0x0010,
    MsgQuit = 0x0012,
    MsgKeyDown = 0x0100,
    MsgKeyUp = 0x0101,
    MsgChar = 0x0102,
    MsgSysKeyDown = 0x0104,
    MsgSysKeyUp = 0x0105,
    MsgSysChar = 0x0106,
    MsgMouseMove = 0x0200,
    MsgLButtonDown = 0x0201,
    MsgLButtonUp = 0x0202,
    MsgLButtonDblClk = 0x0203,
    MsgRButtonDown = 0x0204,
    MsgRButtonUp = 0x0205,
    MsgRButtonDblClk = 0x0206,
    MsgMButtonDown = 0x0207,
    MsgMButtonUp = 0x0208,
    MsgMouseWheel = 0x020A,
};

// Key-state flags carried in the wParam of mouse messages.
enum MouseKeyFlag : uint32_t {
    MkLButton = 1,
    MkRButton = 2,
    MkShift = 4,
    MkControl = 8,
    MkMButton = 16
};

// Virtual key codes of the keys the program distinguishes.
enum VirtualKey : uint8_t {
    VkBack = 0x08,
    VkTab = 0x09,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12,
    VkEscape = 0x1B,
    VkSpace = 0x20,
    VkPrior = 0x21,
    VkNext = 0x22,
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    VkNumpad0 = 0x60,
    VkF1 = 0x70,
    VkF9 = 0x78,
    VkF10 = 0x79,
    VkF11 = 0x7A,
    VkF12 = 0x7B,
    VkOther = 0xFF,
};

struct Message {
    uint32_t id = MsgNull;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

inline int32_t MakeLParam(int x, int y) {
    return static_cast<int32_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                static_cast<uint32_t>(x & 0xFFFF));
}

// PC scan codes (set 1) of the letter keys A .. Z: what a letter key reports and what Alt+letter
// puts into the key buffer.
inline constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
// The letter (A = 0 .. Z = 25) whose key has this scan code; -1 for another key.
constexpr int LetterOfScanCode(uint8_t scan) {
    for (int i = 0; i < 26; ++i)
        if (kLetterScanCodes[i] == scan) return i;
    return -1;
}

// A key as the windowing system reports it, before it becomes messages.
struct KeyEvent {
    bool down = true;
    uint8_t vk = VkOther;  // virtual key (letters 'A'..'Z' by the layout, digits '0'..'9')
    uint8_t scan = 0;      // PC scan code
    bool extended = false; // the grey navigation keys
    bool repeat = false;   // auto-repeat: the key was already down
    bool shift = false, ctrl = false, alt = false;
    // The character the keyboard layout delivers for the key with the current Shift state,
    // in the Windows code page; 0 when the key delivers none. Used for Alt+letter.
    uint8_t layoutChar = 0;
};

enum class MouseButton { Left, Right, Middle };

// Turns system input into messages. Shared by both back ends so that scripted input and a real
// keyboard produce exactly the same messages.
class EventTranslator {
  public:
    explicit EventTranslator(std::function<void(const Message&)> post) : post_(std::move(post)) {}
    void Key(const KeyEvent& e);
    // Typed text, UTF-8; each character becomes one character message in the Windows code page.
    // The character that a window system also types for an Alt + letter (already a system
    // character) is dropped.
    void Text(const std::string& utf8);
    void MouseMove(int x, int y);
    void MouseButtonEvent(MouseButton b, bool down, int x, int y);
    void Wheel(int steps, int x, int y); // steps > 0 away from the user
    void SetModifiers(bool shift, bool ctrl) { shift_ = shift, ctrl_ = ctrl; }
    uint32_t KeyFlags() const;

  private:
    std::function<void(const Message&)> post_;
    bool left_ = false, right_ = false, middle_ = false, shift_ = false, ctrl_ = false;
    int lastX_ = 0, lastY_ = 0;
    uint8_t systemChar_ = 0; // the character of the last Alt + key, until the next input
};

// The picture of the client area, 0x00RRGGBB per pixel, rows top to bottom. A screen's pixels
// fill several large pages.
struct Framebuffer {
    int width = 0;
    int height = 0;
    TLargeArray<uint32_t> pixels;
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Resize(int w, int h, uint32_t fill);
};

// A printer's paper and its printable area, in device pixels at the page's resolution.
struct PrinterPage {
    int width = 0, height = 0;           // the printable area
    int dpiX = 0, dpiY = 0;              // dots per inch
    int left = 0, top = 0;               // where the printable area starts on the paper
    int paperWidth = 0, paperHeight = 0; // the whole sheet
    double widthMm() const { return dpiX > 0 ? width * 25.4 / dpiX : 0; }
    double heightMm() const { return dpiY > 0 ? height * 25.4 / dpiY : 0; }
};
// The PDF document of one page: the paper as its media box, the picture as an RGB image over
// the printable area.
std::vector<uint8_t> PagePdf(const PrinterPage& page, const Framebuffer& picture);

struct LocalTime {
    int year = 2000, month = 1, day = 1, dayOfWeek = 0; // dayOfWeek 0 Sunday .. 6 Saturday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

enum class ShowMode { Hidden, Normal, Maximized };

std::string ExecutablePath();

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // Window
    virtual bool CreateWindow(int x, int y, int width, int height) = 0;
    virtual void ShowWindow(ShowMode mode) = 0;
    virtual void DestroyWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual std::string Title() const = 0;
    virtual void GetWindowOrigin(int& x, int& y) = 0;
    virtual void SetMousePos(int x, int y) = 0; // screen coordinates
    virtual void CaptureMouse(bool capture) = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    // The shape of the system pointer; a back end without shapes keeps its arrow.
    enum class PointerShape { Arrow, Wait, Cross, Hand };
    virtual void SetPointerShape(PointerShape) {}

    // Messages: fetches pending system events, turns them into messages, presents the
    // framebuffer when it changed, and hands out the next message (false when none waits).
    virtual bool PollMessage(Message& m) = 0;
    void PostMessage(const Message& m) { queue_.push_back(m); }
    // The message handed out last goes back to the front of the queue: the next poll hands it out
    // again.
    void UnreadMessage() {
        if (queueHead_ > 0) --queueHead_;
    }
    // A paint message reaches the program only when the size changes or it asks for one.
    void RequestPaint();
    bool TakeUpdateRegion(); // true when a paint was pending; clears it (validates)
    bool PaintPending() const { return paintPending_; }

    // Framebuffer
    Framebuffer& Fb() { return fb_; }
    void Touch(); // the program drew: present when due
    virtual void Present() = 0;

    // Clock
    virtual uint32_t Ticks() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Sleeps until input arrives or ms have passed, presenting the framebuffer first when it
    // changed; takes nothing off the queue. True when input waits (a message already queued
    // returns at once). Loops that wait for the user sleep here instead of polling.
    virtual bool WaitEvent(uint32_t ms) = 0;
    virtual LocalTime Now() = 0;

    // Sounds and beeps
    virtual void Beep(int kind) = 0;
    virtual bool PlayWave(const std::string& path) = 0; // from its start, in the background
    virtual void StopWave() = 0;
    // Whether there is a device to play sounds on; without one sounds and beeps stay silent.
    virtual bool HasSoundDevice() = 0;

    // Clipboard (text, UTF-8)
    virtual void SetClipboardText(const std::string& utf8) = 0;
    virtual std::optional<std::string> ClipboardText() = 0;

    // Processes: returns the process id, or -1 when the program could not be started.
    virtual int Spawn(const std::vector<std::string>& argv, bool hidden);

    // Printing through the system's printing service: the file goes to the named printer as a
    // raw job (the printer receives its bytes unchanged); false with the service's reason.
    virtual bool PrintRawFile(const std::string& printer, const std::string& path,
                              const std::string& title, std::string* error);
    // The printers the printing service offers (the default one first).
    virtual std::vector<std::string> PrinterNames();
    // The page of a printer: its printable area in device pixels at the resolution the page is
    // rendered in; false with the reason when the printer is not known.
    virtual bool PrinterPageOf(const std::string& printer, PrinterPage& page, std::string* error);
    // One rendered page (its printable area) handed to the printer as a job: a PDF page of the
    // printer's paper with the picture at its resolution. False with the service's reason.
    virtual bool PrintPage(const std::string& printer, const PrinterPage& page,
                           const Framebuffer& picture, const std::string& title,
                           std::string* error);

    // Tells the user why the program cannot start, before it has a window of its own: in a
    // message window of the desktop where one can open, else as a desktop notification. False
    // when neither could be shown.
    virtual bool ShowStartFailure(const std::string& titleUtf8, const std::string& textUtf8);

    // The real path of the running program file (headless sessions name the program folder
    // they run in).
    virtual std::string ProgramFile() { return ExecutablePath(); }

  protected:
    std::vector<Message> queue_;
    size_t queueHead_ = 0;
    bool TakeQueued(Message& m);
    // A message or a request to end waits to be handed out.
    bool MessageWaiting() const;
    Framebuffer fb_;
    bool dirty_ = false;
    uint32_t lastPresent_ = 0;
    bool paintPending_ = false;
};

// The back end in use. The program installs one at start; tests install the headless one.
Backend& Current();
bool Installed();
void Install(std::unique_ptr<Backend> backend);
// Removes the back end; a request to end made under it goes with it (HostSignals.h).
void Uninstall();

std::unique_ptr<Backend> MakeSdlBackend();

// Processes
// Waits for a started program without limit; returns its exit code, or -1 when it could not be
// waited for.
int WaitProcess(int pid);
// Answers whether a started program has ended; stores its exit code when it has.
bool ProcessEnded(int pid, int* exitCode = nullptr);

// System queries
int64_t DiskFree(const std::string& path); // -1 when it cannot be asked
int64_t DiskSize(const std::string& path); // -1 when it cannot be asked
uint64_t FreePhysicalMemory();
std::string ExecutablePath(); // the real path of the running program file
std::string UserName();
std::string ComputerName();
// What the machine says about itself; empty texts where it says nothing.
struct MachineFacts {
    std::string manufacturer, productName, systemVersion, processorName, graphicsAdapter;
    uint64_t totalMemory = 0, availableMemory = 0; // bytes
};
MachineFacts QueryMachineFacts();
// The display controllers among the PCI devices of that folder (the kernel's device list): each
// as "PCI vendor:device (driver)", sorted, joined by ", "; empty when there is none. Without a
// device name database this is what the system says of them by itself.
std::string DisplayAdapters(const std::string& pciDevices);

// Code page of the platform boundary: Windows code page 1252 <-> UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// The Unicode code point of one byte of the Windows code page (unassigned bytes as themselves).
uint32_t Cp1252CodePoint(uint8_t c);
// A character the code page does not hold, and a malformed sequence, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
// The byte of the Windows code page for a Unicode code point; '?' where the code page has none.
char Cp1252OfCodePoint(uint32_t cp);
// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

} // namespace vumo::host
