// Approach and retract arcs: where the arc starts, where its centre lies for each side and each
// arc angle, the contour run round from the picked place, and the mirror arc out.
#include "cam/pocket/Approach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo {
namespace {

const std::vector<TVectorRecord> kSquare = {{OpMove, 0, 0, 0},
                                            {OpLine, 10, 0, 0},
                                            {OpLine, 10, 10, 0},
                                            {OpLine, 0, 10, 0},
                                            {OpLine, 0, 0, 0}};

// Every point of the arc records lies at the radius from the centre.
void ExpectOnCircle(const std::vector<TVectorRecord>& recs, size_t from, size_t to, double cx,
                    double cy, double r) {
    for (size_t k = from; k < to; ++k)
        EXPECT_NEAR(std::hypot(recs[k].X - cx, recs[k].Y - cy), r, 1e-3) << "record " << k;
}

size_t IndexOf(const std::vector<TVectorRecord>& recs, float x, float y, size_t from = 0) {
    for (size_t k = from; k < recs.size(); ++k)
        if (std::fabs(recs[k].X - x) < 1e-4f && std::fabs(recs[k].Y - y) < 1e-4f) return k;
    return recs.size();
}

TEST(Approach, AQuarterArcFromTheRightJoinsTheContourAtThePickedPlace) {
    // Tip radius 2, factor 1, side 1 (right), arc angle 90: centre (5, -2), start (3, -2).
    const auto p = TangentialApproachPath(kSquare, 1, 5, 0, 2.0f, 90, false);
    ASSERT_GT(p.size(), 8u);
    EXPECT_EQ(p[0].Op, OpMove);
    EXPECT_NEAR(p[0].X, 3, 1e-4);
    EXPECT_NEAR(p[0].Y, -2, 1e-4);
    const size_t joined = IndexOf(p, 5, 0);
    ASSERT_LT(joined, p.size());
    ExpectOnCircle(p, 0, joined + 1, 5, -2, 2);
    // Then the contour from (10, 0) round to (0, 0), and (5, 0) again.
    const std::vector<std::pair<float, float>> rest = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    ASSERT_EQ(p.size(), joined + 1 + rest.size());
    for (size_t k = 0; k < rest.size(); ++k) {
        EXPECT_EQ(p[joined + 1 + k].Op, OpLine);
        EXPECT_EQ(+p[joined + 1 + k].X, rest[k].first);
        EXPECT_EQ(+p[joined + 1 + k].Y, rest[k].second);
        EXPECT_EQ(+p[joined + 1 + k].Z, 0.0f);
    }
}

TEST(Approach, ArcAngleSideAndRetract) {
    struct Case {
        const char* what;
        float radius, angle;
        double startX, startY, cx, cy;
    } cases[] = {
        {"45 degrees from the right", 2, 45, 5 - std::sqrt(2.0), -2 + std::sqrt(2.0), 5, -2},
        {"90 degrees from the left", -2, 90, 3, 2, 5, 2},
        {"10 degrees from the right", 2, 10, 5 - 2 * std::sin(10 * M_PI / 180),
         -2 + 2 * std::cos(10 * M_PI / 180), 5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = TangentialApproachPath(kSquare, 1, 5, 0, c.radius, c.angle, false);
        ASSERT_FALSE(p.empty());
        EXPECT_NEAR(p[0].X, c.startX, 1e-3);
        EXPECT_NEAR(p[0].Y, c.startY, 1e-3);
        const size_t joined = IndexOf(p, 5, 0);
        ASSERT_LT(joined, p.size());
        ExpectOnCircle(p, 0, joined + 1, c.cx, c.cy, 2);
        // The arc arrives along the travel: its last chord points in +X.
        EXPECT_GT(p[joined].X - p[joined - 1].X, 0);
    }
    // The retract arc leaves from (5, 0) a quarter turn towards (7, -2).
    const auto p = TangentialApproachPath(kSquare, 1, 5, 0, 2.0f, 90, true);
    const size_t back = IndexOf(p, 5, 0, IndexOf(p, 5, 0) + 1);
    ASSERT_LT(back, p.size());
    EXPECT_NEAR(p.back().X, 7, 1e-3);
    EXPECT_NEAR(p.back().Y, -2, 1e-3);
    ExpectOnCircle(p, back, p.size(), 5, -2, 2);
}

TEST(Approach, ASegmentWithoutLengthGivesNoPath) {
    const std::vector<TVectorRecord> flat = {
        {OpMove, 0, 0, 0}, {OpLine, 0, 0, 0}, {OpLine, 10, 0, 0}, {OpLine, 0, 0, 0}};
    EXPECT_TRUE(TangentialApproachPath(flat, 1, 0, 0, 2, 90, false).empty());
    EXPECT_TRUE(TangentialApproachPath(kSquare, 9, 0, 0, 2, 90, false).empty());
}

} // namespace
} // namespace vumo
