// The contour distance surface: the method codes, the three ways of measuring the distance at
// sample points of a square, a circle and a square with a hole, the surface against its
// definition (height = profile(distance)), the gap step's columns, the surround frame, the
// weighted surface's highest point, threads and a cancel.
#include "relief/generators/ContourDistance.h"

#include "relief/core/GeneratorInput.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch, float x0, float y0) {
    return EmptyGeneratorGrid(rows, columns, pitch, x0, y0, kZStep);
}

// A closed rectangle, each side cut into `cuts` edges.
std::vector<TVectorRecord> Rectangle(float x1, float y1, float x2, float y2, int cuts = 1) {
    const float xs[] = {x1, x2, x2, x1, x1}, ys[] = {y1, y1, y2, y2, y1};
    std::vector<TVectorRecord> r = {Rec(OpMove, x1, y1)};
    for (int side = 0; side < 4; ++side)
        for (int k = 1; k <= cuts; ++k) {
            const float t = float(k) / float(cuts);
            r.push_back(Rec(OpLine, xs[side] + (xs[side + 1] - xs[side]) * t,
                            ys[side] + (ys[side + 1] - ys[side]) * t));
        }
    return r;
}

std::vector<TVectorRecord> Circle(float cx, float cy, float radius, int edges) {
    std::vector<TVectorRecord> r;
    for (int i = 0; i <= edges; ++i) {
        const double a = 2 * std::numbers::pi * (i % edges) / edges;
        r.push_back(Rec(i == 0 ? OpMove : OpLine, float(cx + radius * std::cos(a)),
                        float(cy + radius * std::sin(a))));
    }
    return r;
}

TExtentsPairH2R BoundsOf(std::vector<TVectorRecord> r) {
    TExtentsPairH2R b{};
    GetRecordListBounds(r.data(), int32_t(r.size()), b);
    return b;
}

TEST(ContourDistance, MethodCodesChooseFamilyAndWeighting) {
    struct {
        int16_t Code;
        TDistanceFamily Family;
        int32_t Weighting;
    } const cases[] = {
        {0, TDistanceFamily::Nearest, 0},
        {1, TDistanceFamily::Nearest, 0},
        {18, TDistanceFamily::WeightedPoints, 1},
        {34, TDistanceFamily::WeightedPoints, 2},
        {130, TDistanceFamily::WeightedPoints, 8},
        {2, TDistanceFamily::WeightedPoints, 0},
        {3, TDistanceFamily::WeightedVertices, 0},
        {0x73, TDistanceFamily::WeightedVertices, 7},
        {0x7FF2, TDistanceFamily::WeightedPoints, 0x7FF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MirrorMethodFamily(c.Code), c.Family) << c.Code;
        EXPECT_EQ(MirrorWeightSelector(c.Code), c.Weighting) << c.Code;
    }
}

// A square of 5 records is measured to its segments exactly, inside and outside.
TEST(ContourDistance, NearestToASquareIsTheDistanceToItsEdges) {
    const std::vector<TVectorRecord> square = Rectangle(0, 0, 10, 10);
    TContourDistanceMeasure m;
    ASSERT_EQ(PrepareContourDistance(m, square, 1, 20, 0.1f), TContourDistanceError::None);
    EXPECT_FALSE(m.Dense);
    const float points[][2] = {{5, 5}, {3, 4}, {9.5f, 1}, {0.25f, 7}, {12, 13}, {-3, 5}, {5, 10}};
    for (const auto& p : points)
        EXPECT_NEAR(ContourDistanceAt(m, p[0], p[1]), SegmentDistance(square, p[0], p[1]), 1e-5)
            << p[0] << " " << p[1];
    // Beyond the profile's length the distance stops at length + 1.
    ASSERT_EQ(PrepareContourDistance(m, square, 1, 2, 0.1f), TContourDistanceError::None);
    EXPECT_FLOAT_EQ(ContourDistanceAt(m, 5, 5), 3);
}

