// The wall and lattice line patterns read back from their files: the joints of a running bond
// where the bond puts them, the least brick length, a turned bond; the lattice bars with their
// alternating crossing heights (one bar over the other at every inner crossing), flats as wide as
// the spacing at most, rounded bars whose curves run through the middles of the slopes; the
// turned box around turned bounds, and files turned in place block by block.
#include "relief/generators/LatticeWallLines.h"

#include "platform/Geometry.h"
#include "relief/generators/PatternCourses.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr const char* kFile = "PATTERN.TMP";

TExtentsPairH2R Box(float x0, float y0, float x1, float y1) {
    return {{OpExtentsMin, x0, y0}, {OpExtentsMax, x1, y1}};
}

// A joint: a move and a line, as (x0, y0, x1, y1) rounded to a thousandth.
using TJoint = std::tuple<long, long, long, long>;
long Milli(double v) {
    return std::lround(v * 1000);
}

class PatternFileTest : public VecTest {
  protected:
    std::vector<TJoint> Joints() {
        const auto recs = ReadRecords(kFile);
        std::vector<TJoint> joints;
        EXPECT_EQ(recs.size() % 2, 0u);
        for (size_t i = 0; i + 1 < recs.size(); i += 2) {
            EXPECT_EQ(+recs[i].Op, OpMove);
            EXPECT_EQ(+recs[i + 1].Op, OpLine);
            EXPECT_EQ(+recs[i].Z, 0.0f);
            EXPECT_EQ(+recs[i + 1].Z, 0.0f);
            joints.emplace_back(Milli(recs[i].X), Milli(recs[i].Y), Milli(recs[i + 1].X),
                                Milli(recs[i + 1].Y));
        }
        return joints;
    }
    // The bars: each a move and the points after it.
    std::vector<std::vector<TVectorRecord>> Bars() {
        std::vector<std::vector<TVectorRecord>> bars;
        for (const TVectorRecord& r : ReadRecords(kFile)) {
            if (r.Op == OpMove) bars.emplace_back();
            EXPECT_FALSE(bars.empty());
            if (r.Op != OpMove) EXPECT_EQ(+r.Op, OpLine3D);
            bars.back().push_back(r);
        }
        return bars;
    }
};

TEST_F(PatternFileTest, TheWallPutsBedAndHeadJointsOfARunningBond) {
    WriteWallLines(kFile, Box(0, 0, 100, 30), 20, 10, 0);
    std::multiset<TJoint> expected;
    bool shift = false;
    for (int y = 30; y >= 0; y -= 10, shift = !shift) {
        expected.emplace(0, Milli(y), Milli(100), Milli(y)); // bed joint
        for (int x = shift ? 10 : 0; x <= 100; x += 20)
            expected.emplace(Milli(x), Milli(y), Milli(x), Milli(y - 10));
    }
    const std::vector<TJoint> got = Joints();
    EXPECT_EQ(std::multiset<TJoint>(got.begin(), got.end()), expected);
}

TEST_F(PatternFileTest, ABrickShorterThanATenthIsATenth) {
    WriteWallLines(kFile, Box(0, 0, 1, 0.1f), 0.05f, 0.05f, 0);
    // The first course's head joints: a tenth apart, a tenth long.
    std::vector<double> heads;
    for (const auto& [x0, y0, x1, y1] : Joints())
        if (x0 == x1 && y0 == Milli(0.1)) {
            heads.push_back(x0 / 1000.0);
            EXPECT_EQ(y0 - y1, Milli(0.1));
        }
    ASSERT_GE(heads.size(), 10u);
    for (size_t i = 1; i < heads.size(); ++i) EXPECT_NEAR(heads[i] - heads[i - 1], 0.1, 1e-3);
}

TEST_F(PatternFileTest, AWallTurnedByNinetyDegreesRunsItsBedJointsAlongY) {
    WriteWallLines(kFile, Box(0, 0, 40, 40), 20, 10, 90);
    int beds = 0, heads = 0;
    for (const auto& [x0, y0, x1, y1] : Joints()) {
        const long dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
        if (dy == Milli(40) && dx <= 2)
            ++beds; // a whole side of the square, now along Y
        else if (dy <= 2 && dx == Milli(10))
            ++heads;
        else
            ADD_FAILURE() << x0 << " " << y0 << " " << x1 << " " << y1;
        // Everything stays within a course of the square.
        for (long v : {x0, y0, x1, y1}) EXPECT_TRUE(v >= Milli(-10.01) && v <= Milli(50.01)) << v;
    }
    EXPECT_EQ(beds, 5);
    EXPECT_GT(heads, 0);
}

