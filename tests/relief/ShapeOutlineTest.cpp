// The shape outlines: every type's record count, its points on the shape's radii, each contour
// closed on its move, the star's inner radius, and the radii and types that give nothing.
#include "relief/generators/ShapeOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The centre lies off the origin with unequal coordinates, so a dropped or swapped centre offset
// shifts the points and the checks below notice it.
constexpr float kCx = 3, kCy = -1;

// The elliptic radius of a point for the radii (rx, ry): 1 on the ellipse.
double EllipticRadius(const TVectorRecord& r, double rx, double ry) {
    // Each axis is divided by its own radius first: with radii 2 and 1.5 the point (5, -1) gives
    // hypot(2 / 2, 0) = 1.
    return std::hypot((r.X - kCx) / rx, (r.Y - kCy) / ry);
}

// The indexes where a contour begins (its move records).
std::vector<size_t> ContourStarts(const std::vector<TVectorRecord>& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].Op == OpMove) starts.push_back(i);
    return starts;
}

TEST(ShapeOutline, EveryTypeHasItsCountRadiiAndClosedContours) {
    constexpr float rx = 2, ry = 1.5f;
    for (int16_t type = 0; type <= 18; ++type) {
        SCOPED_TRACE(type);
        const std::vector<TVectorRecord> s = ShapeOutline(type, kCx, kCy, rx, ry);
        // Stops here on an empty result, because front() on an empty vector is undefined.
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front().Op, OpMove);
        for (const TVectorRecord& r : s) {
            // The unary plus hands gtest a temporary value instead of a reference to the record's
            // own field.
            EXPECT_EQ(+r.Z, 0.0f);
            EXPECT_TRUE(r.Op == OpMove || r.Op == OpLine);
        }
        const std::vector<size_t> starts = ContourStarts(s);
        ASSERT_EQ(starts.size(), type == kShapeRing ? 2u : 1u);
        for (size_t c = 0; c < starts.size(); ++c) {
            // One past the contour's last record: the next move, or the end of the list for the
            // last contour.
            const size_t end = c + 1 < starts.size() ? starts[c + 1] : s.size();
            EXPECT_FLOAT_EQ(+s[end - 1].X, +s[starts[c]].X) << "contour " << c << " closes";
            EXPECT_FLOAT_EQ(+s[end - 1].Y, +s[starts[c]].Y);
        }
        if (type == kShapeRectangle) {
            ASSERT_EQ(s.size(), 5u);
            EXPECT_FLOAT_EQ(+s[0].X, kCx - rx);
            EXPECT_FLOAT_EQ(+s[0].Y, kCy + ry);
            for (const TVectorRecord& r : s) {
                // Corners sit at the full half width and half height, so their elliptic radius
                // would be the square root of 2, not 1.
                EXPECT_NEAR(std::fabs(+r.X - kCx), rx, 1e-5);
                EXPECT_NEAR(std::fabs(+r.Y - kCy), ry, 1e-5);
            }
            EXPECT_GT(+s[1].X, +s[0].X) << "first along the top edge";
            EXPECT_LT(+s[2].Y, +s[1].Y) << "then down the right edge";
        } else if (type <= kShapeLastPolygon) {
            const int n = type + 2;
            ASSERT_EQ(s.size(), size_t(n + 1));
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(EllipticRadius(s[k], rx, ry), 1, 1e-5);
                // Scaling by the radii before atan2 recovers the even parameter angle, which the
                // ellipse distorts. The remainder drops whole turns: for n = 3, k = 2, atan2 gives
                // -120 degrees against a wanted 240, and the difference of -360 becomes 0.
                const double a = std::atan2((s[k].Y - kCy) / ry, (s[k].X - kCx) / rx);
                const double want = k * 2 * std::numbers::pi / n;
                EXPECT_NEAR(std::remainder(a - want, 2 * std::numbers::pi), 0, 1e-5);
            }
        } else if (type <= kShapeLastStar) {
            const int p = type - 6;
            ASSERT_EQ(s.size(), size_t(2 * p + 1));
            // The same length comes off both radii: 3.5 / 3 = 1.167 leaves inner radii of 0.833
            // and 0.333, so the inner ellipse is flatter than the outer one.
            const double d = (rx + ry) / 3;
            for (int k = 0; k < 2 * p; ++k) {
                const bool outer = k % 2 == 0;
                EXPECT_NEAR(EllipticRadius(s[k], outer ? rx : rx - d, outer ? ry : ry - d), 1,
                            1e-5);
            }
        } else {
            // Ellipse and ring: every contour's points on its ellipse, no angle step above a
            // fifth of a turn, the whole turn covered.
            for (size_t c = 0; c < starts.size(); ++c) {
                // Contour 0 has the full radii; a second one is inset by 3.5 / 6 = 0.583 on both
                // axes.
                const double h = c == 0 ? 0 : (rx + ry) / 6;
                const size_t end = c + 1 < starts.size() ? starts[c + 1] : s.size();
                EXPECT_GE(end - starts[c], 9u);
                EXPECT_NEAR(+s[starts[c]].X, kCx + rx - h, 1e-5);
                double turned = 0;
                for (size_t i = starts[c]; i < end; ++i) {
                    EXPECT_NEAR(EllipticRadius(s[i], rx - h, ry - h), 1, 1e-4);
                    // A contour's first point has no predecessor within the contour to measure a
                    // step from.
                    if (i == starts[c]) continue;
                    const double a0 = std::atan2(s[i - 1].Y - kCy, s[i - 1].X - kCx);
                    const double a1 = std::atan2(s[i].Y - kCy, s[i].X - kCx);
                    // Brings the step into -pi to pi, so crossing the negative X axis, where atan2
                    // jumps by a full turn, still counts as a small positive step.
                    const double step = std::remainder(a1 - a0, 2 * std::numbers::pi);
                    EXPECT_GT(step, 0);
                    EXPECT_LT(step, 2 * std::numbers::pi / 5);
                    turned += step;
                }
                EXPECT_NEAR(turned, 2 * std::numbers::pi, 1e-4);
            }
        }
    }
}

