// The directional surface's kernel on small grids: a square filled at the four axis directions
// (each the one before turned a quarter round, the profile reaching the front edge), a triangle
// whose lines all get the whole profile, the single point of a short stretch, and the runs that
// leave the grid empty.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/DirectionalSurface.h"
#include "vectordata/ReliefFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// 41 x 41 points 0.5 mm apart from (0, 0), Z step 0.01 mm.
constexpr int kSize = 41;
constexpr float kPitch = 0.5f, kZStep = 0.01f;
constexpr float kLength = 3; // the rising profile's length and last height

std::vector<TVectorRecord> Square(float lo, float hi) {
    return {Rec(OpMove, lo, lo), Rec(OpLine, hi, lo), Rec(OpLine, hi, hi), Rec(OpLine, lo, hi),
            Rec(OpLine, lo, lo)};
}

TGeneratorGrid Fill(std::vector<TVectorRecord> records, float angle) {
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    TDirectionalSurfaceSettings s;
    s.Direction = RisingProfile(kLength);
    s.Cross = FlatCrossProfile();
    s.Angle = angle;
    TNoProgress none;
    EXPECT_EQ(RasterizeDirectionalSurfaceGrid(g, records, s, none), TGeneratorInputError::None);
    return g;
}

// The grid turned a quarter round counter-clockwise about its centre point.
TGeneratorGrid QuarterTurn(const TGeneratorGrid& g) {
    TGeneratorGrid t = g;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) t.Row(c)[kSize - 1 - r] = g.Row(r)[c];
    return t;
}

TEST(DirectionalSurface, TheFourAxisDirectionsAreQuarterTurnsOfEachOther) {
    const TGeneratorGrid east = Fill(Square(4, 16), 0);
    // Along +X every line inside rises with the profile from the left edge (x 4) to the right
    // edge (x 16), which takes the profile's last height; outside nothing is set.
    int inside = 0;
    for (int32_t r = 0; r < kSize; ++r)
        for (int32_t c = 0; c < kSize; ++c) {
            const double x = c * kPitch, y = r * kPitch;
            const int16_t v = east.Row(r)[c];
            if (x < 4 || x > 16 || y < 4 || y > 16) {
                EXPECT_EQ(v, kEmptyReliefHeight) << x << " " << y;
                continue;
            }
            if (y == 4) continue; // the last line lies on the edge: no stretch
            ++inside;
            EXPECT_NEAR(v, kLength * (x - 4) / 12 / kZStep, 1.0) << x << " " << y;
            if (x == 16) EXPECT_EQ(v, std::lround(kLength / kZStep)) << y;
        }
    EXPECT_EQ(inside, 25 * 24);
    // +Y, -X and -Y: each direction the one before turned, point for point, so the stretches
    // towards -X and -Y are as long and reach their front ends as those towards +X and +Y.
    const TGeneratorGrid north = Fill(Square(4, 16), 90);
    const TGeneratorGrid west = Fill(Square(4, 16), 180);
    const TGeneratorGrid south = Fill(Square(4, 16), 270);
    EXPECT_EQ(north.Cells, QuarterTurn(east).Cells);
    EXPECT_EQ(west.Cells, QuarterTurn(north).Cells);
    EXPECT_EQ(south.Cells, QuarterTurn(west).Cells);
    // -X mirrors +X about the square's centre line: the left edge takes the last height.
    EXPECT_EQ(west.Row(20)[8], std::lround(kLength / kZStep));
    EXPECT_EQ(west.Row(20)[32], 0);
}

TEST(DirectionalSurface, EveryLineOfANarrowingContourGetsTheWholeProfile) {
    // A triangle narrowing upwards: short lines near its tip, long ones at its base.
    const std::vector<TVectorRecord> triangle = {Rec(OpMove, 2, 2.2f), Rec(OpLine, 18, 2.2f),
                                                 Rec(OpLine, 10, 17.8f), Rec(OpLine, 2, 2.2f)};
    const TGeneratorGrid g = Fill(triangle, 0);
    int lines = 0;
    for (int32_t r = 0; r < kSize; ++r) {
        const int16_t* row = g.Row(r);
        int32_t first = -1, last = -1;
        for (int32_t c = 0; c < kSize; ++c)
            if (row[c] != kEmptyReliefHeight) {
                if (first < 0) first = c;
                last = c;
            }
        if (last - first < 8) continue;
        ++lines;
        // Rising from the rear end to the front end, which holds the profile's last height.
        for (int32_t c = first; c < last; ++c) EXPECT_LE(row[c], row[c + 1]) << r << " " << c;
        EXPECT_LT(row[first], 0.2 * kLength / kZStep) << r;
        EXPECT_EQ(row[last], std::lround(kLength / kZStep)) << r;
    }
    EXPECT_GT(lines, 15);
}

TEST(DirectionalSurface, AStretchShorterThanHalfAPitchIsOnePointAtItsRearEnd) {
    const TProfileCurve p = RisingProfile(2);
    for (double dx : {0.2, -0.2}) {
        TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
        FillDirectionalStretch(g, p, 5, 5, 5 + dx, 5, 0.5, 1);
        int set = 0;
        for (int16_t v : g.Cells) set += v != kEmptyReliefHeight;
        EXPECT_EQ(set, 1);
        // The middle height times t times the stretch's share of the profile, plus the base.
        const double h = p.Samples[999] * 0.5 * std::fabs(dx) / p.Length + 1;
        EXPECT_EQ(g.Row(10)[10], std::lround(h / kZStep)) << dx;
    }
}

TEST(DirectionalSurface, HeightsStopAtTheEndsOfTheRange) {
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    FillDirectionalStretch(g, RisingProfile(2), 2, 5, 12, 5, 1, 1000);
    for (int32_t c = 4; c <= 24; ++c) EXPECT_EQ(g.Row(10)[c], 32767) << c;
    FillDirectionalStretch(g, RisingProfile(2), 2, 8, 12, 8, 1, -1000);
    for (int32_t c = 4; c <= 24; ++c) EXPECT_EQ(g.Row(16)[c], -32766) << c;
}

class CancelAtOnce final : public TProgress {
  public:
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return true; }
};

TEST(DirectionalSurface, ASingleRecordOrACancelLeavesNothing) {
    TDirectionalSurfaceSettings s;
    s.Direction = RisingProfile(kLength);
    s.Cross = FlatCrossProfile();
    TNoProgress none;
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    std::vector<TVectorRecord> one = {Rec(OpMove, 5, 5)};
    EXPECT_EQ(RasterizeDirectionalSurfaceGrid(g, one, s, none), TGeneratorInputError::None);
    for (int16_t v : g.Cells) EXPECT_EQ(v, kEmptyReliefHeight);
    std::vector<TVectorRecord> square = Square(4, 16);
    CancelAtOnce cancel;
    EXPECT_EQ(RasterizeDirectionalSurfaceGrid(g, square, s, cancel),
              TGeneratorInputError::Cancelled);
}

TEST(DirectionalSurface, TheCrossValueFollowsItsProfileAndIsOneBeyondIt) {
    const TProfileCurve flat = FlatCrossProfile();
    EXPECT_EQ(CrossProfileValue(flat, 0), 1.0);
    EXPECT_EQ(CrossProfileValue(flat, 20000), 1.0);
    const TProfileCurve rising = RisingProfile(4);
    EXPECT_NEAR(CrossProfileValue(rising, 2), 2, rising.Step);
    EXPECT_EQ(CrossProfileValue(rising, 4.5), 1.0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
