// The program entry.
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/host/Host.h"

using namespace vumo;

namespace {

void Repaint() {
    // Until the screen frame exists the work area is the plain background.
    auto& fb = host::Current().Fb();
    std::fill(fb.pixels.begin(), fb.pixels.end(), 0xD0D0D0u);
    host::Current().Touch();
}

void Close() { DestroyMainWindow(); }

} // namespace

int main() {
    host::Install(host::MakeSdlBackend());
    SetProgramFolder();
    Win.RepaintHook = Repaint;
    Win.CloseHook = Close;
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
    ScreenFrame.RedrawMode = 0;
    CaptureMouse();
    for (;;) {
        PumpMessages();
        GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
        Delay(10);
    }
}
