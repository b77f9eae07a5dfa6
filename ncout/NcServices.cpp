#include "ncout/NcServices.h"

#include "frame/pVumo.h"

namespace vumo {

Str255 GetDefaultMailProgram() { return Str255(); }
void HandOverMode() { ReportFeatureMissing(3190); }

} // namespace vumo
