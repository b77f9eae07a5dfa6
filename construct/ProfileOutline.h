// Services of profile curves for stamp mode and relief paths: the offset paths around the region
// below an open profile (closed with a margin, offset by the contour offset engine, clipped above
// the region's bottom), whether a profile climbs above its start, and the parked clipboard as a
// flat path file.
#pragma once

#include <string_view>

namespace vumo {

// The target is created anew; a margin of 0 or less copies the profile unchanged.
void BuildProfileOutline(std::string_view source, std::string_view target, bool widenLeft,
                         float margin);
// True when a line point lies more than 0.002 above the profile's first point.
bool ProfileRisesAboveStart(std::string_view file);
// "VekArZw.TMP" as "VekAR1.TMP": moves kept, lines flat (op 10, Z 0), nothing else.
void ClipboardToSelection2D();

} // namespace vumo
