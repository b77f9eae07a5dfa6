// The 3D surface's kernels on small cases worked out by hand: the polygon fill interpolates its
// heights and keeps the highest, the face of form 1 is a plateau at the wall height, a tilt of 90
// degrees stands a wall up, a turn of 90 degrees turns the face, laying flat leaves a tilted face
// level at the walls' slanted height, and the relief patch keeps its heights times the factor.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/generators/Surface3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t E = kEmptyReliefHeight;
constexpr double kDegree = 3.14159265358979323846 / 180;

std::vector<TVectorRecord> Rectangle(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y0), Rec(OpLine, x1, y1), Rec(OpLine, x0, y1),
            Rec(OpLine, x0, y0)};
}

// A 0.5 mm grid of Z steps of 0.01 mm.
struct TSurfaceCase {
    TGeneratorGrid Grid;
    TSurfaceCase(int32_t n, float x0, float y0)
        : Grid(EmptyGeneratorGrid(n, n, 0.5f, x0, y0, 0.01f)) {}
    TGeneratorInputError Body(const std::vector<TVectorRecord>& contour,
                              const TSurface3DSettings& s) {
        return FillSurface3DBody(Grid, BuildSurface3DBody(contour, s), NoProgress());
    }
    // The value at the grid point nearest to (x, y).
    int16_t At(double x, double y) const {
        const int32_t c = int32_t(std::lround((x - Grid.Header.OriginX) / 0.5));
        const int32_t r = int32_t(std::lround((y - Grid.Header.OriginY) / 0.5));
        return Grid.Cells[size_t(r) * size_t(Grid.Columns) + size_t(c)];
    }
    // Every grid point inside the box (closed) and every one outside the other box.
    template <class F> void Each(F f) const {
        for (int32_t r = 0; r < Grid.Rows; ++r)
            for (int32_t c = 0; c < Grid.Columns; ++c)
                f(Grid.Header.OriginX + c * 0.5, Grid.Header.OriginY + r * 0.5,
                  Grid.Cells[size_t(r) * size_t(Grid.Columns) + size_t(c)]);
    }
};

