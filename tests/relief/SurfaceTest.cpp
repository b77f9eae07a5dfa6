// The surface generator's kernel: the net laid over the contours, the linear and the spline
// surface through the net's points, and the grid filled inside the contours.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "relief/core/GeneratorInput.h"
#include "relief/generators/Surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Square(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y0), Rec(OpLine, x1, y1), Rec(OpLine, x0, y1),
            Rec(OpLine, x0, y0)};
}

TExtentsPairH2R Bounds(std::vector<TVectorRecord> r) {
    TExtentsPairH2R b{};
    GetRecordListBounds(r.data(), int32_t(r.size()), b);
    return b;
}

float Plane(float x, float y) {
    return 0.3f * x - 0.2f * y + 1;
}
// Heights with no pattern a smooth curve would follow by chance.
float Bumps(float x, float y) {
    return std::sin(0.7f * x) + 0.5f * std::cos(0.9f * y);
}

// A net of 5 x 5 points over the square 0..8: the frame runs from -0.4 to 8.4.
TSurfaceNet Net(float (*height)(float, float), int16_t n = 5) {
    const TSurfaceNetFrame f = SurfaceNetFrame(Bounds(Square(0, 0, 8, 8)));
    return BuildSurfaceNet(f, n, n, height);
}

TEST(SurfaceNet, TheNetCoversTheBoundsWithAMarginAndItsCountsStayInRange) {
    const TSurfaceNetFrame f = SurfaceNetFrame(Bounds(Square(10, 20, 30, 30)));
    EXPECT_FLOAT_EQ(f.X0, 9);
    EXPECT_FLOAT_EQ(f.Y0, 19.5f);
    EXPECT_FLOAT_EQ(f.SizeX, 22);
    EXPECT_FLOAT_EQ(f.SizeY, 11);
    struct {
        float size, spacing;
        int16_t largest, count;
    } cases[] = {
        {22, 5.5f, 4, 4},   // the dialog's defaults
        {11, 5.5f, 4, 3},   // two become three
        {22, 100, 4, 3},    // nothing becomes three
        {22, 1, 4, 4},      // held to the largest count
        {22, 1, 50, 22},    // within it
        {100, 0.5f, 60, 60} // the largest count is the dialog's own limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(SurfaceNetCount(c.size, c.spacing, c.largest), c.count)
            << c.size << "/" << c.spacing;
}

TEST(SurfaceNet, RowsFollowOneAnotherFromTheLowestY) {
    const TSurfaceNetFrame f{1, 2, 6, 4};
    const TSurfaceNet net = BuildSurfaceNet(f, 4, 3, Plane);
    ASSERT_EQ(net.Records.size(), 3u * 5u);
    EXPECT_TRUE(net.Complete());
    for (int r = 0; r < 3; ++r) {
        const TVectorRecord& move = net.Records[size_t(r) * 5];
        EXPECT_EQ(move.Op, OpMove);
        EXPECT_FLOAT_EQ(+move.X, 1);
        EXPECT_FLOAT_EQ(+move.Y, 2 + 2.0f * float(r));
        EXPECT_EQ(+move.Z, 0);
        for (int c = 0; c < 4; ++c) {
            const TVectorRecord& p = net.Records[TSurfaceNet::Index(4, r, c)];
            EXPECT_EQ(p.Op, OpLine3D);
            EXPECT_FLOAT_EQ(+p.X, 1 + 2.0f * float(c));
            EXPECT_FLOAT_EQ(+p.Y, 2 + 2.0f * float(r));
            EXPECT_FLOAT_EQ(+p.Z, Plane(p.X, p.Y));
        }
    }
    EXPECT_FALSE(
        SurfaceNetFromRecords({net.Records.begin(), net.Records.end() - 1}, 4, 3).Complete());
}

// Both surfaces pass through the net points and reproduce a plane; the spline within what its
// lattice resolves.
TEST(SurfaceKernel, TheLinearSurfaceReproducesAPlaneAndPassesThroughTheNet) {
    const TSurfaceNet plane = Net(Plane);
    for (float x : {0.3f, 2.9f, 4.0f, 7.7f})
        for (float y : {0.1f, 3.3f, 6.0f, 7.9f}) {
            const auto z = SurfaceLinearHeight(plane, x, y);
            ASSERT_TRUE(z) << x << " " << y;
            EXPECT_NEAR(*z, Plane(x, y), 1e-4) << x << " " << y;
        }
    const TSurfaceNet bumps = Net(Bumps);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c) {
            const TVectorRecord& p = bumps.At(r, c);
            const auto z = SurfaceLinearHeight(bumps, p.X, p.Y);
            ASSERT_TRUE(z);
            // The line through a vertex is moved 0.0001 to the left: the slope is below 1.
            EXPECT_NEAR(*z, p.Z, 2e-4) << r << " " << c;
        }
    // Left of the leftmost net vertex, and above the top row, nothing is crossed.
    EXPECT_FALSE(SurfaceLinearHeight(bumps, -1, 4));
    EXPECT_FALSE(SurfaceLinearHeight(bumps, 4, 9));
}

