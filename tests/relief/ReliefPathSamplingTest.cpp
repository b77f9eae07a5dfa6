// Paths walked over a relief by the one sampler that the machining and the projection share:
// depths follow a tilted plane wherever they are sampled, a short segment gives one sample at its
// end, a repeated point none, the tool's eighth coarsens the step; empty points are never read as
// heights, and the last column and the top row belong to the relief. (The records a pattern
// becomes, with the offset, the merging and the cancel, are the pattern-on-relief tests'.)
#include "relief/core/ReliefPathSampling.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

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

// What the walk hands on: path starts and samples, each as (x, y, depth, end of its segment).
struct TSample {
    float X, Y, Depth;
    bool Start, SegmentEnd;
};
class TRecordingSink final : public TPathSampleSink {
  public:
    void PathStart(float x, float y, float depth) override {
        samples.push_back({x, y, depth, true, false});
    }
    void Sample(const TSegmentSample& s) override {
        samples.push_back({s.X, s.Y, s.Depth, false, s.K == s.N});
    }
    std::vector<TSample> samples;
};

std::vector<TSample> Walk(const TReliefGrid& g, const std::vector<TVectorRecord>& paths,
                          float toolSize, float* largest = nullptr) {
    TReliefDepthSampler sampler(g, TDepthReference::Top);
    TRecordingSink sink;
    TPathSampleWalk walk(sampler, LongerSideSteps(g.Header, toolSize), sink);
    walk.Feed(paths);
    if (largest) *largest = sampler.Largest();
    return sink.samples;
}

TEST(ReliefPathSampling, DepthsLieOnATiltedPlaneAlongTheSegments) {
    const TReliefGrid g = Tilted();
    const auto paths = Path({{10.2f, -4.7f}, {14.6f, 2.9f}, {11.1f, 2.9f}});
    float largestSeen = 0;
    const std::vector<TSample> out = Walk(g, paths, 0, &largestSeen);
    ASSERT_GE(out.size(), 4u);
    EXPECT_TRUE(out[0].Start);
    EXPECT_EQ(out[0].X, 10.2f);
    float largest = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const TSample& r = out[i];
        EXPECT_NEAR(r.Depth, PlaneDepth(r.X, r.Y), 1e-4) << i;
        // On one of the two segments.
        const bool first = std::fabs((r.Y + 4.7) * 4.4 - (r.X - 10.2) * 7.6) < 1e-3;
        const bool second = std::fabs(r.Y - 2.9) < 1e-5 && r.X >= 11.1f - 1e-5;
        EXPECT_TRUE(first || second) << r.X << "," << r.Y;
        largest = std::max(largest, r.Depth);
    }
    EXPECT_FLOAT_EQ(largestSeen, largest);
    EXPECT_EQ(out.back().X, 11.1f);
    EXPECT_TRUE(out.back().SegmentEnd);
    // Samples lie at most the smaller pitch (0.5 mm) apart along the longer axis.
    for (size_t i = 2; i < out.size(); ++i)
        if (!out[i - 1].SegmentEnd || out[i].SegmentEnd)
            EXPECT_LE(
                std::max(std::fabs(out[i].X - out[i - 1].X), std::fabs(out[i].Y - out[i - 1].Y)),
                0.5f + 1e-5f)
                << i;
}

TEST(ReliefPathSampling, ShortSegmentsGiveOneSampleRepeatedPointsNoneAndTheToolCoarsensTheStep) {
    const TReliefGrid g = Tilted();
    // A segment shorter than the step, then a repeated point.
    const std::vector<TSample> out = Walk(g, Path({{10, -5}, {10.3f, -5}, {10.3f, -5}}), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].Start);
    EXPECT_EQ(out[1].X, 10.3f);
    EXPECT_TRUE(out[1].SegmentEnd);
    // The tool's eighth as the step when it is longer than the pitch: 2 mm steps over 4 mm.
    const auto line = Path({{10.5f, -3}, {14.5f, -3}});
    EXPECT_EQ(Walk(g, line, 0).size(), 1u + 9u);
    EXPECT_EQ(Walk(g, line, 16).size(), 1u + 3u);
}

TEST(ReliefPathSampling, EmptyPointsAreNeverHeightsAndTheEdgesBelongToTheRelief) {
    // The right half is empty: a path across it stays at the depths of the set points and comes
    // up to depth 0 where no point is set, never down to the bottom of the height range.
    TRows rows = MakeRows(9, 11, [](int, int c) { return c < 6 ? 100 : E; });
    rows[8][0] = 40;
    TReliefGrid g = GridOf(rows);
    for (const TSample& r : Walk(g, Path({{10, -1}, {15, -1}}), 0))
        EXPECT_TRUE(r.Depth >= 0 && r.Depth <= 0.6f + 1e-6f) << r.X;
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

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
