// The main window and the program's input model: a 16-byte keyboard buffer of PC-style key
// codes, the mouse button state, the last mouse position and a pending wheel movement.
// The window procedure only records input; every loop that waits for the user polls.
#pragma once

#include "platform/host/Host.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

using THook = void (*)();

struct TWindowState {
    bool MainWindow = false; // the window exists
    uint8_t KeyBuffer[16] = {};
    int16_t KeyCount = 0;
    // 0 none, 2 left, 4 right, 6 left and right, 1 middle (also right with Shift).
    uint8_t MouseButtons = 0;
    // Key-state flags of the last mouse message: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle;
    // 0x80 after a middle-button press.
    uint8_t MouseKeyFlags = 0;
    int16_t RawMouseX = 0, RawMouseY = 0;
    int16_t WheelDelta = 0;
    int16_t EditionCode = 0;
    int32_t WindowsVersionCode = 0;
    int16_t ScreenMaxX = 0, ScreenMaxY = 0;
    THook RepaintHook = nullptr;
    THook PrePaintHook = nullptr;
    THook CloseHook = nullptr;
    int instanceLock = -1; // the lock file that marks a running instance
};
extern TWindowState Win;

// PC scan codes of the extended keys in the keyboard buffer.
enum TKeyCode : uint8_t {
    KeyF1 = 59,
    KeyF2 = 60,
    KeyF3 = 61,
    KeyF4 = 62,
    KeyF5 = 63,
    KeyF6 = 64,
    KeyF7 = 65,
    KeyF8 = 66,
    KeyF9 = 67,
    KeyHome = 71,
    KeyUp = 72,
    KeyPgUp = 73,
    KeyLeft = 75,
    KeyRight = 77,
    KeyEnd = 79,
    KeyDown = 80,
    KeyPgDn = 81,
    KeyDel = 83,
    KeyCtrlHome = 254,
    KeyCtrlEnd = 255,
};

// Codes of the plain keys that the input loops act on: control characters and the space.
enum TCharKey : uint8_t {
    KeyCtrlA = 1,
    KeyCtrlC = 3,
    KeyTab = 9,
    KeyCtrlS = 19,
    KeyCtrlV = 22,
    KeyCtrlX = 24,
    KeyEsc = 27,
    KeySpace = 32,
};

// Style bits the caller may combine with the window style (none are used on this host).
void CreateMainWindow(uint32_t style, int16_t show);
void DestroyMainWindow();
bool IsInstanceRunning();
int32_t MainWindowProc(uint32_t message, uint32_t wParam, int32_t lParam);
void PumpMessages();
// The count of messages handed to the window procedure so far.
uint32_t MessagesPumped();
bool KeyPressed();
uint8_t ReadKey();
void ClearKeyBuffer();
void PushKey(uint8_t b);
uint8_t GetMouseButtons();
void UpdateMouseButtons();
void PumpAndUpdateButtons();
void ReadMouse(int16_t& x, int16_t& y);
bool IsShiftUp();
bool IsCtrlUp();
// Places the pointer at a screen point: a client point plus GetWindowOrigin.
void SetMousePos(int16_t x, int16_t y);
void BeepByType(int16_t kind);
void CaptureMouse();
void ReleaseMouse();
void SetWindowTitle(const Str255& text);
void GetScreenMax(int16_t& maxX, int16_t& maxY);
// The screen point of the client area's top left corner.
void GetWindowOrigin(int16_t& left, int16_t& top);
Str255 GetProductName();
void GetWindowsVersion(int32_t& major, int32_t& minor, int32_t& platform);
bool RectNeedsRepaint(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Redraws the whole workspace now through the repaint hook (the frame's redraw, installed at
// start-up); nothing before that.
void RepaintWorkspace();

// The routine that runs on every way out of the process, once.
void SetExitRoutine(THook routine);
// Ends the process with an exit code; the exit routine runs first unless it is running already.
[[noreturn]] void EndProgram(int code);
// How the process finally ends; tests replace it so that an ending program ends only the test.
using TTerminate = void (*)(int code);
void SetTerminateHandler(TTerminate handler);

} // namespace vumo
