// The slope's kernels on small grids: the plane through three corners and the surface ruled
// between four, checked at every point inside against the corners' own geometry; the spans one
// column wide; a row through a corner of the four-point surface; and the refusals.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/Slope.h"
#include "vectordata/ReliefFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// 41 x 41 points 0.5 mm apart from (0, 0), Z step 0.01 mm.
constexpr int kSize = 41;
constexpr float kPitch = 0.5f, kZStep = 0.01f;
const TExtentsPairH2R kReliefBox{{OpExtentsMin, 0, 0}, {OpExtentsMax, 20, 20}};

std::vector<TVectorRecord> Rectangle(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y0), Rec(OpLine, x1, y1), Rec(OpLine, x0, y1),
            Rec(OpLine, x0, y0)};
}

TExtentsPairH2R BoundsOf(const std::vector<TVectorRecord>& r) {
    TExtentsPairH2R b{{OpExtentsMin, 1e9f, 1e9f}, {OpExtentsMax, -1e9f, -1e9f}};
    for (const TVectorRecord& p : r) {
        b.Min.X = std::min(+b.Min.X, +p.X), b.Min.Y = std::min(+b.Min.Y, +p.Y);
        b.Max.X = std::max(+b.Max.X, +p.X), b.Max.Y = std::max(+b.Max.Y, +p.Y);
    }
    return b;
}

TSlopeError Three(TGeneratorGrid& g, std::vector<TVectorRecord> r, const TSlopeCorners& c) {
    TNoProgress none;
    return RasterizeSlope3PtGrid(g, r, BoundsOf(r), c, kReliefBox, none);
}
TSlopeError Four(TGeneratorGrid& g, std::vector<TVectorRecord> r, const TSlopeCorners& c) {
    TNoProgress none;
    return RasterizeSlope4PtGrid(g, r, BoundsOf(r), c, none);
}

// The height of the plane through three points at (x, y), from the normal of its two edges.
double PlaneAt(const TSlopeCorners& c, double x, double y) {
    const double ux = c.P2.X - c.P1.X, uy = c.P2.Y - c.P1.Y, uz = c.P2.Z - c.P1.Z;
    const double vx = c.P3.X - c.P1.X, vy = c.P3.Y - c.P1.Y, vz = c.P3.Z - c.P1.Z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return c.P1.Z - (nx * (x - c.P1.X) + ny * (y - c.P1.Y)) / nz;
}

// The scan lines lie a tenth of a row above the rows they fill.
double LineY(double rowY) {
    return rowY + 0.1 * kPitch;
}

// Every point of the grid: check(x, y, value) for the set ones, outside the box none set.
int CheckSet(const TGeneratorGrid& g, float x0, float y0, float x1, float y1,
             const std::function<void(double, double, int16_t)>& check) {
    int set = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t col = 0; col < g.Columns; ++col) {
            const double x = col * kPitch, y = r * kPitch;
            const int16_t v = g.Row(r)[col];
            if (v == kEmptyReliefHeight) continue;
            EXPECT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << x << " " << y;
            check(x, y, v);
            ++set;
        }
    return set;
}

TEST(Slope, ThreeCornersGiveTheirPlaneInsideTheContours) {
    // Corners off the contours, heights falling towards them.
    const TSlopeCorners c{
        Rec(OpLine, 3, 17, 2), Rec(OpLine, 18, 15, 0.5f), Rec(OpLine, 5, 2, -1), {}};
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    ASSERT_EQ(Three(g, Rectangle(4, 4, 16, 14), c), TSlopeError::None);
    const int set = CheckSet(g, 4, 4, 16, 14, [&](double x, double y, int16_t v) {
        EXPECT_NEAR(v, PlaneAt(c, x, LineY(y)) / kZStep, 1.0) << x << " " << y;
    });
    EXPECT_EQ(set, 25 * 20); // every row but the one on the upper edge
    // Three equal heights: a level surface.
    const TSlopeCorners level{
        Rec(OpLine, 3, 17, 1.5f), Rec(OpLine, 18, 15, 1.5f), Rec(OpLine, 5, 2, 1.5f), {}};
    TGeneratorGrid h = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    ASSERT_EQ(Three(h, Rectangle(4, 4, 16, 14), level), TSlopeError::None);
    EXPECT_EQ(CheckSet(h, 4, 4, 16, 14, [](double, double, int16_t v) { EXPECT_EQ(v, 150); }), set);
}

TEST(Slope, ThePlaneKeepsItsHeightsWhereTheGridCutsTheContours) {
    const TSlopeCorners c{Rec(OpLine, 0, 20, 0), Rec(OpLine, 20, 20, 2), Rec(OpLine, 0, 0, 0), {}};
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    ASSERT_EQ(Three(g, Rectangle(-10, 4, 30, 14), c), TSlopeError::None);
    EXPECT_GT(CheckSet(g, 0, 4, 20, 14,
                       [&](double x, double y, int16_t v) {
                           EXPECT_NEAR(v, PlaneAt(c, x, LineY(y)) / kZStep, 1.0) << x << " " << y;
                       }),
              400);
}

