/*
 * Finds the path nearest to a point in a layer's records and splits the layer around it, so that
 * the path can be replaced and the layer put together again. The split keeps the records outside
 * the path's tool block, the block's head and its other paths apart. Reassembly puts the path last
 * in its block and the block last in the layer, then brings the block's head up to date. Outside a
 * block the path simply goes to the end.
 */
#include "cam/pocket/PickedContour.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vumo {

namespace {

bool IsPathLine(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}
// Records that belong to the path in front of them.
bool ContinuesPath(uint8_t op) {
    return IsPathLine(op) || op == OpTool7;
}
// The length test comes first so that the look at the fifth record stays within the data. An
// extents record without a tool record there does not open a block.
bool IsBlockStart(const std::vector<TVectorRecord>& v, size_t k) {
    return v[k].Op == OpExtentsMin && k + kToolBlockHead <= v.size() && v[k + 4].Op == OpTool1;
}

// The foot of the perpendicular is held to the segment: for (0,0) to (10,0) and the point (13,4),
// t is 1.3, becomes 1, and the distance is 5. A segment of no length is measured from its start.
double SegmentDistance(const TVectorRecord& a, const TVectorRecord& b, double x, double y) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.X + t * dx - x, a.Y + t * dy - y);
}

} // namespace

bool IsClosedContour(const std::vector<TVectorRecord>& p) {
    return p.size() >= 3 && std::fabs(p.front().X - p.back().X) <= 0.001f &&
           std::fabs(p.front().Y - p.back().Y) <= 0.001f;
}

bool PickContour(const std::vector<TVectorRecord>& v, float x, float y, float maxDistance,
                 TPickedContour& pick) {
    pick = TPickedContour{};
    // The comparison is strict, so a path exactly at the maximum distance is not picked, and of
    // two equally near segments the first in the layer wins.
    double best = maxDistance;
    size_t hitStart = 0, hitEnd = 0, blockStart = 0, blockEnd = 0;
    int32_t hitSegment = -1;
    bool hitInBlock = false;
    size_t openBlock = SIZE_MAX; // the start of the block the records stand in
    for (size_t k = 0; k < v.size();) {
        if (IsBlockStart(v, k)) {
            openBlock = k;
            // The head is stepped over as a whole, so none of its records is taken for a path.
            k += kToolBlockHead;
            continue;
        }
        if (v[k].Op == OpToolEnd) {
            openBlock = SIZE_MAX;
            ++k;
            continue;
        }
        if (v[k].Op != OpMove) {
            ++k;
            continue;
        }
        size_t end = k + 1;
        while (end < v.size() && ContinuesPath(v[end].Op)) ++end;
        // Counts lines but not feeds, which makes it an index into the points collected below. For
        // move, line, feed, line a hit on the last segment gives 2, and the points are 0, 1 and 2.
        int32_t vertex = 0;
        const TVectorRecord* previous = &v[k];
        for (size_t j = k + 1; j < end; ++j) {
            if (!IsPathLine(v[j].Op)) continue;
            ++vertex;
            const double d = SegmentDistance(*previous, v[j], x, y);
            if (d < best) {
                best = d, hitStart = k, hitEnd = end, hitSegment = vertex;
                hitInBlock = openBlock != SIZE_MAX;
                blockStart = openBlock;
            }
            previous = &v[j];
        }
        k = end;
    }
    if (hitSegment < 0) return false;
    if (hitInBlock) {
        // The block ends at its end record, at the next block's start or at the end of the data.
        // An end record is left out of every part, because LayerWithPath writes a new one.
        blockEnd = hitEnd;
        while (blockEnd < v.size() && v[blockEnd].Op != OpToolEnd && !IsBlockStart(v, blockEnd))
            ++blockEnd;
        pick.rest.assign(v.begin(), v.begin() + static_cast<long>(blockStart));
        const size_t after =
            blockEnd < v.size() && v[blockEnd].Op == OpToolEnd ? blockEnd + 1 : blockEnd;
        pick.rest.insert(pick.rest.end(), v.begin() + static_cast<long>(after), v.end());
        pick.head.assign(v.begin() + static_cast<long>(blockStart),
                         v.begin() + static_cast<long>(blockStart + kToolBlockHead));
        pick.others.assign(v.begin() + static_cast<long>(blockStart + kToolBlockHead),
                           v.begin() + static_cast<long>(hitStart));
        pick.others.insert(pick.others.end(), v.begin() + static_cast<long>(hitEnd),
                           v.begin() + static_cast<long>(blockEnd));
    } else {
        pick.rest.assign(v.begin(), v.begin() + static_cast<long>(hitStart));
        pick.rest.insert(pick.rest.end(), v.begin() + static_cast<long>(hitEnd), v.end());
    }
    pick.path.assign(v.begin() + static_cast<long>(hitStart),
                     v.begin() + static_cast<long>(hitEnd));
    for (const TVectorRecord& r : pick.path)
        if (r.Op == OpMove || IsPathLine(r.Op)) pick.points.push_back(r);
    pick.segmentEnd = hitSegment;
    return true;
}

