// The line sweep's and the line gradient's kernels checked geometrically: a dome for a point, one
// side of a closed contour by its direction, quarter discs at the ends of an open line on the
// swept side only; a band that widens and rises from one profile to the other, cut square at its
// ends and lifted by the base height.
#include "relief/generators/LineSweep.h"
#include "relief/generators/LineGradient.h"

#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;
constexpr float kPitch = 0.1f;

TGeneratorGrid EmptyGrid(int32_t rows = 200, int32_t columns = 300) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, kPitch, kPitch, kZStep, 0,
                      0, 0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), E);
    return g;
}

// A cone falling from `top` to 0 over the length.
TProfileCurve Cone(float length, float top = 1) {
    TProfileCurve c;
    BuildProfileCurve({{OpLine, 0, top}, {OpLine, length, 0}}, c);
    return c;
}

double DistanceToPath(double px, double py, const std::vector<TVectorRecord>& path) {
    double d = 1e9;
    for (size_t i = 1; i < path.size(); ++i) {
        const TVectorRecord &a = path[i - 1], &b = path[i];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0 ? std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / l2, 0.0, 1.0) : 0;
        d = std::min(d, std::hypot(px - a.X - t * dx, py - a.Y - t * dy));
    }
    return d;
}

// Every grid point: where `raised` says, the cone's height at its distance from the path (within
// a scan line's shift); where `empty` says, nothing. Returns the points checked as raised.
int CheckPoints(const TGeneratorGrid& g, const std::vector<TVectorRecord>& path,
                const std::function<bool(double, double, double)>& raised,
                const std::function<bool(double, double, double)>& empty) {
    int n = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = c * double(kPitch), y = r * double(kPitch);
            const double d = DistanceToPath(x, y, path);
            const int16_t v = g.Row(r)[c];
            if (empty(x, y, d)) {
                EXPECT_EQ(v, E) << x << " " << y;
            } else if (raised(x, y, d) && d < 1.9) {
                ++n;
                EXPECT_NE(v, E) << x << " " << y;
                if (v != E) EXPECT_NEAR(v * double(kZStep), 1 - d / 2, 0.012) << x << " " << y;
            }
        }
    return n;
}

TEST(LineSweep, AMoveAndALineToTheSamePointDrawOneDome) {
    const std::vector<TVectorRecord> point{Rec(OpMove, 10, 10), Rec(OpLine, 10, 10)};
    TGeneratorGrid g = EmptyGrid();
    RasterizeLineSweepGrid(point, Cone(2), 0, false, 0, false, g, NoProgress());
    const int n = CheckPoints(
        g, {point[0], point[0]}, [](double, double, double) { return true; },
        [](double, double, double d) { return d > 2.1; });
    EXPECT_GT(n, int(0.9 * M_PI * 1.9 * 1.9 / 0.01));
}

TEST(LineSweep, OneSideOfAClosedContourLiesOnItsLeftInsideOrOutsideByItsDirection) {
    const std::vector<TVectorRecord> anticlockwise{Rec(OpMove, 10, 5), Rec(OpLine, 20, 5),
                                                   Rec(OpLine, 20, 15), Rec(OpLine, 10, 15),
                                                   Rec(OpLine, 10, 5)};
    std::vector<TVectorRecord> clockwise(anticlockwise.rbegin(), anticlockwise.rend());
    clockwise.front().Op = OpMove, clockwise.back().Op = OpLine;
    auto inside = [](double x, double y) { return x > 10 && x < 20 && y > 5 && y < 15; };
    struct Case {
        const std::vector<TVectorRecord>* Path;
        int16_t Side;
        bool Inside; // where the profile lies
    } cases[] = {{&anticlockwise, SweepLeftSide, true},
                 {&clockwise, SweepLeftSide, false},
                 {&anticlockwise, SweepRightSide, false},
                 {&clockwise, SweepRightSide, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Side << " " << k.Inside);
        TGeneratorGrid g = EmptyGrid();
        EXPECT_EQ(RasterizeLineSweepGrid(*k.Path, Cone(2), k.Side, true, 0, false, g, NoProgress()),
                  TSweepEnd::Done);
        const int n = CheckPoints(
            g, *k.Path,
            [&](double x, double y, double d) { return inside(x, y) == k.Inside && d > 0.15; },
            [&](double x, double y, double d) {
                return (inside(x, y) != k.Inside && d > 0.25) || d > 2.25;
            });
        // The band along the whole contour, with the corner sectors outside.
        const double area = k.Inside ? 40 * 1.75 - 4 * 1.75 * 1.75 : 40 * 1.75 + M_PI * 1.75 * 1.75;
        EXPECT_GT(n, int(0.85 * area / 0.01));
    }
}

