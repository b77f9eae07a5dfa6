// The cord's kernel: the strand sizes from the profile's length (every spacing low enough gives
// the same period); strands at the ends of the dashes, stretched to whole periods on a path of
// two or more and unstretched on a shorter one, lying across the path at their slant, also on a
// vertical path; the rope kept only under the strands and raised by them.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/Cord.h"
#include "relief/generators/ProfileSweep.h"
#include "state/Progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;

TEST(Cord, StrandSizesFollowTheProfileLength) {
    struct Case {
        float length, size, spacing;
        float half, period, height;
    };
    const Case cases[] = {
        // L 2, P 30: half-length 2 - 0.6, profile 0.6; spacings that fall below 0.01 all give
        // 2 x 0.6 + 0.01.
        {2, 30, -25, 1.4f, 1.21f, 0.6f},
        {2, 30, -90, 1.4f, 1.21f, 0.6f},
        {2, 30, 0, 1.4f, 1.21f, 0.6f},
        {2, 30, 50, 1.4f, 1.2f + 0.6f, 0.6f}, // 0.5 x 30 x 2 / 50 more
        {2, 100, -25, 0.01f, 4.01f, 2},       // a strand as long as the profile: half-length 0.01
        {1, 10, -25, 0.9f, 0.21f, 0.1f},
    };
    for (const Case& c : cases) {
        TCordSettings s;
        s.StrandSize = c.size, s.StrandSpacing = c.spacing;
        const TCordSizes z = CordStrandSizes(c.length, s);
        SCOPED_TRACE(testing::Message() << c.length << " " << c.size << " " << c.spacing);
        EXPECT_NEAR(z.HalfLength, c.half, 1e-5);
        EXPECT_NEAR(z.Period, c.period, 1e-5);
        EXPECT_NEAR(z.Height, c.height, 1e-5);
    }
}

double StrandAngle(const TCordStrand& c) {
    return std::atan2(double(c.End.Y) - c.Start.Y, double(c.End.X) - c.Start.X);
}
double Turn(double a) {
    return std::remainder(a, 2 * kPi);
}

TEST(Cord, StrandsLieAcrossThePathAtTheirSlant) {
    const TCordSizes z{1.4f, 1.21f, 0.6f};
    // 10 periods of 1.21 fit: a strand at the end of every dash, 0.605 + 1.21 j.
    const std::vector<TVectorRecord> line = {Rec(OpMove, 0, 0), Rec(OpLine, 12.1f, 0)};
    for (float slant : {0.0f, 30.0f, -80.0f}) {
        const auto strands = PlaceCordStrands(line, z, slant);
        ASSERT_EQ(strands.size(), 10u) << slant;
        for (size_t j = 0; j < strands.size(); ++j) {
            const TCordStrand& c = strands[j];
            EXPECT_NEAR((c.Start.X + c.End.X) / 2, 0.605 + 1.21 * double(j), 1e-3);
            EXPECT_NEAR((c.Start.Y + c.End.Y) / 2, 0, 1e-4);
            EXPECT_NEAR(std::hypot(c.End.X - c.Start.X, c.End.Y - c.Start.Y), 2 * 1.4, 1e-4);
            EXPECT_NEAR(Turn(StrandAngle(c) - (kPi / 2 + slant * kPi / 180)), 0, 1e-4) << slant;
        }
    }
    // A path of 11.5 is stretched to 10 periods of 1.15.
    const auto stretched = PlaceCordStrands({Rec(OpMove, 0, 0), Rec(OpLine, 11.5f, 0)}, z, 0);
    ASSERT_EQ(stretched.size(), 10u);
    EXPECT_NEAR((stretched[9].Start.X + stretched[9].End.X) / 2, 11.5 - 0.575, 1e-3);
    // A path shorter than two periods keeps the pattern as it is: one dash end at 0.605 (the
    // cut-short second dash ends too near it for a strand).
    const auto shortPath = PlaceCordStrands({Rec(OpMove, 0, 0), Rec(OpLine, 1.5f, 0)}, z, 0);
    ASSERT_EQ(shortPath.size(), 1u);
    EXPECT_NEAR((shortPath[0].Start.X + shortPath[0].End.X) / 2, 0.605, 1e-3);
    // A vertical path: the strands across it, level.
    for (float sign : {1.0f, -1.0f}) {
        const auto up = PlaceCordStrands({Rec(OpMove, 0, 0), Rec(OpLine, 0, sign * 12.1f)}, z, 0);
        ASSERT_EQ(up.size(), 10u);
        for (const TCordStrand& c : up) {
            EXPECT_NEAR(c.Start.Y, c.End.Y, 1e-3);
            EXPECT_NEAR((c.Start.X + c.End.X) / 2, 0, 1e-3);
        }
    }
}