TEST(ShapeOutline, StarOfRadiusOneHasInnerRadiusOneThird) {
    for (int16_t type = kShapeFirstStar; type <= kShapeLastStar; ++type) {
        const std::vector<TVectorRecord> s = ShapeOutline(type, 0, 0, 1, 1);
        // The smallest star has three points: 2 * 3 records and the closing one.
        ASSERT_GE(s.size(), 7u);
        EXPECT_NEAR(std::hypot(+s[0].X, +s[0].Y), 1, 1e-6);
        EXPECT_NEAR(std::hypot(+s[1].X, +s[1].Y), 1.0 / 3, 1e-6);
    }
}

TEST(ShapeOutline, SmallRadiiUnknownTypesAndFlatStarsGiveNothing) {
    // For type 9 the inset (1 + 0.2) / 3 = 0.4 exceeds the radius 0.2, and for type 18 (1 + 0.1) /
    // 6 = 0.183 exceeds 0.1, so the inner radius would be negative. NAN compares false with
    // everything, so a plain "less than the minimum" test would let it through.
    struct Case {
        int16_t type;
        float rx, ry;
    } const cases[] = {
        {0, 0.0099f, 1}, {1, 1, 0.0099f}, {17, 0, 0}, {-1, 1, 1},  {19, 1, 1},
        {9, 1, 0.2f},    {18, 1, 0.1f},   {5, -1, 1}, {0, NAN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.rx << " " << c.ry);
        EXPECT_TRUE(ShapeOutline(c.type, 0, 0, c.rx, c.ry).empty());
    }
    EXPECT_EQ(ShapeOutline(0, 0, 0, 0.01f, 0.01f).size(), 5u) << "0.01 itself is allowed";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
