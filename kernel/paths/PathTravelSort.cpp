#include "kernel/paths/PathTravelSort.h"

#include "kernel/paths/SpatialIndex.h"
#include "platform/host/HostMemory.h"
#include "state/ErrorCodes.h"
#include "state/Progress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vumo {

pathsort::TSortPaths pathsort::CollectPaths(const TPath& r, int32_t& head) {
    TSortPaths paths;
    const int32_t n = static_cast<int32_t>(r.size());
    paths.reserve(static_cast<size_t>(std::count_if(
        r.begin(), r.end(), [](const TVectorRecord& rec) { return rec.Op == OpMove; })));
    head = n;
    for (int32_t k = 0; k < n; ++k)
        if (r[k].Op == OpMove) {
            head = k;
            break;
        }
    for (int32_t k = head; k < n;) {
        int32_t e = k + 1;
        while (e < n && r[e].Op != OpMove) ++e;
        if (e - k > 1) {
            TSortPath p{
                k, e - 1, r[k].X, r[k].Y, r[e - 1].X, r[e - 1].Y, {r[k].X, r[k].Y, r[k].X, r[k].Y}};
            for (int32_t i = k; i < e; ++i) {
                if (!IsNodeOp(r[i].Op)) continue;
                p.box[0] = std::min(p.box[0], float(r[i].X)),
                p.box[1] = std::min(p.box[1], float(r[i].Y));
                p.box[2] = std::max(p.box[2], float(r[i].X)),
                p.box[3] = std::max(p.box[3], float(r[i].Y));
            }
            paths.push_back(p);
        }
        k = e;
    }
    return paths;
}

namespace {

using pathsort::CollectPaths;
using pathsort::TSortPath;
using pathsort::TSortPaths;

float OrderTravel(const TSortPaths& p, const std::vector<int32_t>& order) {
    float t = 0;
    for (size_t k = 1; k < order.size(); ++k)
        t += PlaneDistance(p[order[k - 1]].ex, p[order[k - 1]].ey, p[order[k]].sx, p[order[k]].sy);
    return t;
}

TPath Assemble(const TPath& r, int32_t head, const TSortPaths& p,
               const std::vector<int32_t>& order) {
    TPath out;
    host::ReserveLarge(out, r.size());
    out.assign(r.begin(), r.begin() + head);
    for (int32_t i : order)
        out.insert(out.end(), r.begin() + p[i].first, r.begin() + p[i].last + 1);
    return out;
}

constexpr float kNoCandidate = std::numeric_limits<float>::infinity();

// Whether every start and end is a finite number: only then are the starts put in an index.
// Coordinates that are not numbers compare unlike numbers, and such paths take the plain scan.
bool FiniteEnds(const TSortPaths& p, const float box[4]) {
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(box[k])) return false;
    for (const TSortPath& s : p)
        if (!std::isfinite(s.sx) || !std::isfinite(s.sy) || !std::isfinite(s.ex) ||
            !std::isfinite(s.ey))
            return false;
    return true;
}

TNearestPoints StartIndex(const TSortPaths& p) {
    std::vector<TNearestPoints::TPoint> starts(p.size());
    for (size_t i = 0; i < p.size(); ++i) starts[i] = {p[i].sx, p[i].sy};
    return TNearestPoints(starts);
}

// The nearest path start not yet used to (x, y) among those with sx <= maxX and sy >= minY,
// the first in the file among equally near ones; -1 when there is none.
int32_t NearestUnusedScan(const TSortPaths& p, const std::vector<uint8_t>& used, float x, float y,
                          float maxX, float minY) {
    int32_t best = -1;
    float bestD = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (used[i] || p[i].sx > maxX || p[i].sy < minY) continue;
        const float d = PlaneDistance(x, y, p[i].sx, p[i].sy);
        if (best < 0 || d < bestD) best = static_cast<int32_t>(i), bestD = d;
    }
    return best;
}

// The five candidates; each returns its order (empty when cancelled). The two that take starts
// one by one are given the index of the starts (when indexed) to use up.
bool BandOrder(const TSortPaths& p, const float box[4], bool indexed, TProgress& progress,
               TNearestPoints& starts, std::vector<int32_t>& order) {
    const float w = std::max((box[2] - box[0]) / 20, 2.0f);
    const float h = std::max((box[3] - box[1]) / 20, 2.0f);
    std::vector<uint8_t> used(p.size(), 0);
    order.reserve(p.size());
    // A step that does not move the cell (an infinite side, or a cell small beside coordinates
    // far from zero) would visit the same cell, already emptied, for ever: the row or the walk
    // ends there instead.
    for (float cy = box[3]; cy >= box[1]; cy -= h) {
        for (float cx = box[0]; cx <= box[2]; cx += w) {
            for (;;) {
                const int32_t best = indexed ? starts.Nearest(cx, cy, cx + w, cy - h)
                                             : NearestUnusedScan(p, used, cx, cy, cx + w, cy - h);
                if (best < 0) break;
                used[best] = 255;
                if (indexed) starts.Take(best);
                order.push_back(best);
            }
            if (progress.Cancelled()) return false;
            if (cx + w == cx) break;
        }
        if (cy - h == cy) break;
    }
    return true;
}

