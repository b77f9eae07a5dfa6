/*
 * Puts a holding tab on the last stretch of a contour by lifting its end, or marks the tab's place
 * with a thin outline. The tool and the wanted width and height first become a tab length and
 * depth, and the contour is then checked against that length. The lift works at the end of a
 * record run, so a tab at a picked place needs the contour restarted there first, while the other
 * two lifting routes take the path as it stands. An end that already holds a 3D line is refused
 * and comes back without a new tab. The outline route lifts nothing: it cuts out the stretch
 * around the point and offsets it twice.
 */
#include "cam/pocket/HoldingTabs.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "kernel/features/FeaturePaths.h"
#include "kernel/paths/OpenOffset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo {

namespace {

bool IsVertex(uint8_t op) {
    return op == OpMove || op == OpLine || op == OpLine3D;
}

double Length(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// Whether the last length of the points (the stretch a tab would take, with the point where it
// begins) already runs at depth: an earlier tab stands there.
bool EndAlreadyRaised(const std::vector<TVectorRecord>& p, double length) {
    // Walks back from the last point, testing each point before its segment is added, so the point
    // where the tab would begin is tested too. With length 10 and last segments of 4 each, the
    // points at 0, 4, 8 and 12 are tested and the walk stops there. The 0.01 slack lets a point at
    // 9.995 count as the beginning, so a 3D line further back does not refuse the tab.
    double walked = 0;
    for (size_t k = p.size(); k-- > 0;) {
        if (p[k].Op == OpLine3D) return true;
        if (k == 0 || walked >= length - 0.01) return false;
        walked += Length(p[k - 1], p[k]);
    }
    return false;
}

// The tab lifted on a path that may hold feed records between its points: the lift works on the
// points alone, and each feed record goes back behind the point it stood behind.
std::vector<TVectorRecord> RaiseKeepingFeeds(const std::vector<TVectorRecord>& path,
                                             const TTabValues& v, bool& refused) {
    std::vector<TVectorRecord> points;
    // A feed in front of the first point gets index 0 and so ends up behind that point.
    std::vector<std::pair<size_t, TVectorRecord>> feeds; // behind point index
    for (const TVectorRecord& r : path) {
        if (IsVertex(r.Op))
            points.push_back(r);
        else
            feeds.emplace_back(points.empty() ? 0 : points.size() - 1, r);
    }
    std::vector<TVectorRecord> raised = points;
    refused = EndAlreadyRaised(points, v.Length);
    if (!refused) RaisePathEnd(raised, refused, v.Depth, v.Length);
    // A refusal hands back the path with its feeds untouched, and whatever the lift did to the
    // copy is dropped.
    if (refused || feeds.empty()) return refused ? path : raised;
    // The points up to the first changed record keep their index; the ones behind it moved by the
    // number of points the lift added. With 5 points grown to 8 and the first 3 unchanged, a feed
    // behind point 1 stays at 1 and one behind point 4 goes behind point 7.
    size_t same = 0;
    while (same < points.size() && same < raised.size() &&
           std::memcmp(&points[same], &raised[same], sizeof(TVectorRecord)) == 0)
        ++same;
    const size_t grown = raised.size() - points.size();
    std::vector<TVectorRecord> out;
    size_t f = 0;
    for (size_t k = 0; k < raised.size(); ++k) {
        out.push_back(raised[k]);
        while (f < feeds.size()) {
            const size_t at = feeds[f].first < same ? feeds[f].first : feeds[f].first + grown;
            if (at != k) break;
            out.push_back(feeds[f++].second);
        }
    }
    while (f < feeds.size()) out.push_back(feeds[f++].second);
    return out;
}

} // namespace

bool HoldingTabValues(const TToolRecord& tool, float width, float height, TTabValues& v) {
    // Both values are filled in even when the result is false. A tip radius of 1.5 and a width of
    // 4 give length 7; a depth of 10 and a height of 2 give a tab top at 8. A height of 9.95 fails
    // there, since 10.05 is more than 10.
    v.Length = 2 * tool.FrS + width;
    v.Depth = tool.FEt - height;
    return tool.WSt != 0 && height + 0.1f <= tool.FEt && tool.FrS >= 0.01f;
}

int16_t CheckTabContour(const std::vector<TVectorRecord>& p, float length) {
    double total = 0;
    for (size_t k = 1; k < p.size(); ++k)
        if (p[k].Op == OpLine || p[k].Op == OpLine3D) total += Length(p[k - 1], p[k]);
    // The length comes first, so a contour both too short and open reports 2361. For a tab length
    // of 7 a contour of exactly 35 is still refused.
    if (!(total > 5.0 * length)) return 2361;
    if (p.size() < 2 || std::fabs(p.front().X - p.back().X) > 0.001f ||
        std::fabs(p.front().Y - p.back().Y) > 0.001f)
        return 1508;
    return 0;
}

std::vector<TVectorRecord> TabBeforePickedPoint(const std::vector<TVectorRecord>& p, int32_t i,
                                                float px, float py, float cutDepth,
                                                const TTabValues& v, bool& refused) {
    // An index outside 1 to n - 1 has no segment ending there and gives an empty result, with
    // refused left false.
    refused = false;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 2 || i < 1 || i >= n) return {};
    // Plain lines lose their Z, while 3D lines keep theirs unless it is negative.
    const auto copy = [](TVectorRecord r) {
        if (r.Op == OpLine) r.Z = 0;
        if (r.Z < 0) r.Z = 0;
        return r;
    };
    // The new order is P, the points from i to the end, points 1 to i - 1, and P again. Record 0
    // is left out because on a closed contour it repeats the last one. With five records and i = 2
    // this gives P, 2, 3, 4, 1, P.
    std::vector<TVectorRecord> a = {TVectorRecord{OpMove, px, py, 0.0f}};
    for (int32_t k = i; k < n; ++k) a.push_back(copy(p[static_cast<size_t>(k)]));
    // A 3D end above the cutting depth is brought down before the run goes on from the start.
    if (p.back().Op == OpLine3D && p.back().Z < cutDepth - 0.001f)
        a.push_back(TVectorRecord{OpLine, p.back().X, p.back().Y, 0.0f});
    for (int32_t k = 1; k < i; ++k) a.push_back(copy(p[static_cast<size_t>(k)]));
    a.push_back(TVectorRecord{OpLine, px, py, 0.0f});
    std::vector<TVectorRecord> raised = a;
    refused = EndAlreadyRaised(a, v.Length);
    if (!refused) RaisePathEnd(raised, refused, v.Depth, v.Length);
    return refused ? a : raised;
}

