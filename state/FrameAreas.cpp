#include "state/FrameAreas.h"

namespace vumo {

TFrameAreasState FrameAreas;

} // namespace vumo
