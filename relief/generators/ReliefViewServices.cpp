#include "relief/generators/ReliefViewServices.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

void EnterSurfaceView() {}
void LeaveSurfaceView(uint8_t) {}
void ShowRelief3DGraphic() {
    ReportFeatureMissing(Program.CurrentCommand);
}

} // namespace vumo
