// The height-driven smoothing: a constant relief and a linear one come out as they went in, a
// step is smoothed only within the radius, empty mask points and relief values outside the mask
// stay out, a window below one cell and a weight profile without height keep the relief value,
// every transition type has weights, and threads and a cancel behave.
#include "relief/generators/MaskSmoothing.h"

#include "relief/core/ReliefCombine.h"
#include "relief/core/WindowSums.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/PlainInstructions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A mask of micrometre heights: a disc of the given radius (cells) around the centre whose
// height gives a smoothing radius of `cells` columns at radius factor 1 mm per mm.
TGeneratorGrid DiscMask(int32_t size, float pitch, float discRadius, float cells) {
    TGeneratorGrid m = FilledGeneratorGrid(size, size, pitch, pitch, 0.001f, E);
    const int16_t a = int16_t(std::lround(cells * pitch / 0.001f));
    FillGrid(m, [&](int32_t r, int32_t c) {
        const double d = std::hypot(r - size / 2.0, c - size / 2.0);
        return d <= discRadius ? a : E;
    });
    return m;
}

TEST(MaskSmoothing, AConstantReliefStaysConstantForEveryType) {
    for (uint8_t type : {0, 1, 2, 3, 4, 5, 7, 200}) {
        for (float factor : {1.0f, 2.0f}) {
            const TGeneratorGrid relief = FilledGeneratorGrid(40, 40, 0.1f, 0.1f, 0.01f, 480);
            TGeneratorGrid mask = DiscMask(40, 0.1f, 15, 4);
            const TGeneratorGrid before = mask;
            TNoProgress none;
            ASSERT_EQ(SmoothReliefByMaskHeight(relief, mask, type, 1, factor, none),
                      TGeneratorInputError::None);
            for (size_t i = 0; i < mask.Cells.size(); ++i) {
                if (before.Cells[i] == E)
                    ASSERT_EQ(mask.Cells[i], E) << "type " << +type;
                else
                    ASSERT_EQ(mask.Cells[i], std::lround(480 * factor)) << "type " << +type;
            }
        }
    }
}

// The weights are symmetric about the point: a relief that rises linearly keeps its value
// wherever the window lies wholly inside the mask, whichever way the grid's pitch runs.
TEST(MaskSmoothing, ALinearReliefKeepsItsValuesAwayFromTheEdge) {
    struct Case {
        float pitchX, pitchY;
    };
    for (const Case& k : {Case{0.1f, 0.1f}, Case{0.1f, 0.25f}}) {
        TGeneratorGrid relief = FilledGeneratorGrid(50, 50, k.pitchX, k.pitchY, 0.01f, 0);
        FillGrid(relief, [](int32_t r, int32_t c) { return int16_t(7 * c - 3 * r); });
        // A radius of 0.6 mm everywhere: 6 columns, and 6 or 2.4 rows.
        TGeneratorGrid mask = FilledGeneratorGrid(50, 50, k.pitchX, k.pitchY, 0.001f, 600);
        TNoProgress none;
        ASSERT_EQ(SmoothReliefByMaskHeight(relief, mask, 5, 1, 1, none),
                  TGeneratorInputError::None);
        const int32_t ey = int32_t(std::lround(0.6 / k.pitchY)), ex = 6;
        int32_t checked = 0;
        for (int32_t r = ey; r < 50 - ey; ++r)
            for (int32_t c = ex; c < 50 - ex; ++c, ++checked)
                EXPECT_NEAR(mask.Row(r)[c], relief.Row(r)[c], 1) << r << " " << c;
        EXPECT_GT(checked, 1000);
        // Near the edge the window is cut off on one side and the mean moves inwards.
        EXPECT_GT(mask.Row(25)[0], relief.Row(25)[0]);
    }
}

// A step from 0 to 1000 at column 20 with a radius of 5 columns: further than the window from
// the step nothing changes; within it the values rise steadily between the two levels.
TEST(MaskSmoothing, AStepIsSmoothedWithinTheRadiusOnly) {
    TGeneratorGrid relief = FilledGeneratorGrid(30, 40, 0.1f, 0.1f, 0.01f, 0);
    FillGrid(relief, [](int32_t, int32_t c) { return int16_t(c < 20 ? 0 : 1000); });
    TGeneratorGrid mask = FilledGeneratorGrid(30, 40, 0.1f, 0.1f, 0.001f, 500);
    TNoProgress none;
    SmoothReliefByMaskHeight(relief, mask, 1, 1, 1, none);
    const int16_t* row = mask.Row(15);
    for (int32_t c = 0; c < 40; ++c) {
        if (c <= 20 - 5 || c >= 20 + 4) {
            EXPECT_EQ(row[c], relief.Row(15)[c]) << c;
            continue;
        }
        EXPECT_GT(row[c], 0) << c;
        EXPECT_LT(row[c], 1000) << c;
        EXPECT_GE(row[c], row[c - 1]) << c;
    }
}

