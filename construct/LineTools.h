// Line tools of the active layer: the segment tools (a parallel of a segment, two segments trimmed
// or extended to their crossing, a contour chained from clicked segments), whose results become
// the selection; the settings of wide lines and line ends; a path widened into parallel passes
// joined back and forth; and the end of a path moved to a clearance before the nearest other line.
#pragma once

#include "construct/EditCommon.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The settings in parameter group 0.
float WideLineWidthSetting();
uint16_t WideLineCountSetting();
float LineEndClearanceSetting();

// The segment a0-a1 moved by the distance to the right of its direction (a segment without
// length stays); a start and a line.
TPath ParallelSegmentOf(const TVectorRecord& a0, const TVectorRecord& a1, float distance);
// The two segments trimmed or extended to the crossing of their lines as one path of three
// records; false for parallel lines.
bool TrimSegmentPair(const TVectorRecord& a0, const TVectorRecord& a1, const TVectorRecord& b0,
                     const TVectorRecord& b1, TPath& out);
// Adds the segment to the list (a start and a line) unless it is there already, either way round.
bool AddSegmentOnce(TPath& list, const TVectorRecord& a, const TVectorRecord& b);
// The end of the path (its start when atStart) moved to the clearance before the crossing of its
// end segment's line with the line of the nearest segment of others; false when there is none.
bool ClearPathEnd(TPath& path, bool atStart, const TPath& others, float clearance);

// The passes of a wide line across its width, from one edge to the other: count passes (at least
// 2) spaced width / (count - 1); for an odd count the path itself is the middle one, for an even
// count the two middle passes lie half a spacing to each side of it. Only the path's moves and
// lines are offset. Empty when an offset gives nothing.
std::vector<TPath> WideLinePasses(const TPath& path, float width, int count);
// The passes as one path running back and forth: the first forward from its start, then
// alternately backward and forward, each joined by a line to where the one before ended.
TPath JoinPassesBackAndForth(const std::vector<TPath>& passes);

void SegmentToolsMenu(); // 698
void WideLineSettings(); // 624
void WidenLine();        // 625
void ClearLineEnd();     // 626

} // namespace vumo
