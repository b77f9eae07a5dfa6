// Paths sampled on a relief: depths follow a tilted plane wherever they are sampled, flat stretches
// collapse to their ends, short segments give one draw, repeated points one record, the offset is
// taken from every depth; empty points are never read as heights, and the last column and the top
// row belong to the relief.
#include "relief/core/ReliefPathSampling.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TCancelAt final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return true; }
};

// A plane rising 1 step a column and 2 a row upwards: 11 x 9 points at pitch 0.5 x 1.0 mm from
// (10, -5), 0.01 mm a step. Heights relative to the highest: depth(x, y).
TReliefGrid Tilted() {
    return GridOf(MakeRows(9, 11, [](int r, int c) { return c + 2 * (8 - r); }));
}
double PlaneDepth(double x, double y) {
    const double highest = 10 + 16;
    return (highest - ((x - 10) / 0.5 + 2 * ((y + 5) / 1.0))) * 0.01;
}

std::vector<TVectorRecord> Path(std::initializer_list<std::pair<float, float>> points) {
    std::vector<TVectorRecord> p;
    for (auto [x, y] : points)
        p.push_back({p.empty() ? uint8_t(OpMove) : uint8_t(OpLine), x, y, 0});
    return p;
}

TEST(ReliefPathSampling, DepthsLieOnATiltedPlaneAlongTheSegments) {
    const TReliefGrid g = Tilted();
    TNoProgress none;
    TSampledPaths out;
    const auto paths = Path({{10.2f, -4.7f}, {14.6f, 2.9f}, {11.1f, 2.9f}});
    ASSERT_EQ(SamplePathsOnRelief(paths, g, {}, none, out), TReliefKernelError::None);
    ASSERT_GE(out.Records.size(), 4u);
    EXPECT_EQ(+out.Records[0].Op, OpMove);
    EXPECT_EQ(+out.Records[0].Z, 0);
    float largest = 0;
    for (size_t i = 1; i < out.Records.size(); ++i) {
        const TVectorRecord& r = out.Records[i];
        EXPECT_EQ(+r.Op, OpLine3D);
        EXPECT_NEAR(+r.Z, PlaneDepth(r.X, r.Y), 1e-4) << i;
        // On one of the two segments.
        const bool first = std::fabs((r.Y + 4.7) * 4.4 - (r.X - 10.2) * 7.6) < 1e-3;
        const bool second = std::fabs(r.Y - 2.9) < 1e-5 && r.X >= 11.1f - 1e-5;
        EXPECT_TRUE(first || second) << r.X << "," << r.Y;
        largest = std::max(largest, float(r.Z));
    }
    EXPECT_FLOAT_EQ(out.LargestDepth, largest);
    EXPECT_EQ(+out.Records.back().X, 11.1f);
}

TEST(ReliefPathSampling, FlatStretchesCollapseAndShortSegmentsGiveOneDraw) {
    const TReliefGrid g = GridOf(Constant(9, 11, 300));
    TNoProgress none;
    TSampledPaths out;
    // A long flat segment, a segment shorter than the step, a repeated point.
    const auto paths = Path({{10, -5}, {14, -1}, {14.2f, -1}, {14.2f, -1}});
    ASSERT_EQ(SamplePathsOnRelief(paths, g, {}, none, out), TReliefKernelError::None);
    ASSERT_EQ(out.Records.size(), 4u);
    const float xs[] = {10, 10, 14, 14.2f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(+out.Records[i].X, xs[i]);
        if (i > 0) EXPECT_FLOAT_EQ(+out.Records[i].Z, 0);
    }
}

TEST(ReliefPathSampling, TheOffsetIsTakenFromEveryDepth) {
    const TReliefGrid g = Tilted();
    TNoProgress none;
    const auto paths = Path({{10.5f, -3}, {13, 0}});
    TSampledPaths plain, offset, none2;
    ASSERT_EQ(SamplePathsOnRelief(paths, g, {-1, 0, false}, none, plain), TReliefKernelError::None);
    ASSERT_EQ(SamplePathsOnRelief(paths, g, {2, 0, false}, none, offset), TReliefKernelError::None);
    ASSERT_EQ(SamplePathsOnRelief(paths, g, {0, 0, false}, none, none2), TReliefKernelError::None);
    ASSERT_EQ(plain.Records.size(), offset.Records.size());
    for (size_t i = 1; i < plain.Records.size(); ++i) {
        EXPECT_FLOAT_EQ(+offset.Records[i].Z, plain.Records[i].Z - 2);
        EXPECT_FLOAT_EQ(+none2.Records[i].Z, plain.Records[i].Z);
    }
    // The tool's eighth as the step when it is longer than the pitch: fewer samples.
    TSampledPaths coarse;
    ASSERT_EQ(SamplePathsOnRelief(paths, g, {-1, 16, false}, none, coarse),
              TReliefKernelError::None);
    EXPECT_LT(coarse.Records.size(), plain.Records.size());
}

