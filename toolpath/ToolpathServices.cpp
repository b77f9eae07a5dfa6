/*
 * Passes the reset of the path view settings on to the path projection.
 */
#include "toolpath/ToolpathServices.h"

#include "toolpath/view3d/PathProjection.h"

#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"

namespace vumo {

void ResetPathViewSettings() {
    ResetPathProjectionSettings();
}

} // namespace vumo
