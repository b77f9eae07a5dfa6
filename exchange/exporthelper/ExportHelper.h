// The export helper (command 3193): a menu window in which the user checks and adjusts the
// output before it is exported: the tool blocks edited, listed and ordered, the start position
// chosen, one tool kept, points merged and corners rounded, the paths shown in 3D.
#pragma once

#include "state/ShortString.h"

#include <string_view>

namespace vumo {

// One visit of the window: the handed output file and what the visit knows of it.
struct TExportHelperVisit {
    Str255 file;
    bool drawn = false;          // the output is on the screen since the last change
    bool cornersRounded = false; // rounding is done once a visit
};
// Entry 1 .. 14 of the window's menu.
void RunExportHelperEntry(TExportHelperVisit& visit, int entry);

void ShowExportHelper(std::string_view file);

} // namespace vumo
