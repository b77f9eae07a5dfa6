// The six typed profiles (their points on their curves, the flat run, the scales) and a generator
// grid rescaled to a height (set heights scaled in mm, the Z offset included, empty points kept).
#include "relief/generators/TypedProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(TypedProfiles, PointsLieOnTheirCurves) {
    struct Case {
        int16_t type;
        std::function<float(float)> curve; // height over distance (0 .. 1)
        size_t points;
    };
    const auto circle = [](float x) { return std::sqrt(std::max(0.0f, 1 - (1 - x) * (1 - x))); };
    const auto parabola = [](float x) { return 1 - (1 - x) * (1 - x); };
    const auto straight = [](float x) { return x; };
    const Case cases[] = {
        {1, straight, 2}, {3, straight, 2}, {17, straight, 2}, {2, circle, 10}, {4, parabola, 11}};
    for (const Case& c : cases) {
        const std::vector<TH2RRecord> p = ProfileTypePoints(c.type, 0);
        ASSERT_EQ(p.size(), c.points) << c.type;
        EXPECT_EQ(+p[0].Op, OpMove);
        for (const TH2RRecord& q : p) {
            EXPECT_NEAR(+q.Y, c.curve(q.X), 2e-5) << c.type << " at " << +q.X;
            EXPECT_GE(+q.X, 0);
            EXPECT_LE(+q.X, 1);
        }
        EXPECT_EQ(+p.back().X, 1);
        EXPECT_EQ(+p.back().Y, 1);
    }
    // The S-curve climbs 3t^2 - 2t^3 at t = 0.1 .. 0.9 while running forward.
    const std::vector<TH2RRecord> s = ProfileTypePoints(5, 0);
    ASSERT_EQ(s.size(), 11u);
    for (int k = 1; k <= 9; ++k) {
        const float t = 0.1f * static_cast<float>(k);
        EXPECT_NEAR(+s[k].Y, 3 * t * t - 2 * t * t * t, 2e-5) << k;
        EXPECT_GT(+s[k].X, +s[k - 1].X);
    }
}

TEST(TypedProfiles, TheStepJumpsAtOnceAndTheFlatRunLengthensIt) {
    std::array<float, kProfileSamples> samples{};
    float length = 0, step = 0, end = 0;
    BuildProfileCurveByType(0, samples, length, 2, step, end, 1, 1);
    EXPECT_FLOAT_EQ(length, 3);
    EXPECT_FLOAT_EQ(step, 3.0f / 1999);
    EXPECT_FLOAT_EQ(end, 1);
    for (float v : samples) ASSERT_FLOAT_EQ(v, 1);
    // Without the flat run the straight rise ends at 1.
    const TProfileCurve rise = ProfileCurveByType(1, 0, 1, 1);
    EXPECT_FLOAT_EQ(rise.Length, 1);
    for (int j = 1; j < kProfileSamples; ++j)
        ASSERT_NEAR(rise.Samples[j], static_cast<float>(j) * rise.Step, 1e-6);
}

TEST(TypedProfiles, ScalesStretchTheCircle) {
    // The circular type scaled 4 long and 2 high: the samples lie on the ellipse's chords, never
    // above it and close to it away from the steep start.
    const TProfileCurve c = ProfileCurveByType(2, 0, 4, 2);
    EXPECT_FLOAT_EQ(c.Length, 4);
    EXPECT_FLOAT_EQ(c.EndHeight, 2);
    for (int j = 1; j < kProfileSamples; ++j) {
        const float u = static_cast<float>(j) * c.Step / 4;
        const float want = 2 * std::sqrt(std::max(0.0f, 1 - (1 - u) * (1 - u)));
        ASSERT_LE(c.Samples[j], want + 1e-4) << j;
        if (u > 0.05f) ASSERT_NEAR(c.Samples[j], want, 0.02) << j;
    }
}

TGeneratorGrid Grid(float zStep, float zOffset, std::vector<int16_t> cells, int32_t columns) {
    TGeneratorGrid g;
    g.Header.ZStep = zStep, g.Header.ZOffset = zOffset;
    g.Columns = columns;
    g.Rows = static_cast<int32_t>(cells.size()) / columns;
    g.Cells = std::move(cells);
    return g;
}

TEST(TypedProfiles, AGridReachesTheHeightInMillimetres) {
    constexpr int16_t E = kEmptyReliefHeight;
    struct Case {
        float zStep, zOffset, height;
    };
    for (const Case& c : {Case{0.01f, 0, 5}, Case{0.01f, 0.5f, 5}, Case{0.02f, -1, 1.5f}}) {
        const std::vector<int16_t> cells = {0, 100, 250, E, 30, -20, E, 120};
        TGeneratorGrid g = Grid(c.zStep, c.zOffset, cells, 4);
        float highest = -1e9f;
        for (int16_t v : cells)
            if (v != E) highest = std::max(highest, v * c.zStep + c.zOffset);
        ScaleGridToHeight(g, c.height);
        int16_t lo = 32767, hi = -32767;
        for (size_t k = 0; k < cells.size(); ++k) {
            if (cells[k] == E) {
                EXPECT_EQ(g.Cells[k], E) << "an empty point stays empty";
                continue;
            }
            const float before = cells[k] * c.zStep + c.zOffset;
            const float after = g.Cells[k] * c.zStep + c.zOffset;
            EXPECT_NEAR(after, before * c.height / highest, c.zStep / 2 + 1e-5) << k;
            lo = std::min(lo, g.Cells[k]), hi = std::max(hi, g.Cells[k]);
        }
        EXPECT_NEAR(*std::max_element(g.Cells.begin(), g.Cells.end()) * c.zStep + c.zOffset,
                    c.height, c.zStep / 2);
        EXPECT_EQ(g.Header.MinHeight, lo);
        EXPECT_EQ(g.Header.MaxHeight, hi);
    }
    // An all-empty grid, and one whose highest height is 0, stay as they are.
    TGeneratorGrid empty = Grid(0.01f, 0, {E, E, E, E}, 2);
    ScaleGridToHeight(empty, 5);
    EXPECT_EQ(empty.Cells, (std::vector<int16_t>{E, E, E, E}));
    TGeneratorGrid flat = Grid(0.01f, 0, {0, -40, E, 0}, 2);
    ScaleGridToHeight(flat, 5);
    EXPECT_EQ(flat.Cells, (std::vector<int16_t>{0, -40, E, 0}));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