std::vector<TVectorRecord> TabAtContourEnd(const std::vector<TVectorRecord>& path,
                                           const TTabValues& v, bool& refused) {
    // Z is cleared on a copy before the lift, so the path given back on a refusal has its plain
    // lines at 0 as well.
    std::vector<TVectorRecord> a = path;
    for (TVectorRecord& r : a)
        if (r.Op == OpLine) r.Z = 0;
    return RaiseKeepingFeeds(a, v, refused);
}

std::vector<TVectorRecord> TabStretch(const std::vector<TVectorRecord>& p, int32_t i, float px,
                                      float py, float length) {
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 3 || i < 1 || i >= n || !(length > 0)) return {};
    const double half = length / 2.0;
    // Backwards from P through A (record i - 1) and the records before it, wrapping from record
    // 1 to the last record.
    std::vector<TVectorRecord> back;
    double walked = 0;
    TVectorRecord at{OpLine, px, py, 0};
    int32_t k = i - 1;
    // The guard ends the walk after n + 1 steps when half the tab is longer than the contour can
    // supply.
    for (int32_t guard = 0; guard <= n; ++guard) {
        const TVectorRecord& next = p[static_cast<size_t>(k)];
        const double seg = Length(at, next);
        if (walked + seg >= half) {
            // The end point is interpolated on the segment that reaches the half length. With half
            // 4, P 3 away from A and the next segment 10 long, t is (4 - 3) / 10, a tenth of the
            // way along it. A segment of no length gives t = 0 instead of a division by zero.
            const double t = seg > 0 ? (half - walked) / seg : 0;
            back.push_back(TVectorRecord{OpLine, static_cast<float>(at.X + t * (next.X - at.X)),
                                         static_cast<float>(at.Y + t * (next.Y - at.Y)), 0});
            break;
        }
        walked += seg;
        back.push_back(TVectorRecord{OpLine, next.X, next.Y, 0});
        at = next;
        // Records 0 and n - 1 are the same place, so only one of them is visited per round: 1 is
        // followed by n - 1, but a walk that began at 0 goes on to n - 2.
        k = k > 1 ? k - 1 : (k == 1 ? n - 1 : n - 2);
    }
    std::vector<TVectorRecord> forward;
    walked = 0;
    at = TVectorRecord{OpLine, px, py, 0};
    k = i;
    for (int32_t guard = 0; guard <= n; ++guard) {
        const TVectorRecord& next = p[static_cast<size_t>(k)];
        const double seg = Length(at, next);
        if (walked + seg >= half) {
            const double t = seg > 0 ? (half - walked) / seg : 0;
            forward.push_back(TVectorRecord{OpLine, static_cast<float>(at.X + t * (next.X - at.X)),
                                            static_cast<float>(at.Y + t * (next.Y - at.Y)), 0});
            break;
        }
        walked += seg;
        forward.push_back(TVectorRecord{OpLine, next.X, next.Y, 0});
        at = next;
        // Forwards the wrap goes from the last record to 1, again passing over the repeated record
        // 0.
        k = k + 1 < n ? k + 1 : 1;
    }
    // The backward half was collected from P outwards; reversed, it leads up to P and the forward
    // half follows on.
    std::vector<TVectorRecord> out(back.rbegin(), back.rend());
    if (out.empty()) return {};
    out.front().Op = OpMove;
    out.push_back(TVectorRecord{OpLine, px, py, 0});
    out.insert(out.end(), forward.begin(), forward.end());
    // Points that coincide (P on a vertex) are kept once.
    std::vector<TVectorRecord> clean = {out.front()};
    for (size_t m = 1; m < out.size(); ++m)
        if (Length(clean.back(), out[m]) > 1e-6) clean.push_back(out[m]);
    return clean;
}

