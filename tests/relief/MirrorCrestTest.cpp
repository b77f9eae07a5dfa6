// The mirror crest's kernel on small cases worked out by hand: the three measuring rules at sample
// points, the crest's height factors, the bucket grid that answers as the plain scan does, the
// column step and heights held to the int16 range.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/core/GeneratorInput.h"
#include "relief/generators/MirrorCrest.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Square(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y0), Rec(OpLine, x1, y1), Rec(OpLine, x0, y1),
            Rec(OpLine, x0, y0)};
}
// A crest of one segment, its factors at either end.
std::vector<TVectorRecord> Crest(float x0, float y0, float x1, float y1, float f0 = 1,
                                 float f1 = 1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine3D, x0, y0, f0), Rec(OpLine3D, x1, y1, f1)};
}

// With a profile whose height is its distance over a length of 1, H is the ratio d / D times the
// factor (to a sample's width).
constexpr double kSample = 1.0 / 1999;

double Height(const std::vector<TVectorRecord>& contour, const std::vector<TVectorRecord>& crest,
              uint8_t rule, double x, double y) {
    const TMirrorCrestContours c(contour);
    const auto h = MirrorCrestHeight(c, MakeMirrorCrestLine(crest), RisingProfile(1), rule, x, y);
    EXPECT_TRUE(h) << int(rule) << " at " << x << " " << y;
    EXPECT_EQ(h,
              MirrorCrestHeight(c, MakeMirrorCrestLine(crest), RisingProfile(1), rule, x, y, false))
        << "the plain scan";
    return h.value_or(-1);
}

TEST(MirrorCrestKernel, TheRulesMeasureBetweenTheirContourAndCrestPoints) {
    const auto square = Square(0, 0, 10, 10);
    const auto crest = Crest(2, 5, 8, 5);
    // Below the crest's middle all rules agree: the crest point (5, 5), the contour point (5, 0).
    for (uint8_t rule : {1, 2, 3}) EXPECT_NEAR(Height(square, crest, rule, 5, 2), 0.4, kSample);
    // (1, 2): the nearest crest point is the crest's start (2, 5). Rule 1 follows the line from it
    // through the point to (1/3, 0), two fifths of the way; rule 2 measures 1 to the wall (0, 2)
    // and sqrt 10 to the crest.
    EXPECT_NEAR(Height(square, crest, 1, 1, 2), 0.4, kSample);
    EXPECT_NEAR(Height(square, crest, 2, 1, 2), 1 / (1 + std::sqrt(10.0)), kSample);
    // Rule 3: the horizontal line through (0, 2) and the point never meets the crest, so rule 1's
    // chord wins.
    EXPECT_NEAR(Height(square, crest, 3, 1, 2), 0.4, kSample);
}

TEST(MirrorCrestKernel, RuleThreeTakesTheShorterChord) {
    const auto square = Square(0, 0, 10, 10);
    // A crest rising from (0.5, 4) to (9.5, 6); the point (1, 4.5) lies 1 from the wall.
    const auto crest = Crest(0.5f, 4, 9.5f, 6);
    const double gx = 0.5 + 0.5 * 9 / 2; // the crest at Y 4.5
    // The crest point nearest to the point, and where the line from it through the point leaves
    // the square (at the wall X 0, as the line is steep).
    const double s = (0.5 * 9 + 0.5 * 2) / 85.0;
    const double fx = 0.5 + 9 * s, fy = 4 + 2 * s;
    const double t = 1 / (fx - 1); // from the point to X 0
    const double ey = 4.5 + t * (4.5 - fy);
    const double chord1 = std::hypot(fx, fy - ey), d1 = std::hypot(1, 4.5 - ey);
    const double chord2 = gx; // from (0, 4.5) to the crest
    ASSERT_LT(chord2, chord1);
    EXPECT_NEAR(Height(square, crest, 1, 1, 4.5), d1 / chord1, kSample);
    EXPECT_NEAR(Height(square, crest, 3, 1, 4.5), 1 / chord2, kSample);
}

