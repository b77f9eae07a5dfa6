// Tool-set stamp clearing (command 2010): each tool slot of a tool set cuts its offset of the
// stamp contours into its own tool-path layer file, and a clearing tool clears around them into
// tool-path layer file 10, with the contours cut as one set or group by group. A failing run is
// repeated with coarser offset settings. Also the grouping of paths by cells that the profile
// cutting shares, and the clearing by letter that the special depth cut shares.
#pragma once

#include "cam/tools/ToolLibrary.h"
#include "cam/tools/ToolSetDialog.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

// Command 2010.
void RunToolSetStampClearing(const TExtentsPairH2R& extents);
void StampClearWithToolSet(const TStampToolSlot (&slots)[kToolSetSlots],
                           const TToolSetChoice& choice, const TExtentsPairH2R& extents);

// The attempts: attempt(settings, n) runs attempt n on the settings; while it leaves a failure
// code (above 1; 1 is a cancel) and fewer than three attempts were made, the settings are made
// coarser (NextToolSetAttempt) and the next attempt runs. The number of attempts made.
int RunToolSetAttempts(TCorrectionSettings& settings,
                       const std::function<void(const TCorrectionSettings&, int)>& attempt);
// The settings of the attempt after `made` attempts: point reduction, overlap and the two angles.
void NextToolSetAttempt(TCorrectionSettings& settings, int made);

// The clearing into tool-path layer file 10 by its letter; r is the tip radius of the last slot.
struct TStampClearing {
    const TStampToolSlot* slots = nullptr;
    TCorrectionSettings settings{};
    TExtentsPairH2R extents{};
    Str255 boundary;
    char raisedSunken = 'V';
    char letter = 'Z';
    int16_t colour = 7;
    float angle = 0; // radians
    float workDistance = 1;
    float width = 0;
    float clearingWidth = 0;
    int16_t lastSlot = 0;
};
void StampClearingByStrategy(const TStampClearing& c);

// Groups the paths of source into target, each group followed by an op-128 record: in each
// cell (1/20 of the extents, at least 2 mm; mode 0 rows from the top, 1 columns from the left,
// 2 one cell) the nearest path not yet taken with every path inside it. A path whose start mark
// (its move's Z) equals excluded never leads a group; those left over follow at the end. False
// when the source holds no paths.
bool GroupPathsByCells(std::string_view source, std::string_view target, uint8_t mode,
                       float excluded);
// Copies the next group from the position into the target; false when nothing was left. atMarker
// tells whether the group ended at a marker.
bool NextPathGroup(std::string_view grouped, int32_t& position, std::string_view target,
                   bool& atMarker);

} // namespace vumo
