// Relief grids of either kind: rows converted between height steps and mm with empty points kept,
// points and ranges in mm, gaps filled, and relief files of both kinds loaded and written.
#include "vectordata/ReliefGrid.h"
#include "tests/relief/ReliefTestFiles.h"
#include "vectordata/VecStatus.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Builds a one-row header whose stored range is 0 to 0, so a test sets only the width, the height
// step and the Z offset. A stored step s then stands for s * zStep + zOffset mm.
TReliefHeader StepHeader(uint16_t columns, float zStep, float zOffset) {
    TReliefHeader h;
    BuildReliefHeader(h, 1, columns, 0, 0, 1, 1, zStep, 0, 0, zOffset, "");
    return h;
}

TEST(ReliefGrid, RowsConvertBothWaysWithEmptyPointsKept) {
    TReliefHeader h = StepHeader(7, 0.01f, 1.0f);
    // The row covers both sides of the empty limit: kEmptyFloatHeight itself and anything below
    // it, such as -20000, is empty, while the next float towards zero still counts as a height.
    const float mm[7] = {
        kEmptyFloatHeight, std::nextafter(kEmptyFloatHeight, 0.0f), 1.0f, 1.25f, -2.0f, 1.005f,
        -20000.0f};
    int16_t steps[7] = {};
    // Each height has the Z offset taken off and is divided by the step: 1.25 mm gives (1.25 - 1)
    // / 0.01 = 25, and -2 mm gives (-2 - 1) / 0.01 = -300.
    FloatRowToInt16(mm, steps, h);
    EXPECT_EQ(steps[0], kEmptyReliefHeight);
    EXPECT_GT(steps[1], kEmptyReliefHeight); // just above the empty value: a height, limited
    EXPECT_EQ(steps[2], 0);
    EXPECT_EQ(steps[3], 25);
    EXPECT_EQ(steps[4], -300);
    EXPECT_EQ(steps[5], 0); // 0.5 steps: halves go to even
    EXPECT_EQ(steps[6], kEmptyReliefHeight);
    // The header's range is updated along with the row. The limited height stops at -32766, one
    // step above the empty value, so it can't be mistaken for a gap, and the empty points
    // themselves leave the minimum alone.
    EXPECT_EQ(+h.MinHeight, -32766);
    EXPECT_EQ(+h.MaxHeight, 25);

    TReliefHeader back = StepHeader(4, 0.01f, 1.0f);
    back.ZMin = back.ZMax = 0;
    const int16_t in[4] = {kEmptyReliefHeight, -32768, 25, -300};
    float out[4] = {};
    Int16RowToFloat(in, out, back);
    EXPECT_FLOAT_EQ(out[0], kEmptyFloatHeight);
    EXPECT_FLOAT_EQ(out[1], -32768 * 0.01f + 1.0f); // only -32767 itself is empty
    EXPECT_FLOAT_EQ(out[2], 1.25f);
    EXPECT_FLOAT_EQ(out[3], -2.0f);
    // The way back updates the mm range instead, again without the empty point: -32768 * 0.01 + 1
    // = -326.68 is the lowest height and 25 * 0.01 + 1 = 1.25 the highest. Here the Z offset is
    // part of the range.
    EXPECT_FLOAT_EQ(+back.ZMin, -32768 * 0.01f + 1.0f);
    EXPECT_FLOAT_EQ(+back.ZMax, 1.25f);

    // Float to int16 and back gives the heights to a step, empty points empty.
    TReliefHeader round = StepHeader(3, 0.001f, 0);
    const float heights[3] = {2.5f, kEmptyFloatHeight, -1.25f};
    int16_t s[3];
    float f[3];
    FloatRowToInt16(heights, s, round);
    Int16RowToFloat(s, f, round);
    // Rounding to the nearest step loses at most half a step, which for 0.001 mm is the tolerance
    // of 0.0005.
    EXPECT_NEAR(f[0], 2.5f, 0.0005f);
    EXPECT_FLOAT_EQ(f[1], kEmptyFloatHeight);
    EXPECT_NEAR(f[2], -1.25f, 0.0005f);
}

