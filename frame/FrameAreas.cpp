#include "frame/FrameAreas.h"

namespace vumo {

TFrameAreasState FrameAreas;

} // namespace vumo
