// Where the choice dialog shown last drew its buttons, so that scripted input clicks what the
// user would (the layout depends on the texts and labels of each call).
#pragma once

#include "platform/HButtons.h"

namespace vumo {

// The button 1-3 of the choice dialog shown last; an empty rectangle for another number.
TButtonRect ChoiceDialogButtonRect(int button);

} // namespace vumo