// Many points of one mask height with a window wider than the mask (their sums through the
// transform), beside a ring of points of other heights: every point comes out as the weighted mean
// of the relief over the mask's points in its window, as summed point by point, within one step.
TEST(MaskSmoothing, WideWindowsGiveTheWeightedMeanOfTheMask) {
    const int32_t n = 50;
    const float pitch = 0.1f;
    TGeneratorGrid relief = FilledGeneratorGrid(n, n, pitch, pitch, 0.01f, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r * 53 + c * c * 7) % 5000); });
    // Heights of 2000 micrometres (a radius of 20 columns) inside, 100 .. 1000 on a ring.
    TGeneratorGrid mask0 = FilledGeneratorGrid(n, n, pitch, pitch, 0.001f, E);
    FillGrid(mask0, [](int32_t r, int32_t c) {
        const double d = std::hypot(r - 25, c - 24);
        return d < 18 ? int16_t(2000) : d < 22 ? int16_t(100 * (1 + (r + c) % 10)) : E;
    });
    ASSERT_TRUE(WindowSumsPayOff(900, 20, 20, n, n)) << "the transform is not taken";
    for (const uint8_t type : {1, 5}) {
        TProfileCurve weights;
        BuildMaskSmoothingWeights(type, weights);
        TGeneratorGrid mask = mask0;
        TNoProgress none;
        ASSERT_EQ(SmoothReliefByMaskHeight(relief, mask, type, 1, 1, none),
                  TGeneratorInputError::None);
        for (int32_t r = 0; r < n; ++r)
            for (int32_t c = 0; c < n; ++c) {
                const int16_t a = mask0.Row(r)[c];
                if (a == E) {
                    ASSERT_EQ(mask.Row(r)[c], E);
                    continue;
                }
                // The window: the mask height in mm is its radius; the edge lies at sample 1400.
                const float rx = std::max(1.0f, float(a) * 0.001f / pitch);
                const int32_t e = int32_t(std::lround(rx));
                const float t = 1400.0f / rx;
                double sum = 0, total = 0;
                for (int32_t i = std::max(0, r - e + 1); i < std::min(n, r + e); ++i)
                    for (int32_t j = std::max(0, c - e + 1); j < std::min(n, c + e); ++j) {
                        if (mask0.Row(i)[j] == E) continue;
                        const float di = float(std::abs(i - r)) * t,
                                    dj = float(std::abs(j - c)) * t;
                        const long s = std::min(std::lround(std::sqrt(dj * dj + di * di)), 1999L);
                        sum += double(weights.Samples[size_t(s)]) * relief.Row(i)[j];
                        total += weights.Samples[size_t(s)];
                    }
                ASSERT_NEAR(mask.Row(r)[c], sum / total, 1.0)
                    << "type " << +type << " at " << r << " " << c;
            }
    }
}

// A mask whose height changes from point to point (as a fade's does), with gaps so that rows hold
// several runs of points and runs that reach the grid's first and last columns: every point comes
// out as the weighted mean of its own window summed point by point, within one step, for square
// and oblong cells and any number of threads.
TEST(MaskSmoothing, EveryPointOfAVaryingMaskGivesTheMeanOfItsOwnWindow) {
    struct Case {
        float pitchY;
        uint8_t type;
        int threads;
    };
    InEveryInstructionSet([] {
        for (const Case& k : {Case{0.1f, 5, 1}, Case{0.1f, 1, 3}, Case{0.15f, 5, 2}}) {
            const int32_t rows = 70, columns = 83;
            TGeneratorGrid relief = FilledGeneratorGrid(rows, columns, 0.1f, k.pitchY, 0.01f, 0);
            FillGrid(relief, [](int32_t r, int32_t c) {
                return int16_t((r * 7919 + c * c * 104729 + r * c * 31) % 20001 - 10000);
            });
            // A ring with a slot through it, plus a band along the bottom rows from edge to edge;
            // heights of 0 .. 1499 micrometres: windows of 1 to 30 cells.
            TGeneratorGrid mask0 = FilledGeneratorGrid(rows, columns, 0.1f, k.pitchY, 0.001f, E);
            FillGrid(mask0, [](int32_t r, int32_t c) {
                const double d = std::hypot(r - 35, c - 40);
                const bool ring = d > 8 && d < 30 && std::abs(c - 47) > 2;
                return ring || r < 4 ? int16_t((r * 37 + c * 53) % 1500) : E;
            });
            TProfileCurve weights;
            BuildMaskSmoothingWeights(k.type, weights);
            TGeneratorGrid mask = mask0;
            TNoProgress none;
            ASSERT_EQ(SmoothReliefByMaskHeight(relief, mask, k.type, 2, 1, none, k.threads),
                      TGeneratorInputError::None);
            int32_t checked = 0;
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = 0; c < columns; ++c) {
                    if (mask0.Row(r)[c] == E) {
                        ASSERT_EQ(mask.Row(r)[c], E);
                        continue;
                    }
                    ++checked;
                    ASSERT_NEAR(mask.Row(r)[c], MaskWindowMean(relief, mask0, weights, 2, r, c),
                                1.0)
                        << "pitch Y " << k.pitchY << ", type " << +k.type << " at " << r << " "
                        << c;
                }
            EXPECT_GT(checked, 2000);
        }
    });
}

