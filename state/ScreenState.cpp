/*
 * Defines the one ScreenFrame record that the header declares extern.
 */
#include "state/ScreenState.h"

#include "state/ModuleState.h"

namespace vumo {

TScreenFrameState ScreenFrame;
VUMO_STATE(ScreenFrame, Program);

} // namespace vumo
