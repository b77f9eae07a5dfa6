// The character projection's kernel on small grids: strokes standing on a sloping relief, round
// caps at the relief under their centre, chains of caps for short segments, corners and nearly
// straight joins, and the fill of closed contours.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/generators/CharProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A relief of 1 mm pitch from (0, 0) rising 10 steps a column (Z step 0.1 mm), its rows top first.
TReliefGrid SlopeRelief(int32_t rows, int32_t columns, int16_t perColumn) {
    TReliefGrid r;
    BuildReliefHeader(r.Header, uint16_t(rows), uint16_t(columns), 0, 0, 1, 1, 0.1f, 0, 0, 0, "s");
    r.Rows.assign(size_t(rows), std::vector<int16_t>(size_t(columns)));
    for (auto& row : r.Rows)
        for (int32_t c = 0; c < columns; ++c) row[size_t(c)] = int16_t(c * perColumn);
    return r;
}

// A profile 2.5 mm long, 0.5 mm high everywhere: 5 steps above the relief wherever it reaches.
TProfileCurve FlatProfile() {
    TProfileCurve p;
    p.Length = 2.5f;
    p.Step = 2.5f / float(kProfileSamples - 1);
    p.Samples.fill(0.5f);
    p.EndHeight = 0.5f;
    return p;
}

struct TRun {
    TGeneratorGrid Grid;
    int16_t At(int x, int y) const { return Grid.Row(y)[x]; }
};

TRun Project(const std::vector<TVectorRecord>& r, int16_t perColumn, bool fill, float base = 0,
             int size = 25) {
    const TReliefGrid relief = SlopeRelief(size, size, perColumn);
    TRun run{EmptyGeneratorGrid(size, size, 1, 0, 0, 0.1f)};
    EXPECT_TRUE(
        RasterizeCharProjectionGrid(r, FlatProfile(), relief, base, fill, run.Grid, NoProgress()));
    return run;
}

TEST(CharProjection, TheReliefUnderAPointIsItsNearestGridPoint) {
    const TReliefGrid r = SlopeRelief(5, 5, 10);
    EXPECT_EQ(ReliefHeightUnder(r, 2.4, 1), 20);
    EXPECT_EQ(ReliefHeightUnder(r, 2.6, 3), 30);
    EXPECT_EQ(ReliefHeightUnder(r, -7, 2), 0);  // clamped to the grid
    EXPECT_EQ(ReliefHeightUnder(r, 70, 2), 40); // clamped to the grid
    TReliefGrid top = r;
    top.Rows[0][1] = 99; // the top row lies at the largest Y
    EXPECT_EQ(ReliefHeightUnder(top, 1, 4), 99);
    EXPECT_EQ(ReliefHeightUnder(top, 1, 0), 10);
}

TEST(CharProjection, AStrokeRisesWithTheReliefAndStaysLevelAcrossIt) {
    const TRun run = Project({Rec(OpMove, 4, 5), Rec(OpLine, 16, 5)}, 10, false);
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) {
            // Beside the line every point stands on the relief at its foot there; the caps
            // stand on the relief under their centre for the whole disc.
            int expected = kEmptyReliefHeight;
            if (x >= 4 && x <= 16 && std::abs(y - 5) <= 2) expected = 5 + 10 * x;
            if (std::hypot(x - 4, y - 5) <= 2.5) expected = std::max(expected, 5 + 40);
            if (std::hypot(x - 16, y - 5) <= 2.5) expected = std::max(expected, 5 + 160);
            EXPECT_EQ(run.At(x, y), expected) << x << " " << y;
        }
    // The cross-section is level: one value down a column away from the caps.
    for (int y = 3; y <= 7; ++y) EXPECT_EQ(run.At(10, y), 105);
}

