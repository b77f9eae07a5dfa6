/*
 * Defines the one shared FrameAreas object; a Program reset zeroes its areas and FrameProgress.
 */
#include "state/FrameAreas.h"

#include "state/ModuleState.h"

namespace vumo {

TFrameAreasState FrameAreas;
VUMO_STATE(FrameAreas, Program);

} // namespace vumo
