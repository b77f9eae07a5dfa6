#include "platform/HScreenLayout.h"

namespace vumo {

TScreenLayoutState ScreenLayout;

} // namespace vumo
