// The record-level path edits: restarting, closing, reversing and joining paths, cutting them
// apart, and finding the path nearest to a point by its segments or its ends.
#include "construct/PathEdit.h"

#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/PathSearch.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

// ---- Start, closing, joining, reversing ------------------------------------------------------

TPath RestartClosedPath(const TPath& path, int32_t k) {
    const auto last = static_cast<int32_t>(path.size()) - 1;
    if (k <= 0 || k > last) return path;
    TPath out;
    AppendStart(out, path[static_cast<size_t>(k)], path[0].Z);
    for (int32_t i = k + 1; i <= last; ++i) out.push_back(path[static_cast<size_t>(i)]);
    // Record 0 is left out because the last record already stands on the same point. With records
    // 0 to 4 and k = 2 the order becomes 2, 3, 4, 1, 2, so the path still ends on its start.
    for (int32_t i = 1; i <= k; ++i) out.push_back(path[static_cast<size_t>(i)]);
    return out;
}

bool ClosePathRecords(TPath& path) {
    if (path.size() <= 2) return false;
    const TVectorRecord& s = path.front();
    const TVectorRecord& e = path.back();
    // The compare is exact, so even a gap of 0.0001 gets its own closing segment; CloseOnItself
    // snaps small gaps instead.
    if (e.X == s.X && e.Y == s.Y) return false;
    // A start with its depth point closes at that depth.
    if (path[1].Op == OpLine3D && path[1].X == s.X && path[1].Y == s.Y)
        path.push_back(path[1]);
    else
        path.push_back(TVectorRecord{OpLine, s.X, s.Y, 0.0f});
    return true;
}

TPath ReversedPath(const TPath& path) {
    TPath out = path;
    if (out.empty()) return out;
    const bool fromStart = out.front().Op == OpMove;
    ReversePathInMemory(out.data(), static_cast<int32_t>(out.size()), -1);
    if (fromStart && out.size() > 1) out.back().Z = 0.0f; // the old start's link stays behind
    return out;
}

TPath JoinLeadFollow(const TPath& lead, const TPath& follow) {
    TPath out = lead;
    if (follow.empty()) return out;
    const float gap = lead.empty() ? 1.0f : DistanceXY(lead.back(), follow.front());
    if (gap > 0.02f) out.push_back(AsLine(follow.front()));
    // The first record of the following path is dropped in both cases: it was added as a line
    // above, or the lead's last point stands in for it. A gap of 0.015 therefore adds no tiny
    // segment.
    out.insert(out.end(), follow.begin() + 1, follow.end());
    return out;
}

TPath JoinPathPair(const TPath& first, bool firstAtStart, const TPath& second, bool secondAtStart) {
    TPath other = second;
    bool otherAtStart = secondAtStart;
    // Only the second path is ever turned. With both picked at their starts, the turned path ends
    // at the joint and leads; with both picked at their ends, it begins at the joint and follows.
    if (firstAtStart == secondAtStart) {
        other = ReversedPath(second);
        otherAtStart = !secondAtStart;
    }
    // The path whose end is the joint goes first.
    if (otherAtStart) return JoinLeadFollow(first, other);
    return JoinLeadFollow(other, first);
}

TPath CloseOnItself(const TPath& path) {
    TPath out = path;
    if (out.size() < 2) return out;
    const TVectorRecord start = AsLine(out.front());
    if (DistanceXY(out.back(), start) > 0.02f)
        out.push_back(start);
    else
        out.back() = start;
    return out;
}

// ---- Cutting -------------------------------------------------------------------------------

void CutOutSegment(const TPath& path, int32_t k, TPath& head, TPath& tail) {
    head.clear();
    tail.clear();
    const auto n = static_cast<int32_t>(path.size());
    if (k < 1 || k >= n) return;
    // A piece needs two records to hold a segment. With n = 5 and k = 2 the head is records 0, 1
    // and the tail 2, 3, 4; with k = 1 the head would be a lone start and stays empty.
    if (k > 1) head.assign(path.begin(), path.begin() + k);
    if (n - k > 1) {
        AppendStart(tail, path[static_cast<size_t>(k)], 0.0f);
        tail.insert(tail.end(), path.begin() + k + 1, path.end());
    }
}

