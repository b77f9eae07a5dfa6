// The start screen, the pattern gallery and the performance index.
#pragma once

namespace vumo {

void ShowStartScreens();
void RunPatternGallery();    // 6006
void ShowPerformanceIndex(); // 1090

} // namespace vumo
