// The line blend's kernel on small grids worked out by hand: the three blends, the distances to
// the contours and to the guide, the column step with its gap filling, and the same grid on any
// number of threads.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/core/GeneratorInput.h"
#include "relief/generators/LineBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(LineBlendKernel, TheBlendsFollowTheRatioOfTheDistances) {
    struct {
        double d, f;
        uint8_t mode;
        double b;
    } cases[] = {
        {1, 3, BlendLinear, 0.25},   {1, 3, BlendParabolic, 0.4375}, // 1 - (3/4)^2
        {1, 3, BlendCubic, 0.15625},                                 // 3/16 - 2/64
        {1, 3, 9, 0.15625},                                          // any other mode is cubic
        {2, 0, BlendLinear, 1},                                      // on the guide the full level
        {2, 0, BlendParabolic, 1},   {2, 0, BlendCubic, 1},
        {0, 5, BlendParabolic, 0}, // on the contour nothing
        {0, 0, BlendCubic, 0},     // both 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LineBlendFactor(c.d, c.f, c.mode), c.b, 1e-12) << c.d << " " << int(c.mode);
}

std::vector<TVectorRecord> Square(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y0), Rec(OpLine, x1, y1), Rec(OpLine, x0, y1),
            Rec(OpLine, x0, y0)};
}

TEST(LineBlendKernel, TheDistancesAreToTheDrawsAndToTheGuide) {
    const std::vector<TVectorRecord> s = Square(0, 0, 4, 4);
    EXPECT_NEAR(LineBlendContourDistance(s, 1, 2), 1, 1e-12);
    EXPECT_NEAR(LineBlendContourDistance(s, 2, 2), 2, 1e-12);
    // Beside every segment: to the nearest end point of a draw.
    EXPECT_NEAR(LineBlendContourDistance(s, 5, 5), std::sqrt(2.0), 1e-12);
    const TGuideLine line{TH2RRecord{OpLine, 1, 2}, TH2RRecord{OpLine, 3, 2}};
    EXPECT_NEAR(LineBlendGuideDistance(line, 2, 5), 3, 1e-12);
    EXPECT_NEAR(LineBlendGuideDistance(line, 7, 5), 5, 1e-12); // to the end
    const TGuideLine point{TH2RRecord{OpLine, 1, 2}, TH2RRecord{0, 1, 2}};
    EXPECT_NEAR(LineBlendGuideDistance(point, 4, 6), 5, 1e-12);
}

// The kernel computes on scan lines a tenth of a row above the rows: the shapes below lie 0.1 mm
// higher than the figures, so that each point's distances are those of its row.
TGeneratorGrid Blend(const std::vector<TVectorRecord>& contour, int32_t rows, int32_t columns,
                     const TGuideLine& guide, int32_t step, uint8_t mode, int threads = 1) {
    TGeneratorGrid g = EmptyGeneratorGrid(rows, columns, 1, 0, 0, 0.01f);
    std::vector<TVectorRecord> r = contour;
    TExtentsPairH2R bounds{};
    GetRecordListBounds(r.data(), int32_t(r.size()), bounds);
    EXPECT_EQ(RasterizeLineBlendGrid(g, r, bounds, guide, step, mode, 1.0f, NoProgress(), threads),
              TGeneratorInputError::None);
    return g;
}

