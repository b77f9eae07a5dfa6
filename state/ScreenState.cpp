#include "state/ScreenState.h"

namespace vumo {

TScreenFrameState ScreenFrame;

} // namespace vumo
