// The shapes of the dialogs checked as functions: boxes with corner shapes, the rhombus and the
// ellipse in a box, straight and curved slots, the arc dialog's linked values, and the curve
// records that the view and the path conversion turn into lines.
#include "construct/ArcDialog.h"
#include "construct/BoxShapes.h"
#include "construct/Slots.h"
#include "platform/Geometry.h"
#include "vectordata/CurveFlatten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

double Dist(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}

TBoxShapeSettings Box(float w, float h, float r, uint8_t position, float x, float y, float angle) {
    TBoxShapeSettings s{};
    s.Width = w, s.Height = h, s.CornerSize = r, s.Position = position;
    s.X = x, s.Y = y, s.Angle = angle;
    return s;
}

void ExpectPoints(const std::vector<TVectorRecord>& got,
                  const std::vector<std::pair<float, float>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, i == 0 ? OpMove : OpLine) << i;
        EXPECT_NEAR(got[i].X, want[i].first, 1e-4) << i;
        EXPECT_NEAR(got[i].Y, want[i].second, 1e-4) << i;
    }
}

class Shapes : public ::testing::Test {
  protected:
    void SetUp() override { Geo = TGeometryState{}; }
};

TEST_F(Shapes, ChamferedAndNotchedBoxes) {
    const TBoxShapeSettings s = Box(40, 20, 5, 7, 0, 0, 0);
    ExpectPoints(BoxContour(BoxCornerChamfer, s),
                 {{0, 5}, {0, 15}, {5, 20}, {35, 20}, {40, 15}, {40, 5}, {35, 0}, {5, 0}, {0, 5}});
    ExpectPoints(BoxContour(BoxCornerNotch, s), {{0, 5},
                                                 {0, 15},
                                                 {5, 15},
                                                 {5, 20},
                                                 {35, 20},
                                                 {35, 15},
                                                 {40, 15},
                                                 {40, 5},
                                                 {35, 5},
                                                 {35, 0},
                                                 {5, 0},
                                                 {5, 5},
                                                 {0, 5}});
}

TEST_F(Shapes, RoundedBoxCornersAreQuarterCirclesAboutTheirCentres) {
    const TBoxShapeSettings s = Box(40, 20, 5, 7, 0, 0, 0);
    // Outward: about the points r inside the corners; inward: about the corners themselves.
    const struct {
        int kind;
        double centres[4][2];
        bool inside; // the rounding bulges into the box
    } cases[] = {
        {BoxCornerRoundOut, {{5, 15}, {35, 15}, {35, 5}, {5, 5}}, false},
        {BoxCornerRoundIn, {{0, 20}, {40, 20}, {40, 0}, {0, 0}}, true},
    };
    for (const auto& c : cases) {
        const auto recs = BoxContour(c.kind, s);
        ASSERT_GT(recs.size(), 9u);
        EXPECT_EQ(+recs.back().X, +recs.front().X);
        EXPECT_EQ(+recs.back().Y, +recs.front().Y);
        // Every point lies on a side or on the circle of its corner.
        for (const TVectorRecord& r : recs) {
            const bool onSide = ((r.X == 0 || r.X == 40) && r.Y >= 5 - 1e-4 && r.Y <= 15 + 1e-4) ||
                                ((r.Y == 0 || r.Y == 20) && r.X >= 5 - 1e-4 && r.X <= 35 + 1e-4);
            bool onCorner = false;
            for (const auto& q : c.centres)
                onCorner = onCorner || std::fabs(Dist(r.X, r.Y, q[0], q[1]) - 5) < 1e-4;
            EXPECT_TRUE(onSide || onCorner) << c.kind << ": " << +r.X << " " << +r.Y;
            EXPECT_GE(+r.X, -1e-4);
            EXPECT_LE(+r.X, 40 + 1e-4);
        }
        // The corner is cut either way: an outward rounding comes within r (sqrt 2 - 1) of it,
        // an inward one keeps r away.
        double nearest = 1e9;
        for (const TVectorRecord& r : recs) nearest = std::min(nearest, Dist(r.X, r.Y, 0, 0));
        EXPECT_NEAR(nearest, c.inside ? 5.0 : 5 * (std::sqrt(2.0) - 1), 0.05) << c.kind;
    }
}

