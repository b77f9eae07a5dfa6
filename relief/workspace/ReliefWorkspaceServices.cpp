#include "relief/workspace/ReliefWorkspaceServices.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

void RunReliefWizard() {
    ReportFeatureMissing(9915);
}
void RunReliefWizardSteps(int16_t, int16_t) {
    ReportFeatureMissing(6005);
}
void RunReliefWorkspace(int16_t mode) {
    ReportFeatureMissing(static_cast<uint16_t>(9900 + mode));
}

} // namespace vumo