TEST(ReliefGrid, PointsAndRangesInMmForBothKinds) {
    TReliefGrid g;
    g.Header = StepHeader(3, 0.01f, 1.0f);
    g.Rows = {{0, 100, -32767}};
    EXPECT_FLOAT_EQ(GetGridHeight(g, 1, 0), 2.0f);
    // Writing a height into an empty point makes it an ordinary one: (1.5 - 1) / 0.01 = 50
    // replaces -32767.
    SetGridHeight(g, 2, 0, 1.5f);
    EXPECT_EQ(g.Rows[0][2], 50);
    // Setting the lowest height changes the header only, to (2.5 - 1) / 0.01 = 150, even though
    // the row holds lower points. RecomputeGridRange then takes the range from the rows 0, 100, 50
    // and drops that value.
    SetGridLowestHeight(g, 2.5f);
    EXPECT_EQ(+g.Header.MinHeight, 150);
    RecomputeGridRange(g);
    EXPECT_EQ(+g.Header.MinHeight, 0);
    EXPECT_EQ(+g.Header.MaxHeight, 100);
    EXPECT_FLOAT_EQ(+g.Header.ZMax, 1.0f); // without the Z offset
    // Unlike the row conversion, RecomputeGridRange counts empty points, so a single gap pulls the
    // minimum down to -32767. Code that reads the range afterwards must allow for that.
    g.Rows[0][0] = kEmptyReliefHeight;
    RecomputeGridRange(g);
    EXPECT_EQ(+g.Header.MinHeight, -32767);

    TReliefGrid f;
    f.Header = StepHeader(3, 1, 0);
    // With Format and Kind at 10 the grid keeps its heights in FloatRows, and its range is ZMin
    // and ZMax in mm. The highest height below is therefore the 7 set by hand, not the 1.5 found
    // in the row, until the range is recomputed.
    f.Header.Format = 10;
    f.Header.Kind = 10;
    f.Header.ZMax = 7;
    f.FloatRows = {{1.5f, -2.0f, kEmptyFloatHeight}};
    SetGridLowestHeight(f, -4.0f);
    EXPECT_FLOAT_EQ(GetGridLowestHeight(f), -4.0f);
    EXPECT_FLOAT_EQ(GetGridHighestHeight(f), 7.0f);
    float row[3];
    GetGridRowAsFloat(f, 0, row);
    EXPECT_FLOAT_EQ(row[1], -2.0f);
    RecomputeGridRange(f);
    EXPECT_LE(+f.Header.ZMin, kEmptyFloatHeight);
    EXPECT_FLOAT_EQ(+f.Header.ZMax, 1.5f);
}

TEST(ReliefGrid, ShortGapsAreFilledLongOnesAndEdgesStay) {
    TReliefGrid g;
    g.Header = StepHeader(12, 1, 0);
    const int16_t E = kEmptyReliefHeight;
    g.Rows = {{E, 10, E, 20, E, E, 50, 51, E, E, E, E}};
    ResultCode = 0;
    // The limit is the distance between the two heights around a gap, not the number of empty
    // points. From 10 to 20 is 2 points, so 15 goes in; from 20 to 50 is 3, so that gap waits for
    // the call with limit 3, which puts in 30 and 40. Empty points at either end have a height on
    // one side only and stay empty.
    FillGridGapsAlongRows(g, 2);
    EXPECT_EQ(g.Rows[0], (std::vector<int16_t>{E, 10, 15, 20, E, E, 50, 51, E, E, E, E}));
    FillGridGapsAlongRows(g, 3);
    EXPECT_EQ(g.Rows[0], (std::vector<int16_t>{E, 10, 15, 20, 30, 40, 50, 51, E, E, E, E}));

    TReliefGrid f;
    f.Header = StepHeader(1, 1, 0);
    f.Header.Rows = 4;
    // Kind alone is changed here, with Format left as built, and the float rows are still the ones
    // filled. The value -50000 counts as empty too, so the gap runs from 1 to 4 over 3 rows and
    // gets 2 and 3.
    f.Header.Kind = 10;
    f.FloatRows = {{1.0f}, {kEmptyFloatHeight}, {-50000.0f}, {4.0f}};
    FillGridGapsAlongColumns(f, 3);
    EXPECT_FLOAT_EQ(f.FloatRows[1][0], 2.0f);
    EXPECT_FLOAT_EQ(f.FloatRows[2][0], 3.0f);
}

