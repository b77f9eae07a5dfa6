// Paths laid onto a relief: every projected point lies on the relief's surface (plus the path's
// own depth), runs at one height keep only their ends, arcs are followed on the surface, empty
// points never become depths, and a mesh relief hands on its Z correction record.
#include "relief/view3d/ReliefProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A relief of rows x columns at pitch 0.5 mm from (10, 20); heights in steps of 0.01 mm from
// v(column, file row).
template <class F> TReliefGrid Relief(int rows, int columns, F v) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0,
                      2000, 0.5f, 0.5f, 0.01f, 10.0f, 20.0f, 0.0f, "t");
    g.Rows.assign(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(v(c, r));
    return g;
}

TReliefRowFetch FetchOf(const TReliefGrid& g) {
    return [&g](int32_t row, int32_t first, int32_t count, int16_t* out) {
        if (row < 0 || row >= static_cast<int32_t>(g.Rows.size())) return false;
        for (int32_t k = 0; k < count; ++k) out[k] = g.Rows[static_cast<size_t>(row)][first + k];
        return true;
    };
}

TReliefProjection Project(const TReliefGrid& g, std::vector<TVectorRecord> source, float depth,
                          float step = 0.1f, bool invert = false) {
    TNoProgress none;
    TReliefProjectionSettings s;
    s.StepX = s.StepY = step;
    s.Depth = depth;
    s.Invert = invert;
    return ProjectPathsOntoRelief(g.Header, FetchOf(g), source, s, none);
}

// A tilted plane: the height below the top (header max 2000) is linear in X and Y, so the
// bilinear blend gives it exactly: depth(x, y) = ((2000 - v) x 0.01).
int PlaneValue(int c, int r) {
    return 1000 + 8 * c - 5 * r;
}
float PlaneDepth(float x, float y) {
    const float c = (x - 10) / 0.5f, fileRow = 59 - (y - 20) / 0.5f;
    return (2000 - (1000 + 8 * c - 5 * fileRow)) * 0.01f;
}

TEST(ReliefProjection, ProjectedPointsLieOnTheReliefSurfaceAlongTheWholeLine) {
    const TReliefGrid plane = Relief(60, 80, PlaneValue);
    // A diagonal line with op-10 records: depth 0.5 is added to the surface.
    const TReliefProjection p =
        Project(plane, {{OpMove, 12, 22, 0}, {OpLine, 40, 45, 0}, {OpLine, 15, 30, 0}}, 0.5f);
    ASSERT_GE(p.Records.size(), 3u);
    EXPECT_EQ(p.Records[0].Op, OpMove);
    EXPECT_FLOAT_EQ(p.Records[0].X, 12);
    EXPECT_FLOAT_EQ(p.Records[0].Z, 0);
    size_t points = 0;
    float highest = 0;
    for (size_t k = 1; k < p.Records.size(); ++k) {
        const TVectorRecord& r = p.Records[k];
        ASSERT_EQ(r.Op, OpLine3D);
        EXPECT_NEAR(r.Z, PlaneDepth(r.X, r.Y) + 0.5f, 2e-3) << r.X << "," << r.Y;
        // On the path: between its given points.
        ++points;
        highest = std::max(highest, static_cast<float>(r.Z));
    }
    // Over a slope every step changes the height: the line is cut at the 0.1 mm step in its
    // longer direction, 28 / 0.1 + 25 / 0.1 points and the start.
    EXPECT_EQ(points, 1u + 280u + 250u);
    EXPECT_FLOAT_EQ(p.HighestZ, highest);
}

TEST(ReliefProjection, ARunAtOneHeightKeepsItsEndsAndOutsideTheReliefTheHeightIsZero) {
    const TReliefGrid flat = Relief(60, 80, [](int, int) { return 1500; });
    const TReliefProjection p = Project(flat, {{OpMove, 12, 25, 0}, {OpLine3D, 22, 25, 0.25f}}, 0);
    // The start, then 100 subdivisions whose Z rises with the line's own Z: every one differs.
    EXPECT_EQ(p.Records.size(), 2u + 100u);
    const TReliefProjection level = Project(flat, {{OpMove, 12, 25, 0}, {OpLine, 22, 25, 0}}, 1);
    // Start, the 99th subdivision point and the end.
    ASSERT_EQ(level.Records.size(), 4u);
    EXPECT_NEAR(level.Records[2].X, 21.9f, 1e-4);
    EXPECT_FLOAT_EQ(level.Records[3].X, 22);
    for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(level.Records[k].Z, 5 + 1, 1e-4);
    // Far outside the relief: height 0 plus the line's own depth.
    const TReliefProjection out = Project(flat, {{OpMove, -50, -50, 0}, {OpLine, -40, -50, 0}}, 2);
    for (size_t k = 1; k < out.Records.size(); ++k) EXPECT_FLOAT_EQ(out.Records[k].Z, 2);
}

