// Hatch lines put over the closed contours of a path file, as a pocket is cleared inside its
// contour before the contour itself is cut.
#pragma once

#include "kernel/hatch/HatchEngine.h"
#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Puts connected hatch lines at the spacing (their ends half a spacing from the contours) over
// the closed contours of the file in front of its records; drawn in the colour when it is 0 or
// more. When the hatch engine fails or is cancelled, the file stays as it was. The contours go
// through plainCopy and the scratch's Points, the hatch through its Lines, and the file is kept in
// oldCopy while the two are joined.
void AppendHatchLines(std::string_view file, int16_t colour, float spacing,
                      const THatchScratch& scratch, std::string_view plainCopy,
                      std::string_view oldCopy, TProgress& progress);

} // namespace vumo
