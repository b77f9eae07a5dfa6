// The start screen and the pattern gallery.
#pragma once

namespace vumo {

void ShowStartScreens();

} // namespace vumo
