// Relief grids of either kind: rows converted between height steps and mm with empty points kept,
// points and ranges in mm, gaps filled, and relief files of both kinds loaded and written.
#include "vectordata/ReliefGrid.h"
#include "tests/relief/ReliefTestFiles.h"
#include "vectordata/VecStatus.h"

#include <cmath>

namespace vumo::test {
namespace {

TReliefHeader StepHeader(uint16_t columns, float zStep, float zOffset) {
    TReliefHeader h;
    BuildReliefHeader(h, 1, columns, 0, 0, 1, 1, zStep, 0, 0, zOffset, "");
    return h;
}

TEST(ReliefGrid, RowsConvertBothWaysWithEmptyPointsKept) {
    TReliefHeader h = StepHeader(7, 0.01f, 1.0f);
    const float mm[7] = {
        kEmptyFloatHeight, std::nextafter(kEmptyFloatHeight, 0.0f), 1.0f, 1.25f, -2.0f, 1.005f,
        -20000.0f};
    int16_t steps[7] = {};
    FloatRowToInt16(mm, steps, h);
    EXPECT_EQ(steps[0], kEmptyReliefHeight);
    EXPECT_GT(steps[1], kEmptyReliefHeight); // just above the empty value: a height, limited
    EXPECT_EQ(steps[2], 0);
    EXPECT_EQ(steps[3], 25);
    EXPECT_EQ(steps[4], -300);
    EXPECT_EQ(steps[5], 0); // 0.5 steps: halves go to even
    EXPECT_EQ(steps[6], kEmptyReliefHeight);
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
    EXPECT_FLOAT_EQ(+back.ZMin, -32768 * 0.01f + 1.0f);
    EXPECT_FLOAT_EQ(+back.ZMax, 1.25f);

    // Float to int16 and back gives the heights to a step, empty points empty.
    TReliefHeader round = StepHeader(3, 0.001f, 0);
    const float heights[3] = {2.5f, kEmptyFloatHeight, -1.25f};
    int16_t s[3];
    float f[3];
    FloatRowToInt16(heights, s, round);
    Int16RowToFloat(s, f, round);
    EXPECT_NEAR(f[0], 2.5f, 0.0005f);
    EXPECT_FLOAT_EQ(f[1], kEmptyFloatHeight);
    EXPECT_NEAR(f[2], -1.25f, 0.0005f);
}

TEST(ReliefGrid, PointsAndRangesInMmForBothKinds) {
    TReliefGrid g;
    g.Header = StepHeader(3, 0.01f, 1.0f);
    g.Rows = {{0, 100, -32767}};
    EXPECT_FLOAT_EQ(GetGridHeight(g, 1, 0), 2.0f);
    SetGridHeight(g, 2, 0, 1.5f);
    EXPECT_EQ(g.Rows[0][2], 50);
    SetGridLowestHeight(g, 2.5f);
    EXPECT_EQ(+g.Header.MinHeight, 150);
    RecomputeGridRange(g);
    EXPECT_EQ(+g.Header.MinHeight, 0);
    EXPECT_EQ(+g.Header.MaxHeight, 100);
    EXPECT_FLOAT_EQ(+g.Header.ZMax, 1.0f); // without the Z offset
    g.Rows[0][0] = kEmptyReliefHeight;
    RecomputeGridRange(g);
    EXPECT_EQ(+g.Header.MinHeight, -32767);

    TReliefGrid f;
    f.Header = StepHeader(3, 1, 0);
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
    FillGridGapsAlongRows(g, 2);
    EXPECT_EQ(g.Rows[0], (std::vector<int16_t>{E, 10, 15, 20, E, E, 50, 51, E, E, E, E}));
    FillGridGapsAlongRows(g, 3);
    EXPECT_EQ(g.Rows[0], (std::vector<int16_t>{E, 10, 15, 20, 30, 40, 50, 51, E, E, E, E}));

    TReliefGrid f;
    f.Header = StepHeader(1, 1, 0);
    f.Header.Rows = 4;
    f.Header.Kind = 10;
    f.FloatRows = {{1.0f}, {kEmptyFloatHeight}, {-50000.0f}, {4.0f}};
    FillGridGapsAlongColumns(f, 3);
    EXPECT_FLOAT_EQ(f.FloatRows[1][0], 2.0f);
    EXPECT_FLOAT_EQ(f.FloatRows[2][0], 3.0f);
}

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
    f.Header.ZMin = -1, f.Header.ZMax = 3;
    f.FloatRows = {{-1.0f, 0.5f, 3.0f}, {kEmptyFloatHeight, 2.0f, 1.0f}};
    ASSERT_TRUE(WriteAnyReliefGrid(f, "f.HRS", false));
    EXPECT_EQ(ReadFile("f.HRS").size(), 128 + 24u);
    EXPECT_TRUE(IsFloatReliefFile("f.HRS"));
    TReliefGrid back;
    ASSERT_EQ(LoadAnyReliefGrid("f.HRS", back), TReliefLoadError::None);
    EXPECT_EQ(back.FloatRows, f.FloatRows);
    ASSERT_TRUE(WriteAnyReliefGrid(f, "r.HRS", true));
    ASSERT_EQ(LoadAnyReliefGrid("r.HRS", back), TReliefLoadError::None);
    EXPECT_EQ(back.FloatRows[0], f.FloatRows[1]);

    // The float relief as int16 steps over -16383 .. 16383, the empty point empty.
    TReliefGrid s;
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
    WriteFile("t.TMR", whole.substr(0, whole.size() - 1));
    EXPECT_EQ(LoadAnyReliefGrid("t.TMR", g), TReliefLoadError::Truncated);
    EXPECT_TRUE(g.Rows.empty());
    // 32768 x 16384 int16 points are 1 GiB: refused before any row is read.
    std::string big = whole;
    TReliefHeader h;
    std::memcpy(&h, big.data(), 128);
    h.Rows = 32768, h.Columns = 16384;
    std::memcpy(big.data(), &h, 128);
    WriteFile("b.TMR", big);
    EXPECT_EQ(LoadAnyReliefGrid("b.TMR", g), TReliefLoadError::TooLarge);
}

} // namespace
} // namespace vumo::test
