/*
 * Two commands that do nothing but report their feature as missing.
 */
#include "pictures/PictureCommands.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

void RhinestoneLineCommand() {
    ReportFeatureMissing(803);
}
void RhinestoneDrillCommand() {
    ReportFeatureMissing(804);
}

} // namespace vumo
