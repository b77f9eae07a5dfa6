#include "cam/CamServices.h"

#include "cam/features/DrillingPatterns.h"
#include "cam/features/MillingFeatures.h"
#include "cam/pocket/ClearingPatterns.h"
#include "cam/pocket/VortexMilling.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

bool MarkChoiceMenu() {
    ReportFeatureMissing(45);
    return false;
}
void UnmarkAllCommand() {
    ReportFeatureMissing(410);
}
void MarkInLayerCommand() {
    ReportFeatureMissing(412);
}
void PathInfoCommand() {
    ReportFeatureMissing(413);
}
void NestingMenu() {
    ReportFeatureMissing(648);
}
void SplineEditCommand() {
    ReportFeatureMissing(649);
}
void NestingCommand() {
    ReportFeatureMissing(663);
}
void DrillingMenu() {
    DrillingPatternMenu();
}
void ClearingMenu() {
    ClearingPatternMenu();
}
void DrillingCommand(int16_t) {
    StartMillingFeatures();
}
void SearchPathsCommand() {
    ReportFeatureMissing(858);
}
void VortexMillingMenu() {
    VortexMillingCommand();
}
void SimulationMenu() {
    ReportFeatureMissing(1003);
}
void ExportMaxFieldCommand() {
    ReportFeatureMissing(3197);
}

} // namespace vumo
