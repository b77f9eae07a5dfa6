#include "frame/StartScreen.h"

#include "platform/HMessages.h"

namespace vumo {

// The start screen is not part of this version yet; the program starts in the drawing.
void ShowStartScreens() {}

} // namespace vumo
