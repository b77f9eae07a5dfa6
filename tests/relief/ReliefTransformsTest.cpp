// The relief transforms: mirroring, inverting and quarter turns repeated until they close give the
// input back, and a turn moves every point as the rotation of the world says; resampling, the
// rectangular cut-out and the border keep every kept point at its world position; the contour
// cut-out keeps exactly the points inside the contours; the tilt leans a spike into a ramp.
#include "relief/core/ReliefTransforms.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefTransforms : public ReliefFileKernelTest {};

// Unique heights, rising to the right and toward the top of the world (row 0 is the top row).
TRows Ramp(int rows, int columns) {
    return MakeRows(rows, columns, [=](int r, int c) { return 100 * (rows - 1 - r) + c; });
}

// Every point of the target with a set height lies where the source point of the same height
// lies in the world, at the same height in mm; the count of points compared.
int ExpectKeptInPlace(const TReliefHeader& sh, const TRows& source, const TReliefHeader& th,
                      const TRows& target, int16_t shift = 0) {
    int compared = 0;
    for (int r = 0; r < th.Rows; ++r)
        for (int c = 0; c < th.Columns; ++c) {
            const int16_t v = target[size_t(r)][size_t(c)];
            if (v <= kEmptyReliefHeight || v < 0) continue;
            bool found = false;
            for (int sr = 0; sr < sh.Rows && !found; ++sr)
                for (int sc = 0; sc < sh.Columns && !found; ++sc) {
                    if (source[size_t(sr)][size_t(sc)] != int16_t(v + shift)) continue;
                    found = true;
                    const TWorldPoint a = WorldOf(sh, sr, sc, source[size_t(sr)][size_t(sc)]);
                    const TWorldPoint b = WorldOf(th, r, c, v);
                    EXPECT_NEAR(a.X, b.X, 1e-4) << r << "," << c;
                    EXPECT_NEAR(a.Y, b.Y, 1e-4) << r << "," << c;
                    EXPECT_NEAR(a.Z, b.Z, 1e-4) << r << "," << c;
                }
            EXPECT_TRUE(found) << r << "," << c;
            ++compared;
        }
    return compared;
}

// ---- Mirroring, inverting, turning --------------------------------------------------------------

TEST_F(ReliefTransforms, MirrorsAndInversionsAppliedTwiceGiveTheInputBack) {
    const TRows rows =
        MakeRows(5, 7, [](int r, int c) { return (r * 53 + c * c * 17) % 311 - 90; });
    for (TReliefTransform type : {TReliefTransform::MirrorX, TReliefTransform::MirrorY,
                                  TReliefTransform::Invert, TReliefTransform::InvertMirrorX}) {
        SCOPED_TRACE(int(type));
        WriteIn(rows);
        ASSERT_EQ(TransformReliefFile(In(), Out(), type, none), TReliefKernelError::None);
        const TRows once = ReadOut().Rows;
        EXPECT_NE(once, rows);
        ASSERT_EQ(TransformReliefFile(Out(), Out(), type, none), TReliefKernelError::None);
        EXPECT_EQ(ReadOut().Rows, rows);
        EXPECT_EQ(ReadOut().Header.MinHeight, ReadIn().Header.MinHeight);
    }
    // Where the points go: X mirrors columns, Y rows, the inversion turns heights over the range.
    TReliefGrid grid = GridOf(rows);
    MirrorGridX(grid, none);
    EXPECT_EQ(grid.Rows[1][0], rows[1][6]);
    MirrorGridY(grid, none);
    EXPECT_EQ(grid.Rows[0][0], rows[4][6]);
    TReliefGrid inverted = GridOf({{-5, 0, 20, E}});
    InvertGridHeights(inverted, none);
    EXPECT_EQ(inverted.Rows[0], (std::vector<int16_t>{20, 15, -5, E}));
}

TEST_F(ReliefTransforms, FloatMirrorKeepsEveryBit) {
    std::vector<std::vector<float>> rows = {{0.1f, -2.5f, 3.25f}, {kEmptyFloatHeight, 7, 1e-3f}};
    WriteFile("IN.TMR", FloatReliefBytes(rows));
    ASSERT_EQ(TransformReliefFile(In(), Out(), TReliefTransform::MirrorX, none),
              TReliefKernelError::None);
    EXPECT_EQ(FloatRowsOf(ReadFile("OUT.TMR"))[1],
              (std::vector<float>{1e-3f, 7, kEmptyFloatHeight}));
    ASSERT_EQ(TransformReliefFile(Out(), Out(), TReliefTransform::MirrorX, none),
              TReliefKernelError::None);
    EXPECT_EQ(FloatRowsOf(ReadFile("OUT.TMR")), rows);
}

