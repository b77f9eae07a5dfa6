// The random routine of the generators (its recurrence, its integers below n and its floats, the
// injected seed) and the sand's kernel: repeated exactly from one seed, grains only inside the
// contours and within their heights, the density as the share of points that get one, and the
// draws in their order.
#include "relief/generators/Sand.h"
#include "kernel/GeneratorRandom.h"

#include "platform/Rounding.h"
#include "relief/core/ReliefCombine.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.01f;

TEST(GeneratorRandom, FollowsItsRecurrenceAndScalesItsDraws) {
    for (uint32_t start : {0u, 1u, 12345u, 0x80000000u, 0xFFFFFFFFu}) {
        TGeneratorRandom r{start}, ints{start}, floats{start};
        uint64_t seed = start;
        for (int i = 0; i < 1000; ++i) {
            seed = (seed * 134775813u + 1u) % 4294967296u;
            ASSERT_EQ(NextRandomSeed(r), seed);
            const uint32_t n = uint32_t(i * 7919 % 1000 + 1);
            const uint32_t k = RandomBelow(ints, n);
            EXPECT_EQ(uint64_t(k), (seed * n) / 4294967296u);
            EXPECT_LT(k, n);
            const double f = RandomFloat(floats);
            EXPECT_EQ(f * 4294967296.0, double(seed));
            EXPECT_GE(f, 0.0);
            EXPECT_LT(f, 1.0);
        }
    }
    TGeneratorRandom r{99};
    EXPECT_EQ(RandomBelow(r, 0), 0u);
    EXPECT_EQ(RandomBelow(r, 1), 0u);
}

TEST(GeneratorRandom, AnInjectedSeedStandsForTheClock) {
    GeneratorRandomState.InjectedSeed = 4711;
    EXPECT_EQ(GeneratorClockSeed(), 4711u);
    EXPECT_EQ(GeneratorSeed(0), 4711u);
    EXPECT_EQ(GeneratorSeed(-3), 4711u);
    EXPECT_EQ(GeneratorSeed(815), 815u); // a stored seed is the run's own
    GeneratorRandomState.InjectedSeed.reset();
}

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch, float x0, float y0) {
    return EmptyGeneratorGrid(rows, columns, pitch, x0, y0, kZStep);
}

// A 10 x 8 mm rectangle with a 4 x 3 mm hole.
std::vector<TVectorRecord> FrameWithHole() {
    return {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0), Rec(OpLine, 10, 8), Rec(OpLine, 0, 8),
            Rec(OpLine, 0, 0), Rec(OpMove, 3, 2),  Rec(OpLine, 7, 2),  Rec(OpLine, 7, 5),
            Rec(OpLine, 3, 5), Rec(OpLine, 3, 2)};
}

enum class TWhere { Inside, Outside, Edge };

// Where a grid point lies, at the height of its scan line, with half a column's margin round the
// edges of the rectangle and the hole (the spans cover the columns nearest to their ends).
TWhere Where(const TReliefHeader& h, int32_t row, int32_t column) {
    const double x = h.OriginX + column * h.PitchX, y = h.OriginY + (row + 0.1) * h.PitchY;
    const double m = 0.5 * h.PitchX + 1e-3;
    auto in = [&](double x1, double y1, double x2, double y2, double grow) {
        return x > x1 - grow && x < x2 + grow && y > y1 - grow && y < y2 + grow;
    };
    const bool inside = in(0, 0, 10, 8, -m) && !in(3, 2, 7, 5, m);
    const bool outside = !in(0, 0, 10, 8, m) || in(3, 2, 7, 5, -m);
    return inside ? TWhere::Inside : outside ? TWhere::Outside : TWhere::Edge;
}

TGeneratorGrid Sand(const TSandSettings& s, uint32_t seed) {
    std::vector<TVectorRecord> c = FrameWithHole();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(c.data(), int32_t(c.size()), bounds);
    TGeneratorGrid g = EmptyGrid(52, 60, 0.2f, -1.03f, -1.03f);
    TNoProgress none;
    EXPECT_EQ(RasterizeSandGrid(g, c, bounds, s, seed, none), TGeneratorInputError::None);
    return g;
}