TEST(CharProjection, SegmentsNoLongerThanHalfTheProfileAreCapsAtTheirStarts) {
    // Steps of 1 mm against a half length of 1.25 mm: caps at 5 and 6, none at the path's end 7.
    const TRun run =
        Project({Rec(OpMove, 5, 5), Rec(OpLine, 6, 5), Rec(OpLine, 7, 5)}, 10, false, 0.2f);
    EXPECT_EQ(run.At(8, 5), 7 + 60); // 2 mm from the cap at 6; base 0.2 mm adds 2 steps
    EXPECT_EQ(run.At(3, 5), 7 + 50); // 2 mm from the cap at 5
    EXPECT_EQ(run.At(9, 5), kEmptyReliefHeight);
    EXPECT_EQ(run.At(6, 7), 7 + 60); // the higher cap wins
}

TEST(CharProjection, SharpCornersGetACapAndNearlyStraightJoinsNoGap) {
    // A right angle at (12, 4): the corner's outside is the cap's, reaching 2.5 mm only.
    const TRun corner =
        Project({Rec(OpMove, 4, 4), Rec(OpLine, 12, 4), Rec(OpLine, 12, 12)}, 0, false);
    EXPECT_EQ(corner.At(13, 3), 5);
    EXPECT_EQ(corner.At(14, 2), kEmptyReliefHeight); // 2.83 mm from the corner
    EXPECT_EQ(corner.At(14, 8), 5);                  // beside the second leg
    // Turning by one degree: the band goes on without a gap.
    const float y2 = 4 + 8 * std::tan(1.0f * 3.14159265f / 180);
    const TRun straight =
        Project({Rec(OpMove, 4, 4), Rec(OpLine, 12, 4), Rec(OpLine, 20, y2)}, 0, false);
    for (int x = 4; x <= 20; ++x)
        for (int y = 2; y <= 6; ++y) EXPECT_EQ(straight.At(x, y), 5) << x << " " << y;
    EXPECT_EQ(straight.At(12, 7), kEmptyReliefHeight);
}

TEST(CharProjection, TheFillRaisesTheInsideOfClosedContoursToTheProfileTop) {
    const std::vector<TVectorRecord> square = {Rec(OpMove, 4, 4), Rec(OpLine, 20, 4),
                                               Rec(OpLine, 20, 20), Rec(OpLine, 4, 20),
                                               Rec(OpLine, 4, 4)};
    const TRun filled = Project(square, 10, true);
    const TRun open = Project(square, 10, false);
    // Far from the strokes: the profile's top above the relief at each point itself.
    for (int x = 8; x <= 16; ++x) {
        EXPECT_EQ(filled.At(x, 12), 5 + 10 * x) << x;
        EXPECT_EQ(open.At(x, 12), kEmptyReliefHeight) << x;
    }
    EXPECT_EQ(filled.At(1, 12), kEmptyReliefHeight); // outside: strokes only reach 2.5 mm
    // Fewer than 4 records are not filled.
    const TRun three =
        Project({Rec(OpMove, 4, 4), Rec(OpLine, 20, 4), Rec(OpLine, 12, 20)}, 10, true);
    EXPECT_EQ(three.At(12, 10), kEmptyReliefHeight);
}

TEST(CharProjection, MovesStartNewPathsAndEscStopsTheRun) {
    const TRun two = Project(
        {Rec(OpMove, 2, 5), Rec(OpLine, 8, 5), Rec(OpMove, 14, 5), Rec(OpLine, 20, 5)}, 0, false);
    EXPECT_EQ(two.At(11, 5), kEmptyReliefHeight); // no stroke along the move
    EXPECT_EQ(two.At(17, 5), 5);
    const TReliefGrid relief = SlopeRelief(25, 25, 0);
    TGeneratorGrid grid = EmptyGeneratorGrid(25, 25, 1, 0, 0, 0.1f);
    TCancelAt cancel(1);
    EXPECT_FALSE(RasterizeCharProjectionGrid({Rec(OpMove, 4, 5), Rec(OpLine, 16, 5)}, FlatProfile(),
                                             relief, 0, false, grid, cancel));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
