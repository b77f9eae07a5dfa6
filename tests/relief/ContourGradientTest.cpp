// The contour gradient's kernel: offset paths drawn into a grid on cases worked out by hand, the
// height of each distance, and the whole kernel with the offset engine checked against every
// point's distance from the contour.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/VecFixture.h"

#include "relief/generators/ContourGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t E = kEmptyReliefHeight;

TEST(ContourGradientKernel, PathsAreDrawnOnSnappedPointsAPitchApart) {
    TGeneratorGrid g = EmptyGeneratorGrid(6, 6, 1, 0, 0, 0.01f);
    g.Row(0)[2] = 90; // higher than the path: stays
    const std::vector<TVectorRecord> paths = {
        // Snapped to (0, 0) - (3, 0): the move's point, then 3 / 4 of a pitch apart.
        Rec(OpMove, 0.2f, 0.1f), Rec(OpLine, 3.4f, 0.2f),
        // Snapped to (5, 5) - (5, 1), then on to (2, 1) with one pitch per point.
        Rec(OpMove, 4.8f, 5.3f), Rec(OpLine, 5.1f, 0.9f), Rec(OpLine, 2.2f, 1.2f),
        // Off the grid: skipped.
        Rec(OpMove, 8, 8), Rec(OpLine, 9, 9),
        // A tool record before a draw draws nothing.
        Rec(9, 0, 5), Rec(OpLine, 0, 4)};
    DrawPathsIntoGrid(g, paths, 40);
    const int16_t expected[6][6] = {
        {40, 40, 90, 40, E, E}, // y 0
        {E, E, 40, 40, 40, 40}, // y 1
        {E, E, E, E, E, 40},    // y 2
        {E, E, E, E, E, 40},    // y 3
        {E, E, E, E, E, 40},    // y 4
        {E, E, E, E, E, 40},    // y 5
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(g.Row(r)[c], expected[r][c]) << r << " " << c;
}

TEST(ContourGradientKernel, EachDistanceTakesItsProfileSampleAndTheBase) {
    const TProfileCurve p = RisingProfile(2); // the height is the distance
    // trunc(0.5 / (2 / 1999)) = 499 samples: 0.49925 mm, with 0.1 mm base 59.9 steps.
    EXPECT_EQ(ContourGradientLevel(p, 0.1f, 0.5, 0.01f), 60);
    EXPECT_EQ(ContourGradientLevel(p, 0.1f, 0, 0.01f), 10);
    EXPECT_EQ(ContourGradientLevel(p, 0.1f, 3, 0.01f), 210); // beyond the length: the end
}

class ContourGradientRun : public VecTest {
  protected:
    TOffsetStore Store() {
        return TOffsetStore{
            Str255(Path("prepared.bin").string()), Str255(Path("boundary.bin").string()),
            Str255(Path("index.bin").string()), Str255(Path("overflow.bin").string())};
    }
    // A square of 10 mm whose right side is its inside (clockwise).
    static std::vector<TVectorRecord> Square() {
        return {Rec(OpMove, 0, 0), Rec(OpLine, 0, 10), Rec(OpLine, 10, 10), Rec(OpLine, 10, 0),
                Rec(OpLine, 0, 0)};
    }
    ErrorCode Run(TGeneratorGrid& g, const TProfileCurve& p, TProgress& progress) {
        TContourGradientSettings s;
        s.Curve = p;
        s.Area = {{OpExtentsMin, -5, -5}, {OpExtentsMax, 15, 15}};
        return RasterizeContourGradientGrid(g, Square(), s, Store(), Path("offsets.bin").string(),
                                            progress);
    }
};

TEST_F(ContourGradientRun, PointsInsideFollowTheProfileByTheirDistanceFromTheContour) {
    // 0.25 mm grid over the square and 1 mm around it: offsets every 0.125 mm up to 3 mm.
    TGeneratorGrid g = EmptyGeneratorGrid(49, 49, 0.25f, -1, -1, 0.01f);
    TCancelAt progress;
    ASSERT_EQ(Run(g, RisingProfile(3), progress), ErrorCode::None);
    EXPECT_EQ(progress.last, 24); // 0.03125 + k 0.125 up to 3
    int checked = 0;
    for (int r = 0; r < g.Rows; ++r)
        for (int c = 0; c < g.Columns; ++c) {
            const double x = -1 + 0.25 * c, y = -1 + 0.25 * r;
            const int16_t v = g.Row(r)[c];
            const bool inside = x > 0 && x < 10 && y > 0 && y < 10;
            const double d = std::min({x, y, 10 - x, 10 - y});
            if (!inside && d < -0.2) {
                EXPECT_EQ(v, E) << x << " " << y; // outside: untouched
            } else if (inside && d > 0.2 && d < 2.8) {
                // The offset through the point's cell lies within half a diagonal of it.
                EXPECT_NEAR(v * 0.01, d, 0.25) << x << " " << y;
                ++checked;
            } else if (inside && d > 3.4) {
                EXPECT_EQ(v, E) << x << " " << y; // beyond the profile's length
            }
        }
    EXPECT_GT(checked, 1000);
}

TEST_F(ContourGradientRun, AProfileShorterThanTheFirstDistanceDrawsOneOffset) {
    TGeneratorGrid g = EmptyGeneratorGrid(49, 49, 0.25f, -1, -1, 0.01f);
    TProfileCurve tiny = RisingProfile(0.01f); // shorter than 0.125 / 4
    TCancelAt progress;
    ASSERT_EQ(Run(g, tiny, progress), ErrorCode::None);
    EXPECT_EQ(progress.last, 1);
    int set = 0;
    for (int16_t v : g.Cells)
        if (v != E) {
            EXPECT_EQ(v, 1); // the end height 0.01 mm
            ++set;
        }
    EXPECT_GT(set, 4 * 35); // along the four sides
    // A cancel stops the run with its code.
    TGeneratorGrid h = EmptyGeneratorGrid(49, 49, 0.25f, -1, -1, 0.01f);
    TCancelAt cancel(1);
    EXPECT_EQ(Run(h, RisingProfile(3), cancel), ErrorCode::Cancelled);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
