// Node edits of the active layer: deleting, moving and deepening the node nearest to a click or
// every node inside a dragged window, inserting a node into a segment, and aligning nodes on a
// line. The record-level edits are functions on paths; the commands pick and write back.
#pragma once

#include "construct/EditCommon.h"

#include <cstdint>
#include <functional>

namespace vumo {

// ---- Deleting ------------------------------------------------------------------------------
// Removes node k of one path; false when the path is too short to keep (it is dropped). A removed
// start hands the start (and its link) to the next node; a closed path stays closed when its
// closing node goes.
bool DeleteNodeAt(TPath& path, int32_t k);
// Every node inside the window leaves the paths; each path that loses its start starts again at
// its first remaining node, so no path is joined to the one before it. Records of other kinds and
// paths left with a single node are dropped.
TPath DeleteNodesInWindow(const TPath& records, const TH2RRecord (&window)[2]);

// ---- Moving --------------------------------------------------------------------------------
// The node and its neighbours as the rubber band shows them (one or two neighbours).
TPath NodeNeighbours(const TPath& path, int32_t k);
// Moves node k to the record's X and Y (an op-12 node also takes its Z); the closing node of a
// closed path carries the start with it.
void MoveNodeAt(TPath& path, int32_t k, const TVectorRecord& to);
// The first record inside the window (borders included), or the point 0,0.
TVectorRecord WindowReference(const TPath& records, const TH2RRecord (&window)[2]);
// Shifts every point record (ops 10, 11, 12, 27) inside the window.
void ShiftNodesInWindow(TPath& records, const TH2RRecord (&window)[2], float dx, float dy);

// ---- Depth ---------------------------------------------------------------------------------
// Makes the nodes that the test chooses (by index in records) op-12 points with the depth; a
// chosen start passes its depth to the point at the start (inserted when missing), a chosen
// node right after a start gets a copy of the start as a line in front of it, and the closing
// node of a closed path takes the start along.
void SetNodesDepth(TPath& records, const std::function<bool(int32_t)>& chosen, float z);

// ---- Inserting and aligning --------------------------------------------------------------------
// Inserts the point before record k (the end of the segment k-1 .. k); between two op-12 records
// it becomes an op-12 point whose Z is interpolated by distance, else a line with Z 0.
void InsertNodeAt(TPath& path, int32_t k, float x, float y);
// The foot of the perpendicular from the point onto the line through a and b (the point itself
// when the line has no length).
TVectorRecord ProjectOntoLine(const TVectorRecord& p, const TVectorRecord& a,
                              const TVectorRecord& b);
// Projects record k of the records onto the line; a path start whose path ends exactly on its old
// point takes that end along.
void ProjectNodeOnto(TPath& records, int32_t k, const TVectorRecord& a, const TVectorRecord& b);

// ---- The commands --------------------------------------------------------------------------
void DeleteNodes();      // 613
void MoveNodes();        // 618
void SetNodeDepth();     // 627
void InsertNode();       // 617
void AlignNodesOnLine(); // 612

} // namespace vumo