TEST_F(ReliefTransforms, QuarterTurnsCloseAndMovePointsAsTheWorldTurns) {
    const TRows rows = MakeRows(2, 3, [](int r, int c) { return 10 * r + c; });
    for (bool positive : {true, false}) {
        SCOPED_TRACE(positive);
        TReliefGrid grid = GridOf(rows);
        const TReliefHeader before = grid.Header;
        RotateReliefGrid(grid, positive);
        ASSERT_EQ(grid.Header.Rows, 3);
        ASSERT_EQ(grid.Header.Columns, 2);
        EXPECT_EQ(+grid.Header.PitchX, +before.PitchY);
        EXPECT_EQ(+grid.Header.PitchY, +before.PitchX);
        // (u, v) from the origin goes to (H - v, u) turning left, (v, W - u) turning right.
        const double W = 2 * before.PitchX, H = 1 * before.PitchY;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                const TWorldPoint p = WorldOf(before, r, c, 0);
                const double u = p.X - before.OriginX, v = p.Y - before.OriginY;
                const double nu = positive ? H - v : v, nv = positive ? u : W - u;
                const int nc = int(std::lround(nu / grid.Header.PitchX));
                const int nr = grid.Header.Rows - 1 - int(std::lround(nv / grid.Header.PitchY));
                EXPECT_EQ(grid.Rows[size_t(nr)][size_t(nc)], rows[size_t(r)][size_t(c)]);
            }
        RotateReliefGrid(grid, !positive);
        EXPECT_EQ(grid.Rows, rows);
        for (int i = 0; i < 4; ++i) RotateReliefGrid(grid, positive);
        EXPECT_EQ(grid.Rows, rows);
        EXPECT_EQ(std::memcmp(&grid.Header, &before, sizeof before), 0);
    }
    WriteIn(Ramp(4, 6));
    ASSERT_EQ(RotateReliefFile(In(), Out(), true, none), TReliefKernelError::None);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RotateReliefFile(Out(), Out(), true, none), TReliefKernelError::None);
    EXPECT_EQ(ReadFile("OUT.TMR"), ReadFile("IN.TMR"));
}

// ---- Resampling ---------------------------------------------------------------------------------

TEST_F(ReliefTransforms, ResamplingTakesTheLargestOfEachBlock) {
    TReliefGrid six = GridOf({{1, 5, 2, 8, 3, 4}});
    ASSERT_EQ(ResampleReliefXY(six, 0.5f), TReliefKernelError::TooSmall); // one row: none left
    six = GridOf(TRows(2, {1, 5, 2, 8, 3, 4}));
    ASSERT_EQ(ResampleReliefXY(six, 0.5f), TReliefKernelError::None);
    EXPECT_EQ(six.Rows, TRows(1, {1, 5, 8}));
    TReliefGrid five = GridOf(TRows(2, {1, 5, 2, 8, 3}));
    ASSERT_EQ(ResampleReliefXY(five, 0.5f), TReliefKernelError::None);
    EXPECT_EQ(five.Rows, TRows(1, {1, 5}));
    EXPECT_FLOAT_EQ(+five.Header.PitchX, 0.5f * 5 / 2);
    for (float bad : {0.0f, -0.5f, 1.5f})
        EXPECT_EQ(ResampleReliefXY(five, bad), TReliefKernelError::BadSetting);
}

TEST_F(ReliefTransforms, ResamplingKeepsTheKeptPointsInPlace) {
    // On a ramp the largest of each block is its kept point, so every target point names its
    // source point by its height.
    struct TCase {
        int rows, columns;
        float factor;
    };
    for (const TCase& t : {TCase{8, 10, 0.5f}, TCase{12, 16, 0.25f}, TCase{6, 9, 1.0f / 3}}) {
        SCOPED_TRACE(t.factor);
        const TRows rows = Ramp(t.rows, t.columns);
        TReliefGrid grid = GridOf(rows);
        const TReliefHeader before = grid.Header;
        ASSERT_EQ(ResampleReliefXY(grid, t.factor), TReliefKernelError::None);
        EXPECT_EQ(grid.Header.Rows, std::lround(t.rows * t.factor));
        EXPECT_EQ(ExpectKeptInPlace(before, rows, grid.Header, grid.Rows),
                  grid.Header.Rows * grid.Header.Columns);
        WriteIn(rows);
        ASSERT_EQ(ResampleReliefFile(In(), Out(), t.factor), TReliefKernelError::None);
        const TReliefFileContents file = ReadOut();
        EXPECT_EQ(file.Rows, grid.Rows);
        EXPECT_EQ(std::memcmp(&file.Header, &grid.Header, sizeof grid.Header), 0);
    }
}

