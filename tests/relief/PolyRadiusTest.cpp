// The poly radius's kernel against the analytic body of revolution: a cylinder and a cone over a
// line, the radius along the profile, the base height and the target height, the rectangle round
// the line as the only place written, and the refusals.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/generators/PolyRadius.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TPolyRadiusProfile Profile(std::initializer_list<TH2RRecord> points) {
    return MakePolyRadiusProfile(points);
}

TEST(PolyRadiusKernel, TheRadiusRunsAlongTheProfile) {
    const TPolyRadiusProfile cone = Profile({{OpLine, 0, 1}, {OpMove, 4, 9}, {OpLine, 10, 3}});
    EXPECT_EQ(cone.Points.size(), 2u); // only draws count
    EXPECT_EQ(cone.MaxRadius, 3);
    EXPECT_NEAR(PolyRadiusAt(cone, 5), 2, 1e-9);
    EXPECT_NEAR(PolyRadiusAt(cone, 10), 3, 1e-9);
    EXPECT_NEAR(PolyRadiusAt(cone, -2), 1, 1e-4); // before the first point: close to its radius
    EXPECT_EQ(PolyRadiusAt(cone, 10.5), 0);       // beyond the last
    EXPECT_EQ(PolyRadiusAt(Profile({{OpLine, 0, 5}}), 0), 0);
    // A negative radius counts as 0.
    const TPolyRadiusProfile dent = Profile({{OpLine, 0, -2}, {OpLine, 10, 2}});
    EXPECT_NEAR(PolyRadiusAt(dent, 5), 1, 1e-9);
    EXPECT_EQ(dent.MaxRadius, 2);
}

// The line from (5, 10.02) to (25, 10.02) over a grid of 61 x 41 points 0.5 mm apart from the
// origin: the scan rows fall on the grid rows and no corner on a scan line.
constexpr float kAx = 5, kBx = 25, kY = 10.02f;

TGeneratorGrid Body(const TPolyRadiusProfile& profile, float base, float target) {
    TGeneratorGrid g = EmptyGeneratorGrid(41, 61, 0.5f, 0, 0, 0.01f);
    EXPECT_EQ(RasterizePolyRadiusGrid(g, {OpLine, kAx, kY}, {OpLine, kBx, kY}, profile, base,
                                      target, NoProgress()),
              TPolyRadiusError::None);
    return g;
}

// Every point: inside the rectangle round the line (radius r to either side) the analytic height
// of the radius function at its distance, outside it empty.
void ExpectBody(const TGeneratorGrid& g, double r, const std::function<double(double)>& radius,
                double base, double scale) {
    int raised = 0;
    for (int row = 0; row < g.Rows; ++row)
        for (int c = 0; c < g.Columns; ++c) {
            const double x = 0.5 * c, y = 0.5 * row, d = std::fabs(y - kY);
            const int16_t v = g.Row(row)[c];
            if (x < kAx || x > kBx || d > r) {
                EXPECT_EQ(v, kEmptyReliefHeight) << x << " " << y;
                continue;
            }
            const double R = radius(x - kAx);
            const double h = d < R ? std::sqrt(R * R - d * d) + base : 0;
            EXPECT_NEAR(v, h * scale / 0.01, scale == 1 ? 0.6 : 1.0) << x << " " << y;
            raised += h > 0;
        }
    EXPECT_GT(raised, 200);
}

TEST(PolyRadiusKernel, AConstantRadiusRaisesACylinder) {
    const TPolyRadiusProfile p = Profile({{OpLine, 0, 3}, {OpLine, 20, 3}});
    ExpectBody(
        Body(p, 0, 0), 3, [](double) { return 3.0; }, 0, 1);
}

TEST(PolyRadiusKernel, AGrowingRadiusRaisesACone) {
    const TPolyRadiusProfile p = Profile({{OpLine, 0, 1}, {OpLine, 20, 3}});
    ExpectBody(
        Body(p, 0, 0), 3, [](double s) { return 1 + s / 10; }, 0, 1);
}

TEST(PolyRadiusKernel, TheBaseHeightStandsOnlyUnderTheBodyAndScalesWithIt) {
    const TPolyRadiusProfile p = Profile({{OpLine, 0, 1}, {OpLine, 20, 3}});
    ExpectBody(
        Body(p, 1, 0), 3, [](double s) { return 1 + s / 10; }, 1, 1);
    // The highest point, 3 + 1 at B, is brought to 2 mm: everything halved.
    const TGeneratorGrid scaled = Body(p, 1, 2);
    ExpectBody(
        scaled, 3, [](double s) { return 1 + s / 10; }, 1, 0.5);
    EXPECT_EQ(*std::max_element(scaled.Cells.begin(), scaled.Cells.end()), 200);
}

TEST(PolyRadiusKernel, NoRadiusRaisesNothingAndAPointIsNoLine) {
    const TGeneratorGrid flat = Body(Profile({{OpLine, 0, 0}, {OpLine, 20, -1}}), 1, 0);
    for (int16_t v : flat.Cells) EXPECT_LE(v, 0);
    TGeneratorGrid g = EmptyGeneratorGrid(41, 61, 0.5f, 0, 0, 0.01f);
    EXPECT_EQ(RasterizePolyRadiusGrid(g, {OpLine, 5, 5}, {OpLine, 5, 5},
                                      Profile({{OpLine, 0, 3}, {OpLine, 20, 3}}), 0, 0,
                                      NoProgress()),
              TPolyRadiusError::NotALine);
}

TEST(PolyRadiusKernel, ASlantedLineGivesTheSameCrossSections) {
    // The line from (5, 5) to (17, 14), 15 mm long, radius 2: every point within 1.5 mm of the
    // line's inner part has the round cross-section's height.
    TGeneratorGrid g = EmptyGeneratorGrid(41, 61, 0.5f, 0, 0, 0.01f);
    ASSERT_EQ(RasterizePolyRadiusGrid(g, {OpLine, 5, 5}, {OpLine, 17, 14},
                                      Profile({{OpLine, 0, 2}, {OpLine, 15, 2}}), 0, 0,
                                      NoProgress()),
              TPolyRadiusError::None);
    int checked = 0;
    for (int row = 0; row < g.Rows; ++row)
        for (int c = 0; c < g.Columns; ++c) {
            const double x = 0.5 * c, y = 0.5 * row;
            const double t = ((x - 5) * 12 + (y - 5) * 9) / 225;
            const double d = std::fabs((x - 5) * 9 - (y - 5) * 12) / 15;
            if (t < 0.05 || t > 0.95 || d > 1.5) continue;
            EXPECT_NEAR(g.Row(row)[c], std::sqrt(4 - d * d) / 0.01, 0.6) << x << " " << y;
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
