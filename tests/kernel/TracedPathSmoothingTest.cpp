// Smoothing of traced contours: staircases become smooth curves near the source, square corners
// stay single sharp points, tiny closed paths vanish, and a run that fails says which way.
#include "kernel/paths/TracedPathSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

struct TXY {
    double x, y;
};

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int paths) : left_(paths) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return --left_ <= 0; }

  private:
    int left_;
};

TRecords PathOf(const std::vector<TXY>& pts) {
    TRecords r;
    for (size_t i = 0; i < pts.size(); ++i)
        r.push_back(
            {i == 0 ? uint8_t(OpMove) : uint8_t(OpLine), float(pts[i].x), float(pts[i].y), 0.0f});
    return r;
}

// A closed square of side n pixels along the pixel edges with a point at every pixel corner,
// starting at its lower left corner.
std::vector<TXY> PixelSquare(int n, double p, double x0 = 0, double y0 = 0) {
    std::vector<TXY> v;
    for (int i = 0; i < n; ++i) v.push_back({x0 + i * p, y0});
    for (int i = 0; i < n; ++i) v.push_back({x0 + n * p, y0 + i * p});
    for (int i = 0; i < n; ++i) v.push_back({x0 + (n - i) * p, y0 + n * p});
    for (int i = 0; i < n; ++i) v.push_back({x0, y0 + (n - i) * p});
    v.push_back({x0, y0});
    return v;
}

// The outline of the pixels whose centres lie inside a circle: the staircase a tracer follows
// along the pixel edges, clockwise from its top, with a point at every pixel corner.
std::vector<TXY> PixelCircle(int radius, double p) {
    const int n = 2 * radius + 2;
    auto inside = [&](int c, int r) {
        if (c < 0 || r < 0 || c >= n || r >= n) return false;
        const double dx = c + 0.5 - n / 2.0, dy = r + 0.5 - n / 2.0;
        return dx * dx + dy * dy <= double(radius) * radius;
    };
    // Follow the boundary with the set pixels on the right hand (pixel corners as lattice points,
    // y upwards).
    int sc = 0, sr = 0;
    for (int r = n - 1; r >= 0 && !(inside(sc, sr)); --r)
        for (int c = 0; c < n; ++c)
            if (inside(c, r)) {
                sc = c, sr = r;
                break;
            }
    std::vector<TXY> v;
    int x = sc, y = sr + 1, dx = 1, dy = 0; // top left corner of the topmost pixel, heading right
    do {
        v.push_back({x * p, y * p});
        x += dx, y += dy;
        // Pixels ahead-left and ahead-right of the new corner, seen along the heading.
        auto px = [&](int ox, int oy) { return inside(x + ox, y + oy); };
        const int lx = dx == 1 ? 0 : dx == -1 ? -1 : (dy == 1 ? -1 : 0);
        const int ly = dy == 1 ? 0 : dy == -1 ? -1 : (dx == 1 ? 0 : -1);
        const int rx = dx == 1 ? 0 : dx == -1 ? -1 : (dy == 1 ? 0 : -1);
        const int ry = dy == 1 ? 0 : dy == -1 ? -1 : (dx == 1 ? -1 : 0);
        const bool left = px(lx, ly), right = px(rx, ry);
        if (left) { // turn left
            const int t = dx;
            dx = -dy, dy = t;
        } else if (!right) { // turn right
            const int t = dx;
            dx = dy, dy = -t;
        }
    } while (!(x == sc && y == sr + 1));
    v.push_back(v.front());
    return v;
}