TEST(Slope, FourCornersOfARectangleRuleALinearHeightAlongEveryRow) {
    const TSlopeCorners c{Rec(OpLine, 4, 14, 1), Rec(OpLine, 16, 14, 3), Rec(OpLine, 4, 4, 0),
                          Rec(OpLine, 16, 4, -2)};
    ASSERT_FALSE(IsThreePointSlope(c));
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    ASSERT_EQ(Four(g, Rectangle(4, 4, 16, 14), c), TSlopeError::None);
    // The left and right edges give the row's two heights; between them the height is linear,
    // so the surface is the bilinear one through the four corners.
    const int set = CheckSet(g, 4, 4, 16, 14, [&](double x, double y, int16_t v) {
        const double u = (x - 4) / 12, w = (LineY(y) - 4) / 10;
        const double z = (1 - u) * (1 - w) * 0 + u * (1 - w) * -2 + (1 - u) * w * 1 + u * w * 3;
        EXPECT_NEAR(v, z / kZStep, 1.0) << x << " " << y;
    });
    EXPECT_EQ(set, 25 * 20);
    // Contours that reach above the grid: its top row holds its own height, not the highest of
    // the lines beyond it.
    const TSlopeCorners tall{Rec(OpLine, 4, 30, 3), Rec(OpLine, 16, 30, 3), Rec(OpLine, 4, 4, 0),
                             Rec(OpLine, 16, 4, 0)};
    TGeneratorGrid t = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    ASSERT_EQ(Four(t, Rectangle(4, 4, 16, 30), tall), TSlopeError::None);
    EXPECT_EQ(CheckSet(t, 4, 4, 16, 20,
                       [&](double x, double y, int16_t v) {
                           EXPECT_NEAR(v, 3 * (LineY(y) - 4) / 26 / kZStep, 1.0) << x << " " << y;
                       }),
              25 * 33);
}

TEST(Slope, ASpanOneColumnWideIsLeftOutOfThePlaneButDrawnOnTheRuledSurface) {
    const TSlopeCorners plane{
        Rec(OpLine, 0, 20, 1), Rec(OpLine, 20, 20, 1), Rec(OpLine, 0, 0, 1), {}};
    const TSlopeCorners ruled{Rec(OpLine, 9, 16, 1), Rec(OpLine, 11, 16, 1), Rec(OpLine, 9, 4, 1),
                              Rec(OpLine, 11, 4, 1)};
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    ASSERT_EQ(Three(g, Rectangle(9.9f, 4, 10.1f, 16), plane), TSlopeError::None);
    EXPECT_EQ(CheckSet(g, 0, 0, 0, 0, [](double, double, int16_t) {}), 0);
    ASSERT_EQ(Four(g, Rectangle(9.9f, 4, 10.1f, 16), ruled), TSlopeError::None);
    EXPECT_EQ(CheckSet(g, 10, 4, 10, 16, [](double, double, int16_t v) { EXPECT_EQ(v, 100); }), 24);
}

TEST(Slope, ARowThroughACornerOfTheRuledSurfaceKeepsTheCornersHeight) {
    // A diamond: the row y = 10 runs through P2 and P3, whose two edges cross it at one X each.
    const TSlopeCorners c{Rec(OpLine, 10, 16, 2), Rec(OpLine, 16, 10, 1), Rec(OpLine, 4, 10, 1),
                          Rec(OpLine, 10, 4, 0)};
    std::vector<TSlopeCrossing> s;
    SlopeEdgeCrossings(c, 10, s);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].X, s[1].X);
    for (double x : {2.0, 4.0, 10.0, 16.0, 18.0}) {
        double z = 0;
        ASSERT_TRUE(RuledSlopeHeight(s, x, z));
        EXPECT_DOUBLE_EQ(z, 1.0) << x;
    }
    // On the grid: the diamond's rows rise towards P1 and fall towards P4 through that row.
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    const std::vector<TVectorRecord> diamond = {Rec(OpMove, 10, 16), Rec(OpLine, 16, 10),
                                                Rec(OpLine, 10, 4), Rec(OpLine, 4, 10),
                                                Rec(OpLine, 10, 16)};
    ASSERT_EQ(Four(g, diamond, c), TSlopeError::None);
    int onRow = 0;
    CheckSet(g, 4, 4, 16, 16, [&](double, double y, int16_t v) {
        EXPECT_NEAR(v, 100 + (LineY(y) - 10) * 100 / 6, 1.0) << y;
        onRow += y == 10;
    });
    EXPECT_GT(onRow, 20);
}

TEST(Slope, TooFewRecordsNoPlaneAndCrossedCornersAreRefused) {
    TGeneratorGrid g = EmptyGeneratorGrid(kSize, kSize, kPitch, 0, 0, kZStep);
    const TSlopeCorners ok{Rec(OpLine, 0, 20, 0), Rec(OpLine, 20, 20, 1), Rec(OpLine, 0, 0, 2),
                           Rec(OpLine, 20, 0, 1)};
    const std::vector<TVectorRecord> three = {Rec(OpMove, 4, 4), Rec(OpLine, 16, 4),
                                              Rec(OpLine, 10, 14)};
    EXPECT_EQ(Three(g, three, ok), TSlopeError::TooFewRecords);
    EXPECT_EQ(Four(g, three, ok), TSlopeError::TooFewRecords);
    const TSlopeCorners inLine{
        Rec(OpLine, 0, 0, 0), Rec(OpLine, 5, 5, 1), Rec(OpLine, 10, 10, 3), {}};
    const TSlopeCorners twice{
        Rec(OpLine, 3, 3, 0), Rec(OpLine, 3, 3, 1), Rec(OpLine, 10, 1, 3), {}};
    EXPECT_EQ(Three(g, Rectangle(4, 4, 16, 14), inLine), TSlopeError::NoPlane);
    EXPECT_EQ(Three(g, Rectangle(4, 4, 16, 14), twice), TSlopeError::NoPlane);
    const TSlopeCorners crossed{Rec(OpLine, 16, 14, 0), Rec(OpLine, 4, 14, 1), Rec(OpLine, 4, 4, 2),
                                Rec(OpLine, 16, 4, 1)};
    EXPECT_EQ(Four(g, Rectangle(4, 4, 16, 14), crossed), TSlopeError::NoPlane);
    for (int16_t v : g.Cells) EXPECT_EQ(v, kEmptyReliefHeight);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
