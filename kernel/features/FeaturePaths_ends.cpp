// The builders that change the end of a finished path: the slow-down feed before the end of a
// cut and the raised end of a holding tab.
#include "kernel/features/FeaturePaths.h"

#include "platform/Geometry.h"
#include "platform/HGRAF.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

bool IsPathPoint(const TVectorRecord& r) {
    return r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D;
}

double LengthXY(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// Whether the path is wider and higher than the size, measured along its longest segment.
bool PathExceedsSize(const std::vector<TVectorRecord>& path, float size) {
    double longest = -1, dx = 0, dy = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double l = LengthXY(path[i - 1], path[i]);
        if (l > longest) {
            longest = l;
            dx = static_cast<double>(path[i].X) - path[i - 1].X;
            dy = static_cast<double>(path[i].Y) - path[i - 1].Y;
        }
    }
    const double angle = std::abs(dx) <= 0.0002 ? std::numbers::pi / 2 : std::atan(dy / dx);
    const TVectorRecord centre = path.front();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const TVectorRecord& r : path) {
        if (!IsPathPoint(r)) continue;
        float x = r.X, y = r.Y;
        RotatePoint(x, y, centre, static_cast<float>(-angle));
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Rotation leaves a straight line a hair wide: such a hair is no extent.
    const float least = std::max(size, 0.0002f);
    return least < x1 - x0 && least < y1 - y0;
}

struct TSplit {
    size_t after = 0;      // the records up to this one stay in front
    bool inserted = false; // a new point on the segment behind it
    TVectorRecord point{};
};

// Walks back from the last record over the given XY length. The split lies at a record when the
// length ends within 0.01 of it, else on a new point interpolated on the segment; a path shorter
// than the length splits at its first record. Stops early at a record the test refuses.
template <class Refuse>
TSplit SplitFromEnd(const std::vector<TVectorRecord>& path, double length, Refuse refuse,
                    bool& refused) {
    TSplit s;
    refused = false;
    double sum = 0;
    for (size_t i = path.size() - 1; i > 0; --i) {
        if (refuse(path[i], i)) {
            refused = true;
            return s;
        }
        const TVectorRecord &a = path[i - 1], &b = path[i];
        const double seg = LengthXY(a, b);
        if (sum + seg >= length - 0.01) {
            s.after = i - 1;
            if (std::abs(sum + seg - length) > 0.01 && seg > 0) {
                const double t = (length - sum) / seg; // from b back towards a
                s.inserted = true;
                s.point = MakeRecord(a.Op == OpLine && b.Op == OpLine ? OpLine : OpLine3D,
                                     static_cast<float>(b.X + (a.X - b.X) * t),
                                     static_cast<float>(b.Y + (a.Y - b.Y) * t),
                                     static_cast<float>(b.Z + (a.Z - b.Z) * t));
            }
            return s;
        }
        sum += seg;
    }
    refused = refuse(path.front(), 0);
    return s;
}

} // namespace

void InsertSlowDownFeed(std::vector<TVectorRecord>& path, const TMillFeatureSettings& settings,
                        float offsetValue, float depthValue, float feed, float minimumSize) {
    const float percent = settings.SlowDownFeed, length = settings.SlowDownLength;
    if (feed < 0.01f || length < 0.01f || percent > 99) return;
    if (path.size() <= 1 || !PathExceedsSize(path, std::abs(minimumSize))) return;
    bool refused = false;
    const TSplit s = SplitFromEnd(
        path, length, [](const TVectorRecord&, size_t) { return false; }, refused);
    std::vector<TVectorRecord> result(path.begin(), path.begin() + s.after + 1);
    if (s.inserted) result.push_back(s.point);
    result.push_back(
        MakeRecord(OpTool7, std::max(feed * percent / 100, 0.01f), depthValue, offsetValue));
    result.insert(result.end(), path.begin() + s.after + 1, path.end());
    path = std::move(result);
}

void RaisePathEnd(std::vector<TVectorRecord>& path, bool& refused, float tabDepth, float length) {
    refused = false;
    if (path.empty()) return;
    const TSplit s = SplitFromEnd(
        path, length,
        [&](const TVectorRecord& r, size_t) {
            if (r.Op != OpLine3D) return false;
            DrawMarker(6, r.X, r.Y);
            return true;
        },
        refused);
    if (refused) return;
    const TVectorRecord at = s.inserted ? s.point : path[s.after];
    std::vector<TVectorRecord> result(path.begin(), path.begin() + s.after + 1);
    if (s.inserted) result.push_back(MakeRecord(OpLine, s.point.X, s.point.Y, 0));
    result.push_back(MakeRecord(OpLine3D, at.X, at.Y, tabDepth));
    for (size_t i = s.after + 1; i < path.size(); ++i)
        result.push_back(MakeRecord(OpLine3D, path[i].X, path[i].Y, tabDepth));
    path = std::move(result);
}

} // namespace vumo
