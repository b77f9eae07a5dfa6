#include "cam/contour/LoopRemoval.h"

#include "cam/contour/CrossingSplit.h"

namespace vumo {

// One splitter for the whole program: the cut at crossings of the contour operations.
void RemoveContourLoops(std::string_view source, std::string_view target) {
    SplitContoursAtCrossings(source, target);
}

void RemoveContourLoopsChecked(std::string_view source, std::string_view target, uint8_t& status) {
    SplitContoursChecked(source, target, status);
}

} // namespace vumo
