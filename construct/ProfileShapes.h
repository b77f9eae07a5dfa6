// The least of the profile files that the construction's profile tool needs: a profile loaded
// into a path file and the selection saved as a profile, both through the file dialog in
// "PROJECT\"; the parametric shapes that the tool draws are the kernel's.
#pragma once

#include "kernel/ProfileShapePoints.h"
#include "state/ConstructSettings.h"
#include "state/VecRecords.h"

#include <string_view>
#include <vector>

namespace vumo {

// A profile file chosen in "PROJECT\" written into target as a path file; false when cancelled.
bool LoadProfileIntoFile(std::string_view target);
// The selection file saved as a profile file chosen in "PROJECT\"; false when cancelled or the
// selection holds fewer than two records.
bool ExportSelectionAsProfile(std::string_view selection);

} // namespace vumo