TEST(Cord, TheStrandsFollowACorner) {
    const TCordSizes z{1, 2, 0.5f};
    // An L of 10 + 10: 10 periods of 2, the strands across the leg they end on.
    const std::vector<TVectorRecord> path = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0),
                                             Rec(OpLine, 10, 10)};
    const auto strands = PlaceCordStrands(path, z, 0);
    ASSERT_EQ(strands.size(), 10u);
    for (const TCordStrand& c : strands) {
        const double mx = (c.Start.X + c.End.X) / 2, my = (c.Start.Y + c.End.Y) / 2;
        EXPECT_LT(SegmentDistance(path, mx, my), 1e-3);
        const bool firstLeg = my < 1e-3 && mx < 10 - 1e-3;
        // Across the first leg: upright; across the second: level.
        if (firstLeg)
            EXPECT_NEAR(c.Start.X, c.End.X, 1e-3);
        else
            EXPECT_NEAR(c.Start.Y, c.End.Y, 1e-3);
    }
}

// A cone profile: height 1 at the path falling to 0 at distance 2.
TProfileCurve Cone() {
    TProfileCurve p;
    p.Length = 2;
    p.Step = 2.0f / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i)
        p.Samples[size_t(i)] = 1 - float(i) / float(kProfileSamples - 1);
    p.EndHeight = 0;
    return p;
}

TEST(Cord, TheRopeStaysOnlyUnderTheStrands) {
    const std::vector<TVectorRecord> line = {Rec(OpMove, 2, 0), Rec(OpLine, 26, 0)};
    TCordSettings s;
    s.StrandSpacing = 100; // strands 2.4 apart, 1.4 long each way: gaps between them
    s.StrandAngle = 0;
    TNoProgress none;
    TGeneratorGrid rope = EmptyGeneratorGrid(61, 301, 0.1f, 0, -3, 0.001f);
    TSweepSettings ropeSet;
    ropeSet.RoundEnds = true;
    ASSERT_EQ(SweepProfileAlongPath(line.data(), 2, Cone(), ropeSet, rope, none), TSweepEnd::Done);
    TGeneratorGrid cord = EmptyGeneratorGrid(61, 301, 0.1f, 0, -3, 0.001f);
    ASSERT_EQ(RasterizeCordGrid(line, Cone(), s, cord, none), TCordError::None);

    const TCordSizes z = CordStrandSizes(2, s);
    const auto strands = PlaceCordStrands(line, z, 0);
    ASSERT_GE(strands.size(), 5u);
    int kept = 0, cut = 0;
    for (int32_t r = 0; r < cord.Rows; ++r)
        for (int32_t c = 0; c < cord.Columns; ++c) {
            const double x = 0.1 * c, y = -3 + 0.1 * r;
            const int16_t v = cord.Row(r)[c], under = rope.Row(r)[c];
            double nearest = 1e30;
            for (const TCordStrand& st : strands)
                nearest = std::min(nearest, SegmentDistance({st.Start, st.End}, x, y));
            if (v != kEmptyReliefHeight) {
                ++kept;
                EXPECT_NE(under, kEmptyReliefHeight) << x << "," << y;
                EXPECT_GE(v, under) << x << "," << y;
                EXPECT_LE(nearest, z.Height + 0.15) << x << "," << y;
            } else if (under != kEmptyReliefHeight && nearest > z.Height + 0.15) {
                ++cut;
            }
        }
    EXPECT_GT(kept, 100);
    EXPECT_GT(cut, 100);
    // On a strand's line over the rope's middle the strand's height is added.
    const TCordStrand& first = strands[1];
    const int32_t c = int32_t(std::lround((first.Start.X + first.End.X) / 2 / 0.1));
    const int32_t r = 30;
    EXPECT_GT(cord.Row(r)[c], rope.Row(r)[c]);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
