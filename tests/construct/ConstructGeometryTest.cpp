// The geometry of the constructions, checked as functions and by geometry: curve previews,
// tangent and two-point arcs, arcs by typed values, half circles, lines by typed values, polygon
// and star corners, rectangles and the spans of the smooth curve through clicked points.
#include "construct/ConstructGeometry.h"
#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kDeg = kPi / 180;

TVectorRecord P(float x, float y) {
    return TVectorRecord{OpLine, x, y, 0.0f};
}

double Dist(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}

// The end point of an arc that starts at (x0, y0).
void ArcEnd(float x0, float y0, const TCurveArc& a, double& x, double& y) {
    const double cx = x0 - a.RX * std::cos(a.A), cy = y0 - a.RY * std::sin(a.A);
    x = cx + a.RX * std::cos(a.A + a.S);
    y = cy + a.RY * std::sin(a.A + a.S);
}

class ConstructGeometry : public ::testing::Test {
  protected:
    void SetUp() override { Geo = TGeometryState{}; }
};

TEST_F(ConstructGeometry, CurvePreviewPointsLieOnTheCircleAndUseAtLeastTheLeastSteps) {
    TVectorRecord pts[1000];
    struct Case {
        float r, steps, sweep;
    };
    for (const Case c : {Case{10, 50, 6.2831855f}, Case{0.1f, 0.1f, 6.2831855f}, Case{5, 10, -3.0f},
                         Case{3, 20, 0.05f}}) {
        // The circle about (1, 2) starting at its right-hand point.
        const int n = CurvePreviewPoints(1 + c.r, 2, c.steps, c.sweep, 0, c.r, c.r, pts, 1000);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(Dist(pts[i].X, pts[i].Y, 1, 2), c.r, 1e-4 * (1 + c.r)) << c.r << " " << i;
        const double steps = std::clamp<double>(c.steps, Geo.ArcStepsMin, Geo.ArcStepsMax);
        const double e = std::fabs(c.sweep) * steps;
        EXPECT_EQ(n, e > 2 ? static_cast<int>(std::nearbyint(e)) : 2) << c.r;
        // The last point is the end of the sweep; the points run in the sweep's direction.
        EXPECT_NEAR(pts[n - 1].X, 1 + c.r * std::cos(c.sweep), 1e-4 * (1 + c.r));
        EXPECT_NEAR(pts[n - 1].Y, 2 + c.r * std::sin(c.sweep), 1e-4 * (1 + c.r));
        const double a0 = std::atan2(pts[0].Y - 2.0, pts[0].X - 1.0);
        EXPECT_GT(a0 * c.sweep, 0.0) << "the first step goes the sweep's way";
    }
    // A tiny circle still has the least count of steps per radian: 24 for a full turn.
    EXPECT_EQ(CurvePreviewPoints(0.1f, 0, 0.01f, 6.2831855f, 0, 0.1f, 0.1f, pts, 1000), 24);
}

TEST_F(ConstructGeometry, TangentArcsLeaveTheLastSegmentAlongItsDirection) {
    struct Case {
        TVectorRecord prev, cur, t;
    };
    const Case cases[] = {
        {P(0, 0), P(10, 0), P(20, 10)},   // a left turn
        {P(0, 0), P(10, 0), P(20, -10)},  // a right turn
        {P(5, 5), P(5, 15), P(0, 25)},    // a vertical segment, to the left
        {P(3, 1), P(7, 4), P(12, 2)},     // oblique, to the right
        {P(-2, -2), P(-6, -3), P(-9, 5)}, // backwards and up
    };
    for (const Case& c : cases) {
        const TCurveArc a = TangentArc(c.prev, c.cur, c.t);
        const double r = a.RX;
        ASSERT_GT(r, 0.0);
        // The arc starts at cur and ends at t on a circle about its centre.
        EXPECT_NEAR(Dist(a.CX, a.CY, c.cur.X, c.cur.Y), r, 1e-3);
        EXPECT_NEAR(Dist(a.CX, a.CY, c.t.X, c.t.Y), r, 2e-3 * (1 + r));
        double ex, ey;
        ArcEnd(c.cur.X, c.cur.Y, a, ex, ey);
        EXPECT_NEAR(ex, c.t.X, 2e-3 * (1 + r));
        EXPECT_NEAR(ey, c.t.Y, 2e-3 * (1 + r));
        // Its direction at the start continues the segment prev-cur.
        const double s = a.S > 0 ? 1 : -1;
        const double tx = -std::sin(a.A) * s, ty = std::cos(a.A) * s;
        const double dx = c.cur.X - c.prev.X, dy = c.cur.Y - c.prev.Y, l = std::hypot(dx, dy);
        EXPECT_NEAR(tx * dx / l + ty * dy / l, 1.0, 1e-3) << c.t.X << " " << c.t.Y;
        EXPECT_LE(std::fabs(a.S), 2 * kPi);
    }
    // The left turn of the table: centre (10, 10), a quarter turn counter-clockwise.
    const TCurveArc left = TangentArc(P(0, 0), P(10, 0), P(20, 10));
    EXPECT_NEAR(left.CX, 10, 1e-3);
    EXPECT_NEAR(left.CY, 10, 1e-3);
    EXPECT_NEAR(left.S, kPi / 2, 1e-4);
}