TEST(LineBlendKernel, AGuidePointRaisesAConeInsideTheSquare) {
    // 5 x 5 points 1 mm apart inside a square 0.5 mm beyond them; the guide the centre point.
    const TGuideLine centre{TH2RRecord{OpLine, 2, 2.1f}, TH2RRecord{0, 2, 2.1f}};
    const TGeneratorGrid g = Blend(Square(-0.5f, -0.4f, 4.5f, 4.6f), 5, 5, centre, 1, BlendLinear);
    // d / (d + f) x 100: (0, 0) 0.5 / (0.5 + 2.828); (0, 1) 0.5 / (0.5 + 2.236); (1, 1) 1.5 /
    // (1.5 + 1.414); (0, 2) 0.5 / 2.5; (1, 2) 1.5 / 2.5; the centre 1.
    const int16_t expected[5][5] = {{15, 18, 20, 18, 15},
                                    {18, 51, 60, 51, 18},
                                    {20, 60, 100, 60, 20},
                                    {18, 51, 60, 51, 18},
                                    {15, 18, 20, 18, 15}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(g.Row(r)[c], expected[r][c]) << r << " " << c;
    EXPECT_EQ(Blend(Square(-0.5f, -0.4f, 4.5f, 4.6f), 5, 5, centre, 1, BlendLinear, 3).Cells,
              g.Cells);
}

TEST(LineBlendKernel, OnTheGuideLineEveryBlendReachesTheLevel) {
    const TGuideLine line{TH2RRecord{OpLine, 1, 2.1f}, TH2RRecord{OpLine, 3, 2.1f}};
    for (uint8_t mode : {BlendLinear, BlendParabolic, BlendCubic}) {
        const TGeneratorGrid g = Blend(Square(-0.5f, -0.4f, 4.5f, 4.6f), 5, 5, line, 1, mode);
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.Row(2)[c], 100) << int(mode) << " " << c;
        EXPECT_LT(g.Row(0)[0], 100);
    }
}

TEST(LineBlendKernel, AColumnStepComputesEveryNthColumnAndSpanEndsAndFillsTheRest) {
    const TGuideLine line{TH2RRecord{OpLine, 0, 1.1f}, TH2RRecord{OpLine, 10, 1.1f}};
    // A span of three columns is computed whole.
    const std::vector<TVectorRecord> narrow = Square(-0.5f, -0.4f, 2.5f, 2.6f);
    EXPECT_EQ(Blend(narrow, 3, 3, line, 5, BlendLinear).Cells,
              Blend(narrow, 3, 3, line, 1, BlendLinear).Cells);
    // Eleven columns: 0, 1, 5, 9 and 10 computed, the others filled between them.
    const std::vector<TVectorRecord> wide = Square(-0.5f, -0.4f, 10.5f, 2.6f);
    const TGeneratorGrid every = Blend(wide, 3, 11, line, 1, BlendCubic);
    const TGeneratorGrid fifth = Blend(wide, 3, 11, line, 5, BlendCubic);
    for (int r = 0; r < 3; ++r) {
        for (int c : {0, 1, 5, 9, 10}) EXPECT_EQ(fifth.Row(r)[c], every.Row(r)[c]) << r << c;
        for (int c : {2, 3, 4, 6, 7, 8}) {
            const int lo = c < 5 ? 1 : 5, hi = c < 5 ? 5 : 9;
            const int16_t a = fifth.Row(r)[lo], b = fifth.Row(r)[hi];
            EXPECT_GE(fifth.Row(r)[c], std::min(a, b)) << r << " " << c;
            EXPECT_LE(fifth.Row(r)[c], std::max(a, b)) << r << " " << c;
            EXPECT_NE(fifth.Row(r)[c], kEmptyReliefHeight);
        }
    }
}

TEST(LineBlendKernel, ANegativeLevelMakesAValley) {
    const TGuideLine centre{TH2RRecord{OpLine, 2, 2.1f}, TH2RRecord{0, 2, 2.1f}};
    TGeneratorGrid g = EmptyGeneratorGrid(5, 5, 1, 0, 0, 0.01f);
    std::vector<TVectorRecord> r = Square(-0.5f, -0.4f, 4.5f, 4.6f);
    TExtentsPairH2R bounds{};
    GetRecordListBounds(r.data(), int32_t(r.size()), bounds);
    RasterizeLineBlendGrid(g, r, bounds, centre, 1, BlendLinear, -1.0f, NoProgress(), 1);
    EXPECT_EQ(g.Row(2)[2], -100);
    EXPECT_EQ(g.Row(2)[1], -60);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
