// Start options, help pages, the program title and the version line.
#pragma once

#include "platform/ShortString.h"

namespace vumo {

Str255 GetProgramTitle();
// The version line of captions, the journal and NC program headers.
Str255 GetVersionLine();

} // namespace vumo

namespace vumo {

void RunStartOptions(); // 7901
void ShowHelpPage();    // 7940

} // namespace vumo