TEST_F(ConstructGeometry, TwoPointArcsRunByTheirKindsDirectionAndSide) {
    const TVectorRecord p1 = P(0, 0), p2 = P(10, 0);
    for (int kind = 1; kind <= 4; ++kind) {
        TCurveArc a;
        ASSERT_TRUE(TwoPointArc(p1, p2, 13, kind, a)) << kind;
        EXPECT_NEAR(Dist(a.CX, a.CY, 0, 0), 13, 1e-4);
        EXPECT_NEAR(Dist(a.CX, a.CY, 10, 0), 13, 1e-4);
        EXPECT_NEAR(a.CX, 5, 1e-4);
        // Kinds 1 and 3 put the centre on the left of the chord's second half, 2 and 4 right.
        EXPECT_EQ(a.CY > 0, kind == 1 || kind == 3) << kind;
        EXPECT_EQ(a.S < 0, kind <= 2) << kind;
        EXPECT_LT(std::fabs(a.S), 2 * kPi);
        double ex, ey;
        ArcEnd(0, 0, a, ex, ey);
        EXPECT_NEAR(ex, 10, 1e-3) << kind;
        EXPECT_NEAR(ey, 0, 1e-3) << kind;
    }
    // A radius shorter than half the chord puts the centre on the chord.
    TCurveArc a;
    EXPECT_FALSE(TwoPointArc(p1, p2, 3, 1, a));
    EXPECT_NEAR(a.CX, 5, 1e-5);
    EXPECT_NEAR(a.CY, 0, 1e-5);
}

TEST_F(ConstructGeometry, ArcsByTypedValues) {
    TCurveArc a;
    const float k1[3] = {10, 0, 90};
    ASSERT_EQ(ArcFromValues(1, k1, 3, 0.01f, a), TArcValuesResult::Ok);
    EXPECT_EQ(a.RX, 10.0f);
    EXPECT_NEAR(a.A, 0, 1e-7);
    EXPECT_NEAR(a.S, kPi / 2, 1e-6);
    double ex, ey;
    ArcEnd(0, 0, a, ex, ey); // centre (-10, 0): the end lies at (-10, 10)
    EXPECT_NEAR(ex, -10, 1e-5);
    EXPECT_NEAR(ey, 10, 1e-5);

    const float k2[3] = {5, 30, 120};
    ASSERT_EQ(ArcFromValues(2, k2, 3, 0.01f, a), TArcValuesResult::Ok);
    EXPECT_NEAR(a.S, 90 * kDeg, 1e-6);
    EXPECT_NEAR(a.A, 30 * kDeg, 1e-6);

    // Radius and height: the arc rises (or falls) by the height over its chord.
    for (const float h : {2.0f, -2.0f, 9.5f, -0.5f}) {
        const float k3[2] = {10, h};
        ASSERT_EQ(ArcFromValues(3, k3, 2, 0.01f, a), TArcValuesResult::Ok) << h;
        ArcEnd(0, 0, a, ex, ey);
        EXPECT_NEAR(ey, 0, 1e-4) << "the chord is horizontal";
        const double chord = ex;
        EXPECT_NEAR(std::fabs(chord),
                    2 * std::sqrt(100 - (10 - std::fabs(h)) * (10 - std::fabs(h))), 1e-3);
        const double cx = 0 - 10 * std::cos(a.A), cy = 0 - 10 * std::sin(a.A);
        // A positive height bulges to the right of the way from the start (here below the chord).
        const double far = h >= 0 ? cy - 10 : cy + 10;
        EXPECT_NEAR(far, -h, 1e-3) << h;
        EXPECT_NEAR(cx, chord / 2, 1e-3);
    }
    const float tooHigh[2] = {10, 10};
    EXPECT_EQ(ArcFromValues(3, tooHigh, 2, 0.01f, a), TArcValuesResult::HeightTooLarge);
    const float nearly[2] = {10, 9.995f};
    EXPECT_EQ(ArcFromValues(3, nearly, 2, 0.01f, a), TArcValuesResult::HeightTooLarge);
    EXPECT_EQ(ArcFromValues(3, nearly, 2, 0.0001f, a), TArcValuesResult::Ok);
    EXPECT_EQ(ArcFromValues(1, k1, 2, 0.01f, a), TArcValuesResult::WrongCount);
    EXPECT_EQ(ArcFromValues(3, k1, 3, 0.01f, a), TArcValuesResult::WrongCount);
    EXPECT_EQ(ArcFromValues(4, k1, 3, 0.01f, a), TArcValuesResult::WrongCount);
}

