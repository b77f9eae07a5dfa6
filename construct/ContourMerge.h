// Boolean operations on closed contours without building polygons: the paths of one set are cut
// at every crossing with the contours of the other, and each piece is kept or dropped by an
// even-odd test of its first segment's midpoint. Command 84 lets the user pick two sets and one
// of five operations (punch-out, union, intersection, the two differences).
#pragma once

#include "construct/EditCommon.h"
#include "kernel/paths/ContourSplit.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vumo {

// The most records a contour set of the Boolean operations may hold; the limit in force is
// module state (tests lower it).
constexpr int32_t kMergeContourLimit = 2000000;
extern int32_t MergeContourLimit;

// The source's line segments split at their crossings with the contours (a crossing starts a new
// path). False when the user cancelled; out then holds what was split so far.
bool SplitRecordsAtContours(const TContourIndex& index, const TPath& source, bool show, TPath& out);
// The paths whose first segment's midpoint lies inside the contours, tool blocks passed on (their
// op-1 counts corrected). Drawn when keptColour >= 0: kept paths in it, dropped ones in
// droppedColour.
TPath FilterRecordsByContours(const TContourIndex& index, const TPath& source, int16_t keptColour,
                              int16_t droppedColour);

bool SplitPathsAtContours(const TPath& contours, std::string_view source, bool show,
                          std::string_view target);
// Appends to the existing target.
void FilterPathsByContours(std::string_view source, std::string_view target, const TPath& contours,
                           int16_t keptColour, int16_t droppedColour);
TPath KeepPointsInsideContours(const TPath& points, const TPath& contours);

// Mode 1 keeps the pieces of the paths inside the contours, mode 2 those outside (the box then
// bounds them). The pieces are appended to result. False when the contour set is over the limit
// (message 1097) or the user cancelled: nothing is appended then.
bool ClipPathsByContourFile(std::string_view pathFile, std::string_view contourFile,
                            std::string_view result, uint8_t mode, const TExtentsPairH2R& box,
                            bool draw);
// Both sets cut at each other and kept by their modes (0 drop, 1 inside, 2 outside the other
// set); with both modes set, the pieces are chained into paths. False when a set failed (over the
// limit or cancelled): the result is then not to be used.
bool BooleanContourFiles(std::string_view a, std::string_view b, std::string_view result,
                         uint8_t modeA, uint8_t modeB, bool draw);
// Appends to target a spiral around the work area's centre, cut away inside the contours and
// outside the work-area frame.
void AppendClippedSpiral(std::string_view contourFile, std::string_view target, int16_t colour,
                         float pitch);

// The operation chooser of command 84: false when cancelled, else the two modes.
bool ChooseMergeOperation(uint8_t& modeA, uint8_t& modeB);
void MergeContoursCommand(); // 84

} // namespace vumo
