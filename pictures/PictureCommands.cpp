#include "pictures/PictureCommands.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

void HatchingCommand(uint16_t command) {
    ReportFeatureMissing(command);
}
void StoneBlasterCommand() {
    ReportFeatureMissing(1792);
}
// Both commands of the raster photo workspace (1754, 9923) open it; the command word is cleared
// on the way in, so the box names the workspace's own command.
void RunZizeruDaruzWorkspace(int16_t) {
    ReportFeatureMissing(9923);
}

} // namespace vumo
