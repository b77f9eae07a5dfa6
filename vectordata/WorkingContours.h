// The contours an operation machines: the marked selection when there is one, otherwise the
// active layer with its text objects turned into vectors, in the work file "VekAR1.TMP".
#pragma once

#include <cstdint>

namespace vumo {

// Fills "VekAR1.TMP" with the contours to machine and returns its record count. Fewer than two
// records: message 42 and PendingErrorCode 1 (the user has been told).
int32_t GetWorkingContours();
// True when a selection is marked and "VekAR1.TMP" holds more than one record; otherwise the
// mark is cleared.
bool MarkedElementsPresent();

} // namespace vumo
