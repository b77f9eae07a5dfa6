// Journal lines of how commands and the program end: a command that finished its object or file,
// and a program that crashed.
#pragma once

#include <string_view>

namespace vumo {

// The journal line that the running command finished its work: code 0, the word "done:" and
// what it made (an object). Start-up and exit, which run no command, write none.
void JournalFinished(std::string_view what);
// From now on a crash of the program (a fatal signal, std::terminate) leaves the journal line
// "#0000 : " + the word "Crash:" + the signal or the exception's message.
void InstallCrashJournalLine();

} // namespace vumo