TEST_F(PatternFileTest, LatticeBarsAlternateSoThatOneBarPassesOverTheOther) {
    WriteLatticeLines(kFile, Box(0, 0, 30, 30), 0, 10, 0, 2, 0);
    const auto bars = Bars();
    ASSERT_EQ(bars.size(), 4u); // rows at 20 and 10, columns at 10 and 20
    struct TCase {
        bool row;
        float at;
        std::vector<float> heights;
    };
    const TCase cases[] = {{true, 20, {0, 2, 0, 2}},
                           {true, 10, {2, 0, 2, 0}},
                           {false, 10, {2, 0, 2, 0}},
                           {false, 20, {0, 2, 0, 2}}};
    for (size_t b = 0; b < 4; ++b) {
        const TCase& c = cases[b];
        const auto& bar = bars[b];
        ASSERT_EQ(bar.size(), 5u) << b;
        EXPECT_EQ(+bar[0].Z, 0.0f);
        for (size_t i = 0; i < 5; ++i) {
            const float run = c.row ? bar[i].X : bar[i].Y, fixed = c.row ? bar[i].Y : bar[i].X;
            EXPECT_EQ(fixed, c.at);
            // Rows run from the left, columns from the top; the move sits on the first crossing.
            EXPECT_EQ(run, c.row ? 10.0f * float(i == 0 ? 0 : i - 1)
                                 : 30 - 10.0f * float(i == 0 ? 0 : i - 1));
            if (i > 0) EXPECT_EQ(+bar[i].Z, c.heights[i - 1]) << b << " " << i;
        }
    }
    // Every inner crossing: one bar at 2, the other at 0.
    auto heightAt = [&](const std::vector<TVectorRecord>& bar, float x, float y) {
        for (const TVectorRecord& r : bar)
            if (r.Op == OpLine3D && r.X == x && r.Y == y) return float(r.Z);
        ADD_FAILURE() << x << " " << y;
        return -1.0f;
    };
    for (float x : {10.0f, 20.0f})
        for (float y : {10.0f, 20.0f}) {
            const float row = heightAt(bars[y == 20 ? 0 : 1], x, y);
            const float column = heightAt(bars[x == 10 ? 2 : 3], x, y);
            EXPECT_EQ(row + column, 2.0f);
            EXPECT_NE(row, column);
        }
}

TEST_F(PatternFileTest, FlatsWiderThanTheSpacingAreAsWideAsTheSpacing) {
    WriteLatticeLines(kFile, Box(0, 0, 30, 30), 0, 10, 0, 2, 15);
    const auto bars = Bars();
    ASSERT_FALSE(bars.empty());
    // The box grew by the flat width passed in: first row at 45 - 10, its move at -15 + 10 / 2.
    EXPECT_EQ(+bars[0][0].Y, 35.0f);
    EXPECT_EQ(+bars[0][0].X, -10.0f);
    // Along a row each crossing's flat runs from x - 5 to x + 5 at one height: no slope between.
    const auto& row = bars[0];
    for (size_t i = 1; i + 1 < row.size(); ++i) {
        const float gap = row[i + 1].X - row[i].X;
        EXPECT_TRUE(std::fabs(gap - 10) < 1e-4 || std::fabs(gap) < 1e-4) << i << " " << gap;
    }
}