// ---- Cut-outs and the border --------------------------------------------------------------------

TEST_F(ReliefTransforms, RectangularCutOutKeepsItsPointsInPlaceWithTheLastRowAndColumn) {
    const TRows rows = Ramp(6, 8);
    WriteIn(rows);
    struct TCase {
        TGridIndexBox box;
        int rows, columns;
    };
    const TCase cases[] = {
        {{2, 1, 5, 3}, 3, 4},     // columns 2 .. 5, rows 1 .. 3, both ends kept
        {{-4, -2, 20, 30}, 6, 8}, // clamped to the relief
        {{7, 5, 7, 5}, 1, 1},     // the last point alone
    };
    for (const TCase& t : cases) {
        ASSERT_EQ(CutOutReliefRect(In(), Out(), t.box, true, false), TReliefKernelError::None);
        const TReliefFileContents out = ReadOut();
        ASSERT_EQ(out.Header.Rows, t.rows);
        ASSERT_EQ(out.Header.Columns, t.columns);
        EXPECT_EQ(out.Size, 128u + size_t(t.rows * t.columns * 2));
        EXPECT_EQ(out.Header.MinHeight, 0);
        const int16_t lowest = rows[size_t(std::min(std::max(t.box.LastRow, 0), 5))]
                                   [size_t(std::max(t.box.FirstColumn, 0))];
        EXPECT_EQ(ExpectKeptInPlace(ReadIn().Header, rows, out.Header, out.Rows, lowest),
                  t.rows * t.columns);
    }
    EXPECT_EQ(CutOutReliefRect(In(), Path("NONE.TMR").string(), {5, 2, 4, 3}, true, false),
              TReliefKernelError::NothingToCut);
    EXPECT_FALSE(std::filesystem::exists(Path("NONE.TMR")));
}

TEST_F(ReliefTransforms, CutOutMakesEmptyPointsTheGround) {
    WriteIn({{E, 40, 50}, {30, E, 60}});
    for (bool emptyBelow : {false, true}) {
        ASSERT_EQ(CutOutReliefRect(In(), Out(), {0, 0, 2, 1}, false, emptyBelow),
                  TReliefKernelError::None);
        const TReliefFileContents out = ReadOut();
        const int16_t ground = emptyBelow ? -1 : 0;
        EXPECT_EQ(out.Rows, (TRows{{ground, 10, 20}, {0, ground, 30}}));
        EXPECT_EQ(out.Header.MinHeight, ground);
        EXPECT_EQ(out.Header.MaxHeight, 30);
        EXPECT_FLOAT_EQ(+out.Header.ZOffset, +ReadIn().Header.ZOffset + 30 * 0.01f);
        EXPECT_EQ(+out.Header.OriginX, +ReadIn().Header.OriginX); // without moving the origin
    }
}

