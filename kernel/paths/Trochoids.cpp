#include "kernel/paths/Trochoids.h"

#include "kernel/features/FeaturePaths.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

bool IsCut(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

struct TPoint {
    double X, Y;
};

// The distinct corners of a closed contour, without the closing repeat of the first.
std::vector<TPoint> ContourCorners(const TVectorRecord* contour, int32_t count) {
    std::vector<TPoint> p;
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = contour[i];
        if (r.Op != OpMove && !IsCut(r.Op)) continue;
        if (!p.empty() && std::hypot(r.X - p.back().X, r.Y - p.back().Y) < 1e-9) continue;
        p.push_back({r.X, r.Y});
    }
    while (p.size() > 1 && std::hypot(p.front().X - p.back().X, p.front().Y - p.back().Y) < 1e-9)
        p.pop_back();
    return p;
}

// The contour moved inwards by d (mitred corners), or empty when an edge turns round.
std::vector<TPoint> InwardOffset(const std::vector<TPoint>& p, double d) {
    const size_t n = p.size();
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const TPoint &a = p[i], &b = p[(i + 1) % n];
        area += a.X * b.Y - b.X * a.Y;
    }
    if (area == 0) return {};
    // The interior lies left of a counter-clockwise contour's travel, right of a clockwise one.
    const double side = area > 0 ? 1 : -1;
    std::vector<TPoint> normal(n);
    for (size_t i = 0; i < n; ++i) {
        const TPoint &a = p[i], &b = p[(i + 1) % n];
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        normal[i] = {-side * (b.Y - a.Y) / len, side * (b.X - a.X) / len};
    }
    std::vector<TPoint> q(n);
    for (size_t i = 0; i < n; ++i) {
        const TPoint &n1 = normal[(i + n - 1) % n], &n2 = normal[i];
        const double c = 1 + n1.X * n2.X + n1.Y * n2.Y;
        if (c < 1e-6) return {}; // an edge that doubles back on itself
        q[i] = {p[i].X + d * (n1.X + n2.X) / c, p[i].Y + d * (n1.Y + n2.Y) / c};
    }
    for (size_t i = 0; i < n; ++i) {
        const TPoint &a = p[i], &b = p[(i + 1) % n], &qa = q[i], &qb = q[(i + 1) % n];
        if ((qb.X - qa.X) * (b.X - a.X) + (qb.Y - qa.Y) * (b.Y - a.Y) <= 0) return {};
    }
    return q;
}

} // namespace

void ResampleAtStep(const TVectorRecord* path, int32_t n, double e,
                    std::vector<TVectorRecord>& out) {
    if (n <= 0 || !(e > 0)) return;
    double lx = path[0].X, ly = path[0].Y;
    int32_t i = 0;
    if (path[0].Op == OpMove) {
        out.push_back(path[0]);
        i = 1;
    }
    for (; i < n; ++i) {
        const TVectorRecord& r = path[i];
        if (!IsCut(r.Op)) continue;
        double dist = std::hypot(r.X - lx, r.Y - ly);
        // The end of a segment is no centre of its own, however the sum of steps rounds.
        while (dist > e * (1 + 1e-7)) {
            const double k = e / dist;
            lx += k * (r.X - lx);
            ly += k * (r.Y - ly);
            out.push_back(TVectorRecord{r.Op, static_cast<float>(lx), static_cast<float>(ly), 0});
            dist -= e;
        }
        lx = r.X, ly = r.Y;
    }
}

bool AppendTrochoidHelix(std::vector<TVectorRecord>& out, float cx, float cy, float R, float h,
                         float D) {
    // The start angle makes the helix arrive at the depth at angle 0, where a loop begins.
    double turns = h > 0 ? D / h : 0;
    const double a0 = kTwoPi * (1 - (turns - std::floor(turns)));
    return AppendSpiral(out, 'N', cx, cy, R, R, static_cast<float>(a0), 0.06981317f, 0, h, 0, D) ==
           0;
}

