#include "frame/StartScreen.h"

#include "frame/pVumo.h"

namespace vumo {

// The start screen is not part of this version yet; the program starts in the drawing.
void ShowStartScreens() {}
void RunPatternGallery() {
    ReportFeatureMissing(6006);
}

} // namespace vumo
