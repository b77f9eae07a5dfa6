// The ornament point's stamp: each family of shape numbers places its element centred on the
// point, not turned and not clipped (a round boss, a band element inside its outline, a motif
// swept with its profile), and the numbers and sizes that stamp nothing.
#include "relief/generators/OrnamentPoint.h"

#include "platform/Geometry.h"
#include "relief/generators/ShapeOutline.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;
// A fill takes the columns nearest to its crossings; a sweep's height may be that of a point a
// tenth of a pitch away.
constexpr double kEdgeTolerance = 0.06, kSweepTolerance = 0.015;

// 0.1 mm pitch over -20 .. 20 mm.
TGeneratorGrid PointGrid() {
    return EmptyGeneratorGrid(401, 401, 0.1f, -20, -20, kZStep);
}
// A ridge: height 1.5 - distance over 1.5 mm.
TProfileCurve Ridge() {
    TProfileCurve p = RisingProfile(1.5f);
    for (float& v : p.Samples) v = 1.5f - v;
    p.EndHeight = 0.001f;
    return p;
}

TEST(OrnamentPoint, ShapeNumbersFallIntoTheirFamilies) {
    const struct {
        int16_t Shape;
        TOrnamentPointFamily Family;
    } cases[] = {
        {0, TOrnamentPointFamily::None},   {1, TOrnamentPointFamily::Round},
        {5, TOrnamentPointFamily::Round},  {6, TOrnamentPointFamily::Band},
        {23, TOrnamentPointFamily::Band},  {24, TOrnamentPointFamily::Motif},
        {59, TOrnamentPointFamily::Motif}, {60, TOrnamentPointFamily::None},
        {-3, TOrnamentPointFamily::None},
    };
    for (const auto& c : cases) EXPECT_EQ(OrnamentPointFamily(c.Shape), c.Family) << c.Shape;
}

// Shape 2, size 5: the round boss of radius 5 about the point, as high as 5 over the base there.
TEST(OrnamentPoint, ARoundShapeIsItsElementCentredOnThePoint) {
    TGeneratorGrid g = PointGrid();
    TNoProgress none;
    ASSERT_EQ(StampOrnamentPoint(2, 3, -4, 5, 0.5f, TProfileCurve{}, g, none), TOrnamentEnd::Done);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    int16_t top = kEmptyReliefHeight;
    float topX = 0, topY = 0;
    for (const TWrittenCell& c : cells) {
        ASSERT_LE(std::hypot(c.X - 3, c.Y + 4), 5 + kEdgeTolerance) << c.X << " " << c.Y;
        if (c.Value > top) top = c.Value, topX = c.X, topY = c.Y;
    }
    EXPECT_NEAR(top * kZStep, 5.5, 0.02);
    EXPECT_NEAR(topX, 3, 0.11);
    EXPECT_NEAR(topY, -4, 0.11);
    // The circle is covered: points 4.8 from the centre all round are written.
    for (int k = 0; k < 8; ++k) {
        const double a = k * 0.785398;
        const int32_t col = int32_t(std::lround((3 + 4.8 * std::cos(a) + 20) / 0.1));
        const int32_t row = int32_t(std::lround((-4 + 4.8 * std::sin(a) + 20) / 0.1));
        EXPECT_NE(g.Row(row)[col], kEmptyReliefHeight) << k;
    }
}

// Shape 6 is band element 1 of radius s about the point: everything written lies inside its
// outline, at the profile's height over its distance from the outline.
TEST(OrnamentPoint, ABandShapeFillsItsOutlineAroundThePoint) {
    TGeneratorGrid g = PointGrid();
    TNoProgress none;
    const TProfileCurve rising = RisingProfile(2);
    ASSERT_EQ(StampOrnamentPoint(6, -2, 1, 6, 0, rising, g, none), TOrnamentEnd::Done);
    const std::vector<TVectorRecord> outline = ShapeOutline(1, -2, 1, 6, 6);
    ASSERT_GT(outline.size(), 3u);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_GT(cells.size(), 100u);
    for (const TWrittenCell& c : cells) {
        const double d = SegmentDistance(outline, c.X, c.Y);
        const bool inside =
            PointInsideClosedPath(outline.data(), int32_t(outline.size()), c.X, c.Y);
        ASSERT_TRUE(inside || d <= kEdgeTolerance) << c.X << " " << c.Y;
        if (inside && d > 0.1 && d < 1.9)
            EXPECT_NEAR(c.Value * kZStep, d, 0.05) << c.X << " " << c.Y;
    }
}

// Shape 30, size 5: motif 7 in a cell of 5 swept with the profile, unturned, about the point;
// nothing lies farther from its paths than the profile reaches.
TEST(OrnamentPoint, AMotifShapeIsItsMotifSweptWithTheProfile) {
    TGeneratorGrid g = PointGrid();
    TNoProgress none;
    ASSERT_EQ(StampOrnamentPoint(30, 1, 2, 5, 0.25f, Ridge(), g, none), TOrnamentEnd::Done);
    const std::vector<TVectorRecord> motif = BuildOrnamentMotif(7, 1, 2, 5, 5);
    ASSERT_FALSE(motif.empty());
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_GT(cells.size(), 100u);
    int checked = 0;
    for (const TWrittenCell& c : cells) {
        const double d = SegmentDistance(motif, c.X, c.Y);
        ASSERT_LE(d, 1.5 + 0.08) << c.X << " " << c.Y;
        if (d < 1.4) {
            EXPECT_NEAR(c.Value * kZStep, 0.25 + 1.5 - d, kSweepTolerance) << c.X << " " << c.Y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // Along the motif's paths the ridge stands at its top.
    for (size_t i = 1; i < motif.size(); ++i) {
        if (motif[i].Op != OpLine) continue;
        const float x = (motif[i - 1].X + motif[i].X) / 2, y = (motif[i - 1].Y + motif[i].Y) / 2;
        const int32_t col = int32_t(std::lround((x + 20) / 0.1));
        const int32_t row = int32_t(std::lround((y + 20) / 0.1));
        EXPECT_NEAR(g.Row(row)[col] * kZStep, 1.75, 0.1) << x << " " << y;
    }
}

TEST(OrnamentPoint, NoElementNumbersAndTinySizesStampNothing) {
    TNoProgress none;
    for (int16_t shape : {0, 58, 59, 60, 300, -1}) {
        TGeneratorGrid g = PointGrid();
        EXPECT_EQ(StampOrnamentPoint(shape, 0, 0, 5, 0, Ridge(), g, none), TOrnamentEnd::Done);
        EXPECT_TRUE(WrittenCells(g).empty()) << shape;
    }
    for (int16_t shape : {2, 10, 30}) {
        TGeneratorGrid g = PointGrid();
        StampOrnamentPoint(shape, 0, 0, 0.009f, 0, Ridge(), g, none);
        EXPECT_TRUE(WrittenCells(g).empty()) << shape;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
