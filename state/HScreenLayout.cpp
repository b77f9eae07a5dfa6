#include "state/HScreenLayout.h"

namespace vumo {

TScreenLayoutState ScreenLayout;

} // namespace vumo
