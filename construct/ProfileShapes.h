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
// The selection file saved as a profile (SaveContourAsProfile); false when cancelled or the
// selection holds fewer than two records.
bool ExportSelectionAsProfile(std::string_view selection);

// A single contour runs the wrong way for a profile when its first X is not below its last, or
// when it does not run from near its lowest X to near its highest (within a tenth of its width).
bool ProfileRunsBackwards(const std::vector<TVectorRecord>& path);
// The path the other way round: a move to its last point, lines back to its first.
std::vector<TVectorRecord> ReverseProfilePath(const std::vector<TVectorRecord>& path);
// The indices of the points that lie 0.0001 mm or more below the X of the point before them.
std::vector<size_t> BackwardProfilePoints(const std::vector<TVectorRecord>& path);
// The selected contour saved as a profile: one path only (text 3924), turned round when it runs
// from right to left, points running back dropped and the profile moved to start at 0, 0, each
// when the user agrees; then written as 9-byte records to a file the user chooses (its folder kept
// in group 12). False when anything stopped it.
bool SaveContourAsProfile(std::string_view selection);

} // namespace vumo