std::vector<TVectorRecord> LayerWithPath(const TPickedContour& pick,
                                         const std::vector<TVectorRecord>& path) {
    std::vector<TVectorRecord> out = pick.rest;
    if (!pick.InBlock()) {
        out.insert(out.end(), path.begin(), path.end());
        return out;
    }
    // The head lands at index rest.size(), so patching from there leaves the blocks in front of it
    // untouched.
    out.insert(out.end(), pick.head.begin(), pick.head.end());
    out.insert(out.end(), pick.others.begin(), pick.others.end());
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(TVectorRecord{OpToolEnd, 0, 0, 0});
    // The block's count and bounds follow what now stands in it.
    PatchBlockHeads(out, pick.rest.size(), true);
    return out;
}

void PatchBlockHeads(std::vector<TVectorRecord>& v, size_t from, bool bounds) {
    for (size_t k = from; k < v.size(); ++k) {
        if (!IsBlockStart(v, k)) continue;
        size_t e = k + kToolBlockHead;
        while (e < v.size() && v[e].Op != OpToolEnd && !IsBlockStart(v, e)) ++e;
        // A block without an end record keeps its head unchanged.
        if (e >= v.size() || v[e].Op != OpToolEnd) continue;
        // The bounds start inverted, so x0 is still above x1 if the block holds no vertex, and
        // they are then set to 0.
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (size_t j = k + kToolBlockHead; j < e; ++j)
            if (v[j].Op == OpMove || IsPathLine(v[j].Op))
                x0 = std::min(x0, +v[j].X), y0 = std::min(y0, +v[j].Y), x1 = std::max(x1, +v[j].X),
                y1 = std::max(y1, +v[j].Y);
        if (x0 > x1) x0 = y0 = x1 = y1 = 0;
        // The count takes in the head and the end record: a head at 10 and an end record at 40
        // give 31.
        SetRecordZInt(v[k], static_cast<int32_t>(e - k + 1));
        if (bounds) {
            v[k].X = x0, v[k].Y = y0;
            v[k + 1].X = x1, v[k + 1].Y = y1, v[k + 1].Z = x0;
            v[k + 3].Y = y0;
        }
        // Goes on behind the end record of the block just handled.
        k = e;
    }
}

TToolRecord PickedBlockTool(const TPickedContour& pick) {
    TToolRecord tool{};
    TToolBlock block{};
    // At most 12 records are copied into the block. A pick outside a block has an empty head, so
    // callers ask InBlock first.
    for (size_t k = 0; k < pick.head.size() && k < 12; ++k) block.Rec[k] = pick.head[k];
    ToolFromBlock(block, tool);
    return tool;
}

} // namespace vumo
