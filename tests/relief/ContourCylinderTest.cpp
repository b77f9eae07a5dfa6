// The contour cylinder's kernel on small grids worked out by hand: the distance from the axis
// segment, the profile's steps, the contours that clip the shape, and the same grid on any number
// of threads.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/core/GeneratorInput.h"
#include "relief/generators/ContourCylinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t E = kEmptyReliefHeight;

TCylinderAxis Axis(float px, float py, float qx, float qy) {
    return TCylinderAxis{TH2RRecord{OpMove, px, py}, TH2RRecord{OpLine, qx, qy}};
}

TEST(ContourCylinderKernel, TheDistanceIsToTheSegmentAndItsEnds) {
    const TCylinderAxis a = Axis(0, 0, 10, 0);
    struct {
        double x, y, d;
    } cases[] = {
        {5, 3, 3},   // beside the segment
        {5, -2, 2},  // the other side
        {-4, 3, 5},  // before P: to P
        {13, 4, 5},  // beyond Q: to Q
        {10, 0, 0},  // on Q
        {0.5, 0, 0}, // on the segment
    };
    for (const auto& c : cases) EXPECT_NEAR(CylinderAxisDistance(a, c.x, c.y), c.d, 1e-9) << c.x;
    // No axis: every point measures from P.
    const TCylinderAxis none = Axis(1, 1, 1, 1);
    EXPECT_FALSE(CylinderAxisSet(none));
    EXPECT_TRUE(CylinderAxisSet(a));
    EXPECT_NEAR(CylinderAxisDistance(none, 4, 5), 5, 1e-9);
}

// A profile of 3 mm: 2 mm up to half its length, 1 mm after, ending at 0.
TProfileCurve StepProfile() {
    TProfileCurve p;
    p.Length = 3;
    p.Step = 3.0f / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) p.Samples[size_t(i)] = i < 1000 ? 2.0f : 1.0f;
    p.EndHeight = 0;
    return p;
}

// Grid points 1 mm apart from (0, 0), 11 x 7, computed on scan lines a tenth of a row above the
// rows; the axis from (2, 3.1) to (8, 3.1), so that a row's distance is whole; the contour a
// square from (-0.4, -0.4) to (6.4, 6.4), so that columns 7 to 10 lie outside.
std::vector<TVectorRecord> ClippingSquare() {
    return {Rec(OpMove, -0.4f, -0.4f), Rec(OpLine, 6.4f, -0.4f), Rec(OpLine, 6.4f, 6.4f),
            Rec(OpLine, -0.4f, 6.4f), Rec(OpLine, -0.4f, -0.4f)};
}

TGeneratorGrid Cylinder(int threads, TGeneratorInputError& e) {
    TGeneratorGrid g = EmptyGeneratorGrid(7, 11, 1, 0, 0, 0.01f);
    std::vector<TVectorRecord> square = ClippingSquare();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(square.data(), int32_t(square.size()), bounds);
    e = RasterizeContourCylinderGrid(g, square, bounds, Axis(2, 3.1f, 8, 3.1f), StepProfile(), 0.5f,
                                     NoProgress(), threads);
    return g;
}

TEST(ContourCylinderKernel, PointsTakeTheProfileAtTheirAxisDistanceInsideTheContourOnly) {
    TGeneratorInputError e{};
    const TGeneratorGrid g = Cylinder(1, e);
    ASSERT_EQ(e, TGeneratorInputError::None);
    // Distances below 1.5 mm: 2 + 0.5 mm; up to 3 mm: 1 + 0.5; from 3 on the end height 0 leaves
    // the point empty; beyond x = 6.4 nothing, however near the axis.
    const int16_t expected[7][11] = {
        {E, E, E, E, E, E, E, E, E, E, E},               // y 0: 3 mm and more
        {150, 150, 150, 150, 150, 150, 150, E, E, E, E}, // y 1
        {150, 250, 250, 250, 250, 250, 250, E, E, E, E}, // y 2
        {150, 250, 250, 250, 250, 250, 250, E, E, E, E}, // y 3: the axis row
        {150, 250, 250, 250, 250, 250, 250, E, E, E, E}, // y 4
        {150, 150, 150, 150, 150, 150, 150, E, E, E, E}, // y 5
        {E, E, E, E, E, E, E, E, E, E, E},               // y 6
    };
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 11; ++c) EXPECT_EQ(g.Row(r)[c], expected[r][c]) << r << " " << c;
}

TEST(ContourCylinderKernel, AnyNumberOfThreadsGivesTheSameGridAndACancelStops) {
    TGeneratorInputError e1{}, e3{};
    const TGeneratorGrid one = Cylinder(1, e1), three = Cylinder(3, e3);
    EXPECT_EQ(one.Cells, three.Cells);
    TGeneratorGrid g = EmptyGeneratorGrid(7, 11, 1, 0, 0, 0.01f);
    std::vector<TVectorRecord> square = ClippingSquare();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(square.data(), int32_t(square.size()), bounds);
    TCancelAt cancel(1);
    EXPECT_EQ(RasterizeContourCylinderGrid(g, square, bounds, Axis(2, 3, 8, 3), StepProfile(), 0,
                                           cancel, 1),
              TGeneratorInputError::Cancelled);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