TEST(MirrorCrestKernel, TheCrestCarriesItsFactors) {
    const auto square = Square(0, 0, 10, 10);
    // Factors rising from 0 at (2, 5) to 1 at (8, 5): a point on the crest gets the end height
    // times the factor there, and the raised area grows along the crest.
    const auto crest = Crest(2, 5, 8, 5, 0, 1);
    for (uint8_t rule : {1, 2, 3}) {
        EXPECT_NEAR(Height(square, crest, rule, 5, 5), 0.5, 1e-6) << int(rule);
        EXPECT_NEAR(Height(square, crest, rule, 2, 5), 0, 1e-6) << int(rule);
        EXPECT_LT(Height(square, crest, rule, 3, 3), Height(square, crest, rule, 7, 3));
        EXPECT_NEAR(Height(square, crest, rule, 6.5, 1), 0.75 * 0.2, kSample) << int(rule);
    }
    // A move takes the factor of the line after it; a plain line has 1.
    const std::vector<TVectorRecord> mixed = {Rec(OpMove, 0, 0), Rec(OpLine3D, 1, 0, 0.5f),
                                              Rec(OpLine, 2, 0, 7), Rec(OpMove, 3, 0),
                                              Rec(OpLine, 4, 0)};
    EXPECT_EQ(MirrorCrestFactors(mixed), (std::vector<float>{0.5f, 0.5f, 1, 1, 1}));
}

TEST(MirrorCrestKernel, EdgeCasesGiveTheirHeightsOrNone) {
    // A crest touching the contour at (0, 5): there the chord has no length and the height is 0.
    const auto square = Square(0, 0, 10, 10);
    EXPECT_EQ(Height(square, Crest(0, 5, 6, 5), 2, 0, 5), 0);
    // Rule 1 whose line meets no contour segment leaves the point empty.
    const std::vector<TVectorRecord> floor = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0)};
    const TMirrorCrestContours c(floor);
    EXPECT_FALSE(
        MirrorCrestHeight(c, MakeMirrorCrestLine(Crest(0, 3, 0, 7)), RisingProfile(1), 1, 5, 5));
    EXPECT_TRUE(
        MirrorCrestHeight(c, MakeMirrorCrestLine(Crest(0, 3, 0, 7)), RisingProfile(1), 2, 5, 5));
}

// A zigzag contour of many segments with a hole, to ask the bucket grid what the plain scan
// knows.
std::vector<TVectorRecord> Zigzag() {
    std::vector<TVectorRecord> r;
    const int teeth = 150;
    r.push_back(Rec(OpMove, 0, 0));
    for (int i = 0; i <= teeth; ++i) {
        const float x = 40.0f * float(i) / teeth;
        r.push_back(Rec(OpLine, x, i % 2 == 0 ? 0.0f : 1.5f));
    }
    r.push_back(Rec(OpLine, 40, 30));
    for (int i = teeth; i >= 0; --i) {
        const float x = 40.0f * float(i) / teeth;
        r.push_back(Rec(OpLine, x, i % 3 == 0 ? 30.0f : 27.0f + 0.01f * float(i)));
    }
    r.push_back(Rec(OpLine, 0, 0));
    for (const auto& p : Square(15, 10, 22, 17)) r.push_back(p);
    return r;
}

TEST(MirrorCrestKernel, TheBucketGridAnswersAsThePlainScan) {
    const TMirrorCrestContours c(Zigzag());
    uint32_t seed = 12345;
    auto next = [&seed](double range) {
        seed = seed * 134775813u + 1;
        return double(seed) / 4294967296.0 * range;
    };
    int hidden = 0, crossings = 0;
    for (int k = 0; k < 3000; ++k) {
        const double px = next(44) - 2, py = next(34) - 2, qx = next(44) - 2, qy = next(34) - 2;
        const bool visible = c.Visible(px, py, qx, qy);
        EXPECT_EQ(visible, c.Visible(px, py, qx, qy, false)) << k;
        hidden += visible ? 0 : 1;
        double ax = 0, ay = 0, bx = 0, by = 0;
        ASSERT_TRUE(c.Nearest(px, py, ax, ay));
        ASSERT_TRUE(c.Nearest(px, py, bx, by, false));
        EXPECT_EQ(ax, bx) << k;
        EXPECT_EQ(ay, by) << k;
        const bool one = c.CrossingOnLine(qx, qy, px, py, ax, ay);
        const bool two = c.CrossingOnLine(qx, qy, px, py, bx, by, false);
        ASSERT_EQ(one, two) << k;
        crossings += one ? 1 : 0;
        if (one) {
            EXPECT_EQ(ax, bx) << k;
            EXPECT_EQ(ay, by) << k;
        }
    }
    // Lines through the contour's own vertices (ends on a line, segments along it).
    const std::vector<TVectorRecord> zigzag = Zigzag();
    for (int k = 0; k < 1500; ++k) {
        const TVectorRecord& a = zigzag[size_t(next(double(zigzag.size())))];
        const TVectorRecord& b = zigzag[size_t(next(double(zigzag.size())))];
        const double px = k % 3 == 0 ? a.X : (a.X + b.X) / 2, py = k % 3 == 0 ? a.Y : b.Y;
        EXPECT_EQ(c.Visible(px, py, b.X, b.Y), c.Visible(px, py, b.X, b.Y, false)) << k;
        double ax = 0, ay = 0, bx = 0, by = 0;
        const bool one = c.CrossingOnLine(b.X, b.Y, px, py, ax, ay);
        ASSERT_EQ(one, c.CrossingOnLine(b.X, b.Y, px, py, bx, by, false)) << k;
        if (one) EXPECT_TRUE(ax == bx && ay == by) << k;
    }
    // Both answers occur often enough to mean something.
    EXPECT_GT(hidden, 300);
    EXPECT_LT(hidden, 2900);
    EXPECT_GT(crossings, 300);
}

