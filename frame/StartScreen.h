// The start screen and the pattern gallery.
#pragma once

namespace vumo {

void ShowStartScreens();
void RunPatternGallery(); // 6006

} // namespace vumo
