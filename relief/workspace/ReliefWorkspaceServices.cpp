/*
 * Answers both relief wizard entries with a missing-feature report, ignoring step and flag.
 */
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

} // namespace vumo