// Windows reaching across a large grid, of heights few points share: too many to keep every
// height's weights at once (each point's window then has weights of its own), and windows wider
// than the grid. Each point still gives the weighted mean of its window.
TEST(MaskSmoothing, WindowsTooManyToKeepGiveTheMeanOfTheirWindowsToo) {
    const int32_t n = 2200;
    const float pitch = 0.1f;
    TGeneratorGrid relief = FilledGeneratorGrid(n, n, pitch, pitch, 0.01f, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t((r * 13 + c * 29) % 4001 - 2000); });
    // A patch of small heights, and single points whose heights give radii of about 1000 cells
    // (a radius factor of 10 mm: 0.01 mm per micrometre) and of 2500 cells.
    TGeneratorGrid mask0 = FilledGeneratorGrid(n, n, pitch, pitch, 0.001f, E);
    for (int32_t r = 100; r < 140; ++r)
        for (int32_t c = 1900; c < 1960; ++c) mask0.Row(r)[c] = int16_t(50 + (r + c) % 40);
    struct Point {
        int32_t r, c;
        int16_t height;
    };
    std::vector<Point> points;
    for (int32_t i = 0; i < 5; ++i) {
        points.push_back({300 + 300 * i, 200 + 331 * i, int16_t(10000 + 7 * i)});
        points.push_back({1700 - 250 * i, 150 + 400 * i, int16_t(25000 + 11 * i)});
    }
    for (const Point& p : points) mask0.Row(p.r)[p.c] = p.height;
    TProfileCurve weights;
    BuildMaskSmoothingWeights(5, weights);
    TGeneratorGrid mask = mask0;
    TNoProgress none;
    ASSERT_EQ(SmoothReliefByMaskHeight(relief, mask, 5, 10, 1, none, 2),
              TGeneratorInputError::None);
    for (const Point& p : points)
        EXPECT_NEAR(mask.Row(p.r)[p.c], MaskWindowMean(relief, mask0, weights, 10, p.r, p.c), 1.0)
            << p.r << " " << p.c;
    for (int32_t r = 100; r < 140; r += 7)
        for (int32_t c = 1900; c < 1960; c += 11)
            EXPECT_NEAR(mask.Row(r)[c], MaskWindowMean(relief, mask0, weights, 10, r, c), 1.0)
                << r << " " << c;
}

// Only mask points average, and only their relief values: a relief of 30000 outside the mask
// never shows inside; mask points stay empty where they were.
TEST(MaskSmoothing, ReliefOutsideTheMaskNeverEntersAMean) {
    const TGeneratorGrid mask0 = DiscMask(40, 0.1f, 10, 6);
    TGeneratorGrid relief = FilledGeneratorGrid(40, 40, 0.1f, 0.1f, 0.01f, 30000);
    for (size_t i = 0; i < relief.Cells.size(); ++i)
        if (mask0.Cells[i] != E) relief.Cells[i] = -250;
    TGeneratorGrid mask = mask0;
    TNoProgress none;
    SmoothReliefByMaskHeight(relief, mask, 2, 1, 1, none);
    for (size_t i = 0; i < mask.Cells.size(); ++i)
        EXPECT_EQ(mask.Cells[i], mask0.Cells[i] == E ? E : -250) << i;
}