TEST(SurfaceKernel, TheSplineLatticePassesThroughTheNetAndReproducesAPlane) {
    const TExtentsPairH2R b = Bounds(Square(0, 0, 8, 8));
    const TSurfaceLattice plane = BuildSurfaceLattice(Net(Plane), b);
    ASSERT_EQ(plane.NX, 80);
    ASSERT_EQ(plane.NY, 80);
    for (float x : {0.3f, 2.9f, 4.0f, 7.7f})
        for (float y : {0.2f, 3.3f, 6.0f, 7.7f})
            EXPECT_NEAR(SurfaceLatticeHeight(plane, x, y), Plane(x, y), 2e-3) << x << " " << y;
    const TSurfaceNet bumps = Net(Bumps);
    const TSurfaceLattice curved = BuildSurfaceLattice(bumps, b);
    // A lattice step is 8 / 79 mm; the surface's slope stays below 1.2.
    const double tolerance = 1.2 * 8.0 / 79.0;
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c) {
            const TVectorRecord& p = bumps.At(r, c);
            EXPECT_NEAR(SurfaceLatticeHeight(curved, p.X, p.Y), p.Z, tolerance) << r << " " << c;
        }
    // Between the net points the spline follows a smooth curve, not the net's polylines.
    const double mid = SurfaceLatticeHeight(curved, 3.1f, 4.2f);
    const auto linear = SurfaceLinearHeight(bumps, 3.1f, 4.2f);
    ASSERT_TRUE(linear);
    EXPECT_GT(std::fabs(mid - *linear), 0.01);
}

TGeneratorGrid Surface(const TSurfaceNet& net, uint8_t mode, float base, float zStep,
                       int threads = 1) {
    // 9 x 9 points 1 mm apart; the contour a square 0.6 mm inside the outer ones, so that its
    // spans cover the columns 1 to 7.
    TGeneratorGrid g = EmptyGeneratorGrid(9, 9, 1, 0, 0, zStep);
    const std::vector<TVectorRecord> c = Square(0.6f, 0.6f, 7.4f, 7.4f);
    EXPECT_EQ(RasterizeSurfaceGrid(g, c, Bounds(c), net, mode, base, NoProgress(), threads),
              TGeneratorInputError::None);
    return g;
}

TEST(SurfaceKernel, TheGridHoldsTheSurfaceInsideTheContourOnly) {
    const TSurfaceNet plane =
        BuildSurfaceNet(SurfaceNetFrame(Bounds(Square(0.6f, 0.6f, 7.4f, 7.4f))), 5, 5, Plane);
    for (uint8_t mode : {SurfaceLinear, SurfaceSpline}) {
        const TGeneratorGrid g = Surface(plane, mode, 0.5f, 0.01f);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                const bool inside = r >= 1 && r <= 7 && c >= 1 && c <= 7;
                if (!inside) {
                    EXPECT_EQ(g.Row(r)[c], kEmptyReliefHeight) << r << " " << c;
                    continue;
                }
                // The scan line lies a tenth of a row above the row.
                const double z = Plane(float(c), float(r) + 0.1f) + 0.5;
                EXPECT_NEAR(g.Row(r)[c] * 0.01, z, mode == SurfaceLinear ? 0.006 : 0.01)
                    << int(mode) << " " << r << " " << c;
            }
        EXPECT_EQ(Surface(plane, mode, 0.5f, 0.01f, 3).Cells, g.Cells) << int(mode);
    }
}

TEST(SurfaceKernel, AFlatNetFillsTheContourWithTheBaseHeightAndHeightsStopAtTheRange) {
    const TSurfaceNet flat = Net(nullptr);
    struct {
        float base;
        int16_t expected;
    } cases[] = {{2.5f, 250}, {-1, -100}, {1000, 32767}, {-1000, -32766}};
    for (const auto& k : cases)
        for (uint8_t mode : {SurfaceLinear, SurfaceSpline}) {
            const TGeneratorGrid g = Surface(flat, mode, k.base, 0.01f);
            for (int r = 1; r <= 7; ++r)
                for (int c = 1; c <= 7; ++c)
                    EXPECT_EQ(g.Row(r)[c], k.expected) << k.base << " " << int(mode);
        }
}

TEST(SurfaceNetView, TheNetIsTurnedTiltedAndFittedIntoTheBox) {
    // 4 x 3 points over 6 x 2 mm, heights rising with the column.
    const TSurfaceNet net =
        BuildSurfaceNet(TSurfaceNetFrame{0, 0, 6, 2}, 4, 3, [](float x, float) { return x / 6; });
    auto at = [](const std::vector<TSurfaceViewPoint>& v, int r, int c) {
        return v[size_t(r * 4 + c)];
    };
    // Seen from above: the plan kept in its proportions, rows upwards on the screen.
    const auto plan = ProjectSurfaceNet(net, 0, 0, 10, 20, 130, 120);
    ASSERT_EQ(plan.size(), 12u);
    for (const TSurfaceViewPoint& p : plan) {
        EXPECT_GE(p.X, 10 - 1e-9);
        EXPECT_LE(p.X, 130 + 1e-9);
        EXPECT_GE(p.Y, 20 - 1e-9);
        EXPECT_LE(p.Y, 120 + 1e-9);
    }
    const double w = at(plan, 0, 3).X - at(plan, 0, 0).X, h = at(plan, 0, 0).Y - at(plan, 2, 0).Y;
    EXPECT_NEAR(w, 120, 1e-9); // the wider side fills the box
    EXPECT_NEAR(w / h, 3, 1e-9);
    // A quarter turn stands the columns upright.
    const auto turned = ProjectSurfaceNet(net, 90, 0, 10, 20, 130, 120);
    EXPECT_NEAR(at(turned, 0, 0).X, at(turned, 0, 3).X, 1e-6);
    EXPECT_GT(at(turned, 0, 0).Y, at(turned, 0, 3).Y);
    // Seen from the side: the screen's Y shows the heights alone.
    const auto side = ProjectSurfaceNet(net, 0, 90, 10, 20, 130, 120);
    EXPECT_NEAR(at(side, 0, 1).Y, at(side, 2, 1).Y, 1e-6);
    EXPECT_GT(at(side, 0, 1).Y, at(side, 0, 2).Y);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