TEST(MirrorCrestKernel, ANearestSearchFromAHintAnswersAsThePlainScan) {
    const std::vector<TVectorRecord> zigzag = Zigzag();
    const TMirrorCrestContours c(zigzag);
    const int32_t records = int32_t(zigzag.size());
    uint32_t seed = 777;
    auto next = [&seed](uint32_t range) {
        seed = seed * 134775813u + 1;
        return seed % range;
    };
    // Along rows as the grid is scanned (the hint the last point's winner), and at points with a
    // hint of any record, of none or of one that does not exist.
    int32_t carried = -1, changes = 0;
    for (int k = 0; k < 4000; ++k) {
        const bool row = k < 2000;
        const double px = row ? -2 + 0.022 * (k % 2000) : -2 + 0.011 * next(4000);
        const double py = row ? 2.1 : -2 + 0.011 * next(3100);
        int32_t hint = row ? carried : int32_t(next(uint32_t(records) + 2)) - 1;
        if (!row && k % 7 == 0) hint = records + 5;
        const int32_t given = hint;
        double ax = 0, ay = 0, bx = 0, by = 0;
        ASSERT_TRUE(c.Nearest(px, py, ax, ay, true, &hint));
        ASSERT_TRUE(c.Nearest(px, py, bx, by, false));
        EXPECT_EQ(ax, bx) << k << " hint " << given;
        EXPECT_EQ(ay, by) << k << " hint " << given;
        ASSERT_GE(hint, 0);
        if (row) changes += hint != carried ? 1 : 0, carried = hint;
    }
    // The row runs along the teeth: its winner changes many times.
    EXPECT_GT(changes, 50);
}

// Every point of a raised grid as the plain scans give it, point by point: the zigzag with its
// hole under a crest of several segments (bending both ways, its ends inside and one vertex
// outside the contour), so that points take the foot on a segment, a vertex or the end as their
// crest point, and lines run along the teeth, through vertices and past the hole.
TEST(MirrorCrestKernel, TheRaisedGridHoldsThePlainScansHeights) {
    const std::vector<TVectorRecord> zigzag = Zigzag();
    const std::vector<TVectorRecord> crest = {
        Rec(OpMove, 4, 8),           Rec(OpLine3D, 4, 8, 0.6f),        Rec(OpLine3D, 12, 20, 0.8f),
        Rec(OpLine3D, 25, 9, 1),     Rec(OpLine3D, 33, 22, 0.9f),      Rec(OpLine3D, 41, 26, 0.7f),
        Rec(OpLine3D, 36, 5, 0.75f), Rec(OpLine3D, 36.0001f, 5, 0.75f)};
    TExtentsPairH2R bounds{};
    std::vector<TVectorRecord> r = zigzag;
    GetRecordListBounds(r.data(), int32_t(r.size()), bounds);
    const TMirrorCrestContours plain(zigzag);
    const TMirrorCrestLine line = MakeMirrorCrestLine(crest);
    const TProfileCurve profile = RisingProfile(1);
    int compared = 0;
    for (uint8_t rule : {1, 2, 3}) {
        TMirrorCrestValues v;
        v.Rule = rule, v.BaseHeight = 0.25f;
        // 0.61 mm apart (not a divisor of the teeth's pitch) from just left of the contour.
        TGeneratorGrid g = EmptyGeneratorGrid(53, 68, 0.61f, -0.7f, -0.6f, 0.0005f);
        TGeneratorGrid expected = g;
        ASSERT_EQ(RasterizeMirrorCrestGrid(g, zigzag, bounds, crest, profile, v, NoProgress(), 2),
                  TGeneratorInputError::None);
        // The same rows and spans, every point by the plain scans.
        ASSERT_EQ(ScanContourRows(
                      expected, zigzag.data(), int32_t(zigzag.size()), bounds,
                      TRowScanCrossingRule::Fail, NoProgress(), 1,
                      [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
                          for (const TColumnSpan& s : spans)
                              for (int32_t j = s.First; j <= s.Last; ++j) {
                                  const double x = double(j) * g.Header.PitchX + g.Header.OriginX;
                                  const auto h =
                                      MirrorCrestHeight(plain, line, profile, rule, x, y, false);
                                  if (!h) continue;
                                  const double z = RoundHalfEven((*h + 0.25f) / 0.0005f);
                                  const auto value = int16_t(std::clamp(z, -32766.0, 32767.0));
                                  if (value > row[j]) row[j] = value;
                              }
                      }),
                  TGeneratorInputError::None);
        for (int32_t k = 0; k < g.Rows; ++k)
            for (int32_t c = 0; c < g.Columns; ++c) {
                ASSERT_EQ(g.Row(k)[c], expected.Row(k)[c]) << int(rule) << " " << k << " " << c;
                compared += expected.Row(k)[c] != kEmptyReliefHeight ? 1 : 0;
            }
    }
    // Most of the zigzag's inside is raised by each rule.
    EXPECT_GT(compared, 3 * 1600);
}