TEST_F(ConstructGeometry, HalfCirclesFollowTheMouseOnTheirSide) {
    struct Case {
        int start;
        float mx, my;
        double ex, ey; // the end point from (0, 0)
    };
    const Case cases[] = {
        {0, 3, 4, -8, 0},  // r = 4 up: from the right-hand point over the top
        {0, 3, -4, -8, 0}, // r = -4: under the chord instead
        {90, -5, 0, 0, -10}, {180, 0, -3, 6, 0}, {270, 2, 9, 0, 4},
    };
    for (const Case& c : cases) {
        float r = 0;
        const TCurveArc a = HalfCircle(0, 0, c.start, c.mx, c.my, r);
        EXPECT_NEAR(std::fabs(a.S), kPi, 1e-6);
        double ex, ey;
        ArcEnd(0, 0, a, ex, ey);
        EXPECT_NEAR(ex, c.ex, 1e-4) << c.start;
        EXPECT_NEAR(ey, c.ey, 1e-4) << c.start;
        // The middle of the half circle lies on the mouse's side.
        const double mid = a.A + a.S / 2;
        const double my = a.CY + a.RY * std::sin(mid), mx = a.CX + a.RX * std::cos(mid);
        EXPECT_GT((mx - a.CX) * (c.mx) + (my - a.CY) * (c.my), 0) << c.start;
    }
}

TEST_F(ConstructGeometry, LinesByTypedValues) {
    struct Case {
        int kind;
        float a, b, mouseDX, mouseDY;
        float x, y;
    };
    const Case cases[] = {
        {1, 10, 0, 0, 0, 15, 5},                           // dX dY from (5, 5)
        {2, 10, 90, 0, 0, 5, 15},                          // length and angle
        {3, 10, 44, 0, 0, 5 + 7.0710678f, 5 + 7.0710678f}, // 44 degrees rounds to 45
        {4, 5, 3, 0, -1, 8, 1},  // R 5 with dX 3: 4 down (the mouse below)
        {5, 5, 4, 1, 0, 8, 9},   // R 5 with dY 4: 3 right
        {6, 135, 2, 0, 0, 3, 7}, // 135 degrees: dx -2, dy 2
        {6, 225, 2, 0, 0, 3, 3},
        {7, 45, 3, 0, 0, 8, 8},
        {7, 300, 4, 0, 0, 5 + 4 / std::tan(60 * 3.14159265f / 180), 1},
    };
    for (const Case& c : cases) {
        const float v[2] = {c.a, c.b};
        float x = 0, y = 0;
        ASSERT_TRUE(LineByValuesPoint(c.kind, 5, 5, v, c.mouseDX, c.mouseDY, x, y)) << c.kind;
        EXPECT_NEAR(x, c.x, 1e-4) << c.kind << " " << c.a;
        EXPECT_NEAR(y, c.y, 1e-4) << c.kind << " " << c.a;
    }
    // A length not above the offset gives no point; nor does a level line that should climb.
    const float shortR[2] = {3, 3}, level[2] = {180, 2};
    float x, y;
    EXPECT_FALSE(LineByValuesPoint(4, 0, 0, shortR, 0, 1, x, y));
    EXPECT_FALSE(LineByValuesPoint(5, 0, 0, shortR, 1, 0, x, y));
    EXPECT_FALSE(LineByValuesPoint(7, 0, 0, level, 0, 0, x, y));
}