TEST_F(ReliefTransforms, BorderKeepsTheReliefInPlace) {
    const TRows rows = Ramp(3, 4);
    WriteIn(rows);
    // 1.2 mm at pitches 0.5 and 1 mm: 2 columns and 1 row on each side.
    ASSERT_EQ(AddReliefBorder(TBorderMode::Fill, In(), Out(), 1.2f, 1.0f),
              TReliefKernelError::None);
    TReliefFileContents out = ReadOut();
    ASSERT_EQ(out.Header.Rows, 5);
    ASSERT_EQ(out.Header.Columns, 8);
    EXPECT_EQ(out.Size, 128u + 5u * 8u * 2u);
    const int16_t fill = 100; // 1 mm in steps of 0.01 mm, within the range 0 .. 203
    int border = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; ++c)
            if (r == 0 || r == 4 || c < 2 || c > 5) {
                EXPECT_EQ(out.Rows[size_t(r)][size_t(c)], fill);
                ++border;
            } else {
                EXPECT_EQ(out.Rows[size_t(r)][size_t(c)], rows[size_t(r - 1)][size_t(c - 2)]);
            }
    EXPECT_EQ(border, 5 * 8 - 3 * 4);
    // The inner points by their world position (the fill height 100 is one of them too).
    for (int r = 1; r < 4; ++r)
        for (int c = 2; c < 6; ++c) {
            const TWorldPoint a = WorldOf(ReadIn().Header, r - 1, c - 2, 0);
            const TWorldPoint b = WorldOf(out.Header, r, c, 0);
            EXPECT_NEAR(a.X, b.X, 1e-5);
            EXPECT_NEAR(a.Y, b.Y, 1e-5);
        }
    // Held to the range.
    ASSERT_EQ(AddReliefBorder(TBorderMode::Fill, In(), Out(), 0.0f, 50.0f),
              TReliefKernelError::None);
    EXPECT_EQ(ReadOut().Rows[0][0], 203);

    WriteIn({{1, 2}, {3, 4}});
    ASSERT_EQ(AddReliefBorder(TBorderMode::ExtendEdges, In(), Out(), 0.0f, 0.0f),
              TReliefKernelError::None);
    EXPECT_EQ(ReadOut().Rows, (TRows{{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}));

    WriteIn(Constant(2, 32000, 0));
    EXPECT_EQ(AddReliefBorder(TBorderMode::Fill, Path("IN.TMR").string(), Path("WIDE.TMR").string(),
                              200.0f, 0.0f),
              TReliefKernelError::TooLarge);
    EXPECT_FALSE(std::filesystem::exists(Path("WIDE.TMR")));
}

// ---- The contour cut-out ------------------------------------------------------------------------

// Even-odd point in polygon over the closed paths of the records.
bool InsideContours(const std::vector<TVectorRecord>& records, double x, double y) {
    bool inside = false;
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].Op != 10) continue;
        const TVectorRecord &a = records[i - 1], &b = records[i];
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X))
            inside = !inside;
    }
    return inside;
}

