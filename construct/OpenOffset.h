// Offsets of open polylines in files (kernel/paths/OpenOffset.h offsets the records), with the
// notice of the loops removed, and the distance dialog of the offset runs.
#pragma once

#include "kernel/paths/OpenOffset.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The files: source thinned (0.001), offset and saved as target. With loops removed (and not
// quiet) message 27 tells how many joins failed; message 8 on a short write.
void OffsetOpenPaths(std::string_view source, std::string_view target, uint8_t flags,
                     float distance);
// The distance dialog (message 1446, step 0.1, 0 .. 1000); cancel sets 0.0001, which callers
// take as nothing to do.
void AskOffsetDistance(float& value);

} // namespace vumo
