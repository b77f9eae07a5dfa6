// Xlib is used here alone: its macros (Bool, Status, None ...) stay out of the SDL back end.
#include "platform/host/HostX11.h"

#include <SDL_syswm.h>

#include <cstdio>

namespace vumo::host {

namespace {

void (*gLost)() = nullptr;
bool gReported = false;

// Xlib's default prints its own report and exits; this one says what happens and returns.
int OnIoError(Display*) {
    if (!gReported) {
        gReported = true;
        std::fputs("vumo: the connection to the display was lost; the program ends as File, Exit "
                   "does.\n",
                   stderr);
    }
    return 0;
}

// Called after the handler above instead of exit(): Xlib marks the connection dead and the call
// that found it out returns.
void OnIoErrorExit(Display*, void*) {
    if (gLost) gLost();
}

} // namespace

void WatchX11Connection(SDL_Window* window, void (*lost)()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gLost = lost;
    gReported = false;
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
}

} // namespace vumo::host