bool In(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

TSurface3DSettings Flat(int16_t form, float height, float scale, float base) {
    TSurface3DSettings s;
    s.Form = form;
    s.HeightFactor = height;
    s.TurnAngle = s.TiltAngle = 0;
    s.ZScale = scale;
    s.BaseHeight = base;
    return s;
}

TEST(Surface3DKernel, APolygonFillsWithItsHeightsInterpolatedAndKeepsTheHighest) {
    TSurfaceCase t(25, 0, 0);
    // Heights rising with X from 0 to 10 mm across the square; a value of 3 mm set before stays
    // where the polygon is lower.
    for (int16_t& v : t.Grid.Cells) v = 300;
    const std::vector<TVectorRecord> square = {Rec(OpMove, 0, 0, 0), Rec(OpLine3D, 10, 0, 10),
                                               Rec(OpLine3D, 10, 10, 10), Rec(OpLine3D, 0, 10, 0),
                                               Rec(OpLine3D, 0, 0, 0)};
    ASSERT_EQ(FillSurfacePolygon(t.Grid, square.data(), 5, NoProgress()),
              TGeneratorInputError::None);
    t.Each([](double x, double y, int16_t v) {
        if (In(x, y, 0.1, 0.1, 9.9, 9.4))
            EXPECT_EQ(v, std::max(300L, std::lround(x / 0.01))) << x << " " << y;
        if (!In(x, y, -0.1, -0.6, 10.1, 10.1)) EXPECT_EQ(v, 300) << x << " " << y;
    });
}

TEST(Surface3DKernel, APolygonCutByTheGridKeepsItsSlopeAndOneAboveItLeavesItEmpty) {
    TSurfaceCase t(25, 0, 0);
    // Heights rising with X from 0 at x = -5 to 15 mm at x = 10: the part on the grid rises from
    // 5 mm at its left edge.
    const std::vector<TVectorRecord> wide = {Rec(OpMove, -5, 2, 0), Rec(OpLine3D, 10, 2, 15),
                                             Rec(OpLine3D, 10, 8, 15), Rec(OpLine3D, -5, 8, 0),
                                             Rec(OpLine3D, -5, 2, 0)};
    ASSERT_EQ(FillSurfacePolygon(t.Grid, wide.data(), 5, NoProgress()), TGeneratorInputError::None);
    for (double x = 0; x <= 9.5; x += 0.5) EXPECT_EQ(t.At(x, 5), std::lround((x + 5) / 0.01)) << x;
    // Wholly above the grid's top row (y 12): no row of the grid is touched.
    TSurfaceCase above(25, 0, 0);
    const std::vector<TVectorRecord> high = {Rec(OpMove, 2, 14, 1), Rec(OpLine3D, 8, 14, 1),
                                             Rec(OpLine3D, 8, 20, 1), Rec(OpLine3D, 2, 20, 1),
                                             Rec(OpLine3D, 2, 14, 1)};
    ASSERT_EQ(FillSurfacePolygon(above.Grid, high.data(), 5, NoProgress()),
              TGeneratorInputError::None);
    for (int16_t v : above.Grid.Cells) EXPECT_EQ(v, E);
}

TEST(Surface3DKernel, AScanLineThroughAVertexIsLoweredAndStillFilled) {
    TSurfaceCase t(25, 0, 0);
    // A diamond whose left and right corners lie on the scan line of the row at y = 5.
    const std::vector<TVectorRecord> diamond = {
        Rec(OpMove, 5, 0.05f, 1), Rec(OpLine3D, 10, 5.05f, 1), Rec(OpLine3D, 5, 10.05f, 1),
        Rec(OpLine3D, 0, 5.05f, 1), Rec(OpLine3D, 5, 0.05f, 1)};
    ASSERT_EQ(FillSurfacePolygon(t.Grid, diamond.data(), 5, NoProgress()),
              TGeneratorInputError::None);
    for (double x = 0.5; x <= 9.5; x += 0.5) EXPECT_EQ(t.At(x, 5), 100) << x;
    EXPECT_EQ(t.At(5, 11), E);
}

TEST(Surface3DKernel, TheFaceIsAPlateauAtTheWallHeightAndTheWallsAloneLeaveItEmpty) {
    const std::vector<TVectorRecord> square = Rectangle(2, 2, 8, 8);
    TSurfaceCase face(21, 0, 0), walls(21, 0, 0);
    ASSERT_EQ(face.Body(square, Flat(SurfaceWallsAndFace, 3, 0.5f, 0.25f)),
              TGeneratorInputError::None);
    ASSERT_EQ(walls.Body(square, Flat(SurfaceWalls, 3, 0.5f, 0.25f)), TGeneratorInputError::None);
    // 3 mm x 0.5 + 0.25 mm = 175 steps inside; nothing outside.
    face.Each([](double x, double y, int16_t v) {
        if (In(x, y, 2.5, 2.5, 7.5, 7.5)) EXPECT_EQ(v, 175) << x << " " << y;
        if (!In(x, y, 1.5, 1.5, 8.5, 8.5)) EXPECT_EQ(v, E) << x << " " << y;
    });
    // Upright walls seen from above are only their foot lines.
    walls.Each([](double x, double y, int16_t v) {
        if (In(x, y, 2.5, 2.5, 7.5, 7.5) || !In(x, y, 1.5, 1.5, 8.5, 8.5))
            EXPECT_EQ(v, E) << x << " " << y;
    });
}

TEST(Surface3DKernel, ATiltOfNinetyDegreesStandsAWallUp) {
    // The square's bounds are 10 x 10 x 4 about (5, 5, 2): tilted by 90 degrees the walls along
    // X become 10 x 4 rectangles over y 3 .. 7, the highest of them 10 mm up (the square's depth).
    TSurface3DSettings s = Flat(SurfaceWalls, 4, 1, 0);
    s.TiltAngle = 90;
    TSurfaceCase t(31, -2.5f, -2.5f);
    ASSERT_EQ(t.Body(Rectangle(0, 0, 10, 10), s), TGeneratorInputError::None);
    t.Each([](double x, double y, int16_t v) {
        if (In(x, y, 0.5, 3.5, 9.5, 6.5)) EXPECT_EQ(v, 1000) << x << " " << y;
        if (!In(x, y, -0.5, 2.4, 10.5, 7.6)) EXPECT_EQ(v, E) << x << " " << y;
    });
}

TEST(Surface3DKernel, ATurnOfNinetyDegreesTurnsTheFaceAboutTheCentre) {
    // 10 x 4 about (5, 2) turned a quarter: 4 x 10 over x 3 .. 7, y -3 .. 7.
    TSurface3DSettings s = Flat(SurfaceWallsAndFace, 1, 1, 0);
    s.TurnAngle = 90;
    TSurfaceCase t(31, -5, -5);
    ASSERT_EQ(t.Body(Rectangle(0, 0, 10, 4), s), TGeneratorInputError::None);
    t.Each([](double x, double y, int16_t v) {
        if (In(x, y, 3.5, -2.5, 6.5, 6.5)) EXPECT_EQ(v, 100) << x << " " << y;
        if (!In(x, y, 2.4, -3.6, 7.6, 7.6)) EXPECT_EQ(v, E) << x << " " << y;
    });
    EXPECT_EQ(t.At(1, 2), E);
    EXPECT_EQ(t.At(9, 2), E);
}

TEST(Surface3DKernel, LayingFlatLevelsATiltedFaceAtTheSlantedWallHeight) {
    TSurface3DSettings s = Flat(SurfaceWallsAndFace, 2, 1, 0);
    s.TiltAngle = 30;
    TSurfaceCase tilted(41, -5, -5), level(41, -5, -5);
    ASSERT_EQ(tilted.Body(Rectangle(0, 0, 10, 10), s), TGeneratorInputError::None);
    s.LayFlat = true;
    ASSERT_EQ(level.Body(Rectangle(0, 0, 10, 10), s), TGeneratorInputError::None);
    // The face, parallel to the plane of the wall tops 2 mm away, lies 2 / cos 30° below it
    // (away from the slanted walls' strips along its lower and upper edge).
    const double expected = 2 / std::cos(30 * kDegree) / 0.01;
    int32_t inside = 0;
    for (double y = 2; y <= 8; y += 0.5)
        for (double x = 1; x <= 9; x += 0.5) {
            if (tilted.At(x, y) == E) continue;
            ++inside;
            EXPECT_NEAR(level.At(x, y), expected, 1.5) << x << " " << y;
        }
    EXPECT_GT(inside, 100);
    // Not laid flat, the face rises across its tilted extent.
    EXPECT_GT(std::abs(tilted.At(5, 2.5) - tilted.At(5, 7.5)), 100);
}

TEST(Surface3DKernel, HeightsStopAtTheGridRange) {
    TSurfaceCase t(21, 0, 0);
    ASSERT_EQ(t.Body(Rectangle(2, 2, 8, 8), Flat(SurfaceWallsAndFace, 3, 1, 1000)),
              TGeneratorInputError::None);
    EXPECT_EQ(t.At(5, 5), 32767);
    TSurfaceCase low(21, 0, 0);
    ASSERT_EQ(low.Body(Rectangle(2, 2, 8, 8), Flat(SurfaceWallsAndFace, 3, 1, -1000)),
              TGeneratorInputError::None);
    EXPECT_EQ(low.At(5, 5), -32766);
}

TEST(Surface3DKernel, TooFewRecordsMakeNoBody) {
    EXPECT_TRUE(BuildSurface3DBody({Rec(OpMove, 1, 1)}, TSurface3DSettings{}).empty());
    TSurfaceCase t(21, 0, 0);
    ASSERT_EQ(t.Body({Rec(OpMove, 1, 1)}, TSurface3DSettings{}), TGeneratorInputError::None);
    for (int16_t v : t.Grid.Cells) EXPECT_EQ(v, E);
}

// A patch of 6 x 8 points 0.5 mm apart from (1, 1), its heights in steps rising by 10 a column
// from 100, the points of row 5 and column 0 outside the contour (-1).
TReliefGrid Patch(bool allOutside = false) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, 6, 8, 0, 170, 0.5f, 0.5f, 0.01f, 1, 1, 0, "patch");
    g.Rows.assign(6, std::vector<int16_t>(8, -1));
    for (int32_t r = 0; r < 5 && !allOutside; ++r)
        for (int32_t c = 1; c < 8; ++c) g.Rows[size_t(r)][size_t(c)] = int16_t(100 + 10 * c);
    return g;
}