TEST(ReliefProjection, ToolRecordsSetTheDepthAndThePathKind) {
    const TReliefGrid flat = Relief(60, 80, [](int, int) { return 2000; }); // depth 0 everywhere
    const TReliefProjection p = Project(flat,
                                        {{OpTool6, 7, 0, 1},
                                         {OpMove, 12, 25, 0},
                                         {OpLine, 14, 25, 0},
                                         {OpTool7, 0, 2.0f, 0},
                                         {OpMove, 12, 30, 0},
                                         {OpLine, 14, 30, 0}},
                                        0.75f);
    ASSERT_EQ(p.Records[0].Op, OpTool6);
    EXPECT_FLOAT_EQ(p.Records[0].X, 33);
    bool afterFeed = false;
    for (const TVectorRecord& r : p.Records) {
        if (r.Op == OpTool7) afterFeed = true;
        if (r.Op == OpLine3D) EXPECT_FLOAT_EQ(r.Z, afterFeed ? 2.0f : 0.75f);
    }
    EXPECT_TRUE(afterFeed);
}

TEST(ReliefProjection, AMeshReliefHandsOnItsZCorrectionOnceBeforeTheFirstPath) {
    TReliefGrid g = Relief(10, 10, [](int, int) { return 100; });
    g.Header.Description = "STL #ZKORR 12.5";
    const std::vector<TVectorRecord> two = {
        {OpMove, 11, 21, 0}, {OpLine, 12, 21, 0}, {OpMove, 11, 22, 0}, {OpLine, 12, 22, 0}};
    const TReliefProjection p = Project(g, two, 0, 0.1f, true);
    ASSERT_GE(p.Records.size(), 2u);
    EXPECT_EQ(p.Records[0].Op, OpCarried158);
    EXPECT_FLOAT_EQ(p.Records[0].X, 0);
    EXPECT_FLOAT_EQ(p.Records[0].Y, 0);
    EXPECT_FLOAT_EQ(p.Records[0].Z, 12.5f);
    EXPECT_EQ(p.Records[1].Op, OpMove);
    int corrections = 0;
    for (const TVectorRecord& r : p.Records) corrections += r.Op == OpCarried158;
    EXPECT_EQ(corrections, 1);
    // Inverted heights: h = -offset - v x step.
    EXPECT_NEAR(p.Records[2].Z, -1.0f, 1e-5);
    // Without the invert switch, or with a description that is no number, no record.
    EXPECT_NE(Project(g, two, 0, 0.1f, false).Records[0].Op, OpCarried158);
    g.Header.Description = "STL #ZKORR abc";
    EXPECT_NE(Project(g, two, 0, 0.1f, true).Records[0].Op, OpCarried158);
}

TEST(ReliefProjection, ArcsAreFollowedOnTheSurfaceNotCopiedFlat) {
    const TReliefGrid plane = Relief(60, 80, PlaneValue);
    // From (30, 35) a half circle of radius 5 about (25, 35), then the arc's end record.
    const double pi = std::numbers::pi;
    const TReliefProjection p = Project(plane,
                                        {{OpMove, 30, 35, 0},
                                         {OpArc, 5, 0, static_cast<float>(pi)},
                                         {OpEmpty, 0, 0, 0},
                                         {OpLine, 20, 30, 0}},
                                        0.25f);
    int onArc = 0;
    for (const TVectorRecord& r : p.Records) {
        EXPECT_NE(r.Op, OpArc);
        EXPECT_NE(r.Op, OpEmpty);
        if (r.Op != OpLine3D) continue;
        EXPECT_NEAR(r.Z, PlaneDepth(r.X, r.Y) + 0.25f, 2e-3);
        if (r.Y >= 35 - 1e-3) {
            EXPECT_NEAR(std::hypot(r.X - 25.0, r.Y - 35.0), 5.0, 0.02) << r.X << "," << r.Y;
            ++onArc;
        }
    }
    // Followed densely: more than one point per step of the half circle's 10 mm width.
    EXPECT_GT(onArc, 100);
    const TVectorRecord& last = p.Records.back();
    EXPECT_FLOAT_EQ(last.X, 20);
    EXPECT_FLOAT_EQ(last.Y, 30);
}

