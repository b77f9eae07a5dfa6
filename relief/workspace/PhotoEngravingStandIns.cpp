// The photo engines that the workspace calls, until their own commands are in: each says that it
// is not available and reports no paths.
#include "platform/HMessages.h"
#include "relief/workspace/LineCutCommands.h"
#include "relief/workspace/RasterEngravingCommands.h"

namespace vumo {

bool RasterEngravingCommand(int mode) {
    ReportFeatureMissing(mode == 0 ? 1763 : 1764);
    return false;
}
bool DitherPictureCommand() {
    ReportFeatureMissing(1793);
    return false;
}
void StoneBlastCommand() {
    ReportFeatureMissing(1792);
}
bool RunLineCut(float&) {
    ReportFeatureMissing(1798);
    return false;
}
bool RunReliefPatternEngraving(float&, int) {
    ReportFeatureMissing(1790);
    return false;
}

} // namespace vumo
