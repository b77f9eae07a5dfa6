#include "toolpath/ToolpathServices.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

namespace vumo {

void SetZAboveZeroWarning(uint8_t flag) {
    auto g3 = ReadParamGroupBytes(3);
    PutGroupField<uint8_t>(g3, 81, flag);
    WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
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