std::vector<int32_t> SortedBy(const TSortPaths& p, float (*value)(const TSortPath&, const float*),
                              const float box[4]) {
    // Each path's value once, not at every comparison: the same values, so the same order.
    std::vector<float> key(p.size());
    for (size_t i = 0; i < p.size(); ++i) key[i] = value(p[i], box);
    std::vector<int32_t> order(p.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return key[a] < key[b]; });
    return order;
}

bool NearestOrder(const TSortPaths& p, const float box[4], bool indexed, TProgress& progress,
                  TNearestPoints& starts, std::vector<int32_t>& order) {
    std::vector<uint8_t> used(p.size(), 0);
    order.reserve(p.size());
    const float inf = std::numeric_limits<float>::infinity();
    float rx = box[0], ry = box[3];
    for (size_t taken = 0; taken < p.size(); ++taken) {
        const int32_t best =
            indexed ? starts.Nearest(rx, ry) : NearestUnusedScan(p, used, rx, ry, inf, -inf);
        used[best] = 255;
        if (indexed) starts.Take(best);
        order.push_back(best);
        rx = p[best].ex, ry = p[best].ey;
        if ((taken & 63) == 63 && progress.Cancelled()) return false;
    }
    return true;
}

} // namespace

float PresentTravel(const TPath& records) {
    float t = 0;
    for (size_t k = 1; k < records.size(); ++k)
        if (records[k].Op == OpMove)
            t += PlaneDistance(records[k - 1].X, records[k - 1].Y, records[k].X, records[k].Y);
    return t;
}

int16_t SortPathsShortestTravel(TPath& records, TProgress& progress, int* winner) {
    if (winner) *winner = 0;
    if (records.size() < 4) return Code(ErrorCode::SortTooFewRecords);
    int32_t head = 0;
    const TSortPaths p = CollectPaths(records, head);
    if (p.empty()) return Code(ErrorCode::SortTooFewRecords);
    if (static_cast<int32_t>(p.size()) > kSortMaxPaths) return Code(ErrorCode::SortTooManyPaths);
    float box[4] = {p[0].box[0], p[0].box[1], p[0].box[2], p[0].box[3]};
    for (const TSortPath& s : p) {
        box[0] = std::min(box[0], s.box[0]), box[1] = std::min(box[1], s.box[1]);
        box[2] = std::max(box[2], s.box[2]), box[3] = std::max(box[3], s.box[3]);
    }
    progress.Begin(static_cast<int32_t>(p.size()));
    std::vector<int32_t> best;
    float bestTravel = kNoCandidate;
    int bestIndex = 0;
    // A candidate that misses a path can never win: no path is lost.
    auto offer = [&](std::vector<int32_t>&& order, int index) {
        if (order.size() != p.size()) return;
        const float t = OrderTravel(p, order);
        if (t < bestTravel) best = std::move(order), bestTravel = t, bestIndex = index;
    };
    // The index of the starts is built once: the band walk uses up a copy of it.
    const bool indexed = FiniteEnds(p, box);
    TNearestPoints starts = StartIndex(indexed ? p : TSortPaths{});
    std::vector<int32_t> band;
    {
        TNearestPoints copy = starts;
        if (!BandOrder(p, box, indexed, progress, copy, band)) return 1;
    }
    offer(std::move(band), 1);
    offer(SortedBy(
              p, [](const TSortPath& s, const float*) { return s.sy; }, box),
          2);
    offer(SortedBy(
              p, [](const TSortPath& s, const float*) { return s.sx; }, box),
          3);
    offer(SortedBy(
              p,
              [](const TSortPath& s, const float* b) {
                  return PlaneDistance(b[0], b[3], s.sx, s.sy);
              },
              box),
          4);
    std::vector<int32_t> nearest;
    if (!NearestOrder(p, box, indexed, progress, starts, nearest)) return 1;
    offer(std::move(nearest), 5);
    if (best.empty() || PresentTravel(records) < bestTravel) return 0;
    records = Assemble(records, head, p, best);
    if (winner) *winner = bestIndex;
    return 0;
}

} // namespace vumo