TEST_F(Shapes, ReferencePositionsAndTurning) {
    // Ellipse 20 x 10 placed by its bottom middle at (0, 0): the box spans -10..10 and 0..10.
    const auto ellipse = InsetContour(InsetEllipse, Box(20, 10, 0, 8, 0, 0, 0));
    EXPECT_NEAR(ellipse.front().X, 10, 1e-5);
    EXPECT_NEAR(ellipse.front().Y, 5, 1e-5);
    EXPECT_EQ(+ellipse.back().X, +ellipse.front().X);
    for (const TVectorRecord& r : ellipse) {
        const double u = r.X / 10.0, v = (r.Y - 5) / 5.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-4);
    }
    ExpectPoints(InsetContour(InsetRhombus, Box(20, 10, 0, 1, 0, 0, 0)),
                 {{0, -5}, {10, 0}, {20, -5}, {10, -10}, {0, -5}});
    // Each of the nine positions puts the reference point where its name says.
    for (uint8_t p = 1; p <= 9; ++p) {
        float x0 = 0, y0 = 0;
        BoxLowerLeft(Box(30, 12, 1, p, 100, 50, 0), x0, y0);
        const int column = (p - 1) % 3, row = (p - 1) / 3;
        EXPECT_NEAR(x0 + column * 15, 100, 1e-4) << +p;
        EXPECT_NEAR(y0 + (2 - row) * 6, 50, 1e-4) << +p;
    }
    // A quarter turn about the centre reference point.
    const auto flat = BoxContour(BoxCornerChamfer, Box(40, 20, 5, 5, 3, 4, 0));
    const auto turned = BoxContour(BoxCornerChamfer, Box(40, 20, 5, 5, 3, 4, 90));
    ASSERT_EQ(flat.size(), turned.size());
    for (size_t i = 0; i < flat.size(); ++i) {
        EXPECT_NEAR(turned[i].X, 3 - (flat[i].Y - 4), 1e-4) << i;
        EXPECT_NEAR(turned[i].Y, 4 + (flat[i].X - 3), 1e-4) << i;
    }
    EXPECT_TRUE(CornersTooLarge(Box(40, 20, 10, 5, 0, 0, 0)));
    EXPECT_FALSE(CornersTooLarge(Box(40, 20, 9.9f, 5, 0, 0, 0)));
}

TEST_F(Shapes, StraightSlots) {
    const auto slot = StraightSlot(0, 0, 30, 10, 0);
    ASSERT_GT(slot.size(), 6u);
    EXPECT_EQ(+slot[0].X, -10.0f);
    EXPECT_EQ(+slot[0].Y, 5.0f);
    EXPECT_EQ(+slot[1].X, 10.0f);
    EXPECT_EQ(+slot.back().X, -10.0f);
    EXPECT_EQ(+slot.back().Y, 5.0f);
    double right = -1e9, left = 1e9;
    for (const TVectorRecord& r : slot) {
        right = std::max<double>(right, r.X);
        left = std::min<double>(left, r.X);
        // Every point lies on a straight side or on an end half circle.
        const bool side = std::fabs(std::fabs(r.Y) - 5) < 1e-4 && std::fabs(r.X) <= 10 + 1e-4;
        const bool end = std::fabs(Dist(std::fabs(r.X), r.Y, 10, 0) - 5) < 1e-4;
        EXPECT_TRUE(side || end) << +r.X << " " << +r.Y;
    }
    EXPECT_NEAR(right, 15, 1e-4);
    EXPECT_NEAR(left, -15, 1e-4);
    const auto turned = StraightSlot(0, 0, 30, 10, 90);
    ASSERT_EQ(turned.size(), slot.size());
    for (size_t i = 0; i < slot.size(); ++i) {
        EXPECT_NEAR(turned[i].X, -slot[i].Y, 1e-4);
        EXPECT_NEAR(turned[i].Y, slot[i].X, 1e-4);
    }
    EXPECT_TRUE(StraightSlot(0, 0, 10, 10, 0).empty()) << "not longer than wide";
}