TEST_F(ReliefTransforms, ContourCutOutKeepsExactlyThePointsInside) {
    // A relief of 40 x 50 points from (10, -5) at pitches 0.5 and 1 mm; a slanted quadrilateral
    // with a triangular hole, vertices off the grid's rows.
    const TRows rows = Ramp(40, 50);
    WriteIn(rows);
    const TReliefHeader in = ReadIn().Header;
    const std::vector<TVectorRecord> contours = {
        {11, 12.3f, 1.37f, 0},  {10, 33.1f, 3.61f, 0},  {10, 29.7f, 30.23f, 0},
        {10, 15.2f, 25.57f, 0}, {10, 12.3f, 1.37f, 0},  {11, 18.1f, 8.45f, 0},
        {10, 26.3f, 9.55f, 0},  {10, 21.9f, 18.71f, 0}, {10, 18.1f, 8.45f, 0},
    };
    TExtentsPairH2R bounds{{1, 12.3f, 1.37f}, {5, 33.1f, 30.23f}};
    ASSERT_EQ(CutOutReliefRegion(In(), Out(), contours.data(), int32_t(contours.size()), true,
                                 bounds, none),
              TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    int inside = 0, outside = 0;
    for (int r = 0; r < out.Header.Rows; ++r)
        for (int c = 0; c < out.Header.Columns; ++c) {
            const TWorldPoint p = WorldOf(out.Header, r, c, 0);
            const int16_t v = out.Rows[size_t(r)][size_t(c)];
            const bool in = InsideContours(contours, p.X, p.Y);
            EXPECT_EQ(v >= 0, in) << p.X << " " << p.Y;
            in ? ++inside : ++outside;
            EXPECT_TRUE(in || v == -1);
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 20);
    const int16_t shift = int16_t(std::lround((out.Header.ZOffset - in.ZOffset) / 0.01));
    EXPECT_EQ(ExpectKeptInPlace(in, rows, out.Header, out.Rows, shift), inside);
    // The crop reaches the grid points just within the bounds.
    EXPECT_NEAR(+out.Header.OriginX, 12.5, 1e-5);
    EXPECT_NEAR(+out.Header.OriginY, 2.0, 1e-5);
    EXPECT_EQ(out.Header.Columns, 42); // 12.5 .. 33.0
    EXPECT_EQ(out.Header.Rows, 29);    // 2 .. 30

    // Fewer than 4 records: nothing inside.
    ASSERT_EQ(CutOutReliefRegion(In(), Out(), contours.data(), 3, true, bounds, none),
              TReliefKernelError::None);
    for (const auto& row : ReadOut().Rows)
        for (int16_t v : row) EXPECT_EQ(v, -1);
    TExtentsPairH2R away{{1, 100, 100}, {5, 120, 120}};
    EXPECT_EQ(CutOutReliefRegion(In(), Path("NONE.TMR").string(), contours.data(),
                                 int32_t(contours.size()), true, away, none),
              TReliefKernelError::NothingToCut);
}

// ---- Tilt ---------------------------------------------------------------------------------------

TEST_F(ReliefTransforms, TiltLeansASpikeIntoARampOfItsShadow) {
    // Pitch 1 mm, Z step 0.01 mm: a spike 10 mm high tilted by 45 degrees with the heights turned
    // leans over sin 45 x 10 = 7.07 columns toward +X with its top cos 45 x 10 = 7.07 mm.
    const TRows rows = Spike(3, 20, 0, 1, 4, 1000);
    TReliefGrid source = GridOf(rows, 1.0f), target = GridOf(Constant(3, 20, 0), 1.0f);
    source.Header.ZOffset = 0; // the heights turn about Z 0
    target.Header = source.Header;
    TiltReliefGrid(source, target, true, float(M_PI / 4), 0, none);
    const auto& t = target.Rows[1];
    const double top = 1000 * std::cos(M_PI / 4), shadow = 1000 * 0.01 * std::sin(M_PI / 4);
    EXPECT_EQ(t[4 + std::lround(shadow)], std::lround(top));
    for (int k = 0; k < 7; ++k) // the ramp rises evenly
        EXPECT_NEAR(t[size_t(4 + k)], (k + 0.5) * top / shadow, 1.0) << k;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t[size_t(c)], 0);
    for (int c = 12; c < 20; ++c) EXPECT_EQ(t[size_t(c)], 0);
    EXPECT_EQ(target.Rows[0], rows[0]);
    // Along Y the ramp runs toward the top row for a positive angle.
    // Pitch Y 2 mm: the shadow of 3 mm is 1.06 rows.
    TReliefGrid column = GridOf(Spike(12, 3, 0, 10, 1, 300), 1.0f);
    TReliefGrid leaned = GridOf(Constant(12, 3, 0), 1.0f);
    column.Header.ZOffset = 0;
    leaned.Header = column.Header;
    TiltReliefGrid(column, leaned, false, 0, float(M_PI / 4), none);
    const double shadowY = 3.0 * std::sin(M_PI / 4) / 2.0;
    EXPECT_EQ(leaned.Rows[size_t(10 - std::lround(shadowY))][1], 300);
    EXPECT_EQ(leaned.Rows[11][1], 0);
    // No angle: a copy.
    TiltReliefGrid(source, target, true, 0, 0, none);
    EXPECT_EQ(target.Rows, rows);
}

// ---- Height limits and the data box -------------------------------------------------------------

TEST_F(ReliefTransforms, HeightLimitsCutAtTheLevelAndStartAtZero) {
    const TRows rows = {{100, 200, 300}, {400, E, 600}};
    struct TCase {
        int32_t low, high;
        bool emptyBelow;
        TRows expected;
        int16_t minHeight, maxHeight;
    } cases[] = {
        {100, 350, false, {{0, 100, 200}, {250, E, 250}}, 0, 250}, // upper limit at 350
        {350, 600, false, {{0, 0, 0}, {50, E, 250}}, 0, 250},      // lower limit at 350
        {350, 600, true, {{-1, -1, -1}, {50, E, 250}}, -1, 250},   // the same, empty below
        {50, 60, false, {{10, 10, 10}, {10, E, 10}}, 0, 10},       // a level below all heights
    };
    for (const TCase& t : cases) {
        TReliefGrid g = GridOf(rows);
        const TReliefHeader before = g.Header;
        ClampReliefGridHeights(g, t.low, t.high, t.emptyBelow);
        EXPECT_EQ(g.Rows, t.expected);
        EXPECT_EQ(+g.Header.MinHeight, t.minHeight);
        EXPECT_EQ(+g.Header.MaxHeight, t.maxHeight);
        EXPECT_EQ(+g.Header.ZStep, +before.ZStep);
        EXPECT_EQ(+g.Header.ZOffset, +before.ZOffset);
    }
    // A span of more than 32767 steps is halved and the Z step doubled: heights in mm stay.
    TReliefGrid wide = GridOf({{-20000, 0, 20000}});
    ClampReliefGridHeights(wide, -20000, 20000, false);
    EXPECT_EQ(wide.Rows, TRows({{0, 10000, 20000}}));
    EXPECT_EQ(+wide.Header.MaxHeight, 20000);
    EXPECT_FLOAT_EQ(+wide.Header.ZStep, 0.02f);
    // From file to file.
    WriteIn(rows);
    ASSERT_EQ(ClampReliefHeights(In(), Out(), 100, false, 350, none), TReliefKernelError::None);
    EXPECT_EQ(ReadOut().Rows, cases[0].expected);
}

