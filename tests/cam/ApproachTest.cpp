// Approach and retract: where the arc starts, where its centre lies for each side and each arc
// angle, the contour run round from the picked place and the mirror arc out; the ramps along the
// contour and from the side, and the slow-down feed before the end with the full feed behind.
#include "cam/pocket/Approach.h"

#include "platform/DefaultRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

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

TToolRecord Tool(float tipRadius, float depth, float feed) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = tipRadius, t.FEt = depth, t.VXY = feed, t.Off = 0.25f, t.WSt = 1;
    return t;
}

TMillFeatureSettings SlowDown(float percent, float length) {
    TMillFeatureSettings f{};
    f.SlowDownFeed = percent, f.SlowDownLength = length;
    return f;
}

TEST(Approach, TheRampRunsBackAlongTheContourAndArrivesAtTheDepthAtThePickedPlace) {
    // Entry angle 45 and depth 1: a run of 1, the ramp over 2 mm before P = (5, 0).
    TApproachSettings s;
    s.Mode = ApproachRamp, s.EntryAngle = 45;
    const auto p = ApproachPath(kSquare, 1, 5, 0, s, Tool(1, 1, 0), SlowDown(100, 0));
    ASSERT_GT(p.size(), 3u);
    EXPECT_EQ(p[0].Op, OpMove);
    EXPECT_NEAR(p[0].X, 3, 1e-4);
    EXPECT_NEAR(p[0].Y, 0, 1e-4);
    EXPECT_NEAR(p[0].Z, 0, 1e-4);
    // Then round the contour and back to P, at the depth the ramp reached.
    const std::vector<std::pair<float, float>> rest = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    ASSERT_GT(p.size(), rest.size() + 1);
    const size_t at = p.size() - rest.size() - 1;
    EXPECT_EQ(p[at].Op, OpLine3D);
    EXPECT_NEAR(p[at].X, 5, 1e-4);
    EXPECT_NEAR(p[at].Z, 1, 1e-4);
    // On the way down the depth grows with the distance run: 45 degrees.
    for (size_t k = 0; k <= at; ++k) {
        EXPECT_NEAR(p[k].Y, 0, 1e-4);
        EXPECT_NEAR(p[k].Z, (p[k].X - 3) / 2, 1e-4) << "record " << k;
    }
    for (size_t k = 0; k < rest.size(); ++k) {
        EXPECT_EQ(+p[at + 1 + k].X, rest[k].first);
        EXPECT_EQ(+p[at + 1 + k].Y, rest[k].second);
    }
}

TEST(Approach, TheTangentialRampComesInFromTheSideOfItsAngle) {
    struct Case {
        const char* what;
        int16_t mode, side;
        float entryAngle, sideAngle;
        double farX, farY;
    } cases[] = {
        {"side 1 from the right", ApproachTangentialRamp, 1, 45, 10, 3,
         -2 * std::tan(10 * M_PI / 180)},
        {"side 2 from the left", ApproachTangentialRamp, 2, 45, 10, 3,
         2 * std::tan(10 * M_PI / 180)},
        {"a steeper entry runs shorter", ApproachTangentialRamp, 1, 60, 5,
         5 - 2 * std::tan(30 * M_PI / 180),
         -2 * std::tan(30 * M_PI / 180) * std::tan(5 * M_PI / 180)},
        {"the plain ramp stays on the contour", ApproachRamp, 2, 45, 10, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TApproachSettings s;
        s.Mode = c.mode, s.Side = c.side, s.EntryAngle = c.entryAngle,
        s.TangentialAngle = c.sideAngle;
        const auto p = ApproachPath(kSquare, 1, 5, 0, s, Tool(1, 1, 0), SlowDown(100, 0));
        ASSERT_FALSE(p.empty());
        EXPECT_NEAR(p[0].X, c.farX, 1e-3);
        EXPECT_NEAR(p[0].Y, c.farY, 1e-3);
        // Whatever the side, the ramp merges into the contour at P at the depth.
        const size_t at = IndexOf(p, 5, 0);
        ASSERT_LT(at, p.size());
        EXPECT_NEAR(p[at].Z, 1, 1e-4);
    }
}

TEST(Approach, AnEntryAngleOutsideItsRangeGivesAFiniteRun) {
    for (float angle : {0.0f, -5.0f, 90.0f, 120.0f}) {
        const double run = ApproachRampRun(1, angle);
        EXPECT_TRUE(std::isfinite(run)) << angle;
        EXPECT_GE(run, 0) << angle;
    }
    EXPECT_NEAR(ApproachRampRun(2, 45), 2, 1e-6);
}

TEST(Approach, TheSlowDownFeedStandsBeforeTheEndOfTheRunRoundAndTheFullFeedBehindThePath) {
    TApproachSettings s;
    s.Mode = ApproachArcInOut, s.Side = 2, s.RadiusFactor = 1, s.ArcAngle = 90;
    const TToolRecord tool = Tool(2, 1.5f, 1000);
    const auto p = ApproachPath(kSquare, 1, 5, 0, s, tool, SlowDown(40, 5));
    std::vector<size_t> feeds;
    for (size_t k = 0; k < p.size(); ++k)
        if (p[k].Op == OpTool7) feeds.push_back(k);
    ASSERT_EQ(feeds.size(), 2u);
    // The reduced feed 5 mm before the run round ends at A = (0, 0): at (0, 5).
    EXPECT_NEAR(p[feeds[0]].X, 400, 1e-3);
    EXPECT_NEAR(p[feeds[0]].Y, 1.5f, 1e-6);
    EXPECT_NEAR(p[feeds[0]].Z, 0.25f, 1e-6);
    EXPECT_NEAR(p[feeds[0] - 1].X, 0, 1e-4);
    EXPECT_NEAR(p[feeds[0] - 1].Y, 5, 1e-4);
    // The full feed closes the path, behind the retract arc that ends at (7, 2).
    EXPECT_EQ(feeds[1], p.size() - 1);
    EXPECT_NEAR(p[feeds[1]].X, 1000, 1e-3);
    EXPECT_NEAR(p[p.size() - 2].X, 7, 1e-3);
    EXPECT_NEAR(p[p.size() - 2].Y, 2, 1e-3);
    // A slow-down length of 0 or a feed of 100 % switches both records off.
    for (const TMillFeatureSettings& off : {SlowDown(40, 0), SlowDown(100, 5)})
        for (const TVectorRecord& r : ApproachPath(kSquare, 1, 5, 0, s, tool, off))
            EXPECT_NE(r.Op, OpTool7);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
