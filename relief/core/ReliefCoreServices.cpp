#include "relief/core/ReliefCoreServices.h"

#include "frame/pVumo.h"

namespace vumo {

Str255 WorkReliefName() { return Program.WorkFolder + "RELAR0.TMR"; }
void FreeViewMarkers() {}
void SetReliefFolder() {}

} // namespace vumo
