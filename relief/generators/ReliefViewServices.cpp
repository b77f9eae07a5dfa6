/*
 * Both calls are empty here, so the redraw argument has no effect.
 */
#include "relief/generators/ReliefViewServices.h"

namespace vumo {

void EnterSurfaceView() {}
void LeaveSurfaceView(uint8_t) {}

} // namespace vumo