TEST(Surface3DKernel, TheReliefPatchKeepsItsHeightsTimesTheFactor) {
    for (float factor : {1.0f, 2.5f, -1.0f}) {
        SCOPED_TRACE(factor);
        TSurface3DSettings s = Flat(SurfaceReliefPatch, factor, 7, 0.2f); // the Z scale is unused
        TSurfaceCase t(21, 0, 0);
        ASSERT_EQ(RasterizeSurface3DPatch(t.Grid, Patch(), s, NoProgress()),
                  TGeneratorInputError::None);
        // Patch row r lies at y = 1 + (5 - r) x 0.5, column c at x = 1 + c x 0.5; rows 1 .. 4 and
        // columns 1 .. 7 take their heights times the factor plus the base.
        for (int32_t r = 1; r < 5; ++r)
            for (int32_t c = 1; c < 8; ++c) {
                const double mm = (100 + 10 * c) * 0.01 * factor + 0.2;
                EXPECT_NEAR(t.At(1 + c * 0.5, 1 + (5 - r) * 0.5), mm / 0.01, 1) << r << " " << c;
            }
        // Nothing beyond the cells of the patch.
        t.Each([](double x, double y, int16_t v) {
            if (!In(x, y, 0.9, 0.9, 5.1, 4.1)) EXPECT_EQ(v, E) << x << " " << y;
        });
    }
    // A patch with nothing inside the contour leaves the grid empty.
    TSurfaceCase none(21, 0, 0);
    ASSERT_EQ(RasterizeSurface3DPatch(none.Grid, Patch(true), TSurface3DSettings{}, NoProgress()),
              TGeneratorInputError::None);
    for (int16_t v : none.Grid.Cells) EXPECT_EQ(v, E);
}

