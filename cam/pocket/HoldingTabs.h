// Holding tabs: a short stretch of a cut-out contour left at a shallower depth so that the part
// stays attached to the sheet. The tab lies on the last stretch of a path (lifted there); it is
// put before a picked place, before the contour's own start, on every path of a layer, or only
// marked by a thin outline beside the contour.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

enum THoldingTabMode : uint8_t {
    TabBeforePoint = 1,
    TabBeforeStart = 2,
    TabOnEveryPath = 3,
    TabOutlineOnly = 4,
};

struct TTabValues {
    float Length = 0; // along the path: the tool's diameter and the tab's width
    float Depth = 0;  // the tab's top, as a depth below the surface
};

// The tab of the tool; false when the tool cannot make one (no tool number, a tip radius below
// 0.01, or a tab not at least 0.1 below the cutting depth).
bool HoldingTabValues(const TToolRecord& tool, float width, float height, TTabValues& v);

// 0 when a tab fits the contour (move and lines), else the message: 2361 the contour is not
// longer than five tab lengths, 1508 it is not closed.
int16_t CheckTabContour(const std::vector<TVectorRecord>& points, float length);

// The contour restarted at P on the segment ending at points[i], its last tab length lifted to
// the tab's depth. refused when that stretch already runs at depth records (an earlier tab); the
// path then comes back restarted but without a tab.
std::vector<TVectorRecord> TabBeforePickedPoint(const std::vector<TVectorRecord>& points, int32_t i,
                                                float px, float py, float cutDepth,
                                                const TTabValues& v, bool& refused);
// The contour as it stands, its last tab length lifted.
std::vector<TVectorRecord> TabAtContourEnd(const std::vector<TVectorRecord>& points,
                                           const TTabValues& v, bool& refused);
// The stretch of the contour one tab length long centred on P, and the thin closed outline
// (0.02 wide) of the tab's place beside it, at the tool's width at the tab's top from it.
std::vector<TVectorRecord> TabStretch(const std::vector<TVectorRecord>& points, int32_t i, float px,
                                      float py, float length);
std::vector<TVectorRecord> TabOutline(const std::vector<TVectorRecord>& stretch,
                                      const TToolRecord& tool, float height);

// Every path of a layer's records with a tab at its end; the records between paths (tool
// blocks, their end records, feed records) keep their places. For a layer with tool blocks the
// tab of each path comes from the tool of its block, else from the given tool. refusals counts
// the paths that already ended in a tab.
std::vector<TVectorRecord> TabsOnEveryPath(const std::vector<TVectorRecord>& layer,
                                           const TToolRecord& layerTool, bool withBlocks,
                                           float width, float height, int32_t& refusals);

} // namespace vumo
