// The hatch engine's connection of the lines of one band into zig-zag paths: from the end of a
// line to the nearest start of a later line close below or above it, along a straight connector
// that crosses no edge of the band, or along the line first and then across.
#include "kernel/hatch/HatchEngine_internal.h"
#include "platform/HGRAF.h"

#include <algorithm>
#include <numeric>

namespace vumo::hatch {

namespace {

struct TSegment {
    double Sx, Sy, Ex, Ey;
};

// Whether the connector p -> q crosses an edge between two consecutive points of the band (the
// jump from one contour to the next included).
bool ConnectorCrosses(const std::vector<TBandPoint>& band, const TEdgeRows& rows, double px,
                      double py, double qx, double qy) {
    const double lo = std::min(py, qy), hi = std::max(py, qy);
    bool crosses = false;
    const double dx = qx - px, dy = qy - py;
    rows.ForRange(lo, hi, [&](int32_t i) {
        if (crosses) return;
        const TBandPoint &a = band[i - 1], &b = band[i];
        if ((a.Y > hi && b.Y > hi) || (a.Y < lo && b.Y < lo)) return;
        const double ex = b.X - a.X, ey = b.Y - a.Y;
        const double den = dx * ey - dy * ex;
        if (den == 0) return;
        const double wx = a.X - px, wy = a.Y - py;
        const double t = (wx * ey - wy * ex) / den; // along the connector
        const double u = (wx * dy - wy * dx) / den; // along the edge
        if (t >= -0.0001 && t <= 0.9999 && u >= -0.0001 && u <= 0.9999) crosses = true;
    });
    return crosses;
}

} // namespace

void ConnectBandLines(const std::vector<TH2RRecord>& recs, const std::vector<TBandPoint>& band,
                      const TEdgeRows& rows, double spacing, TOutput& out, uint8_t& err,
                      TProgress& progress) {
    std::vector<TSegment> segs;
    for (size_t k = 1; k < recs.size(); ++k)
        if (recs[k].Op == OpLine)
            segs.push_back({recs[k - 1].X, recs[k - 1].Y, recs[k].X, recs[k].Y});
    if (static_cast<int64_t>(segs.size()) > kHatchMaxConnectLines) {
        err = HatchTooManyLines;
        return;
    }
    const double height = 1.9 * spacing;
    const double radius2 = 36.0 * spacing * 36.0 * spacing;
    // The segments by the height of their start, for the search window.
    std::vector<int32_t> byY(segs.size());
    std::iota(byY.begin(), byY.end(), 0);
    std::stable_sort(byY.begin(), byY.end(),
                     [&](int32_t a, int32_t b) { return segs[a].Sy < segs[b].Sy; });
    std::vector<uint8_t> used(segs.size(), 0);
    for (size_t first = 0; first < segs.size() && err == HatchOk; ++first) {
        if (used[first]) continue;
        used[first] = 1;
        size_t cur = first;
        out.Emit(OpMove, segs[cur].Sx, segs[cur].Sy);
        out.Emit(OpLine, segs[cur].Ex, segs[cur].Ey);
        for (;;) {
            const TSegment& c = segs[cur];
            // The nearest free start within the window, below the connect radius.
            auto it = std::upper_bound(byY.begin(), byY.end(), c.Ey - height,
                                       [&](double y, int32_t s) { return y < segs[s].Sy; });
            int64_t best = -1;
            double bestD2 = radius2;
            for (; it != byY.end() && segs[*it].Sy < c.Ey + height; ++it) {
                const int32_t j = *it;
                if (used[j] || !(segs[j].Sy > c.Ey - height)) continue;
                const double d2 = (segs[j].Sx - c.Ex) * (segs[j].Sx - c.Ex) +
                                  (segs[j].Sy - c.Ey) * (segs[j].Sy - c.Ey);
                if (d2 < bestD2 || (d2 == bestD2 && best >= 0 && j < best)) bestD2 = d2, best = j;
            }
            if (best < 0) break;
            const TSegment& n = segs[best];
            if (!ConnectorCrosses(band, rows, c.Ex, c.Ey, n.Sx, n.Sy)) {
                out.Emit(OpLine, n.Sx, n.Sy);
            } else if (n.Sx >= std::min(c.Sx, c.Ex) && n.Sx <= std::max(c.Sx, c.Ex) &&
                       !ConnectorCrosses(band, rows, n.Sx, c.Ey, n.Sx, n.Sy)) {
                // Along the line just cut, then across.
                out.Emit(OpLine, n.Sx, c.Ey);
                out.Emit(OpLine, n.Sx, n.Sy);
            } else {
                break;
            }
            out.Emit(OpLine, n.Ex, n.Ey);
            used[best] = 1;
            cur = static_cast<size_t>(best);
            if (progress.Cancelled()) {
                err = HatchCancelled;
                break;
            }
        }
        if (err == HatchOk && progress.Cancelled()) err = HatchCancelled;
    }
}

} // namespace vumo::hatch
