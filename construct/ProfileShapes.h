// Parametric profile shapes: the point list of the profile shape record (a slope, a concave or
// convex arc, a three- or four-point curve, an arc by radius and height), heights as Y. Also the
// least of the profile files that the construction's profile tool needs: a profile loaded into a
// path file and the selection saved as a profile, both through the file dialog in "PROJECT\".
#pragma once

#include "state/ConstructSettings.h"
#include "state/VecRecords.h"

#include <string_view>
#include <vector>

namespace vumo {

constexpr int kMaxProfileShapePoints = 5000;

// The points (op 11, then op 10, Z 0) of the shape for its kind; resolution points for each
// curve kind.
std::vector<TVectorRecord> BuildProfileShapePoints(const TProfileShape& shape, int resolution);
// A profile file chosen in "PROJECT\" written into target as a path file; false when cancelled.
bool LoadProfileIntoFile(std::string_view target);
// The selection file saved as a profile file chosen in "PROJECT\"; false when cancelled or the
// selection holds fewer than two records.
bool ExportSelectionAsProfile(std::string_view selection);

} // namespace vumo