double SegmentDistance(const TXY& p, const TXY& a, const TXY& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
double PolylineDistance(const TXY& p, const std::vector<TXY>& line) {
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < line.size(); ++i)
        best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
    return best;
}
std::vector<TXY> PointsOf(const TRecords& r) {
    std::vector<TXY> v;
    for (const auto& x : r) v.push_back({x.X, x.Y});
    return v;
}
// Paths of the output: each starts with op 11.
std::vector<TRecords> Paths(const TRecords& r) {
    std::vector<TRecords> out;
    for (const auto& x : r) {
        if (x.Op == OpMove) out.emplace_back();
        EXPECT_FALSE(out.empty()) << "a path starts with op 11";
        if (out.empty()) out.emplace_back();
        out.back().push_back(x);
    }
    return out;
}

TRecords Smooth(const TRecords& in, uint8_t mode, uint8_t k, float p,
                TSmoothError expect = TSmoothError::None) {
    TRecords out;
    TNoProgress progress;
    EXPECT_EQ(SmoothPathRecords(in, out, mode, k, p, progress), expect);
    for (const auto& r : out) EXPECT_EQ(+r.Z, 0.0f);
    return out;
}

TEST(TracedPathSmoothing, ThresholdsFollowTheMode) {
    struct {
        uint8_t mode;
        double a, b, c;
    } cases[] = {{0, 4, 0.5, 1}, {1, 2, 3, 6}, {2, 2, 3, 6}, {3, 1, 3, 6}};
    for (const auto& c : cases) {
        const TSmoothThresholds t = SmoothThresholdsFor(c.mode, 0.2);
        EXPECT_DOUBLE_EQ(t.CornerSegment, c.a * 0.2) << int(c.mode);
        EXPECT_DOUBLE_EQ(t.MergeRadius, c.b * 0.2) << int(c.mode);
        EXPECT_DOUBLE_EQ(t.CornerRadius, c.c * 0.2) << int(c.mode);
    }
}

TEST(TracedPathSmoothing, SquareOfFourCornersStaysASquare) {
    const float p = 25.4f / 300;
    const double s = 40 * p;
    const TRecords in = PathOf({{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}});
    const TRecords out = Smooth(in, 0, 4, p);
    ASSERT_EQ(out.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(+out[i].Op, i == 0 ? OpMove : OpLine);
        EXPECT_NEAR(+out[i].X, +in[i].X, 1e-6);
        EXPECT_NEAR(+out[i].Y, +in[i].Y, 1e-6);
    }
}

// A staircase square with a point at every pixel corner: the corners come out as single sharp
// points and every point lies on the square's sides.
TEST(TracedPathSmoothing, PixelSquareKeepsItsCornersSharp) {
    const float p = 0.1f;
    const int n = 20;
    const double s = n * p;
    const std::vector<TXY> square = PixelSquare(n, p, 1.0, 2.0);
    for (uint8_t mode : {1, 2, 3}) {
        const TRecords out = Smooth(PathOf(square), mode, 4, p);
        const auto paths = Paths(out);
        ASSERT_EQ(paths.size(), 1u) << int(mode);
        const std::vector<TXY> pts = PointsOf(out);
        for (const TXY& q : pts) EXPECT_LT(PolylineDistance(q, square), 1e-4) << int(mode);
        for (TXY corner : {TXY{1, 2}, TXY{1 + s, 2}, TXY{1 + s, 2 + s}, TXY{1, 2 + s}}) {
            int at = 0;
            for (const TXY& q : pts)
                if (std::hypot(q.x - corner.x, q.y - corner.y) < 1e-4) ++at;
            EXPECT_GE(at, 1) << int(mode) << " corner " << corner.x << "," << corner.y;
        }
        EXPECT_LT(std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y), 1e-3)
            << "stays closed";
    }
}