TEST_F(PatternFileTest, RoundedBarsCurveThroughTheMiddlesOfTheirSlopes) {
    const float p = 10, q = 2, V = 2;
    WriteLatticeLines(kFile, Box(0, 0, 30, 30), 1, p, 0, V, q);
    const auto bars = Bars();
    ASSERT_GE(bars.size(), 2u);
    const auto& row = bars[0];
    // Crossings from -2 (the grown box) up to Xmax + p = 42: -2, 8, .., 38; the row ends with a
    // straight piece to the last flat's start at 38 - q / 2.
    EXPECT_EQ(+row.front().X, -2 + q / 2);
    EXPECT_FLOAT_EQ(+row.back().X, 38 - q / 2);
    // The move, the first flat's end, the middle of the first slope, three curves of ten points,
    // the last corner.
    ASSERT_EQ(row.size(), 1 + 2 + 3 * 10 + 1u);
    EXPECT_FLOAT_EQ(+row[2].X, (-1 + 7) / 2.0f);
    EXPECT_FLOAT_EQ(+row[2].Z, V / 2);
    for (int c = 0; c < 3; ++c) {
        // Each curve ends in the middle of a slope: half way between crossings, half the height.
        const TVectorRecord& end = row[size_t(3 + 10 * c + 9)];
        EXPECT_NEAR(end.X, 3 + 10 * (c + 1), 1e-4);
        EXPECT_NEAR(end.Z, V / 2, 1e-4);
        float lastX = row[size_t(2 + 10 * c)].X;
        for (int k = 0; k < 10; ++k) {
            const TVectorRecord& r = row[size_t(3 + 10 * c + k)];
            EXPECT_GT(+r.X, lastX);
            EXPECT_GE(+r.Z, -1e-4f);
            EXPECT_LE(+r.Z, V + 1e-4f);
            EXPECT_EQ(+r.Y, +row[0].Y);
            lastX = r.X;
        }
        // Half way along, the curve lies on the flat's side of the middle height.
        const TVectorRecord& mid = row[size_t(3 + 10 * c + 4)];
        EXPECT_GT(std::fabs(mid.Z - V / 2), 0.5f) << c;
    }
}

TEST_F(PatternFileTest, TheTurnedBoxHoldsTheTurnedCornersAboutTheSameCentre) {
    TExtentsPairH2R square = Box(0, 0, 40, 40);
    RotateBoundsBox(square, 90);
    EXPECT_NEAR(square.Min.X, 0, 1e-4);
    EXPECT_NEAR(square.Max.Y, 40, 1e-4);
    TExtentsPairH2R b = Box(0, 0, 100, 30);
    RotateBoundsBox(b, 30);
    EXPECT_NEAR((b.Min.X + b.Max.X) / 2, 50, 1e-3);
    EXPECT_NEAR((b.Min.Y + b.Max.Y) / 2, 15, 1e-3);
    // The corners turned by -30 degrees touch the box; turned back, the box covers the bounds.
    const double a = -M_PI / 6;
    double w = 0, h = 0;
    for (auto [x, y] : {std::pair{-50.0, -15.0}, {50.0, -15.0}}) {
        w = std::max(w, std::fabs(x * std::cos(a) - y * std::sin(a)));
        h = std::max(h, std::fabs(x * std::sin(a) + y * std::cos(a)));
    }
    EXPECT_NEAR(b.Max.X - b.Min.X, 2 * w, 1e-3);
    EXPECT_NEAR(b.Max.Y - b.Min.Y, 2 * h, 1e-3);
}

TEST_F(PatternFileTest, AFileIsTurnedInPlaceCounterClockwiseBlockByBlock) {
    std::vector<TVectorRecord> recs;
    for (int i = 0; i < 12000; ++i)
        recs.push_back(
            {uint8_t(i % 3 == 0 ? OpMove : OpLine3D), float(1 + i % 50), float(i % 7), float(i)});
    WriteRecords(kFile, recs);
    RotateVectorFile(kFile, TH2RRecord{0, 1, 2}, float(M_PI / 2));
    const auto turned = ReadRecords(kFile);
    ASSERT_EQ(turned.size(), recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        // A quarter turn about (1, 2): (dx, dy) becomes (-dy, dx); op and Z stay.
        EXPECT_NEAR(turned[i].X, 1 - (recs[i].Y - 2), 1e-4) << i;
        EXPECT_NEAR(turned[i].Y, 2 + (recs[i].X - 1), 1e-4) << i;
        EXPECT_EQ(+turned[i].Z, +recs[i].Z);
        EXPECT_EQ(+turned[i].Op, +recs[i].Op);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
