// Block clearing: a clearing pattern laid not over the whole relief but inside closed contours.
// The contours are oriented and divided into groups (an outer contour with its holes); each group
// gets its own pattern over its bounding box, cut back to the inside of the group's contours.
#pragma once

#include "relief/machining/AreaPatterns.h"

#include <string_view>

namespace vumo {

// The work files of one run; they stay behind for the caller.
struct TBlockClearingFiles {
    std::string_view Groups;       // the contours as read, then the groups (op 128 ends a group)
    std::string_view Oriented;     // the oriented contours
    std::string_view GroupPattern; // the pattern of one group
    std::string_view Split;        // that pattern split at the group's contours
};

// letter G (meander), Q (rectangle rings), q (elliptic spiral), U / u (vortex path along the
// outer contour, on one side or the other); direction 'A': from the outside inwards. blockStep:
// pieces of a G pattern closer than this are joined into one pass. The pattern file is emptied
// and receives every group's pattern. TooFewContours (fewer than 4 records) leaves it untouched;
// U and u end with NoVortexPath when the loops cannot be laid along a contour.
TPatternError ClearReliefBlocks(std::string_view boundaryFile, char letter, char direction,
                                std::string_view patternFile, float blockStep, float angleStep,
                                float step, const TBlockClearingFiles& files, TProgress& progress);

} // namespace vumo
