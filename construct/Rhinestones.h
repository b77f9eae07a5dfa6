// Rhinestone transfers (command 803): stone marks along the drawing's contours, over their area,
// as a raster inside them or on a spiral, circles or spokes clipped to them; and the marks of a
// layer turned into circles of the stone size or into drilling and hole-milling paths.
#pragma once

#include "kernel/features/Stones.h"
#include "state/PhotoSettings.h"

#include <string_view>

namespace vumo {

// The modes of the menu.
enum TRhinestoneMode : int {
    StonesAlongPathsMode = 1,
    StonesInAreaMode,
    StonesInRasterMode,
    StonesOnPatternMode,
    CirclesAtStonesMode,
    DrillAtStonesMode
};

TStonePathParams StonePathParams(const TStonePatternSettings& s);
TStoneRasterParams StoneRasterParams(const TStonePatternSettings& s);
// Tells the user what a placement ran into (messages 3954 and 1097).
void ReportStonePlacement(const TStonePlacement& r);

// Stones along every path of the path file, thinned by the minimum distance, their marks appended
// to the layer file. PendingErrorCode 1 when the path file holds fewer than 2 records.
void PlaceStonesOnPaths(const TStonePatternSettings& s, std::string_view pathFile,
                        std::string_view layerFile);
// The raster inside the contours of the file (with the stones along them when asked), thinned and
// appended to the layer file.
void BuildStoneRasterFile(const TStonePatternSettings& s, std::string_view contourFile,
                          std::string_view layerFile);
// The area fill's stone paths ("VekAR12.TMP") from the contours of "VekAR1.TMP": the contours moved
// inward by the edge distance, hatched or offset a pitch apart, with the outline when asked; the
// source contours kept or removed. Then the stones along them into the target layer.
void PrepareStoneArea(const TStonePatternSettings& s);
// The pattern's stone paths ("VekAR12.TMP"): a spiral, circles or spokes about the centre cut to
// the contours of "VekAR1.TMP", with the contours when asked. Then the stones along them.
void BuildStonePattern(TStonePatternSettings s);
// The stones of one of the placing modes (along paths, area, raster, pattern) from the contours
// of the contour file into the layer file.
void PlaceStonesByMode(int mode, const TStonePatternSettings& s, std::string_view contourFile,
                       std::string_view layerFile);
// The marks of the target layer replaced by circles of the diameter. False (message 3955) when
// the layer holds anything but point marks.
bool PlaceCirclesAtStones(const TStonePatternSettings& s);
// The marks of the target layer replaced by a tool block with a drilling cycle or a milled hole of
// the diameter at each. False (message 3955) when the layer holds anything but point marks.
bool DrillAtStones(const TStonePatternSettings& s);

// The mode menu: 1 .. 6, or 0 when cancelled.
int ChooseRhinestoneMode();
void RunRhinestones(); // 803

} // namespace vumo
