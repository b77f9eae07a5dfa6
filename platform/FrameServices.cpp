#include "platform/FrameServices.h"

namespace vumo {

TFrameServicesState FrameServices;

} // namespace vumo