// 50 records are measured to the segments; one more and the contour is sampled at the column
// pitch, so the distance lies within half a pitch of the segments' and never below it.
TEST(ContourDistance, OneRecordAboveFiftyMeasuresToSampledPoints) {
    std::vector<TVectorRecord> fifty = Rectangle(0, 0, 10, 10, 12);
    fifty.push_back(fifty.back()); // 1 + 48 + 1 records
    ASSERT_EQ(fifty.size(), 50u);
    std::vector<TVectorRecord> more = fifty;
    more.push_back(more.back());
    const float pitch = 0.3f;
    TContourDistanceMeasure exact, sampled;
    ASSERT_EQ(PrepareContourDistance(exact, fifty, 1, 20, pitch), TContourDistanceError::None);
    ASSERT_EQ(PrepareContourDistance(sampled, more, 0, 20, pitch), TContourDistanceError::None);
    EXPECT_FALSE(exact.Dense);
    EXPECT_TRUE(sampled.Dense);
    bool differs = false;
    for (float x = 0.35f; x < 10; x += 0.77f)
        for (float y = 0.2f; y < 10; y += 0.61f) {
            const double d = SegmentDistance(fifty, x, y);
            EXPECT_NEAR(ContourDistanceAt(exact, x, y), d, 1e-5);
            const float s = ContourDistanceAt(sampled, x, y);
            EXPECT_GE(s, d - 1e-5);
            EXPECT_LE(s, std::hypot(d, pitch / 2) + 1e-5);
            differs |= std::fabs(s - d) > 1e-4;
        }
    EXPECT_TRUE(differs);
}

// The tree of sampled points gives the smallest squared distance of all points, bit for bit.
TEST(ContourDistance, NearestSampledPointIsTheSmallestOfAllPoints) {
    std::vector<TVectorRecord> shapes = Circle(20, 20, 15, 90);
    for (const TVectorRecord& r : Rectangle(14, 14, 26, 22, 3)) shapes.push_back(r);
    const float length = 6;
    TContourDistanceMeasure m;
    ASSERT_EQ(PrepareContourDistance(m, shapes, 1, length, 0.1f), TContourDistanceError::None);
    ASSERT_TRUE(m.Dense);
    TSampledPoints all;
    SamplePathPoints(shapes, all, 0.1f, 1);
    ASSERT_EQ(size_t(all.Count), m.PointX.size());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0, 40);
    for (int i = 0; i < 2000; ++i) {
        const float x = i < 50 ? m.PointX[size_t(i) * 7] : at(random);
        const float y = i < 50 ? m.PointY[size_t(i) * 7] : at(random);
        float best = (length + 1) * (length + 1);
        all.ForEach([&](const TSampledPoint& p) {
            const float dx = p.X - x, dy = p.Y - y;
            best = std::min(best, dx * dx + dy * dy);
        });
        ASSERT_EQ(ContourDistanceAt(m, x, y), std::sqrt(best)) << x << " " << y;
    }
}

// Two contours: a square with a square hole; the distance is the nearer of the two.
TEST(ContourDistance, NearestOfTwoContours) {
    std::vector<TVectorRecord> ring = Rectangle(0, 0, 20, 20);
    const std::vector<TVectorRecord> hole = Rectangle(8, 6, 12, 10);
    ring.insert(ring.end(), hole.begin(), hole.end());
    TContourDistanceMeasure m;
    ASSERT_EQ(PrepareContourDistance(m, ring, 1, 30, 0.1f), TContourDistanceError::None);
    const float points[][2] = {{10, 3}, {10, 15}, {4, 8}, {17, 18}, {10, 5.5f}};
    for (const auto& p : points) {
        const double expected = std::min(SegmentDistance(Rectangle(0, 0, 20, 20), p[0], p[1]),
                                         SegmentDistance(hole, p[0], p[1]));
        EXPECT_NEAR(ContourDistanceAt(m, p[0], p[1]), expected, 1e-5) << p[0] << " " << p[1];
    }
}

