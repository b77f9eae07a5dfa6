// The click loop of the commands that rebuild contours of the active layer in place: each left
// click hands its point on, Esc or a right click ends the loop and the edit.
#pragma once

#include "state/VecRecords.h"

#include <functional>

namespace vumo {

// The active layer's undo snapshot is taken before the first click changes anything, so one
// undo step takes back every rebuild of the run.
void RebuildContoursAtClicks(const std::function<void(const TH2RRecord&)>& atPoint);

} // namespace vumo
