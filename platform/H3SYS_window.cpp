#include "platform/H3SYS.h"

#include "platform/HMedia.h"
#include "platform/host/HostFiles.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"

#include <cstdlib>

namespace vumo {

TWindowState Win;
VUMO_STATE_RESET(Win, Program, [] {
    if (Win.instanceLock >= 0) host::ReleaseInstanceLock(Win.instanceLock);
    Win = TWindowState{};
});

namespace {

// The program's exit routine, which it sets itself.
struct TExitState {
    THook Routine = nullptr;
    bool Running = false;
};
TExitState Exit;
VUMO_STATE(Exit, Program);
// How the process ends: set by whoever runs the program (the tests end a run with an exception)
// before it starts, so the reset of the modules at the program's start leaves it.
TTerminate gTerminate = nullptr;

host::Backend& Host() {
    return host::Current();
}

uint16_t LowWord(int32_t v) {
    return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
}
uint16_t HighWord(int32_t v) {
    return static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
}

void PushPair(uint8_t code) {
    // A pair is never split: with one place left the whole key is dropped with the beep.
    if (Win.KeyCount >= 15) {
        BeepByType(0);
        return;
    }
    PushKey(0);
    PushKey(code);
}

void PushExtendedKey(uint32_t vk, int32_t lParam) {
    if (LowWord(lParam) != 1) return;
    const uint8_t scan = static_cast<uint8_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFF);
    uint8_t code = 0;
    switch (vk) {
    case host::VkControl:
        Win.MouseKeyFlags = 8;
        return;
    case host::VkPrior:
    case host::VkNext:
    case host::VkEnd:
    case host::VkHome:
    case host::VkLeft:
    case host::VkUp:
    case host::VkRight:
    case host::VkDown:
        if (scan == 71 || scan == 72 || scan == 73 || scan == 75 || scan == 77 || scan == 79 ||
            scan == 80 || scan == 81) {
            code = scan;
            if (!IsCtrlUp()) {
                if (scan == 71)
                    code = KeyCtrlHome;
                else if (scan == 79)
                    code = KeyCtrlEnd;
            }
        }
        break;
    case host::VkDelete:
        if (scan == 83) code = scan;
        break;
    default:
        if (vk >= host::VkF1 && vk <= host::VkF9) {
            // The whole high word: a plain key with its standard scan code, not a repeat.
            uint16_t high = HighWord(lParam);
            if (high >= 59 && high <= 67) code = static_cast<uint8_t>(high);
        }
        break;
    }
    if (code) PushPair(code);
}

void OnKeyUp(uint32_t vk, int32_t lParam) {
    if (LowWord(lParam) == 1 && vk == host::VkControl) Win.MouseKeyFlags = 0;
}

void PushAltKey(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    uint8_t code = 0;
    if (ch >= 'A' && ch <= 'Z')
        code = host::kLetterScanCodes[ch - 'A'];
    else if (ch >= '1' && ch <= '9')
        code = static_cast<uint8_t>(120 + (ch - '1'));
    else if (ch == '0')
        code = 129;
    if (code) PushPair(code);
}

void SetMouseFromMessage(uint32_t wParam, int32_t lParam) {
    Win.RawMouseX = static_cast<int16_t>(LowWord(lParam));
    Win.RawMouseY = static_cast<int16_t>(HighWord(lParam));
    (void)wParam;
}

void HandlePaint() {
    if (Gfx.GraphicsState == 0) return;
    auto& host = Host();
    if (!host.TakeUpdateRegion()) return;
    const bool draw = ScreenFrame.RedrawMode < 254;
    if (draw && Win.PrePaintHook) Win.PrePaintHook();
    if (draw) {
        TDeviceContext saved = GlobalDC;
        GlobalDC = WindowDC();
        SetBackgroundColour(260);
        ScreenFrame.ScreenState = 0;
        if (Win.RepaintHook) Win.RepaintHook();
        GlobalDC = saved;
        ResetViewPort();
    }
}

} // namespace

void SetExitRoutine(THook routine) {
    Exit.Routine = routine;
    Exit.Running = false;
}
void SetTerminateHandler(TTerminate handler) {
    gTerminate = handler;
}

void EndProgram(int code) {
    if (Exit.Routine && !Exit.Running) {
        // The exit routine ends the program itself; the flag must not outlive it even when the
        // end is not a return (a test's terminate handler unwinds through here).
        struct Running {
            Running() { Exit.Running = true; }
            ~Running() { Exit.Running = false; }
        } running;
        Exit.Routine();
    }
    if (gTerminate) gTerminate(code);
    std::exit(code);
}

