#include "frame/StartOptions.h"

#include "frame/pVumo.h"
#include "platform/H3SYS.h"

namespace vumo {

// "für Fräs-" in the program's code page (ü 129, ä 132).
Str255 GetProgramTitle() { return Str255("Vumo - CAD/CAM f\x81r Fr\x84s-/Graviermaschinen"); }

Str255 GetVersionLine() {
    int32_t major, minor, platform;
    GetWindowsVersion(major, minor, platform);
    return Str255("Ver.: 8.203.0 210511 BC:");
}

} // namespace vumo

namespace vumo {

void RunStartOptions() { ReportFeatureMissing(7901); }
void ShowHelpPage() { ReportFeatureMissing(7940); }

} // namespace vumo