// The vertex mean with weight d^-4: at the square's centre every vertex lies at half the
// diagonal, and so does the mean; elsewhere the nearer vertices pull it down below the mean
// vertex distance and above the nearest one.
TEST(ContourDistance, VertexMeanOfASquare) {
    const std::vector<TVectorRecord> square = Rectangle(0, 0, 10, 10);
    TContourDistanceMeasure m;
    ASSERT_EQ(PrepareContourDistance(m, square, 3 | 0x50, 5, 0.1f), TContourDistanceError::None);
    EXPECT_FALSE(m.Dense);
    EXPECT_FLOAT_EQ(ContourDistanceAt(m, 5, 5), std::sqrt(50.0f));
    const double corners[][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    double nearest = 1e9, sum = 0, inverse4 = 0;
    for (const auto& c : corners) {
        const double d = std::hypot(c[0] - 3, c[1] - 2);
        nearest = std::min(nearest, d), sum += d, inverse4 += std::pow(d, -4);
    }
    const float d = ContourDistanceAt(m, 3, 2);
    EXPECT_NEAR(d, std::pow(4 / inverse4, 0.25), 1e-4);
    EXPECT_GT(d, nearest);
    EXPECT_LT(d, sum / 4);
    // A point on a vertex leaves that vertex out.
    double others = 0;
    for (const auto& c : corners)
        if (c[0] != 0 || c[1] != 0) others += std::pow(std::hypot(c[0], c[1]), -4);
    EXPECT_NEAR(ContourDistanceAt(m, 0, 0), std::pow(3 / others, 0.25), 1e-4);
}

// At a circle's centre every sampled point lies at the radius R, so the weighted mean of each
// selector is R turned by its weight and root: (k^-p R^2p)^(1/r) for w = (k/d2)^p and root r.
TEST(ContourDistance, PointMeanAtACircleCentre) {
    const float radius = 4;
    const std::vector<TVectorRecord> circle = Circle(0, 0, radius, 400);
    struct {
        int32_t M;
        double K, P, Root;
    } const weights[] = {{0, 1, 2, 4}, {1, 1, 3, 4}, {2, 2, 4, 4}, {3, 1, 1, 2},  {4, 1, 4, 8},
                         {5, 2, 4, 8}, {6, 1, 3, 8}, {7, 1, 2, 8}, {8, 1, 4, 16}, {9, 1, 2, 4}};
    for (const auto& w : weights) {
        TContourDistanceMeasure m;
        ASSERT_EQ(PrepareContourDistance(m, circle, int16_t(2 + 16 * w.M), 10, 0.05f),
                  TContourDistanceError::None);
        ASSERT_TRUE(m.Dense);
        const double expected =
            std::pow(std::pow(double(radius), 2 * w.P) / std::pow(w.K, w.P), 1 / w.Root);
        EXPECT_NEAR(ContourDistanceAt(m, 0, 0), expected, expected * 1e-4) << w.M;
    }
}

TEST(ContourDistance, ProfileHeightTakesTheSampleTheDistanceFallsIn) {
    const TProfileCurve p = RisingProfile(2);
    EXPECT_EQ(ProfileHeightAtDistance(p, 0), 0);
    const float d = 2.7f * p.Step; // between samples 2 and 3: sample 2
    EXPECT_EQ(ProfileHeightAtDistance(p, d), p.Samples[2]);
    EXPECT_EQ(ProfileHeightAtDistance(p, 2), p.EndHeight);
    EXPECT_EQ(ProfileHeightAtDistance(p, 7), p.EndHeight);
    EXPECT_EQ(ProfileHeightAtDistance(p, std::nanf("")), p.EndHeight);
}

TContourDistanceSettings Settings(int16_t gap, int16_t method, float extra = 0) {
    TContourDistanceSettings s;
    s.GapStep = gap, s.Method = method, s.ExtraHeight = extra;
    return s;
}

// Every point of the grid inside the contours holds the profile height at its distance (the
// distance measured at its scan line, a tenth of a row above it) plus the extra height; every
// point outside stays empty.
TEST(ContourDistance, SurfaceIsTheProfileAtTheDistance) {
    std::vector<TVectorRecord> shape = Rectangle(1.05f, 1.05f, 21.05f, 13.05f);
    const std::vector<TVectorRecord> hole = Rectangle(8.05f, 5.05f, 14.05f, 9.05f);
    shape.insert(shape.end(), hole.begin(), hole.end());
    const TProfileCurve profile = RisingProfile(3);
    const float extra = 0.5f;
    TGeneratorGrid g = EmptyGrid(60, 90, 0.25f, 0, 0);
    TNoProgress none;
    ASSERT_EQ(RasterizeContourDistanceSurface(shape, BoundsOf(shape), Settings(1, 1, extra),
                                              profile, g, none, 1),
              TContourDistanceError::None);
    int32_t inside = 0;
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const float x = k * 0.25f, y = (float(i) + 0.1f) * 0.25f;
            const bool in = x > 1.05f && x < 21.05f && y > 1.05f && y < 13.05f &&
                            !(x > 8.05f && x < 14.05f && y > 5.05f && y < 9.05f);
            const int16_t v = g.Row(i)[k];
            const double d = SegmentDistance(shape, x, y);
            if (d < 0.26) continue; // a span's end takes the column nearest to its crossing
            if (!in) {
                EXPECT_EQ(v, E) << x << " " << y;
                continue;
            }
            ++inside;
            const double h = (d >= 3 ? 3 : std::trunc(d / profile.Step) * profile.Step) + extra;
            EXPECT_NEAR(v * kZStep, h, profile.Step + kZStep) << x << " " << y;
        }
    EXPECT_GT(inside, 3000);
}