bool IsInstanceRunning() {
    if (Win.instanceLock >= 0) return false;
    Str255 name = Program.ProgramFolder + GetProductName() + ".LCK";
    int fd = host::AcquireInstanceLock(HostName(name.view()));
    if (fd == host::kLockHeldElsewhere) return true;
    Win.instanceLock = fd;
    return false;
}

void CreateMainWindow(uint32_t /*style*/, int16_t show) {
    Gfx.GraphicsState = 0;
    if (IsInstanceRunning()) EndProgram(2);
    auto& host = Host();
    if (!host.CreateWindow(50, 50, 800, 600)) {
        // Nothing else runs: the lock must not keep the next start out.
        host::ReleaseInstanceLock(Win.instanceLock);
        Win.instanceLock = -1;
        EndProgram(2);
    }
    Win.MainWindow = true;
    host.ShowWindow(show == 1   ? host::ShowMode::Hidden
                    : show == 2 ? host::ShowMode::Normal
                                : host::ShowMode::Maximized);
    AllocLogPalette();
    CurrentColour() = 0;
    Win.MouseButtons = 0;
    host.ShowSystemCursor(true);
    host.RequestPaint();
}

void DestroyMainWindow() {
    if (host::Installed()) Host().ShowSystemCursor(true);
    CloseGraphics();
    FreeLogPalette();
    if (host::Installed()) Host().DestroyWindow();
    Win.MainWindow = false;
    host::ReleaseInstanceLock(Win.instanceLock);
    Win.instanceLock = -1;
    EndProgram(0);
}

int32_t MainWindowProc(uint32_t message, uint32_t wParam, int32_t lParam) {
    switch (message) {
    case host::MsgDestroy:
        Host().PostMessage({host::MsgQuit, 0, 0});
        return 0;
    case host::MsgPaint:
        HandlePaint();
        return 0;
    case host::MsgClose:
        if (Win.CloseHook) Win.CloseHook();
        return 0;
    case host::MsgKeyDown:
        PushExtendedKey(wParam, lParam);
        return 0;
    case host::MsgKeyUp:
        OnKeyUp(wParam, lParam);
        return 0;
    case host::MsgChar:
        PushKey(AnsiToDosChar(static_cast<uint8_t>(wParam & 0xFF)));
        return 0;
    case host::MsgSysChar:
        if (static_cast<uint32_t>(lParam) & (1u << 29))
            PushAltKey(static_cast<uint8_t>(wParam & 0xFF));
        return 0;
    case host::MsgMouseMove:
    case host::MsgLButtonDown:
    case host::MsgLButtonUp:
    case host::MsgRButtonDown:
    case host::MsgRButtonUp:
        Win.MouseButtons = static_cast<uint8_t>((wParam & 3) * 2);
        Win.MouseKeyFlags = static_cast<uint8_t>(wParam & 0xFF);
        SetMouseFromMessage(wParam, lParam);
        return 0;
    case host::MsgMButtonDown:
        Win.MouseButtons = 1;
        Win.MouseKeyFlags = 0x80;
        SetMouseFromMessage(wParam, lParam);
        return 0;
    case host::MsgMButtonUp:
        Win.MouseButtons = 0;
        Win.MouseKeyFlags = 0;
        SetMouseFromMessage(wParam, lParam);
        return 0;
    case host::MsgMouseWheel:
        Win.WheelDelta = static_cast<int16_t>(wParam >> 16);
        return 0;
    default:
        return 0; // the default handling of the platform: nothing to do here
    }
}

namespace {
// Messages handed to the window procedure so far: a wait for input tells by it whether the loop
// has just had input to act on.
struct TPumpState {
    uint32_t Messages = 0;
    // The buttons of the last press pumped while nobody read the buttons, and when: a loop's
    // key check pumps too, and a quick click's press taken there must still be seen once.
    uint8_t LatchedFlags = 0;
    uint32_t LatchTick = 0;
};
// A latched press older than this is stale: it is not turned into a late click.
constexpr uint32_t kPressLatchMs = 100;
TPumpState Pump;
VUMO_STATE(Pump, Program);
} // namespace

uint32_t MessagesPumped() {
    return Pump.Messages;
}

