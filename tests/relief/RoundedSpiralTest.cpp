// Rectangle spirals of one pass: C with its corners rounded as far as the room to the edge allows,
// T with circular corners of a radius; both cover the area, stay in it (but for the lead-in from
// below), and run both ways.
#include "relief/machining/RoundedSpiral.h"
#include "tests/relief/ReliefPatternGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

bool HasPoint(const std::vector<TVectorRecord>& r, double x, double y) {
    return std::any_of(r.begin(), r.end(), [&](const TVectorRecord& p) {
        return std::fabs(p.X - x) < 1e-4 && std::fabs(p.Y - y) < 1e-4;
    });
}

TEST(RoundedSpiral, BothLettersCoverTheAreaInOnePassBothWays) {
    const float s = 1;
    struct TCase {
        char letter, direction;
        float radius;
        TPatternArea area;
        double bound; // how far a point of the area may lie from the spiral
    };
    // Areas an odd number of steps across, so that the last turn lies at most half a step from
    // the middle and from the edges.
    const TPatternArea square{0, 0, 15, 15}, wide{3, 1, 28, 14};
    // Nested sharp corners a step apart leave (2 - sqrt(2)) of a step between them along the
    // diagonal. Rounded corners leave more: C rounds a corner as far as its room to the edge, so
    // next to the sharp corners of the outer turn a gap of up to 0.9 of a step opens; T's corners
    // are arcs of the same radius on every turn, which lie sqrt(2) / 2 of a step apart along the
    // diagonal, and the area's own corners lie outside the outer arc.
    const TCase cases[] = {
        {'C', 'I', 0, square, 0.9}, {'C', 'A', 0, square, 0.9},  {'C', 'I', 0, wide, 0.9},
        {'C', 'A', 0, wide, 0.9},   {'T', 'A', 0, wide, 0.6},    {'T', 'I', 0, square, 0.6},
        {'T', 'A', 3, wide, 0.72},  {'T', 'I', 2, square, 0.72},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + c.direction + std::to_string(c.radius));
        const auto r = RoundedSpiralRecords(c.letter, c.direction, c.radius, s, c.area);
        ASSERT_GT(r.size(), 10u);
        EXPECT_EQ(PassCount(r), 1);
        EXPECT_EQ(+r.front().Op, OpMove);
        // C's outside-in spiral starts a step below the area.
        const TPatternArea below{c.area.Xmin, c.area.Ymin - s, c.area.Xmax, c.area.Ymax};
        EXPECT_TRUE(AllPointsWithin(r, c.letter == 'C' ? below : c.area));
        const TPatternArea& a = c.area;
        const double q = c.radius;
        const auto awayFromCorners = [&](double x, double y) {
            const bool nearX = x < a.Xmin + q || x > a.Xmax - q;
            const bool nearY = y < a.Ymin + q || y > a.Ymax - q;
            return !(nearX && nearY);
        };
        EXPECT_LE(WorstCoverage(r, a, awayFromCorners), c.bound);
        // Inwards it ends near the middle, outwards it starts there.
        const double cx = (c.area.Xmin + c.area.Xmax) / 2, cy = (c.area.Ymin + c.area.Ymax) / 2;
        const TVectorRecord& inner = c.direction == 'A' ? r.back() : r.front();
        const TVectorRecord& outer = c.direction == 'A' ? r.front() : r.back();
        EXPECT_LT(std::fabs(+inner.Y - cy), (c.area.Ymax - c.area.Ymin) / 4);
        EXPECT_GT(std::hypot(+outer.X - cx, +outer.Y - cy),
                  std::hypot(+inner.X - cx, +inner.Y - cy));
        // No repeated points.
        for (size_t i = 1; i < r.size(); ++i)
            EXPECT_FALSE(std::fabs(r[i].X - r[i - 1].X) <= 0.001f &&
                         std::fabs(r[i].Y - r[i - 1].Y) <= 0.001f);
    }
    EXPECT_TRUE(RoundedSpiralRecords('Q', 'A', 0, s, square).empty());
}