TEST_F(ConstructGeometry, FifteenDegreeRaysAndTheAngleReadout) {
    struct Case {
        float mx, my, x, y;
    };
    const float t15 = std::tan(15 * 3.14159265f / 180);
    const Case cases[] = {
        {10, 9.66f, 10, 10},                                  // 44 degrees: onto 45
        {10, 0.005f, 10, 0},                                  // level
        {0.005f, 7, 0, 7},                                    // plumb
        {10, 2.5f, 10, 10 * t15},                             // 14 degrees: onto 15
        {-3, 10, -10 / std::tan(75 * 3.14159265f / 180), 10}, // -73 degrees: onto -75
    };
    for (const Case& c : cases) {
        float x = c.mx, y = c.my;
        SnapTo15Degrees(0, 0, x, y);
        EXPECT_NEAR(x, c.x, 1e-3) << c.mx << " " << c.my;
        EXPECT_NEAR(y, c.y, 1e-3) << c.mx << " " << c.my;
        // The point lies on a multiple of 15 degrees.
        const double a = std::atan2(y, x) / kDeg;
        EXPECT_NEAR(std::remainder(a, 15.0), 0.0, 1e-3) << a;
    }
    EXPECT_NEAR(ReadoutAngle(1, 1), 45, 1e-4);
    EXPECT_NEAR(ReadoutAngle(-1, 1), 135, 1e-4);
    EXPECT_NEAR(ReadoutAngle(1, -1), -45, 1e-4);
    EXPECT_NEAR(ReadoutAngle(-1, -1), 225, 1e-4);
    EXPECT_NEAR(ReadoutAngle(0, 3), 90, 1e-4);
}

TEST_F(ConstructGeometry, RegularPolygonsAndStars) {
    const auto expectPath = [](const std::vector<TVectorRecord>& got,
                               const std::vector<std::pair<float, float>>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].Op, i == 0 ? OpMove : OpLine);
            EXPECT_NEAR(got[i].X, want[i].first, 1e-4) << i;
            EXPECT_NEAR(got[i].Y, want[i].second, 1e-4) << i;
        }
    };
    expectPath(PolygonPath(1, 4, 0, 10, 0, 0), {{10, 0}, {0, 10}, {-10, 0}, {0, -10}, {10, 0}});
    expectPath(PolygonPath(4, 4, 0, 10, 0, 0),
               {{10, -10}, {10, 10}, {-10, 10}, {-10, -10}, {10, -10}});
    for (int kind = 1; kind <= 4; ++kind)
        for (int n : {3, 5, 6, 20}) {
            const auto path = PolygonPath(kind, n, 17, 8, 3, -2);
            ASSERT_EQ(path.size(), static_cast<size_t>(n + 1));
            EXPECT_EQ(+path.front().X, +path.back().X);
            EXPECT_EQ(+path.front().Y, +path.back().Y);
            // Circumradius kinds put the corners at r, inradius kinds the sides' middles.
            for (int k = 0; k < n; ++k) {
                const TVectorRecord& a = path[static_cast<size_t>(k)];
                const TVectorRecord& b = path[static_cast<size_t>(k + 1)];
                if (kind <= 2)
                    EXPECT_NEAR(Dist(a.X, a.Y, 3, -2), 8, 1e-4);
                else
                    EXPECT_NEAR(Dist((a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0, 3, -2), 8, 1e-4);
            }
        }
    // Kinds 2 and 4 at angle 0: a side at the bottom, its two corners level below the centre.
    for (int kind : {2, 4})
        for (int n : {3, 5, 6, 20}) {
            const auto path = PolygonPath(kind, n, 0, 8, 3, -2);
            EXPECT_NEAR(path[0].Y, path[static_cast<size_t>(n - 1)].Y, 1e-4) << n;
            EXPECT_NEAR(path[0].X - 3, -(path[static_cast<size_t>(n - 1)].X - 3), 1e-4) << n;
            EXPECT_LT(+path[0].Y, -2);
        }
    const auto star = StarPath(5, 0, 10, 4, 0, 0);
    ASSERT_EQ(star.size(), 11u);
    EXPECT_NEAR(star[0].X, 4, 1e-5);
    EXPECT_NEAR(star[0].Y, 0, 1e-5);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(Dist(star[k].X, star[k].Y, 0, 0), k % 2 == 0 ? 4 : 10, 1e-4) << k;
    EXPECT_NEAR(std::atan2(star[1].Y, star[1].X), kPi / 5, 1e-5);
    EXPECT_EQ(+star.back().X, +star.front().X);
}