TEST_F(Shapes, CurvedSlots) {
    TSlotSettings s{};
    s.Placement = 1, s.Radius = 50, s.Width = 10, s.AngleMode = 1, s.MiddleAngle = 90,
    s.Extent = 60;
    const auto slot = CurvedSlot(s);
    ASSERT_GT(slot.size(), 10u);
    EXPECT_EQ(+slot.back().X, +slot.front().X);
    EXPECT_EQ(+slot.back().Y, +slot.front().Y);
    double minR = 1e9, maxR = 0, minA = 1e9, maxA = -1e9;
    for (const TVectorRecord& r : slot) {
        const double d = Dist(r.X, r.Y, 0, 0);
        minR = std::min(minR, d), maxR = std::max(maxR, d);
        const double a = std::atan2(r.Y, r.X) * 180 / kPi;
        minA = std::min(minA, a), maxA = std::max(maxA, a);
    }
    EXPECT_NEAR(minR, 45, 1e-3);
    EXPECT_NEAR(maxR, 55, 1e-3);
    // Symmetric about the Y axis and spanning the extent of 60 degrees with its round ends.
    EXPECT_NEAR(minA + maxA, 180, 0.05);
    EXPECT_NEAR(maxA - minA, 60, 0.5);
    // Every point of the outline lies on a ring side or on an end circle of radius 5.
    const double t = std::asin(5.0 / 50), b = kPi / 2, m = b + kPi / 6 - t, d = b - kPi / 6 + t;
    for (const TVectorRecord& r : slot) {
        const double rr = Dist(r.X, r.Y, 0, 0);
        const bool ring = std::fabs(rr - 45) < 1e-3 || std::fabs(rr - 55) < 1e-3;
        const bool end = std::fabs(Dist(r.X, r.Y, 50 * std::cos(m), 50 * std::sin(m)) - 5) < 1e-3 ||
                         std::fabs(Dist(r.X, r.Y, 50 * std::cos(d), 50 * std::sin(d)) - 5) < 1e-3;
        EXPECT_TRUE(ring || end) << +r.X << " " << +r.Y;
    }
    // Placed by its middle point, the same slot lies about the centre below that point.
    s.Placement = 2, s.X = 0, s.Y = 50;
    const auto byMiddle = CurvedSlot(s);
    ASSERT_EQ(byMiddle.size(), slot.size());
    for (size_t i = 0; i < slot.size(); ++i) {
        EXPECT_NEAR(byMiddle[i].X, slot[i].X, 1e-3);
        EXPECT_NEAR(byMiddle[i].Y, slot[i].Y, 1e-3);
    }
    // The angle modes describe the same slot.
    TSlotSettings m3 = s, m4 = s, m2 = s;
    m3.AngleMode = 3, m3.StartAngle = 120, m3.Extent = 60;
    m4.AngleMode = 4, m4.StartAngle = 120, m4.EndAngle = 60;
    double middle = 0, extent = 0;
    CurvedSlotAngles(m3, middle, extent);
    EXPECT_NEAR(middle, 90, 1e-9);
    EXPECT_NEAR(extent, 60, 1e-9);
    CurvedSlotAngles(m4, middle, extent);
    EXPECT_NEAR(middle, 90, 1e-9);
    EXPECT_NEAR(extent, 60, 1e-9);
    m2.AngleMode = 2, m2.MiddleAngle = 90, m2.Length = 30;
    CurvedSlotAngles(m2, middle, extent);
    // The straight distance of the slot's two ends, round ends included, is its length.
    const double half = (extent / 2) * kPi / 180 - std::asin(5.0 / 50);
    EXPECT_NEAR(2 * 50 * std::sin(half) + 10, 30, 1e-6);
    // A width that does not fit the radius gives no slot.
    TSlotSettings wide = s;
    wide.Width = 100;
    EXPECT_TRUE(CurvedSlot(wide).empty());
}

