// A request from outside to end the program: SIGTERM and SIGINT. The signal handler only notes
// it; the next poll of messages hands it out as a quit message (wParam kQuitRequested), and the
// program then ends as File, Exit does, asking nothing.
#pragma once

#include <cstdint>
#include <string_view>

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

// A program that dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or of
// std::terminate leaves one line in its journal: the line's head (for example "#0000 : Crash:"),
// a blank, the signal's number or the exception's message, CR LF. The journal's host path and the
// head are taken now, since nothing may be looked up or allocated while the program dies; the
// line is appended with plain system calls, once. Then the handler that was there before runs
// (a sanitizer's report, or the signal's default action).
void InstallCrashJournal(std::string_view journalPath, std::string_view head);

} // namespace vumo::host