std::vector<TVectorRecord> TabOutline(const std::vector<TVectorRecord>& stretch,
                                      const TToolRecord& tool, float height) {
    if (stretch.size() < 2) return {};
    const double w = 2 * TToolShape::Of(tool).FlankHalfWidth(tool.FEt - height);
    // The second offset lies 0.02 beyond the first. Joined backwards behind it and closed to its
    // first point, the two make one thin ring. If either offset gives nothing, there is no
    // outline.
    const TPath first = OffsetPathArrayInSteps(stretch, 0, static_cast<float>(-w));
    const TPath second = OffsetPathArrayInSteps(stretch, 0, static_cast<float>(-(w + 0.02)));
    if (first.empty() || second.empty()) return {};
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : first)
        out.push_back({out.empty() ? OpMove : OpLine, r.X, r.Y, 0});
    for (auto r = second.rbegin(); r != second.rend(); ++r) out.push_back({OpLine, r->X, r->Y, 0});
    out.push_back({OpLine, first.front().X, first.front().Y, 0});
    return out;
}

std::vector<TVectorRecord> TabsOnEveryPath(const std::vector<TVectorRecord>& layer,
                                           const TToolRecord& layerTool, bool withBlocks,
                                           float width, float height, int32_t& refusals) {
    refusals = 0;
    TToolRecord tool{};
    if (withBlocks)
        InitToolRecord(tool, 0);
    else
        tool = layerTool;
    std::vector<TVectorRecord> out, path;
    // Closes the path collected so far, lifts its end with the tool valid at that moment and
    // appends it. Without an open path it does nothing, so it can be called at every boundary.
    const auto finish = [&] {
        if (path.empty()) return;
        TTabValues v;
        HoldingTabValues(tool, width, height, v);
        bool refused = false;
        const std::vector<TVectorRecord> done = RaiseKeepingFeeds(path, v, refused);
        if (refused) ++refusals;
        out.insert(out.end(), done.begin(), done.end());
        path.clear();
    };
    for (const TVectorRecord& r : layer) {
        switch (r.Op) {
        case OpMove:
            // A move ends the previous path and starts the next, so two paths in a row need no
            // record between them.
            finish();
            path.push_back(r);
            break;
        case OpLine:
            path.push_back(TVectorRecord{OpLine, r.X, r.Y, 0.0f});
            break;
        case OpLine3D:
            path.push_back(r);
            break;
        case OpTool7:
            // A feed inside a path stays where it stands in it.
            if (!path.empty()) {
                path.push_back(r);
                break;
            }
            if (withBlocks) ApplyToolBlockRecord(r, tool);
            out.push_back(r);
            break;
        default:
            // The open path must be finished before the record changes the tool, or it would get
            // the tab of the following block's tool.
            finish();
            if (withBlocks && r.Op >= OpTool1 && r.Op <= OpTool8) ApplyToolBlockRecord(r, tool);
            out.push_back(r);
            break;
        }
    }
    // The last path has no record behind it that would close it.
    finish();
    return out;
}

} // namespace vumo
