#include "pictures/PictureCommands.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

void PathSmoothingCommand() {
    ReportFeatureMissing(642);
}
void RhinestoneLineCommand() {
    ReportFeatureMissing(803);
}
void RhinestoneDrillCommand() {
    ReportFeatureMissing(804);
}
void HatchingCommand(uint16_t command) {
    ReportFeatureMissing(command);
}
void StoneBlasterCommand() {
    ReportFeatureMissing(1792);
}
void RunZizeruDaruzWorkspace(int16_t) {
    ReportFeatureMissing(Program.CurrentCommand);
}
void RunScanner(int16_t) {
    ReportFeatureMissing(9917);
}
void LoadScanSettings() {}
void ResetGreyWeights() {}

} // namespace vumo