TEST(MirrorCrestKernel, ACandidateBehindAWallIsNotVisible) {
    const TMirrorCrestContours c(Square(0, 0, 10, 10));
    EXPECT_TRUE(c.Visible(5, 5, 5, 0));       // the contour point itself
    EXPECT_TRUE(c.Visible(5, 5, 10, 10));     // a corner
    EXPECT_FALSE(c.Visible(5, 5, 5, -3));     // beyond the floor
    EXPECT_TRUE(c.Visible(5, 0.0005, 5, -3)); // a crossing within 0.001 of the start is not one
}

TGeneratorGrid CrestGrid(const std::vector<TVectorRecord>& crest, int32_t step, float base,
                         float zStep, int threads = 1) {
    // 10 columns and 3 rows 1 mm apart inside a rectangle just beyond them.
    TGeneratorGrid g = EmptyGeneratorGrid(3, 10, 1, 0, 0, zStep);
    const auto contour = Square(-0.4f, -0.4f, 9.4f, 2.4f);
    TExtentsPairH2R b{};
    std::vector<TVectorRecord> r = contour;
    GetRecordListBounds(r.data(), int32_t(r.size()), b);
    TMirrorCrestValues v;
    v.Rule = CrestNearestContour, v.BaseHeight = base, v.ColumnStep = step;
    EXPECT_EQ(
        RasterizeMirrorCrestGrid(g, contour, b, crest, RisingProfile(1), v, NoProgress(), threads),
        TGeneratorInputError::None);
    return g;
}

TEST(MirrorCrestKernel, AColumnStepComputesSomeColumnsAndFillsTheOthers) {
    // A crest point at (4.5, 1): the heights bend along the row, so filled columns differ from
    // computed ones.
    const std::vector<TVectorRecord> crest = {Rec(OpMove, 4.5f, 1.1f),
                                              Rec(OpLine3D, 4.5f, 1.1f, 1)};
    const TGeneratorGrid every = CrestGrid(crest, 1, 0, 0.001f);
    const TGeneratorGrid third = CrestGrid(crest, 3, 0, 0.001f);
    for (int r = 0; r < 3; ++r) {
        // The span 0 .. 9 computes the columns 0, 1, 3, 6, 8 and 9.
        for (int c : {0, 1, 3, 6, 8, 9}) EXPECT_EQ(third.Row(r)[c], every.Row(r)[c]) << r << c;
        auto between = [&](int c, int a, int b) {
            const double v = third.Row(r)[a] +
                             double(c - a) * (third.Row(r)[b] - third.Row(r)[a]) / double(b - a);
            EXPECT_NEAR(third.Row(r)[c], v, 0.5) << r << " " << c;
        };
        between(2, 1, 3), between(4, 3, 6), between(5, 3, 6), between(7, 6, 8);
    }
    EXPECT_NE(third.Cells, every.Cells);
    EXPECT_EQ(CrestGrid(crest, 3, 0, 0.001f, 3).Cells, third.Cells);
}

TEST(MirrorCrestKernel, HeightsStopAtTheInt16Range) {
    const std::vector<TVectorRecord> crest = {Rec(OpMove, 4.5f, 1.1f),
                                              Rec(OpLine3D, 4.5f, 1.1f, 1)};
    for (const auto& [base, expected] :
         {std::pair{1000.0f, int16_t(32767)}, std::pair{-1000.0f, int16_t(-32766)}}) {
        const TGeneratorGrid g = CrestGrid(crest, 1, base, 0.001f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 10; ++c) EXPECT_EQ(g.Row(r)[c], expected) << base;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