// A circle's staircase: the smoothed contour stays within the merge radius of the staircase and
// near the true circle, and it turns gently where the staircase turned by right angles.
TEST(TracedPathSmoothing, PixelCircleBecomesSmoothNearItsSource) {
    const float p = 0.1f;
    const int radius = 30;
    const std::vector<TXY> stairs = PixelCircle(radius, p);
    ASSERT_GT(stairs.size(), 100u);
    const double cx = (radius + 1) * p, cy = (radius + 1) * p;
    for (uint8_t mode : {0, 1, 2, 3}) {
        const TRecords out = Smooth(PathOf(stairs), mode, 4, p);
        ASSERT_EQ(Paths(out).size(), 1u) << int(mode);
        const std::vector<TXY> pts = PointsOf(out);
        ASSERT_GT(pts.size(), 20u);
        const double tolerance = SmoothThresholdsFor(mode, p).MergeRadius + p;
        double worst = 0, worstTurn = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            worst = std::max(worst, PolylineDistance(pts[i], stairs));
            EXPECT_NEAR(std::hypot(pts[i].x - cx, pts[i].y - cy), radius * p, 1.5 * p)
                << int(mode) << " point " << i;
            if (i >= 1 && i + 1 < pts.size()) {
                const double a1 = std::atan2(pts[i].y - pts[i - 1].y, pts[i].x - pts[i - 1].x);
                const double a2 = std::atan2(pts[i + 1].y - pts[i].y, pts[i + 1].x - pts[i].x);
                double d = std::fabs(a2 - a1);
                if (d > M_PI) d = 2 * M_PI - d;
                if (std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y) > 1e-4 &&
                    std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y) > 1e-4)
                    worstTurn = std::max(worstTurn, d);
            }
        }
        EXPECT_LE(worst, tolerance) << int(mode);
        // Modes 1 and 2 merge the steps away; mode 3 keeps corners down to one pixel's length.
        if (mode == 1 || mode == 2)
            EXPECT_LT(worstTurn, M_PI / 4) << int(mode) << ": no right angles left";
    }
}

TEST(TracedPathSmoothing, TinyClosedPathVanishes) {
    const float p = 0.1f;
    TRecords in = PathOf(PixelSquare(1, p * 0.5f, 5, 5)); // smaller than the merge radius across
    const TRecords big = PathOf({{0, 0}, {4, 0}, {4, 4}, {0, 0}});
    in.insert(in.end(), big.begin(), big.end());
    const TRecords out = Smooth(in, 1, 2, p);
    ASSERT_EQ(Paths(out).size(), 1u);
    EXPECT_EQ(+out.front().X, 0.0f) << "the large path stays";
}

TEST(TracedPathSmoothing, TwoPointPathStaysAndShortPathsAreLeftOut) {
    const float p = 0.1f;
    const TRecords two = PathOf({{1, 1}, {3, 2}});
    EXPECT_EQ(Smooth(two, 0, 2, p).size(), 2u);
    const TRecords out = Smooth(two, 0, 2, p);
    EXPECT_EQ(+out[0].Op, OpMove);
    EXPECT_EQ(+out[1].Op, OpLine);
    EXPECT_EQ(+out[1].X, 3.0f);
    EXPECT_EQ(+out[1].Y, 2.0f);
    EXPECT_TRUE(Smooth(two, 0, 3, p).empty()) << "fewer than k points";
    // A lone op 11 before a path is replaced by the next one; records of other kinds pass.
    TRecords mixed = {{OpMove, 9, 9, 0}, {OpToolNumber, 0, 0, 0}};
    mixed.insert(mixed.end(), two.begin(), two.end());
    EXPECT_EQ(Smooth(mixed, 0, 2, p).size(), 2u);
}

// Three points whose middle is no corner: the first point, the corner cut by two points within p
// of the middle on its two sides, and the last point.
TEST(TracedPathSmoothing, ThreePointsCutTheirMiddle) {
    const float p = 0.1f;
    const TXY a{0, 0}, m{0.3, 0}, b{0.3, 0.3};
    const TRecords out = Smooth(PathOf({a, m, b}), 0, 2, p);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(+out[0].X, a.x, 1e-6);
    EXPECT_NEAR(+out[3].Y, b.y, 1e-6);
    const TXY c1{out[1].X, out[1].Y}, c2{out[2].X, out[2].Y};
    EXPECT_NEAR(std::hypot(c1.x - m.x, c1.y - m.y), p, 1e-5);
    EXPECT_NEAR(std::hypot(c2.x - m.x, c2.y - m.y), p, 1e-5);
    EXPECT_LT(SegmentDistance(c1, a, m), 1e-6);
    EXPECT_LT(SegmentDistance(c2, m, b), 1e-6);
}

