#include "relief/generators/ReliefViewServices.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo {

void EnterSurfaceView() {}
void LeaveSurfaceView(uint8_t) {}
void RunProjectionMenu() {
    ReportFeatureMissing(8795);
}
void ShowDrawing3DView() {
    ReportFeatureMissing(Program.CurrentCommand);
}
void ShowRelief3DGraphic() {
    ReportFeatureMissing(Program.CurrentCommand);
}

} // namespace vumo
