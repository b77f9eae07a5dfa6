// The contours an operation machines: the marked selection when there is one, otherwise the
// active layer with its text objects turned into vectors, in the work file "VekAR1.TMP".
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// Fills "VekAR1.TMP" with the contours to machine and returns its record count. Fewer than two
// records: message 42 and PendingErrorCode 1 (the user has been told).
int32_t GetWorkingContours();
// Creates the target with the records of the layer's file (a joined sub-path start becomes a
// move) followed by the layer's text objects as vectors, each drawn in the layer colour.
void RenderLayerTextLines(std::string_view target, int16_t layer);
// True when a selection is marked and "VekAR1.TMP" holds more than one record; otherwise the
// mark is cleared.
bool MarkedElementsPresent();

} // namespace vumo