// The last point of a closed path lies on a cut across a corner: the crossing of the sides
// replaces it, and the path starts there too.
TEST(TracedPathSmoothing, LastPointMovedToACornerMovesTheFirst) {
    const float p = 0.1f;
    std::vector<TXY> v = {{0.5 * p, 0.5 * p}};
    for (int i = 2; i <= 20; ++i) v.push_back({i * p, 0});
    for (int i = 1; i <= 20; ++i) v.push_back({20 * p, i * p});
    for (int i = 19; i >= 0; --i) v.push_back({i * p, 20 * p});
    for (int i = 19; i >= 1; --i) v.push_back({0, i * p});
    v.push_back(v.front());
    const TRecords out = Smooth(PathOf(v), 1, 4, p);
    ASSERT_EQ(Paths(out).size(), 1u);
    EXPECT_NEAR(+out.front().X, 0, 1e-5);
    EXPECT_NEAR(+out.front().Y, 0, 1e-5);
    EXPECT_NEAR(+out.back().X, 0, 1e-5);
    EXPECT_NEAR(+out.back().Y, 0, 1e-5);
}

TEST(TracedPathSmoothing, FailuresNameTheirCauseAndKeepEarlierPaths) {
    const float p = 0.1f;
    const TRecords good = PathOf({{0, 0}, {1, 0}, {1, 1}});
    struct {
        TRecords tail;
        TSmoothError error;
    } cases[] = {
        {{{OpMove, 5, 5, 0}, {OpLine3D, 6, 5, 1}}, TSmoothError::CurveInPath},
        {{{OpMove, 5, 5, 0}, {OpLine, std::numeric_limits<float>::quiet_NaN(), 5, 0}},
         TSmoothError::FloatFailure},
        {{{OpMove, 5, 5, 0}, {OpLine, 1e38f, 5, 0}, {OpLine, -1e38f, 5, 0}}, TSmoothError::None},
    };
    for (const auto& c : cases) {
        TRecords in = good;
        in.insert(in.end(), c.tail.begin(), c.tail.end());
        const TRecords out = Smooth(in, 0, 2, p, c.error);
        ASSERT_GE(out.size(), 3u) << int(c.error);
        EXPECT_EQ(+out[0].X, 0.0f);
    }
    // A line before any start: nothing can be made of the file.
    TRecords headless = {{OpToolNumber, 0, 0, 0}, {OpLine, 6, 5, 0}};
    headless.insert(headless.end(), good.begin(), good.end());
    EXPECT_TRUE(Smooth(headless, 0, 2, p, TSmoothError::LineWithoutStart).empty());
    TRecords huge = good;
    huge.push_back({OpMove, 0, 0, 0});
    for (int i = 0; i < kSmoothMaxPoints; ++i) huge.push_back({OpLine, float(i), 0, 0});
    EXPECT_EQ(Smooth(huge, 0, 2, p, TSmoothError::TooManyPoints).size(), 3u);
}

TEST(TracedPathSmoothing, CancelEndsAfterThePathInHand) {
    TRecords in = PathOf({{0, 0}, {1, 0}});
    const TRecords second = PathOf({{5, 0}, {6, 0}});
    in.insert(in.end(), second.begin(), second.end());
    TRecords out;
    TCancelAfter cancel(1);
    EXPECT_EQ(SmoothPathRecords(in, out, 0, 2, 0.1f, cancel), TSmoothError::Cancelled);
    EXPECT_EQ(out.size(), 2u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