TEST_F(Shapes, ArcDialogLinksItsValues) {
    float r = 10, h = 2, w = 0;
    RecalculateArc(ArcRadiusHeight, r, h, w);
    EXPECT_NEAR(w, 12, 1e-5);
    r = 0, h = 2, w = 12;
    RecalculateArc(ArcHeightWidth, r, h, w);
    EXPECT_NEAR(r, 10, 1e-5);
    r = 5, h = 0, w = 12;
    RecalculateArc(ArcRadiusWidth, r, h, w);
    EXPECT_NEAR(r, 6.0001, 1e-4);
    // The height follows the raised radius: the chord of width 12 sits under it.
    EXPECT_NEAR((r - h) * (r - h) + 36, r * r, 1e-2);
    r = 3, h = 5, w = 0;
    RecalculateArc(ArcRadiusHeight, r, h, w);
    EXPECT_NEAR(r, 5.0001, 1e-4) << "the radius is raised above the height";
    // Any two of the values give the third consistently.
    for (const float hh : {0.5f, 3.0f, 7.5f}) {
        float rr = 8, h1 = hh, ww = 0;
        RecalculateArc(ArcRadiusHeight, rr, h1, ww);
        float r2 = 0, h2 = hh, w2 = ww;
        RecalculateArc(ArcHeightWidth, r2, h2, w2);
        EXPECT_NEAR(r2, 8, 1e-3) << hh;
    }
}

TEST_F(Shapes, CurveRecordsBecomeTheLinesThatDrawThem) {
    Geo.ArcResolution = 26;
    TCurveLineStream s;
    // An arc element from (10, 0): a quarter turn about the origin.
    EXPECT_EQ(s.Take(TVectorRecord{OpMove, 10, 0, 0}), 0);
    int n = s.Take(TVectorRecord{OpArc, 10, 0, static_cast<float>(kPi / 2)});
    ASSERT_GT(n, 2);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(Dist(s.Points()[i].X, s.Points()[i].Y, 0, 0), 10, 1e-4);
    EXPECT_NEAR(s.Points()[n - 1].X, 0, 1e-4);
    EXPECT_NEAR(s.Points()[n - 1].Y, 10, 1e-4);
    EXPECT_NEAR(s.Pen().X, 0, 1e-4);
    EXPECT_EQ(s.Take(TVectorRecord{OpEmpty, 0, 10, 0}), 0) << "the end record only moves the pen";
    // An ellipse element from its right-hand point, closed exactly.
    s.Take(TVectorRecord{OpMove, 25, 5, kElementStartZ});
    n = s.Take(TVectorRecord{OpEllipse, 5, 3, kEllipseElementZ});
    ASSERT_GT(n, 8);
    for (int i = 0; i < n; ++i) {
        const double u = (s.Points()[i].X - 20) / 5.0, v = (s.Points()[i].Y - 5) / 3.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-4);
    }
    EXPECT_EQ(+s.Points()[n - 1].X, 25.0f);
    EXPECT_EQ(+s.Points()[n - 1].Y, 5.0f);
    // The radii of an elliptic arc are not an element: nothing until its arc record.
    s.Take(TVectorRecord{OpMove, 5, 0, 0});
    EXPECT_EQ(s.Take(TVectorRecord{OpEllipse, 5, 2, 0}), 0);
    EXPECT_GT(s.Take(TVectorRecord{OpEllipticArc, 0, static_cast<float>(kPi), 0}), 1);
    EXPECT_NEAR(s.Pen().X, -5, 1e-4);
    // A rectangle element from its lower left corner.
    s.Take(TVectorRecord{OpMove, 1, 2, kElementStartZ});
    ASSERT_EQ(s.Take(TVectorRecord{OpRectangle, 4, 3, -1}), 4);
    const float want[4][2] = {{5, 2}, {5, 5}, {1, 5}, {1, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+s.Points()[i].X, want[i][0]);
        EXPECT_EQ(+s.Points()[i].Y, want[i][1]);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
