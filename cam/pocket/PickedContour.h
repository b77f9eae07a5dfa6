// A path of a layer picked by a click for a rebuild in place: the path nearest to the point is
// taken out of the layer's records, and with it, when it stands behind a tool block, the whole
// block (its head, its other records, its end record). Written back, the layer keeps its other
// records in order and gets at its end the block head with the count and bounds of what now
// follows it, the block's other records, the rebuilt path and the block's end record.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TPickedContour {
    std::vector<TVectorRecord> rest;   // the layer without what was taken
    std::vector<TVectorRecord> head;   // the twelve records of the path's tool block, if any
    std::vector<TVectorRecord> others; // the block's records in front of and behind the path
    std::vector<TVectorRecord> path;   // the picked path as stored, with its feed records
    std::vector<TVectorRecord> points; // its move and lines alone
    int32_t segmentEnd = 0;            // the nearest segment runs from points[i - 1] to points[i]
    bool InBlock() const { return !head.empty(); }
};

// A path starts at a move and goes on through lines, 3D lines and feed records. False when no
// segment of a path lies within the distance of the point.
bool PickContour(const std::vector<TVectorRecord>& layer, float x, float y, float maxDistance,
                 TPickedContour& pick);

// The layer's records with the path replaced by the given one (the picked path itself gives it
// back unchanged), at the layer's end.
std::vector<TVectorRecord> LayerWithPath(const TPickedContour& pick,
                                         const std::vector<TVectorRecord>& path);

// Every tool block of the records from the index on (twelve head records up to its op-9 end
// record) gets the count of what stands in it and, when asked, its bounds.
void PatchBlockHeads(std::vector<TVectorRecord>& records, size_t from, bool bounds);

// The tool of the picked path's block (the default tool without a block).
TToolRecord PickedBlockTool(const TPickedContour& pick);

// Whether the move and lines form a closed path (first and last point within 0.001).
bool IsClosedContour(const std::vector<TVectorRecord>& points);

} // namespace vumo