void PumpMessages() {
    if (!host::Installed()) return;
    auto& host = Host();
    host::Message m;
    // A press and its release in one pump (a short tap) would leave the buttons as they were:
    // the release waits for the next pump, so that the program sees every press.
    bool pressed = false;
    while (host.PollMessage(m)) {
        if (m.id == host::MsgQuit) {
            // A request from outside (host::EndingOnRequest) ends it as File, Exit does.
            EndProgram(255);
        }
        const bool up =
            m.id == host::MsgLButtonUp || m.id == host::MsgRButtonUp || m.id == host::MsgMButtonUp;
        if (pressed && up) {
            host.UnreadMessage();
            return;
        }
        pressed = pressed || m.id == host::MsgLButtonDown || m.id == host::MsgRButtonDown ||
                  m.id == host::MsgMButtonDown;
        ++Pump.Messages;
        MainWindowProc(m.id, m.wParam, m.lParam);
        if (m.id == host::MsgLButtonDown || m.id == host::MsgRButtonDown ||
            m.id == host::MsgMButtonDown) {
            Pump.LatchedFlags = Win.MouseKeyFlags;
            Pump.LatchTick = host.Ticks();
        }
    }
}

bool KeyPressed() {
    PumpMessages();
    return Win.KeyCount > 0;
}

uint8_t ReadKey() {
    while (!KeyPressed()) {
    }
    uint8_t b = Win.KeyBuffer[0];
    for (int i = 1; i < Win.KeyCount; ++i) Win.KeyBuffer[i - 1] = Win.KeyBuffer[i];
    --Win.KeyCount;
    return b;
}

void ClearKeyBuffer() {
    Win.KeyCount = 0;
}

void PushKey(uint8_t b) {
    if (Win.KeyCount >= 16) {
        BeepByType(0);
        return;
    }
    Win.KeyBuffer[Win.KeyCount++] = b;
}

uint8_t GetMouseButtons() {
    return Win.MouseButtons;
}

void UpdateMouseButtons() {
    uint8_t flags = Win.MouseKeyFlags;
    if (Pump.LatchedFlags != 0) {
        if (flags == 0 && host::Installed() && Host().Ticks() - Pump.LatchTick <= kPressLatchMs)
            flags = Pump.LatchedFlags;
        Pump.LatchedFlags = 0;
    }
    switch (flags) {
    case 0:
        Win.MouseButtons = 0;
        break;
    case 1:
        Win.MouseButtons = 2;
        break;
    case 2:
        Win.MouseButtons = 4;
        break;
    case 0x80:
        Win.MouseButtons = 1;
        break;
    default:
        break;
    }
    if (Win.MouseButtons == 4 && !IsShiftUp()) Win.MouseButtons = 1;
}

void PumpAndUpdateButtons() {
    PumpMessages();
    UpdateMouseButtons();
}

void ReadMouse(int16_t& x, int16_t& y) {
    PumpMessages();
    x = Win.RawMouseX;
    y = Win.RawMouseY;
    UpdateMouseButtons();
}

bool IsShiftUp() {
    return (Win.MouseKeyFlags & 4) == 0;
}
bool IsCtrlUp() {
    return (Win.MouseKeyFlags & 8) == 0;
}

// The host's window origin is that of the client area, so a client point plus the origin is the
// screen point itself: there is no caption to step over.
void SetMousePos(int16_t x, int16_t y) {
    Host().SetMousePos(x, y);
}

void BeepByType(int16_t kind) {
    if (SoundDeviceReady()) Host().Beep(kind >= 2 && kind <= 6 ? kind : 0);
}

void CaptureMouse() {
    Host().CaptureMouse(true);
}
void ReleaseMouse() {
    Host().CaptureMouse(false);
}

void SetWindowTitle(const Str255& text) {
    Str255 t = text;
    const char* p = ToWinPChar(t, 255);
    Host().SetTitle(host::Cp1252ToUtf8(std::string_view(p, t.len)));
}

void GetScreenMax(int16_t& maxX, int16_t& maxY) {
    auto& fb = Host().Fb();
    maxX = static_cast<int16_t>(fb.width - 1);
    maxY = static_cast<int16_t>(fb.height - 1);
}

void GetWindowOrigin(int16_t& left, int16_t& top) {
    int x = 0, y = 0;
    Host().GetWindowOrigin(x, y);
    left = static_cast<int16_t>(x);
    top = static_cast<int16_t>(y);
}

Str255 GetProductName() {
    switch (Win.EditionCode) {
    case 0:
    case 1:
        return "Vumo";
    case 12:
        return "iKLOM";
    case 13:
        return "Grovantrix-3D";
    default:
        return "";
    }
}

void GetWindowsVersion(int32_t& major, int32_t& minor, int32_t& platform) {
    // The host stands for a platform of version 6.2 of the NT line, so that version-gated
    // behaviour such as dimming works.
    major = 6;
    minor = 2;
    platform = 2;
    Win.WindowsVersionCode = major * 100 + minor * 10 + platform;
}

bool RectNeedsRepaint(int16_t, int16_t, int16_t, int16_t) {
    return true;
}

void RepaintWorkspace() {
    if (Win.RepaintHook) Win.RepaintHook();
}

} // namespace vumo
