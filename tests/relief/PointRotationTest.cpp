// Turning points plane by plane: the quarter turns land where they should, distances to the
// centre are kept, a zero angle pair changes nothing, and the turn in XY then YZ draws the same
// picture as the line view's projection, only shifted.
#include "kernel/PointRotation.h"
#include "vectordata/PathView3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);

struct P3 {
    float x, y, z;
};

P3 Turned(P3 p, const TVectorRecord& centre, float xy, float yz) {
    RotatePointXYThenYZ(p.x, p.y, p.z, centre, xy, yz);
    return p;
}

TEST(PointRotation, QuarterTurnsAboutTheOriginAndAboutACentre) {
    struct Case {
        P3 from;
        TVectorRecord centre;
        float xy, yz;
        P3 to;
    };
    const TVectorRecord origin{0, 0, 0, 0};
    const Case cases[] = {
        {{0, 1, 0}, origin, 0, kHalfPi, {0, 0, 1}},       // the tilt alone lifts Y into Z
        {{1, 0, 0}, origin, kHalfPi, 0, {0, 1, 0}},       // the turn alone
        {{1, 0, 0}, origin, kHalfPi, kHalfPi, {0, 0, 1}}, // first XY, then YZ
        {{0, 0, 1}, origin, 0, kHalfPi, {0, -1, 0}},
        {{-2, 0, 0}, origin, kHalfPi, 0, {0, -2, 0}},  // left of the centre: the angle is past pi
        {{0, -3, 0}, origin, -kHalfPi, 0, {-3, 0, 0}}, // on the Y axis below the centre
        {{11, 20, 5}, TVectorRecord{0, 10, 20, 5}, kHalfPi, 0, {10, 21, 5}},
        {{10, 21, 5}, TVectorRecord{0, 10, 20, 5}, 0, kHalfPi, {10, 20, 6}},
    };
    for (const Case& c : cases) {
        const P3 got = Turned(c.from, c.centre, c.xy, c.yz);
        EXPECT_NEAR(got.x, c.to.x, 1e-5) << c.from.x << "," << c.from.y << "," << c.from.z;
        EXPECT_NEAR(got.y, c.to.y, 1e-5) << c.from.x << "," << c.from.y << "," << c.from.z;
        EXPECT_NEAR(got.z, c.to.z, 1e-5) << c.from.x << "," << c.from.y << "," << c.from.z;
    }
}

TEST(PointRotation, KeepsTheDistanceToTheCentreAndLeavesThePointAloneWithoutAngles) {
    const TVectorRecord centre{0, 3.5f, -2, 1};
    const P3 points[] = {{0, 0, 0}, {3.5f, -2, 1}, {12.25f, 7, -4}, {-8, 30.5f, 2.75f}};
    for (const P3& p : points) {
        const P3 same = Turned(p, centre, 0, 0);
        EXPECT_EQ(same.x, p.x);
        EXPECT_EQ(same.y, p.y);
        EXPECT_EQ(same.z, p.z);
        const P3 q = Turned(p, centre, 0.7f, -1.1f);
        const auto dist = [&](const P3& a) {
            return std::hypot(a.x - centre.X, a.y - centre.Y, a.z - centre.Z);
        };
        EXPECT_NEAR(dist(q), dist(p), 1e-4f * (1 + dist(p)));
    }
    // The tilt alone never moves a point along X.
    const P3 q = Turned({4, 5, 6}, TVectorRecord{0, 0, 0, 0}, 0, 1.3f);
    EXPECT_NEAR(q.x, 4, 1e-5);
}

TEST(PointRotation, TheWallViewTurnShowsTheLineViewPictureShiftedOnly) {
    // The line view's projection of a box centred at (cx, cy): the wall view turns about the same
    // middle, so every drawn point differs from the line view's by one and the same offset.
    T3DProjection p;
    p.Centre = TVectorRecord{0, 40, 35, 0};
    p.Rotation = 0.4f;
    p.Tilt = 0.9f;
    p.CosTilt = std::cos(p.Tilt);
    p.SinTilt = std::sin(p.Tilt);
    const P3 points[] = {{10, 20, 0}, {70, 50, 6}, {40, 35, 3}, {13.5f, 48, 1}, {66, 21, 5.5f}};
    float dx0 = 0, dy0 = 0;
    for (size_t i = 0; i < std::size(points); ++i) {
        const P3& s = points[i];
        float lx = 0, ly = 0;
        Project3D(p, s.x, s.y, s.z, lx, ly);
        const P3 w = Turned(s, p.Centre, p.Rotation, p.Tilt);
        if (i == 0) {
            dx0 = w.x - lx, dy0 = w.y - ly;
            continue;
        }
        EXPECT_NEAR(w.x - lx, dx0, 1e-3) << i;
        EXPECT_NEAR(w.y - ly, dy0, 1e-3) << i;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