TEST(ReliefPathSampling, EmptyPointsAreNeverHeightsAndTheEdgesBelongToTheRelief) {
    // The right half is empty: a path across it stays at the depths of the set points and comes
    // up to depth 0 where no point is set, never down to the bottom of the height range.
    TRows rows = MakeRows(9, 11, [](int, int c) { return c < 6 ? 100 : E; });
    rows[8][0] = 40;
    TReliefGrid g = GridOf(rows);
    TNoProgress none;
    TSampledPaths out;
    ASSERT_EQ(SamplePathsOnRelief(Path({{10, -1}, {15, -1}}), g, {}, none, out),
              TReliefKernelError::None);
    for (const TVectorRecord& r : out.Records) EXPECT_TRUE(+r.Z >= 0 && r.Z <= 0.6f + 1e-6f) << r.X;
    EXPECT_FLOAT_EQ(SampleReliefDepth(g, false, 12.75f, -1), 0);      // between 100 and empty
    EXPECT_FLOAT_EQ(SampleReliefDepth(g, false, 14, -1), 0);          // all empty around
    EXPECT_NEAR(SampleReliefDepth(g, false, 10.25f, -5), 0.3f, 1e-6); // between 40 and 100
    // The last column, the top row and the corner between them are sampled.
    g = Tilted();
    struct TCase {
        float x, y;
    };
    for (const TCase p : {TCase{15, -1}, TCase{12, 3}, TCase{15, 3}, TCase{10, -5}}) {
        EXPECT_NEAR(SampleReliefDepth(g, false, p.x, p.y), PlaneDepth(p.x, p.y), 1e-5)
            << p.x << "," << p.y;
    }
    for (const TCase p : {TCase{15.01f, 0}, TCase{12, 3.01f}, TCase{9.99f, 0}, TCase{12, -5.01f}})
        EXPECT_EQ(SampleReliefDepth(g, false, p.x, p.y), 0) << p.x << "," << p.y;
}

TEST(ReliefPathSampling, AbsoluteHeightsCountFromTheZOffset) {
    TReliefGrid g = Tilted();
    g.Header.ZOffset = -3; // the reference is 3 mm
    EXPECT_NEAR(SampleReliefDepth(g, true, 11, 0), 3 - (2 + 2 * 5) * 0.01, 1e-5);
    g.Header.ZOffset = 1.5f; // a negative reference counts as 0
    EXPECT_NEAR(SampleReliefDepth(g, true, 11, 0), -(2 + 2 * 5) * 0.01, 1e-5);
}

TEST(ReliefPathSampling, ACancelEndsAfterTheBlock) {
    std::vector<TVectorRecord> paths;
    for (int i = 0; i < 12000; ++i)
        paths.push_back({i % 2 ? uint8_t(OpLine) : uint8_t(OpMove), 10 + (i % 7) * 0.5f, -4, 0});
    TCancelAt cancel;
    TNoProgress none;
    TSampledPaths out, whole;
    EXPECT_EQ(SamplePathsOnRelief(paths, Tilted(), {}, cancel, out), TReliefKernelError::Cancelled);
    ASSERT_EQ(SamplePathsOnRelief(paths, Tilted(), {}, none, whole), TReliefKernelError::None);
    // The first block's records, none of the rest.
    EXPECT_FALSE(out.Records.empty());
    EXPECT_LT(out.Records.size(), whole.Records.size() / 2);
    EXPECT_TRUE(std::equal(out.Records.begin(), out.Records.end(), whole.Records.begin(),
                           [](const TVectorRecord& a, const TVectorRecord& b) {
                               return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
                           }));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
