// The arithmetic and the file passes of the relief scaling menu: the header of scaling and
// distorting, the levels of the steps, the reduction factors, resampling, quantising and the
// float rescale on small grids.
#include "tests/relief/ReliefTestFiles.h"

#include "relief/core/ReliefScale.h"
#include "relief/core/ReliefTransforms.h"
#include "vectordata/ReliefGrid.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TReliefHeader Header(uint16_t rows, uint16_t columns, int16_t lo, int16_t hi) {
    TReliefHeader h{};
    BuildReliefHeader(h, rows, columns, lo, hi, 0.5f, 0.25f, 0.01f, 0, 0, 0, "");
    return h;
}

TEST(ReliefScaleArithmetic, ScalingChangesPitchesAndTheZStepOnly) {
    // 50 % in X only: the X pitch halves, the rest stays.
    TReliefHeader h = Header(10, 401, 0, 1000);
    EXPECT_FLOAT_EQ(ScaleInt16ReliefHeader(h, 'S', 50, 100, 100), 1);
    EXPECT_FLOAT_EQ(h.PitchX, 0.25f);
    EXPECT_FLOAT_EQ(h.PitchY, 0.25f);
    EXPECT_FLOAT_EQ(h.ZStep, 0.01f);
    // Distorted to 200 mm over 401 columns: 0.5 mm exactly; the Z span as it was keeps the step.
    h = Header(10, 401, 0, 1000);
    EXPECT_FLOAT_EQ(ScaleInt16ReliefHeader(h, 'M', 200, 9, 10), 1);
    EXPECT_FLOAT_EQ(h.PitchX, 0.5f);
    EXPECT_FLOAT_EQ(h.PitchY, 1.0f);
    // Z to 20 mm: the step doubles, and the factor says so.
    EXPECT_FLOAT_EQ(ScaleInt16ReliefHeader(h, 'M', 200, 9, 20), 2);
    EXPECT_FLOAT_EQ(h.ZStep, 0.02f);
    // A relief of fewer than 2 steps takes the value itself.
    h = Header(10, 10, 5, 6);
    ScaleInt16ReliefHeader(h, 'M', 10, 10, 3);
    EXPECT_FLOAT_EQ(h.ZStep, 3);
    EXPECT_FLOAT_EQ(ZStepForHeight(Header(2, 2, 0, 400), 2), 0.005f);
    // Float heights: the factor of the range.
    h = Header(10, 10, 0, 0);
    EXPECT_FLOAT_EQ(ScaleFloatReliefHeader(h, 'M', 10, 10, 6, 3), 2);
    EXPECT_FLOAT_EQ(ScaleFloatReliefHeader(h, 'S', 100, 100, 50, 3), 0.5f);
    EXPECT_FLOAT_EQ(ScaleFloatReliefHeader(h, 'M', 10, 10, 6, 0), 1);
}

TEST(ReliefScaleArithmetic, StepsAndReductions) {
    // Two levels on 0 .. 1000: halves go to the even level, empty points stay empty.
    const struct {
        int16_t v, expected;
    } cases[] = {{0, 0}, {499, 0}, {500, 0}, {501, 1}, {1000, 1}, {-32767, -32767}};
    for (const auto& c : cases) EXPECT_EQ(QuantisedHeight(c.v, 0, 1000, 2), c.expected) << c.v;
    EXPECT_EQ(QuantisedHeight(750, 0, 1000, 5), 3);
    EXPECT_FLOAT_EQ(ReducePercentFactor(50), 0.5f);
    EXPECT_EQ(ReducePercentFactor(100), 0);
    EXPECT_FLOAT_EQ(ReducePitchFactor(0.5f, 1), 0.5f);
    EXPECT_EQ(ReducePitchFactor(0.5f, 0.502f), 0); // 0.4 % coarser: nothing to do
    EXPECT_EQ(ReducePitchFactor(0.5f, 0), 0);
}

class ReliefScaleFiles : public SessionTest {};

TEST_F(ReliefScaleFiles, ResamplingQuantisingAndTheFloatRescale) {
    // 100 rows of 101 points reduced by half: 50 rows of 50 points.
    TRows rows(100, std::vector<int16_t>(101, 0));
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 101; ++c) rows[size_t(r)][size_t(c)] = int16_t(r * 10 + c);
    WriteFile("a.tmr", ReliefBytes(rows));
    ASSERT_EQ(ResampleReliefFile(Path("a.tmr").string(), Path("b.tmr").string(), 0.5f),
              TReliefKernelError::None);
    TReliefFileContents b = ReadRelief(ReadFile("b.tmr"));
    EXPECT_EQ(b.Header.Rows, 50);
    EXPECT_EQ(b.Header.Columns, 50);
    EXPECT_FLOAT_EQ(b.Header.PitchY, 2 * ReadRelief(ReadFile("a.tmr")).Header.PitchY);

    // Two levels of a relief from 0 to 1000, an empty point kept.
    TRows ramp = {{0, 400, 500, 600}, {1000, -32767, 250, 750}};
    WriteFile("r.tmr", ReliefBytes(ramp));
    ASSERT_EQ(QuantiseReliefFile(Path("r.tmr").string(), Path("q.tmr").string(), 2),
              TReliefKernelError::None);
    TReliefFileContents q = ReadRelief(ReadFile("q.tmr"));
    EXPECT_EQ(q.Rows, (TRows{{0, 0, 0, 1}, {1, -32767, 0, 1}}));
    EXPECT_EQ(q.Header.MinHeight, 0);
    EXPECT_EQ(q.Header.MaxHeight, 1);
    // A flat relief has no levels: nothing is written.
    WriteFile("f.tmr", ReliefBytes(TRows(3, std::vector<int16_t>(3, 7))));
    EXPECT_EQ(QuantiseReliefFile(Path("f.tmr").string(), Path("g.tmr").string(), 4),
              TReliefKernelError::BadSetting);
    EXPECT_FALSE(std::filesystem::exists(Path("g.tmr")));

    // Float heights scaled by 150 %: every height and the range, empty points kept.
    TReliefGrid g;
    g.Header = Header(2, 3, 0, 0);
    g.Header.Format = 10;
    g.Header.Kind = 10;
    g.FloatRows = {{0, 1, 2}, {-10000, 4, 1}};
    RecomputeGridRange(g);
    ASSERT_TRUE(WriteAnyReliefGrid(g, Path("fl.tmr").string(), false));
    TReliefHeader h = g.Header;
    float factor = 0;
    ASSERT_EQ(ScaleReliefHeader(h, Path("fl.tmr").string(), 'S', 100, 100, 150, factor),
              TReliefKernelError::None);
    EXPECT_FLOAT_EQ(factor, 1.5f);
    TReliefGrid after;
    ASSERT_EQ(LoadAnyReliefGrid(Path("fl.tmr").string(), after), TReliefLoadError::None);
    EXPECT_EQ(after.FloatRows, (std::vector<std::vector<float>>{{0, 1.5f, 3}, {-10000, 6, 1.5f}}));
    EXPECT_FLOAT_EQ(after.Header.ZMax, 6);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