// Higher points of the grid stay; lower ones are raised.
TEST(ContourDistance, SurfaceOnlyRaises) {
    const std::vector<TVectorRecord> square = Rectangle(1.05f, 1.05f, 9.05f, 9.05f);
    TGeneratorGrid g = EmptyGrid(40, 40, 0.25f, 0, 0);
    std::fill(g.Cells.begin(), g.Cells.begin() + 20 * 40, int16_t(5000));
    TNoProgress none;
    ASSERT_EQ(RasterizeContourDistanceSurface(square, BoundsOf(square), Settings(1, 1),
                                              RisingProfile(4), g, none, 1),
              TContourDistanceError::None);
    for (int32_t i = 0; i < 40; ++i)
        for (int32_t k = 0; k < 40; ++k) {
            const int16_t v = g.Row(i)[k];
            if (i < 20)
                EXPECT_EQ(v, 5000);
            else if (k > 5 && k < 35 && i < 35)
                EXPECT_TRUE(v >= 0 && v < 5000) << v;
        }
}

// Gap step 3 on a span of the columns 10 to 30 computes 10, 11, 12, 15, ..., 27, 29 and 30.
TEST(ContourDistance, GapStepComputesEveryNthColumnAndTheSpanEdges) {
    const std::vector<TVectorRecord> bar = Rectangle(10, 0.5f, 30, 1.5f);
    TGeneratorGrid g = EmptyGrid(3, 40, 1, 0, 0);
    TNoProgress none;
    ASSERT_EQ(RasterizeContourDistanceSurface(bar, BoundsOf(bar), Settings(3, 1), RisingProfile(2),
                                              g, none, 1),
              TContourDistanceError::None);
    std::set<int32_t> computed;
    for (int32_t k = 0; k < 40; ++k)
        if (g.Row(1)[k] != E) computed.insert(k);
    EXPECT_EQ(computed, (std::set<int32_t>{10, 11, 12, 15, 18, 21, 24, 27, 29, 30}));
    // Filling the gaps afterwards closes the span.
    FillGapsAlongRows(g, 3);
    for (int32_t k = 10; k <= 30; ++k) EXPECT_NE(g.Row(1)[k], E) << k;
}

// With the surround frame the ring between the contour and the frame is filled, with distances
// to both; the contour's own inside stays empty.
TEST(ContourDistance, SurroundFrameFillsTheRingAndLeavesTheIsland) {
    const std::vector<TVectorRecord> island = Rectangle(8.05f, 6.05f, 12.05f, 10.05f);
    TContourDistanceSettings s = Settings(1, 1);
    s.SurroundFrame = true;
    s.WorkArea.lowerLeft.X = 2, s.WorkArea.lowerLeft.Y = 2;
    s.WorkArea.upperRight.X = 18, s.WorkArea.upperRight.Y = 14;
    TGeneratorGrid g = EmptyGrid(80, 100, 0.2f, 0, 0);
    TNoProgress none;
    ASSERT_EQ(
        RasterizeContourDistanceSurface(island, BoundsOf(island), s, RisingProfile(20), g, none, 1),
        TContourDistanceError::None);
    // The frame: the work area, its top raised by one row.
    std::vector<TVectorRecord> all = island;
    for (const TVectorRecord& r : Rectangle(2, 2, 18, 14.2f)) all.push_back(r);
    int32_t ring = 0;
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const float x = k * 0.2f, y = (float(i) + 0.1f) * 0.2f;
            const double margin = SegmentDistance(all, x, y);
            if (margin < 0.21) continue; // spans end at the columns nearest their crossings
            const bool inIsland = x > 8.05f && x < 12.05f && y > 6.05f && y < 10.05f;
            const bool inFrame = x > 2 && x < 18 && y > 2 && y < 14.2f;
            const int16_t v = g.Row(i)[k];
            if (inIsland || !inFrame) {
                EXPECT_EQ(v, E) << x << " " << y;
                continue;
            }
            ++ring;
            EXPECT_NEAR(v * kZStep, margin, 0.02) << x << " " << y;
        }
    EXPECT_GT(ring, 3000);
}