TEST(RoundedSpiral, CornersNearTheEdgeStaySharpAndTheLegStepFollowsTheAspect) {
    // Outside in, the outer turn's corners lie on the edge and stay sharp, and so does the end
    // of its last leg, a step in from the left edge. The longer side steps by the step, the
    // shorter in proportion: on an area twice as wide as high the turns lie half a step apart in
    // Y, so that no two turns are more than a step apart anywhere.
    struct TCase {
        TPatternArea area;
        double yStep;
    };
    for (const TCase c : {TCase{{0, 0, 12, 12}, 1}, TCase{{0, 0, 24, 12}, 0.5}}) {
        SCOPED_TRACE(c.yStep);
        const TPatternArea& a = c.area;
        const auto r = RoundedSpiralRecords('C', 'A', 0, 1, a);
        EXPECT_TRUE(HasPoint(r, a.Xmin, a.Ymax));
        EXPECT_TRUE(HasPoint(r, a.Xmax, a.Ymax));
        EXPECT_TRUE(HasPoint(r, a.Xmax, a.Ymin));
        EXPECT_TRUE(HasPoint(r, a.Xmin + 1, a.Ymin));
        // The second turn's top leg, in the middle of the area.
        const double cx = (a.Xmin + a.Xmax) / 2;
        const double y = a.Ymax - c.yStep;
        const auto segs = PatternSegments(r);
        EXPECT_TRUE(std::any_of(segs.begin(), segs.end(), [&](const TSeg& g) {
            return std::fabs(g.y0 - y) < 1e-4 && std::fabs(g.y1 - y) < 1e-4 &&
                   std::min(g.x0, g.x1) < cx && std::max(g.x0, g.x1) > cx;
        }));
        // A corner well inside is rounded: its sharp point is not on the path.
        EXPECT_FALSE(HasPoint(r, a.Xmin + 3, a.Ymax - 3 * c.yStep));
    }
}

TEST(RoundedSpiral, CornerArcsHaveTheRadiusAskedAtMostHalfTheHeight) {
    const TPatternArea a{0, 0, 20, 8};
    struct TCase {
        float asked;
        double used;
    };
    for (const TCase c : {TCase{2, 2}, TCase{10, 4}}) {
        SCOPED_TRACE(c.asked);
        const auto r = RoundedSpiralRecords('T', 'A', c.asked, 1, a);
        // The first top left corner: its arc runs about (q, Ymax - q) at radius q.
        int onArc = 0;
        for (const TVectorRecord& p : r) {
            if (p.X > 0 && p.X < c.used && p.Y > a.Ymax - c.used && p.Y < a.Ymax &&
                p.X < 1 + 1e-3 + c.used) {
                const double d = std::hypot(p.X - c.used, p.Y - (a.Ymax - c.used));
                if (std::fabs(d - c.used) < 1e-3) ++onArc;
            }
        }
        EXPECT_GE(onArc, 3);
    }
    // Radius 0: a plain rectangular spiral, its corners the area's own.
    const auto plain = RoundedSpiralRecords('T', 'A', 0, 1, a);
    EXPECT_EQ(+plain.front().Op, OpMove);
    EXPECT_TRUE(HasPoint(plain, 0, 8));
    EXPECT_TRUE(HasPoint(plain, 20, 8));
    EXPECT_TRUE(HasPoint(plain, 20, 0));
}

TEST(RoundedSpiral, InsideOutIsTheSamePathRunBackwards) {
    const TPatternArea a{0, 0, 20, 14};
    const auto in = RoundedSpiralRecords('T', 'A', 3, 1, a);
    const auto out = RoundedSpiralRecords('T', 'I', 3, 1, a);
    ASSERT_EQ(in.size(), out.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(+in[i].X, +out[out.size() - 1 - i].X);
        EXPECT_EQ(+in[i].Y, +out[out.size() - 1 - i].Y);
    }
    // The outside-in spiral begins on the lead-in arc that comes up from below the area.
    EXPECT_NEAR(std::hypot(in.front().X - 3.0, in.front().Y - (a.Ymin - 1 + 3.0)), 3, 1e-4);
    EXPECT_GE(+in.front().Y, a.Ymin);
}

TEST(RoundedSpiral, ArcDensityFollowsTheRadiiWithinItsBounds) {
    EXPECT_DOUBLE_EQ(RoundedArcDensity(10, 10), 40);
    EXPECT_DOUBLE_EQ(RoundedArcDensity(30, 30), 80);
    EXPECT_DOUBLE_EQ(RoundedArcDensity(300, 300), 115);
    EXPECT_DOUBLE_EQ(RoundedArcDensity(0.1f, 0.1f), 12 / std::numbers::pi);
    // At most 723 points make a full turn of the largest arcs.
    EXPECT_LE(2 * std::numbers::pi * RoundedArcDensity(1000, 1000), 723);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