TEST(ReliefProjection, EmptyPointsNeverBecomeDepths) {
    // The right half of the relief is empty.
    const TReliefGrid half =
        Relief(60, 80, [](int c, int) { return c >= 40 ? kEmptyReliefHeight : 1800; });
    const TReliefProjection p = Project(half, {{OpMove, 11, 30, 0}, {OpLine, 48, 30, 0}}, 0);
    for (const TVectorRecord& r : p.Records) {
        if (r.Op != OpLine3D) continue;
        // Set points give 2 mm; over the empty half the height is that of no relief, 0.
        EXPECT_TRUE(std::fabs(r.Z - 2.0f) < 1e-4 || std::fabs(r.Z) < 1e-4) << r.X << " " << r.Z;
    }
    EXPECT_LE(p.HighestZ, 2.0f + 1e-4);
}

TEST(ReliefProjection, TheLastColumnAndTheTopRowBelongToTheRelief) {
    // 80 columns and 60 rows from (10, 20) at 0.5 mm: the last column lies at X 49.5 and the top
    // row at Y 49.5. A path along the top row and down the last column follows the surface there
    // as everywhere else, not the height outside the relief.
    const TReliefGrid plane = Relief(60, 80, PlaneValue);
    const TReliefProjection p =
        Project(plane, {{OpMove, 12, 49.5f, 0}, {OpLine, 49.5f, 49.5f, 0}, {OpLine, 49.5f, 22, 0}},
                0.5f, 0.5f);
    size_t points = 0;
    for (const TVectorRecord& r : p.Records) {
        if (r.Op != OpLine3D) continue;
        ++points;
        const float x = r.X, y = r.Y;
        EXPECT_NEAR(r.Z, PlaneDepth(x, y) + 0.5f, 2e-3) << x << "," << y;
    }
    // Every step of the two edges changes the height: both are cut at the step.
    EXPECT_EQ(points, 1u + 75u + 55u);
    // The corner itself, read through the row cache.
    TReliefDepthSampler s(plane.Header, FetchOf(plane), TDepthReference::Top);
    EXPECT_NEAR(s.At(49.5f, 49.5f), PlaneDepth(49.5f, 49.5f), 1e-4);
}

TEST(ReliefProjection, TheSamplerReadsOneRowPerNeighbouringRow) {
    const TReliefGrid plane = Relief(60, 80, PlaneValue);
    TReliefDepthSampler s(plane.Header, FetchOf(plane), TDepthReference::Top);
    // Down the relief row by row: two reads to start, then one per row.
    for (int k = 0; k < 20; ++k) s.At(15.1f, 40.1f - 0.5f * k);
    EXPECT_EQ(s.RowReads(), 2 + 19);
    // The same row pair again reads nothing.
    s.At(16.3f, 30.6f);
    EXPECT_EQ(s.RowReads(), 21);
}

TEST(ReliefProjection, ACancelStopsAfterABlockAndKeepsWhatWasDone) {
    struct CancelAtOnce final : TProgress {
        void Begin(int32_t) override {}
        void Step(int32_t) override {}
        bool Cancelled() override { return true; }
    } cancel;
    const TReliefGrid flat = Relief(60, 80, [](int, int) { return 1500; });
    std::vector<TVectorRecord> many;
    for (int k = 0; k < 1500; ++k)
        many.push_back({OpMove, 11, 21, 0}), many.push_back({OpLine, 12, 21, 0});
    TReliefProjectionSettings s;
    const TReliefProjection p = ProjectPathsOntoRelief(flat.Header, FetchOf(flat), many, s, cancel);
    EXPECT_TRUE(p.Cancelled);
    EXPECT_FALSE(p.Records.empty());
    EXPECT_LT(p.Records.size(), 1500u * 3u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
