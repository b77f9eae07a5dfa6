// Path edits of the active layer: choosing the start of a closed path, closing, joining and
// reversing paths, cutting paths apart at a segment, a point or nodes, cutting a contour into two
// or bridging two into one, deleting the nearest path, and joining or extending paths by a line.
// The record-level edits are functions on paths; the commands pick and write back.
#pragma once

#include "construct/EditCommon.h"

#include <cstdint>
#include <functional>

namespace vumo {

// ---- Start, closing, joining, reversing ------------------------------------------------------
// The closed path restarted at node k (k > 0): the new start keeps the old start's link.
TPath RestartClosedPath(const TPath& path, int32_t k);
// Appends the closing segment back to the start when the last point is not exactly the first
// (and the path has more than 2 records); the closing record is a plain line (or the start's
// depth point), never a copy of the start's link. False when nothing was added.
bool ClosePathRecords(TPath& path);
// The path run the other way: its old last point starts it, carrying the start's link; all other
// records are lines and the old start's link does not follow it.
TPath ReversedPath(const TPath& path);
// The following path appended to the leading one: over a connecting segment when the gap between
// them exceeds 0.02, else without repeating the joint point.
TPath JoinLeadFollow(const TPath& lead, const TPath& follow);
// Two paths joined at the ends picked (atStart tells which end of each): the second is turned
// when both ends are of one kind, the path whose end is the joint leads.
TPath JoinPathPair(const TPath& first, bool firstAtStart, const TPath& second, bool secondAtStart);
// The path closed on itself: its start appended as a line, or the last point snapped onto the
// start when they lie within 0.02.
TPath CloseOnItself(const TPath& path);

// ---- Cutting -------------------------------------------------------------------------------
// The path without its segment k-1 .. k: the head before it (when more than one record) and the
// tail from record k (when more than one record, started at record k).
void CutOutSegment(const TPath& path, int32_t k, TPath& head, TPath& tail);
// The path cut at the foot of the point on segment k-1 .. k; false when the foot lies off the
// segment or the segment has no length. On a 3D segment the cut point keeps its interpolated Z.
bool CutSegmentAtPoint(const TPath& path, int32_t k, float x, float y, TPath& out);
// A closed contour cut along the line between its nodes i1 < i2 into two closed contours.
TPath CutContourAtNodes(const TPath& path, int32_t i1, int32_t i2);
// Two closed contours joined into one path over the bridge between node n1 of the first and
// node n2 of the second, travelled both ways.
TPath BridgeContours(const TPath& first, int32_t n1, const TPath& second, int32_t n2);
// The records with a new path started after every cut node: a line node that the test chooses
// and that is not the last of its path. Records of every kind are kept; an op-12 node starts the
// new path with its depth.
TPath SplitAtChosenNodes(const TPath& records, const std::function<bool(int32_t)>& cut);
// The [start, end) of the path whose segment lies nearest to the point; false when none.
bool NearestPathBySegment(const TPath& records, const TH2RRecord& point, int32_t& start,
                          int32_t& end);

// ---- Joining and extending by a line ---------------------------------------------------------
// The [start, end) of the path (its move and every record up to the next move) whose first or
// last point lies nearest to the point and closer than the limit; atStart tells which end.
bool NearestPathEnd(const TPath& records, const TH2RRecord& point, float limit, int32_t& start,
                    int32_t& end, bool& atStart);
// Moves that path from the layer file to the end of the target file; false when none was found
// or a write failed (message 8; the layer as it was).
bool TakeNearestPath(std::string_view layer, std::string_view target, const TH2RRecord& point,
                     bool& atStart, float limit);

// ---- The commands --------------------------------------------------------------------------
void SetPathStart();                        // 607
void ClosePathCommand();                    // 610
void JoinPaths();                           // 629
void ReverseSelection();                    // 55 (edit dispatcher)
void DeleteSegment();                       // 619
void SplitSegmentAtPoint();                 // 621
void CutContour();                          // 631
void SplitAtNodes();                        // 639
void DeleteNearestPath(const Str255& file); // 640
void JoinPathsWithLine();                   // 637
void ExtendPathWithLine();                  // 638

} // namespace vumo