struct TCount {
    int32_t Inside = 0, Grains = 0;
};

// Every grain lies inside and within base .. base + scatter (rounded to the Z step); counts the
// clearly inside points and their grains.
TCount CheckGrains(const TGeneratorGrid& g, const TSandSettings& s) {
    TCount n;
    const int32_t lo = int32_t(RoundHalfEven(s.BaseHeight / kZStep));
    const int32_t hi = int32_t(RoundHalfEven((s.BaseHeight + s.ScatterHeight) / kZStep));
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const int16_t v = g.Row(i)[k];
            const TWhere w = Where(g.Header, i, k);
            if (w == TWhere::Outside) EXPECT_EQ(v, E) << i << " " << k;
            if (v != E) {
                EXPECT_GE(v, lo);
                EXPECT_LE(v, hi);
            }
            if (w != TWhere::Inside) continue;
            ++n.Inside;
            n.Grains += v != E;
        }
    return n;
}

TEST(Sand, OneSeedGivesOnePatternAndAnotherSeedAnother) {
    const TSandSettings s{3, 0.2f, 0.1f};
    const TGeneratorGrid a = Sand(s, 1234), b = Sand(s, 1234), c = Sand(s, 1235);
    EXPECT_EQ(a.Cells, b.Cells);
    EXPECT_NE(a.Cells, c.Cells);
}

struct TDensityCase {
    int32_t Density;
    double Low, High; // the share of inside points with a grain
};

TEST(Sand, GrainsLieInsideWithinTheirHeightsAndTheDensityIsTheirShare) {
    const TDensityCase cases[] = {
        {1, 1.0, 1.0}, {0, 1.0, 1.0}, {-4, 1.0, 1.0}, {3, 0.29, 0.38}, {20, 0.035, 0.065}};
    for (const TDensityCase& dc : cases) {
        SCOPED_TRACE(dc.Density);
        const TSandSettings s{dc.Density, 0.3f, -0.2f};
        const TCount n = CheckGrains(Sand(s, 77), s);
        ASSERT_GT(n.Inside, 1000);
        const double share = double(n.Grains) / n.Inside;
        EXPECT_GE(share, dc.Low);
        EXPECT_LE(share, dc.High);
    }
}

TEST(Sand, NoScatterMakesEveryGrainTheBaseHeight) {
    const TSandSettings s{2, 0.0f, 0.57f};
    const TGeneratorGrid g = Sand(s, 5);
    const TCount n = CheckGrains(g, s);
    EXPECT_GT(n.Grains, 300);
    for (int16_t v : g.Cells) EXPECT_TRUE(v == E || v == int16_t(RoundHalfEven(0.57f / kZStep)));
}

// The draws go row by row from the top, each span's columns from its left end, one integer draw
// (when the density is above 1) and, on a hit, one float draw per column.
TEST(Sand, TheDrawsComeInTheirOrder) {
    const TSandSettings s{4, 1.0f, 0.0f};
    const uint32_t seed = 31337;
    const TGeneratorGrid g = Sand(s, seed);
    // The first scan line crosses the rectangle's sides only.
    std::vector<TVectorRecord> c = FrameWithHole();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(c.data(), int32_t(c.size()), bounds);
    float y = 0, end = 0;
    GetRowScanRange(y, end, g.Header, bounds);
    ASSERT_LT(y, 8.0f);
    const int32_t top = SelectGridRow(g, y);
    // The span of that row: the columns nearest to x = 0 and x = 10.
    const int32_t first = int32_t(RoundHalfEven((0 - g.Header.OriginX) / g.Header.PitchX));
    const int32_t last = int32_t(RoundHalfEven((10 - g.Header.OriginX) / g.Header.PitchX));
    TGeneratorRandom r{seed};
    for (int32_t k = first; k <= last; ++k) {
        int16_t want = E;
        if (RandomBelow(r, 4) == 0) want = int16_t(RoundHalfEven(RandomFloat(r) * 1.0 / kZStep));
        EXPECT_EQ(g.Row(top)[k], want) << k;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