// GoogleTest doesn't let TEST and TEST_F share a suite name, so the tests that need the session's
// files get a name of their own.
class ReliefGridFile : public SessionTest {};

TEST_F(ReliefGridFile, BothKindsLoadAndWriteBack) {
    WriteFile("i.TMR", ReliefBytes({{1, 2, 3}, {4, 5, -32767}}));
    TReliefGrid g;
    ASSERT_EQ(LoadAnyReliefGrid("i.TMR", g), TReliefLoadError::None);
    EXPECT_EQ(g.Rows, (TRows{{1, 2, 3}, {4, 5, -32767}}));
    EXPECT_FALSE(IsFloatReliefFile("i.TMR"));

    TReliefGrid f;
    f.Header = g.Header;
    f.Header.Format = 10;
    f.Header.Kind = 10;
    // The mm range has to match the rows, because the int16 load further down spreads exactly this
    // range over its steps.
    f.Header.ZMin = -1, f.Header.ZMax = 3;
    f.FloatRows = {{-1.0f, 0.5f, 3.0f}, {kEmptyFloatHeight, 2.0f, 1.0f}};
    ASSERT_TRUE(WriteAnyReliefGrid(f, "f.HRS", false));
    // A header of 128 bytes, then 2 rows of 3 floats with 4 bytes each.
    EXPECT_EQ(ReadFile("f.HRS").size(), 128 + 24u);
    EXPECT_TRUE(IsFloatReliefFile("f.HRS"));
    TReliefGrid back;
    ASSERT_EQ(LoadAnyReliefGrid("f.HRS", back), TReliefLoadError::None);
    EXPECT_EQ(back.FloatRows, f.FloatRows);
    // The last argument turns the row order round, so the first row read back is the last one of
    // the grid.
    ASSERT_TRUE(WriteAnyReliefGrid(f, "r.HRS", true));
    ASSERT_EQ(LoadAnyReliefGrid("r.HRS", back), TReliefLoadError::None);
    EXPECT_EQ(back.FloatRows[0], f.FloatRows[1]);

    // The float relief as int16 steps over -16383 .. 16383, the empty point empty.
    TReliefGrid s;
    // The range of 4 mm is spread over 32766 steps, about 0.00012 mm each. The ends -1 and 3 land
    // on -16383 and 16383, and 2 mm, three quarters of the way up, lands near 8191, well within
    // the tolerance.
    ASSERT_EQ(LoadFloatReliefAsInt16Grid("f.HRS", s), TReliefLoadError::None);
    EXPECT_EQ(+s.Header.Kind, 1);
    EXPECT_EQ(s.Rows[0][0], -16383);
    EXPECT_EQ(s.Rows[0][2], 16383);
    EXPECT_EQ(s.Rows[1][0], kEmptyReliefHeight);
    EXPECT_NEAR(GetGridHeight(s, 1, 1), 2.0f, 0.001f);
}