TEST(LineSweep, RoundEndsOfOneSideAreQuarterDiscsOnThatSide) {
    const std::vector<TVectorRecord> line{Rec(OpMove, 10, 10), Rec(OpLine, 20, 10)};
    for (bool round : {false, true}) {
        SCOPED_TRACE(round);
        TGeneratorGrid g = EmptyGrid();
        RasterizeLineSweepGrid(line, Cone(2), SweepLeftSide, round, 0, false, g, NoProgress());
        const bool beyond = round;
        const int n = CheckPoints(
            g, line,
            [&](double x, double y, double d) {
                return y > 10.15 && d > 0.15 && (beyond || (x > 10.15 && x < 19.85));
            },
            [&](double x, double y, double d) {
                return y < 9.75 || d > 2.25 || (!beyond && (x < 9.75 || x > 20.25));
            });
        EXPECT_GT(n, int(0.85 * (10 * 1.75 + (round ? M_PI * 1.75 * 1.75 / 2 : 0)) / 0.01));
    }
}

TEST(LineGradient, TheBandWidensAndRisesFromTheFirstProfileToTheSecondAndEndsSquare) {
    const TVectorRecord a = Rec(OpMove, 5, 10), b = Rec(OpLine, 25, 10);
    // Half width 2 at A and 4 at B; height 1 at A and 3 at B on the line; base 0.5.
    const TProfileCurve c1 = Cone(2, 1), c2 = Cone(4, 3);
    TGeneratorGrid g = EmptyGrid();
    ASSERT_TRUE(RasterizeLineGradientGrid(a, b, c1, c2, 0.5f, g, NoProgress()));
    int checked = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = c * double(kPitch), y = r * double(kPitch);
            const double f = (x - 5) / 20, w = 2 + 2 * f, dist = std::fabs(y - 10);
            const int16_t v = g.Row(r)[c];
            if (x < 5 - 0.05 || x > 25 + 0.05 || dist > w + 0.25) {
                EXPECT_EQ(v, E) << x << " " << y;
                continue;
            }
            if (x < 5.05 || x > 24.95 || dist > w - 0.1) continue;
            ++checked;
            // The scan line lies a tenth of a row above its row.
            const double u = std::fabs(y + 0.01 - 10) / w;
            const double expected = (1 - u) * (1 + 2 * f) + 0.5;
            EXPECT_NEAR(v * double(kZStep), expected, 0.004) << x << " " << y;
        }
    EXPECT_GT(checked, int(0.9 * 20 * 2 * 2.9 / 0.01));
    // Beyond the half width the end heights (the profiles' last points, at least 0.001 mm) and
    // the base; a cancel after the first scan line stops.
    double h = 0;
    ASSERT_TRUE(LineGradientHeightAt(a, b, c1, c2, 0.5f, 15, 14, h));
    EXPECT_NEAR(h, c1.EndHeight + 0.5f * (c2.EndHeight - c1.EndHeight) + 0.5, 1e-6);
    EXPECT_FALSE(LineGradientHeightAt(a, b, c1, c2, 0.5f, 4.9, 10, h));
    TCancelAt cancel(1);
    TGeneratorGrid stopped = EmptyGrid();
    EXPECT_FALSE(RasterizeLineGradientGrid(a, b, c1, c2, 0, stopped, cancel));
    EXPECT_EQ(cancel.asked, 1);
}

TEST(LineGradient, AProfileOfNoLengthLeavesOnlyTheLineNoDivisionByZero) {
    const TVectorRecord a = Rec(OpMove, 5, 10), b = Rec(OpLine, 25, 10);
    TProfileCurve none;
    none.Length = 0, none.Step = 0;
    double h = 0;
    ASSERT_TRUE(LineGradientHeightAt(a, b, none, none, 0, 10, 10, h));
    EXPECT_TRUE(std::isfinite(h));
    ASSERT_TRUE(LineGradientHeightAt(a, b, none, none, 0, 10, 11, h));
    EXPECT_FLOAT_EQ(float(h), none.EndHeight);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