bool CutSegmentAtPoint(const TPath& path, int32_t k, float x, float y, TPath& out) {
    const auto n = static_cast<int32_t>(path.size());
    if (k < 1 || k >= n) return false;
    const TVectorRecord& a = path[static_cast<size_t>(k - 1)];
    const TVectorRecord& b = path[static_cast<size_t>(k)];
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double l2 = dx * dx + dy * dy;
    if (l2 <= 0) return false;
    // t is the foot's share of the way from a to b: for a = (0, 0), b = (10, 0) and the point (4,
    // 3) it is 40 / 100 = 0.4, so the cut falls on (4, 0).
    const double t =
        ((x - static_cast<double>(a.X)) * dx + (y - static_cast<double>(a.Y)) * dy) / l2;
    if (t < 0 || t > 1) return false;
    const auto fx = static_cast<float>(a.X + t * dx), fy = static_cast<float>(a.Y + t * dy);
    TVectorRecord cut{OpLine, fx, fy, 0.0f};
    if (a.Op == OpLine3D && b.Op == OpLine3D)
        cut = TVectorRecord{OpLine3D, fx, fy, static_cast<float>(a.Z + t * (b.Z - a.Z))};
    out.assign(path.begin(), path.begin() + k);
    // k records come before the cut, so it lands at index k of the result, where
    // SplitSegmentAtPoint reads it for its mark.
    out.push_back(cut);
    AppendStart(out, cut, 0.0f);
    out.push_back(AsLine(path[static_cast<size_t>(k)]));
    out.insert(out.end(), path.begin() + k + 1, path.end());
    return true;
}

TPath CutContourAtNodes(const TPath& path, int32_t i1, int32_t i2) {
    // The line between the nodes belongs to both parts. For records 0 to 4, i1 = 1 and i2 = 3, the
    // first part runs 0, 1, 3, 4 and the second 1, 2, 3, 1. The ranges need i1 < i2, which the
    // caller sees to.
    TPath out(path.begin(), path.begin() + i1 + 1);
    out.insert(out.end(), path.begin() + i2, path.end());
    const TVectorRecord& n1 = path[static_cast<size_t>(i1)];
    AppendStart(out, AsLine(n1), 0.0f);
    out.insert(out.end(), path.begin() + i1 + 1, path.begin() + i2 + 1);
    out.push_back(AsLine(n1));
    return out;
}

TPath BridgeContours(const TPath& first, int32_t n1, const TPath& second, int32_t n2) {
    const auto last1 = static_cast<int32_t>(first.size()) - 1;
    const auto last2 = static_cast<int32_t>(second.size()) - 1;
    const TVectorRecord joint = AsLine(first[static_cast<size_t>(n1)]);
    TPath out;
    out.push_back(TVectorRecord{OpMove, joint.X, joint.Y, 0.0f});
    auto put = [&](const TPath& p, int32_t from, int32_t to) {
        for (int32_t i = from; i <= to; ++i) out.push_back(AsLine(p[static_cast<size_t>(i)]));
    };
    // The walk round the first contour ends where it began, at n1. With records 0 to 4 and n1 = 2
    // it goes 3, 4, 0, 1, 2; with n1 on the last record it goes straight to record 1.
    if (n1 != last1) {
        put(first, n1 + 1, last1);
        put(first, 0, 0);
    }
    put(first, 1, n1);
    // Going from n1 to n2 makes the bridge. The second contour is then walked back to n2, and the
    // final joint runs the bridge the other way.
    if (n2 != last2) put(second, n2, last2);
    put(second, 0, 0);
    put(second, 1, n2);
    out.push_back(joint);
    return out;
}

