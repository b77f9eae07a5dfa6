// The photo engines that the workspace calls, until their own commands are in: each says that it
// is not available and reports no paths.
#include "platform/HMessages.h"
#include "relief/workspace/LineCutCommands.h"

namespace vumo {

bool RunLineCut(float&) {
    ReportFeatureMissing(1798);
    return false;
}
bool RunReliefPatternEngraving(float&, int) {
    ReportFeatureMissing(1790);
    return false;
}

} // namespace vumo