// The weighted mean over points ends with its highest point at the extra height plus the
// profile's end height, whatever the weighting.
TEST(ContourDistance, WeightedSurfaceEndsAtEndHeightPlusExtra) {
    const std::vector<TVectorRecord> square = Rectangle(1.05f, 1.05f, 9.05f, 7.05f);
    const TProfileCurve profile = RisingProfile(1.5f);
    for (int16_t code : {18, 34, 50, 130, 2}) {
        TGeneratorGrid g = EmptyGrid(32, 40, 0.25f, 0, 0);
        TNoProgress none;
        ASSERT_EQ(RasterizeContourDistanceSurface(square, BoundsOf(square),
                                                  Settings(2, code, 0.25f), profile, g, none, 1),
                  TContourDistanceError::None);
        const int16_t top = *std::max_element(g.Cells.begin(), g.Cells.end());
        EXPECT_EQ(top, int16_t(std::lround((0.25 + 1.5) / kZStep))) << code;
    }
}

// Code 0 is code 1; code 3 ignores its upper bits.
TEST(ContourDistance, EquivalentCodesGiveTheSameGrid) {
    const std::vector<TVectorRecord> shape = Circle(5, 5, 4, 60);
    auto run = [&](int16_t code) {
        TGeneratorGrid g = EmptyGrid(40, 40, 0.25f, 0, 0);
        TNoProgress none;
        EXPECT_EQ(RasterizeContourDistanceSurface(shape, BoundsOf(shape), Settings(2, code),
                                                  RisingProfile(3), g, none, 1),
                  TContourDistanceError::None);
        return g.Cells;
    };
    EXPECT_EQ(run(0), run(1));
    EXPECT_EQ(run(3), run(3 | 0x7F0));
    EXPECT_NE(run(1), run(3));
}

TEST(ContourDistance, AnyNumberOfThreadsGivesTheGridOfOne) {
    std::vector<TVectorRecord> shape = Circle(10, 8, 7, 120);
    const std::vector<TVectorRecord> hole = Rectangle(8, 6, 12, 9);
    shape.insert(shape.end(), hole.begin(), hole.end());
    for (int16_t code : {1, 18, 3}) {
        TNoProgress none;
        TGeneratorGrid one = EmptyGrid(70, 85, 0.25f, 0, 0);
        ASSERT_EQ(RasterizeContourDistanceSurface(shape, BoundsOf(shape), Settings(2, code),
                                                  RisingProfile(4), one, none, 1),
                  TContourDistanceError::None);
        for (int threads : {3, 16}) {
            TGeneratorGrid many = EmptyGrid(70, 85, 0.25f, 0, 0);
            ASSERT_EQ(RasterizeContourDistanceSurface(shape, BoundsOf(shape), Settings(2, code),
                                                      RisingProfile(4), many, none, threads),
                      TContourDistanceError::None);
            EXPECT_EQ(many.Cells, one.Cells) << code << " " << threads;
        }
    }
}

struct TCancelAfter final : TProgress {
    explicit TCancelAfter(int32_t steps) : Left(steps) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override { --Left; }
    bool Cancelled() override { return Left <= 0; }
    int32_t Left;
};

TEST(ContourDistance, CancelKeepsTheRowsDone) {
    const std::vector<TVectorRecord> square = Rectangle(1.05f, 1.05f, 9.05f, 9.05f);
    TGeneratorGrid g = EmptyGrid(40, 40, 0.25f, 0, 0);
    TCancelAfter cancel(3);
    EXPECT_EQ(RasterizeContourDistanceSurface(square, BoundsOf(square), Settings(1, 1),
                                              RisingProfile(3), g, cancel, 1),
              TContourDistanceError::Cancelled);
    const auto set =
        std::count_if(g.Cells.begin(), g.Cells.end(), [](int16_t v) { return v != E; });
    EXPECT_GT(set, 0);
    EXPECT_LT(set, 32 * 32);
}

// A contour that needs more than 1000 blocks of 2000 points is refused before any row.
TEST(ContourDistance, TooManySampledPointsWritesNothing) {
    const std::vector<TVectorRecord> big = Rectangle(0, 0, 1000, 600, 30);
    TGeneratorGrid g = EmptyGrid(4, 4, 0.0001f, 0, 0);
    TNoProgress none;
    EXPECT_EQ(RasterizeContourDistanceSurface(big, BoundsOf(big), Settings(1, 1), RisingProfile(1),
                                              g, none, 1),
              TContourDistanceError::TooManyPoints);
    EXPECT_TRUE(std::all_of(g.Cells.begin(), g.Cells.end(), [](int16_t v) { return v == E; }));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