TPath SplitAtChosenNodes(const TPath& records, const std::function<bool(int32_t)>& cut) {
    const auto n = static_cast<int32_t>(records.size());
    TPath out;
    out.reserve(records.size() + 16);
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = records[static_cast<size_t>(i)];
        out.push_back(r);
        const bool lastOfPath = i + 1 >= n || records[static_cast<size_t>(i + 1)].Op == OpMove;
        // The test comes last, so it is called only for nodes that can be cut. A test that also
        // draws marks, as in SplitAtNodes, relies on this.
        if (!IsLineOp(r.Op) || lastOfPath || !cut(i)) continue;
        AppendStart(out, r, 0.0f);
    }
    return out;
}

bool NearestPathBySegment(const TPath& v, const TH2RRecord& point, int32_t& start, int32_t& end) {
    const auto n = static_cast<int32_t>(v.size());
    float best = 0;
    int32_t pathStart = -1;
    start = -1;
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = v[static_cast<size_t>(i)];
        if (r.Op == OpMove || r.Op == OpPoint) pathStart = i;
        if (!IsLineOp(r.Op) || i == 0 || pathStart < 0) continue;
        const float d = SegmentDistance(point, v[static_cast<size_t>(i - 1)], r);
        // A negative start means no segment yet, so the first one is taken whatever best holds; on
        // equal distances the earlier path stays.
        if (start < 0 || d < best) {
            best = d;
            start = pathStart;
        }
    }
    if (start < 0) return false;
    end = start + 1;
    while (end < n && IsLineOp(v[static_cast<size_t>(end)].Op)) ++end;
    return true;
}

// ---- Joining and extending by a line ---------------------------------------------------------

bool NearestPathEnd(const TPath& v, const TH2RRecord& point, float limit, int32_t& start,
                    int32_t& end, bool& atStart) {
    const auto n = static_cast<int32_t>(v.size());
    float best = limit;
    start = -1;
    auto consider = [&](const TVectorRecord& r, int32_t s, bool isStart) {
        const float d = static_cast<float>(
            std::hypot(static_cast<double>(point.X) - r.X, static_cast<double>(point.Y) - r.Y));
        if (d < best) {
            best = d;
            start = s;
            atStart = isStart;
        }
    };
    int32_t i = 0;
    while (i < n) {
        if (v[static_cast<size_t>(i)].Op != OpMove) {
            ++i;
            continue;
        }
        int32_t e = i + 1;
        while (e < n && v[static_cast<size_t>(e)].Op != OpMove) ++e;
        // The start counts only when a line follows it, so a lone move is judged by its end alone.
        // On a closed path both ends are equally near, and the strict compare leaves atStart true.
        if (e - i > 1 && IsLineOp(v[static_cast<size_t>(i + 1)].Op))
            consider(v[static_cast<size_t>(i)], i, true);
        consider(v[static_cast<size_t>(e - 1)], i, false);
        i = e;
    }
    if (start < 0) return false;
    end = start + 1;
    while (end < n && v[static_cast<size_t>(end)].Op != OpMove) ++end;
    return true;
}

bool TakeNearestPath(std::string_view layer, std::string_view target, const TH2RRecord& point,
                     bool& atStart, float limit) {
    TPath v;
    if (!LoadRecords(layer, v) || v.empty()) return false;
    int32_t s = 0, e = 0;
    if (!NearestPathEnd(v, point, limit, s, e, atStart)) return false;
    const TPath path(v.begin() + s, v.begin() + e);
    // The target gets its copy before the layer is rewritten, so a failure here leaves the layer
    // file untouched.
    if (!SaveRecords(target, path, true)) {
        ShowErrorByNumber(8);
        return false;
    }
    DrawRecordsInColour(path, 12);
    TPath rest = v;
    rest.erase(rest.begin() + s, rest.begin() + e);
    if (!SaveRecords(layer, rest, false)) {
        SaveRecords(layer, v, false);
        ShowErrorByNumber(8);
        return false;
    }
    return true;
}

} // namespace vumo