TEST_F(ReliefTransforms, DepthLimitRaisesTheDeepPointsAndPutsTheTopAtZero) {
    const TRows rows = {{0, 100, 200}, {300, E, 500}};
    TReliefGrid all = GridOf(rows);
    all.Header.MinHeight = 0, all.Header.MaxHeight = 500;
    TReliefGrid g = all;
    LimitReliefGridDepth(g, 0.0f); // the whole depth: nothing rises
    EXPECT_EQ(g.Rows, rows);
    EXPECT_FLOAT_EQ(+g.Header.ZOffset, -5.0f);
    EXPECT_FLOAT_EQ(g.Header.ZOffset + g.Header.MaxHeight * g.Header.ZStep, 0.0f);
    g = all;
    LimitReliefGridDepth(g, 2.5f); // level 250: the points below rise to it
    EXPECT_EQ(g.Rows, TRows({{250, 250, 250}, {300, E, 500}}));
    EXPECT_EQ(+g.Header.MinHeight, 250);
    EXPECT_FLOAT_EQ(+g.Header.ZMin, 2.5f);
    g = all;
    LimitReliefGridDepth(g, 99.0f); // held to the range
    EXPECT_EQ(g.Rows, TRows({{500, 500, 500}, {500, E, 500}}));
}

TEST_F(ReliefTransforms, DataBoxReachesTheLastDataRowAndColumn) {
    struct TCase {
        TRows rows;
        bool found;
        TGridIndexBox box;
    } cases[] = {
        {Constant(3, 4, 0), false, {}},
        {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 7}}, true, {3, 2, 3, 2}}, // the last point alone
        {{{0, 0, 0, 0}, {0, 5, E, 0}, {0, 0, 0, 0}}, true, {1, 1, 2, 1}}, // empty counts as data
        {{{9, 0, 0}, {0, 0, 0}, {0, 0, 9}}, true, {0, 0, 2, 2}},
    };
    for (const TCase& t : cases) {
        TGridIndexBox box{};
        ASSERT_EQ(FindReliefGridDataBox(GridOf(t.rows), box), t.found);
        if (!t.found) continue;
        EXPECT_EQ(box.FirstColumn, t.box.FirstColumn);
        EXPECT_EQ(box.FirstRow, t.box.FirstRow);
        EXPECT_EQ(box.LastColumn, t.box.LastColumn);
        EXPECT_EQ(box.LastRow, t.box.LastRow);
        // Cut out, the box keeps every data point where it lies.
        TReliefGrid cut;
        ASSERT_EQ(CutOutReliefGridRect(GridOf(t.rows), box, true, false, cut),
                  TReliefKernelError::None);
        EXPECT_EQ(+cut.Header.Columns, box.LastColumn - box.FirstColumn + 1);
        EXPECT_EQ(+cut.Header.Rows, box.LastRow - box.FirstRow + 1);
        const TReliefHeader h = GridOf(t.rows).Header;
        for (int r = box.FirstRow; r <= box.LastRow; ++r)
            for (int c = box.FirstColumn; c <= box.LastColumn; ++c) {
                const TWorldPoint a = WorldOf(h, r, c, 0);
                const TWorldPoint b = WorldOf(cut.Header, r - box.FirstRow, c - box.FirstColumn, 0);
                EXPECT_NEAR(a.X, b.X, 1e-4);
                EXPECT_NEAR(a.Y, b.Y, 1e-4);
            }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