// A radius below one cell leaves the point alone in its window; a weight profile without any
// height (every sample 0) gives weights that sum to 0, and the point then keeps its relief value,
// both times the output factor.
TEST(MaskSmoothing, AOneCellWindowOrNoWeightKeepsTheReliefValue) {
    TGeneratorGrid relief = FilledGeneratorGrid(12, 14, 0.1f, 0.1f, 0.01f, 0);
    FillGrid(relief, [](int32_t r, int32_t c) { return int16_t(r * 37 - c * 11 + 5); });
    TProfileCurve none{};
    TProfileCurve falling;
    BuildMaskSmoothingWeights(5, falling);
    struct Case {
        const char* name;
        const TProfileCurve* weights;
        int16_t maskValue;
    };
    const Case cases[] = {{"below one cell", &falling, 40}, {"no weight", &none, 400}};
    for (const Case& k : cases) {
        TGeneratorGrid mask = FilledGeneratorGrid(12, 14, 0.1f, 0.1f, 0.001f, k.maskValue);
        TNoProgress progress;
        ASSERT_EQ(SmoothReliefByMaskWeights(relief, mask, *k.weights, 1, 2, progress),
                  TGeneratorInputError::None);
        for (size_t i = 0; i < mask.Cells.size(); ++i)
            ASSERT_EQ(mask.Cells[i], relief.Cells[i] * 2) << k.name << " " << i;
    }
}

// Every type has weights that start near 1 and fall to the window's edge; a type with no falling
// shape of its own takes the default's.
TEST(MaskSmoothing, EveryTransitionTypeHasFallingWeights) {
    TProfileCurve fallback;
    BuildMaskSmoothingWeights(5, fallback);
    for (uint8_t type : {0, 1, 2, 3, 4, 5, 6, 7, 9, 255}) {
        TProfileCurve w;
        BuildMaskSmoothingWeights(type, w);
        EXPECT_GT(w.Samples[0], 0.9f) << +type;
        EXPECT_LE(w.Samples[0], 1.0f) << +type;
        EXPECT_GE(w.Samples[0], w.Samples[kMaskWindowScale]) << +type;
        for (int i = 1; i < kProfileSamples; ++i) ASSERT_LE(w.Samples[i], w.Samples[i - 1] + 1e-6);
        if (type == 3 || type == 6 || type == 9 || type == 255)
            EXPECT_EQ(w.Samples, fallback.Samples) << +type;
    }
}

TEST(MaskSmoothing, AnyNumberOfThreadsGivesTheGridOfOne) {
    TGeneratorGrid relief = FilledGeneratorGrid(60, 50, 0.1f, 0.1f, 0.01f, 0);
    FillGrid(relief,
             [](int32_t r, int32_t c) { return int16_t((r * r + 3 * c * c) % 2000 - 4000); });
    // A varying radius, and an output factor that drives the lowest means to the empty value: the
    // points they leave empty drop out of the windows after them.
    TGeneratorGrid mask0 = FilledGeneratorGrid(60, 50, 0.1f, 0.1f, 0.001f, E);
    FillGrid(mask0,
             [](int32_t r, int32_t c) { return int16_t((r + c) % 7 == 0 ? E : 50 * (c % 9)); });
    for (float factor : {1.0f, 10.0f}) {
        TGeneratorGrid one = mask0;
        TNoProgress none;
        SmoothReliefByMaskHeight(relief, one, 4, 1, factor, none, 1);
        for (int threads : {2, 3, 8}) {
            TGeneratorGrid many = mask0;
            SmoothReliefByMaskHeight(relief, many, 4, 1, factor, none, threads);
            EXPECT_EQ(many.Cells, one.Cells) << threads << " threads, factor " << factor;
        }
    }
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t steps) : Left(steps) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override { --Left; }
    bool Cancelled() override { return Left <= 0; }
    int32_t Left;
};

TEST(MaskSmoothing, ACancelLeavesTheRowsNotDoneAsTheyWere) {
    TGeneratorGrid relief = FilledGeneratorGrid(30, 30, 0.1f, 0.1f, 0.01f, 900);
    TGeneratorGrid mask = FilledGeneratorGrid(30, 30, 0.1f, 0.1f, 0.001f, 300);
    TCancelAfter cancel(3);
    EXPECT_EQ(SmoothReliefByMaskHeight(relief, mask, 5, 1, 1, cancel, 1),
              TGeneratorInputError::Cancelled);
    // One thread: the first rows are done, the last ones kept their mask values.
    EXPECT_EQ(mask.Row(0)[5], 900);
    EXPECT_EQ(mask.Row(29)[5], 300);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
