// A request from outside to end the program: SIGTERM and SIGINT. The signal handler only notes
// it; the next poll of messages hands it out as a quit message (wParam kQuitRequested), and the
// program then ends as File, Exit does, asking nothing.
#pragma once

#include <cstdint>

namespace vumo::host {

constexpr uint32_t kQuitRequested = 1;

// Installs the handlers of SIGTERM and SIGINT.
void InstallQuitSignals();
// What the handlers do; also callable from anywhere.
void RequestQuit();
// Whether a request waits to be handed out (nothing is taken).
bool QuitPending();
// A request not handed out yet is taken (the message polls hand it out as a quit message).
bool TakeQuitRequest();
// Whether the program is ending on such a request: its exit routine asks no question.
bool EndingOnRequest();
// Forgets the request and the ending (a new run of the program in the same process).
void ClearQuitRequest();

} // namespace vumo::host