TEST_F(ConstructGeometry, SplineSpansPassThroughEveryPointAndJoinSmoothly) {
    const std::vector<TVectorRecord> clicks = {P(10, 5), P(20, 0), P(30, 8), P(40, 2), P(45, 10)};
    TSplineRun run(P(0, 0), 100);
    std::vector<std::vector<TVectorRecord>> spans;
    run.Add(clicks[0], spans);
    run.Add(clicks[1], spans);
    EXPECT_TRUE(spans.empty()) << "no span is final before the third point";
    run.Add(clicks[2], spans);
    ASSERT_EQ(spans.size(), 1u);
    run.Add(clicks[3], spans);
    run.Add(clicks[4], spans);
    EXPECT_EQ(spans.size(), 3u);
    run.Finish(spans);
    ASSERT_EQ(spans.size(), 5u) << "one span per clicked point";
    TVectorRecord from = P(0, 0);
    for (size_t i = 0; i < spans.size(); ++i) {
        ASSERT_EQ(spans[i].size(), 100u);
        EXPECT_EQ(+spans[i].back().X, +clicks[i].X) << "a span ends on its point exactly";
        EXPECT_EQ(+spans[i].back().Y, +clicks[i].Y);
        // Inside the chord's neighbourhood: no point strays far from the chord.
        for (const TVectorRecord& p : spans[i]) {
            const double chord = Dist(from.X, from.Y, clicks[i].X, clicks[i].Y);
            EXPECT_LT(Dist(+p.X, +p.Y, +from.X, +from.Y) +
                          Dist(+p.X, +p.Y, +clicks[i].X, +clicks[i].Y),
                      1.6 * chord)
                << i;
        }
        from = clicks[i];
    }
    // At each clicked point the curve goes on in the direction it arrived.
    for (size_t i = 0; i + 1 < spans.size(); ++i) {
        const TVectorRecord& a = spans[i][spans[i].size() - 2];
        const TVectorRecord& b = spans[i].back();
        const TVectorRecord& c = spans[i + 1][0];
        const double in = std::atan2(b.Y - a.Y, b.X - a.X), out = std::atan2(c.Y - b.Y, c.X - b.X);
        EXPECT_LT(std::fabs(std::remainder(in - out, 2 * kPi)), 3 * kDeg) << i;
    }
}

TEST_F(ConstructGeometry, SplineThroughCollinearPointsIsStraightAndShortRunsGiveNoCurve) {
    TSplineRun run(P(0, 0), 8);
    std::vector<std::vector<TVectorRecord>> spans;
    for (float x : {5.0f, 10.0f, 15.0f, 20.0f}) run.Add(P(x, x / 2), spans);
    run.Finish(spans);
    ASSERT_EQ(spans.size(), 4u);
    for (const auto& span : spans)
        for (const TVectorRecord& p : span) EXPECT_NEAR(p.Y, p.X / 2, 1e-3);

    TSplineRun two(P(0, 0), 8);
    std::vector<std::vector<TVectorRecord>> none;
    two.Add(P(1, 1), none);
    two.Add(P(2, 0), none);
    two.Finish(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ConstructGeometry, RectanglePathRunsRoundFromTheFirstCorner) {
    const auto r = RectanglePath(1, 2, -3, 5);
    ASSERT_EQ(r.size(), 5u);
    const float want[5][2] = {{1, 2}, {-3, 2}, {-3, 5}, {1, 5}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[static_cast<size_t>(i)].Op, i == 0 ? OpMove : OpLine);
        EXPECT_EQ(+r[static_cast<size_t>(i)].X, want[i][0]);
        EXPECT_EQ(+r[static_cast<size_t>(i)].Y, want[i][1]);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