TEST_F(ReliefGridFile, FilesThatDoNotHoldTheirRowsAreRefused) {
    TReliefGrid g;
    EXPECT_EQ(LoadAnyReliefGrid("none.TMR", g), TReliefLoadError::CannotOpen);
    WriteFile("h.TMR", ReliefBytes({}));
    EXPECT_EQ(LoadAnyReliefGrid("h.TMR", g), TReliefLoadError::NoRelief);
    const std::string whole = ReliefBytes({{1, 2, 3}, {4, 5, 6}});
    // One byte less than the header's rows and columns call for is enough to refuse the file, and
    // no partly read rows are left in the grid.
    WriteFile("t.TMR", whole.substr(0, whole.size() - 1));
    EXPECT_EQ(LoadAnyReliefGrid("t.TMR", g), TReliefLoadError::Truncated);
    EXPECT_TRUE(g.Rows.empty());
    // 32768 x 16384 int16 points are 1 GiB: refused before any row is read.
    std::string big = whole;
    TReliefHeader h;
    std::memcpy(&h, big.data(), 128);
    // The file still holds only six points, so getting TooLarge instead of Truncated shows that
    // the size limit is applied before the file's length is compared.
    h.Rows = 32768, h.Columns = 16384;
    std::memcpy(big.data(), &h, 128);
    WriteFile("b.TMR", big);
    EXPECT_EQ(LoadAnyReliefGrid("b.TMR", g), TReliefLoadError::TooLarge);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Heights of -10 to 90 steps at 0.01 mm with an offset of 1 give 0.9 to 1.9 mm. The origin is (10,
// 20), columns are 0.5 mm apart and rows 0.25 mm.
TReliefHeader Placed(uint16_t rows, uint16_t columns) {
    TReliefHeader h;
    BuildReliefHeader(h, rows, columns, -10, 90, 0.5f, 0.25f, 0.01f, 10, 20, 1, "");
    return h;
}

TEST(ReliefScanLines, ExtentsWidenSpansTooSmallToUse) {
    TExtentsPair p{};
    // A marker value: the function reports through Min.Op and must leave Max.Op as it was.
    p.Max.Op = 77;
    GetReliefExtents(Placed(5, 9), p);
    // Min.Op is 10 when all spans could be used as they are and 0 when one had to be widened. The
    // far corner lies at the last point, so 9 columns reach 10 + 8 * 0.5 = 14.
    EXPECT_EQ(+p.Min.Op, 10);
    EXPECT_EQ(+p.Max.Op, 77);
    EXPECT_FLOAT_EQ(+p.Max.X, 14.0f);
    EXPECT_FLOAT_EQ(+p.Max.Y, 21.0f);
    EXPECT_FLOAT_EQ(+p.Min.Z, 0.9f);
    EXPECT_FLOAT_EQ(+p.Max.Z, 1.9f);
    GetReliefExtents(Placed(5, 1), p); // one column: an X span of 0.5 mm
    EXPECT_EQ(+p.Min.Op, 0);
    EXPECT_FLOAT_EQ(+p.Max.X, 10.5f);
    TReliefHeader flat = Placed(5, 9);
    flat.MaxHeight = flat.MinHeight;
    GetReliefExtents(flat, p);
    EXPECT_EQ(+p.Min.Op, 0);
    EXPECT_NEAR(p.Max.Z - p.Min.Z, 0.005f, 1e-6f);
    // With false the Z offset is left out, so the lowest height is -10 * 0.01 = -0.1 instead of
    // 0.9.
    GetReliefHeaderExtents(Placed(2, 9), p, false); // Y span 0.25: kept above 0.1
    EXPECT_EQ(+p.Min.Op, 10);
    EXPECT_FLOAT_EQ(+p.Min.Z, -0.1f);
}

TEST(ReliefScanLines, RowsAndBoxesOfTheGrid) {
    const TReliefHeader h = Placed(10, 8); // Y 20 .. 22.25, X 10 .. 13.5
    // 20.6 is 2.4 rows above the origin and goes to row 2, at 20.5. Values outside the grid go to
    // its first or last row.
    EXPECT_FLOAT_EQ(SnapToReliefRowF(h, 20.6f), 20.5f);
    EXPECT_FLOAT_EQ(SnapToReliefRowF(h, 100), 22.25f);
    EXPECT_FLOAT_EQ(SnapToReliefRowF(h, -100), 20.0f);
    float first = 0, last = 0;
    GetRowScanRangeF(first, last, h, {{1, 0, 50}, {5, 1, 60}}); // wholly above
    EXPECT_EQ(last, first);
    // Rows are scanned from the top down. The box is first cut to the grid, so its lower edge 0
    // becomes 20, and both ends are then moved out by 0.05 so that the edge rows are included.
    GetRowScanRangeF(first, last, h, {{1, 0, 0}, {5, 1, 21}});
    EXPECT_FLOAT_EQ(first, 21.0f + 0.05f);
    EXPECT_FLOAT_EQ(last, 20.0f - 0.05f);
    TGridIndexBox box{};
    GetGridIndexBox(h, {{1, 9, 20}, {5, 11, 22.25f}}, box);
    EXPECT_EQ(+box.FirstRow, 1);
    EXPECT_EQ(+box.LastRow, 9);
    EXPECT_EQ(+box.FirstColumn, 0);
    EXPECT_EQ(+box.LastColumn, 2);
    // A grid without rows gives a last column of 0, although its 8 columns cover the same X range;
    // the 2 left in the box by the call before is overwritten.
    GetGridIndexBox(Placed(0, 8), {{1, 9, 20}, {5, 11, 22}}, box);
    EXPECT_EQ(+box.LastColumn, 0);
}

TEST(ReliefScanLines, CrossingsOfAContour) {
    // A square from (0, 0) to (4, 4), drawn.
    const TVectorRecord square[] = {
        {11, 0, 0, 0}, {10, 4, 0, 0}, {10, 4, 4, 0}, {10, 0, 4, 0}, {10, 0, 0, 0}};
    std::vector<TRowCrossing> c;
    // The last argument is the Y of the row and the one before it the distance to move down for
    // another try. At Y 1 only the two upright sides are crossed, at X 4 and X 0.
    IntersectContourWithRowF(square, 5, c, 0.1, 1.0);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(+c[0].X, 4.0f);
    EXPECT_FLOAT_EQ(+c[1].X, 0.0f);
    // Through the top corners: tried again 0.5 lower.
    const TVectorRecord diamond[] = {
        {11, 0, 2, 0}, {10, 2, 4, 0}, {10, 4, 2, 0}, {10, 2, 0, 0}, {10, 0, 2, 0}};
    IntersectContourWithRowF(diamond, 5, c, 0.5, 2.0);
    ASSERT_EQ(c.size(), 2u);
    // At Y 1.5 the side from (4, 2) to (2, 0) is crossed at 2 + 1.5 = 3.5.
    EXPECT_FLOAT_EQ(+c[0].X, 3.5f);
    // Still touching after 11 scans: none.
    const TVectorRecord flat[] = {{11, 0, 1, 0}, {10, 4, 1, 0}};
    // A distance of 0 keeps each try on the same touching row. The vector still holds the
    // diamond's two crossings, so the call also has to clear it.
    IntersectContourWithRowF(flat, 2, c, 0, 1.0);
    EXPECT_TRUE(c.empty());

    const TRowCrossing entries[] = {{1, 2.0f}, {0, 9.0f}, {1, 2.0f}};
    int32_t index = -1;
    FindLargestFlaggedF(entries, 3, index);
    // The 9 isn't flagged and is passed over; of the two equal values the later one wins.
    EXPECT_EQ(index, 2);
    const TRowCrossing none[] = {{0, 1.0f}};
    FindLargestFlaggedF(none, 1, index);
    // With nothing flagged the index comes back as 1, past the only entry, so a caller has to
    // compare it with the count before using it.
    EXPECT_EQ(index, 1);
}

TEST(ReliefScanLines, BoundsOfARecordList) {
    TExtentsPairH2R p{};
    TVectorRecord one[] = {{10, 5, 5, 0}};
    GetRecordListBoundsF(one, 1, p);
    // A single record gives no bounds: the pair keeps its reversed start values, with the minimum
    // above the maximum.
    EXPECT_EQ(+p.Min.X, 100000.0f);
    EXPECT_EQ(+p.Max.X, -100000.0f);
    TVectorRecord list[] = {{11, 5, -1, 0}, {10, -2, 7, -10000}, {10, 3, 3, 2}};
    // The list is changed as well as measured. The record at Z -10000 becomes a move, yet its X -2
    // and Y 7 still count towards the bounds.
    GetRecordListBoundsF(list, 3, p);
    EXPECT_EQ(+p.Min.X, -2.0f);
    EXPECT_EQ(+p.Min.Y, -1.0f);
    EXPECT_EQ(+p.Max.X, 5.0f);
    EXPECT_EQ(+p.Max.Y, 7.0f);
    EXPECT_EQ(+list[1].Op, 11); // no height: a move
    EXPECT_EQ(+list[2].Op, 10);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