TTrochoidError AppendTrochoids(const TVectorRecord* records, int32_t count, int32_t loopPoints,
                               float R, float p, bool counterClockwise, float h, float D,
                               char startHelix, std::vector<TVectorRecord>& out) {
    // A loop of no radius or no pitch (a tool without a tip) would divide by zero below.
    if (!(R > 0) || !(p > 0) || loopPoints < 1) return TTrochoidError::NoLoops;
    TTrochoidError error = TTrochoidError::None;
    std::vector<double> tx(static_cast<size_t>(loopPoints)), ty(tx.size());
    const double da = (counterClockwise ? 1 : -1) * kTwoPi / loopPoints;
    for (int32_t k = 0; k < loopPoints; ++k) {
        tx[static_cast<size_t>(k)] = R * std::cos(k * da);
        ty[static_cast<size_t>(k)] = R * std::sin(k * da);
    }
    const double e = static_cast<double>(p) / loopPoints;
    int32_t begin = 0;
    // The list ends at its last line record.
    int32_t last = count - 1;
    while (last >= 0 && !IsCut(records[last].Op)) --last;
    std::vector<TVectorRecord> centres;
    while (begin <= last) {
        int32_t end = begin + 1;
        while (end <= last && records[end].Op != OpMove) ++end;
        const TVectorRecord* path = records + begin;
        const int32_t n = end - begin;
        begin = end;
        if (n < 2) continue;
        bool helix = false;
        if (startHelix == 'J') {
            helix = AppendTrochoidHelix(out, path[0].X, path[0].Y, R, h, D);
            if (!helix) error = TTrochoidError::NoHelix;
        }
        double length = 0;
        for (int32_t i = 1; i < n; ++i)
            if (IsCut(path[i].Op))
                length += std::hypot(path[i].X - path[i - 1].X, path[i].Y - path[i - 1].Y);
        if (!(length > 0)) {
            error = TTrochoidError::ZeroLength;
            continue;
        }
        if (std::round(length / p * loopPoints) + 1 > kMaxLoopPoints) {
            error = TTrochoidError::TooManyLoops;
            continue;
        }
        centres.clear();
        ResampleAtStep(path, n, e, centres);
        for (size_t i = 0; i < centres.size(); ++i) {
            const size_t k = i % static_cast<size_t>(loopPoints);
            TVectorRecord r{OpLine3D, static_cast<float>(centres[i].X + tx[k]),
                            static_cast<float>(centres[i].Y + ty[k]), D};
            if (i == 0 && !helix) r.Op = OpMove, r.Z = 0;
            out.push_back(r);
        }
    }
    return error;
}

TTrochoidError VortexMillContour(const TVectorRecord* contour, int32_t count,
                                 std::vector<TVectorRecord>& out, float depth, float clearance,
                                 float step, int side) {
    if (!(step > 0) || !std::isfinite(step)) return TTrochoidError::NoLoops;
    const std::vector<TPoint> corners = ContourCorners(contour, count);
    if (corners.size() < 3) return TTrochoidError::NoContour;
    // The loop centres run at loop radius plus clearance inside, so no loop reaches the contour.
    const std::vector<TPoint> guide =
        InwardOffset(corners, static_cast<double>(step) + std::max(0.0f, clearance));
    if (guide.empty()) return TTrochoidError::NoContour;
    std::vector<TVectorRecord> path;
    for (const TPoint& q : guide)
        path.push_back(
            {path.empty() ? OpMove : OpLine, static_cast<float>(q.X), static_cast<float>(q.Y), 0});
    path.push_back({OpLine, path[0].X, path[0].Y, 0});
    return AppendTrochoids(path.data(), static_cast<int32_t>(path.size()), kLoopPoints, step, step,
                           side > 0, 0, depth, 'N', out);
}

} // namespace vumo
