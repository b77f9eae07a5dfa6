#include "platform/FrameServices.h"

#include "state/ModuleState.h"

namespace vumo {

TFrameServicesState FrameServices;
VUMO_STATE(FrameServices, Program);

} // namespace vumo
