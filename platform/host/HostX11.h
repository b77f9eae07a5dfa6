// The X connection of the SDL window. When the X server goes away, Xlib's own handling ends the
// process from inside the call that found it out, and the exit handlers then wait on the dead
// connection for ever. Instead, the call returns, the connection stays dead and the host is told:
// it touches the display no more and ends the program as a request from outside does.
#pragma once

#include <SDL.h>

namespace vumo::host {

// Watches the connection of `window` when it is an X11 window (nothing otherwise); `lost` is
// called once, on the program's thread, from inside the X call that found the connection gone.
void WatchX11Connection(SDL_Window* window, void (*lost)());

} // namespace vumo::host