TEST(Surface3DKernel, ThePatchCellsShownAreItsFilledCellsTurnedAboutItsCentre) {
    const TReliefGrid patch = Patch();
    TSurface3DSettings flat = Flat(SurfaceReliefPatch, 1, 1, 0);
    const std::vector<TVectorRecord> cells = TurnedSurfacePatchCells(patch, flat);
    ASSERT_FALSE(cells.empty());
    ASSERT_EQ(cells.size() % 5, 0u);
    // Unturned, each cell is a closed square of the pitch on the patch's points.
    for (size_t k = 0; k < cells.size(); k += 5) {
        EXPECT_EQ(cells[k].Op, OpMove);
        EXPECT_EQ(+cells[k + 4].X, +cells[k].X);
        EXPECT_EQ(+cells[k + 4].Y, +cells[k].Y);
        EXPECT_NEAR(cells[k + 1].X - cells[k].X, 0.5, 1e-5);
        EXPECT_NEAR(cells[k + 2].Y - cells[k + 1].Y, -0.5, 1e-5);
        EXPECT_NEAR(std::fmod(cells[k].X - 1 + 10, 0.5), 0, 1e-4);
    }
    // Turned a quarter in the plane: every point turned about the patch's centre, (2.75, 2.25).
    TSurface3DSettings turned = flat;
    turned.TurnAngle = 90;
    const std::vector<TVectorRecord> quarter = TurnedSurfacePatchCells(patch, turned);
    ASSERT_EQ(quarter.size(), cells.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        EXPECT_NEAR(quarter[k].X, 2.75 - (cells[k].Y - 2.25), 1e-4) << k;
        EXPECT_NEAR(quarter[k].Y, 2.25 + (cells[k].X - 2.75), 1e-4) << k;
    }
}

TEST(Surface3DKernel, ALevelPatchTiltedAndLaidFlatStaysLevel) {
    TReliefGrid flat;
    BuildReliefHeader(flat.Header, 9, 9, 0, 100, 0.5f, 0.5f, 0.01f, 2, 2, 0, "patch");
    flat.Rows.assign(9, std::vector<int16_t>(9, 100));
    TSurface3DSettings s = Flat(SurfaceReliefPatch, 1, 1, 0);
    s.TiltAngle = 20;
    s.LayFlat = true;
    TSurfaceCase t(31, 0, 0);
    ASSERT_EQ(RasterizeSurface3DPatch(t.Grid, flat, s, NoProgress()), TGeneratorInputError::None);
    // The surface 1 mm above the plane of the reference points, both tilted alike: level at
    // 1 / cos 20° after the plane is taken off.
    const double expected = 1 / std::cos(20 * kDegree) / 0.01;
    for (double y = 3.5; y <= 5; y += 0.5)
        for (double x = 3; x <= 5; x += 0.5)
            EXPECT_NEAR(t.At(x, y), expected, 1.5) << x << " " << y;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
