#include "toolpath/ToolpathServices.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"

namespace vumo {

void SetZAboveZeroWarning(uint8_t flag) {
    auto g3 = ReadGroup<TScreenSettings>();
    g3.ReliefInvert = flag;
    WriteGroup(g3);
}

void ResetPathViewSettings() {}
bool Show3DPathView(uint8_t) {
    ReportFeatureMissing(1202);
    return true;
}
void OptimisePathsCommand() {
    ReportFeatureMissing(8800);
}

} // namespace vumo
