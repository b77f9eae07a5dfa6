// The domed surface's kernel checked geometrically: the dome is a cap of a sphere stretched along
// X, the fit puts its foot on the contour, the grid holds the faded cap above the base inside the
// contours only, and the heights stop at the grid's range.
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/DomedSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t E = kEmptyReliefHeight;

// An ellipse of n line points about (cx, cy), closed.
std::vector<TVectorRecord> EllipseContour(float cx, float cy, float ax, float ay, int n = 180) {
    std::vector<TVectorRecord> r{Rec(OpMove, cx + ax, cy)};
    for (int k = 1; k <= n; ++k) {
        const double a = 2 * kPi * k / n;
        r.push_back(Rec(OpLine, float(cx + ax * std::cos(a)), float(cy + ay * std::sin(a))));
    }
    return r;
}

TEST(DomedSurfaceKernel, TheDomeIsACapOfASphereStretchedAlongX) {
    const TDomeShape round{2, 5, -3, 26, 26};
    // Its points lie on the sphere of radius I whose top is A above the base at the centre.
    EXPECT_NEAR(DomeHeightAt(round, 5, -3), 2, 1e-9);
    for (const auto& [x, y] : {std::pair{8.0, -3.0}, {5.0, 2.0}, {1.0, -6.5}, {9.0, 1.0}}) {
        const double d = DomeHeightAt(round, x, y);
        ASSERT_GT(d, 0);
        EXPECT_NEAR((x - 5) * (x - 5) + (y + 3) * (y + 3) + (d + 26 - 2) * (d + 26 - 2), 26 * 26,
                    1e-6);
    }
    // Its foot is the circle of radius sqrt(I² - (I - A)²) = 10: nothing on it or beyond.
    double fx = 0, fy = 0;
    DomeFootAxes(round, fx, fy);
    EXPECT_NEAR(fx, 10, 1e-9);
    EXPECT_NEAR(fy, 10, 1e-9);
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * kPi * k / 12;
        EXPECT_NEAR(DomeHeightAt(round, 5 + 10 * std::cos(a), -3 + 10 * std::sin(a)), 0, 1e-6);
        EXPECT_EQ(DomeHeightAt(round, 5 + 10.5 * std::cos(a), -3 + 10.5 * std::sin(a)), 0);
    }
    // Stretched to H = 2 I: the point twice as far along X has the same height.
    const TDomeShape wide{2, 5, -3, 52, 26};
    DomeFootAxes(wide, fx, fy);
    EXPECT_NEAR(fx, 20, 1e-9);
    EXPECT_NEAR(fy, 10, 1e-9);
    EXPECT_NEAR(DomeHeightAt(wide, 5 + 2 * 3.0, -3 + 4), DomeHeightAt(round, 5 + 3.0, -3 + 4),
                1e-9);
    // No radius: no dome.
    EXPECT_EQ(DomeHeightAt(TDomeShape{2, 0, 0, 0, 26}, 0, 0), 0);
}

TEST(DomedSurfaceKernel, ARadiusBelowTheHeightLeavesAStepAtTheRadiiEllipse) {
    // A = 5 above a sphere of radius 3: A at the centre, A - I where the root reaches 0, and
    // nothing outside the ellipse of the radii.
    const TDomeShape d{5, 0, 0, 6, 3};
    EXPECT_NEAR(DomeHeightAt(d, 0, 0), 5, 1e-9);
    EXPECT_NEAR(DomeHeightAt(d, 5.999, 0), 2, 0.2);
    EXPECT_NEAR(DomeHeightAt(d, 0, 2.9999), 2, 0.05);
    EXPECT_EQ(DomeHeightAt(d, 6.01, 0), 0);
    double fx = 0, fy = 0;
    DomeFootAxes(d, fx, fy);
    EXPECT_NEAR(fx, 6, 1e-6);
    EXPECT_NEAR(fy, 3, 1e-6);
}

TEST(DomedSurfaceKernel, ANewHeightKeepsTheFootAndRaisingKeepsTheRadiiAboveIt) {
    TDomeShape d{2, 0, 0, 52, 26};
    double fx0 = 0, fy0 = 0;
    DomeFootAxes(d, fx0, fy0);
    for (float h : {0.5f, 4.0f, 9.0f}) {
        SetDomeHeightKeepingFoot(d, h);
        double fx = 0, fy = 0;
        DomeFootAxes(d, fx, fy);
        EXPECT_NEAR(fx, fx0, 1e-4) << h;
        EXPECT_NEAR(fy, fy0, 1e-4) << h;
        EXPECT_NEAR(DomeHeightAt(d, 0, 0), h, 1e-5);
    }
    TDomeShape low{3, 0, 0, 1, 5};
    RaiseDomeRadii(low);
    EXPECT_FLOAT_EQ(low.RadiusX, 3.001f);
    EXPECT_FLOAT_EQ(low.RadiusY, 5);
}

TEST(DomedSurfaceKernel, TheFitPutsTheFootOnTheContour) {
    struct {
        float cx, cy, ax, ay, height;
    } cases[] = {
        {30, 20, 10, 10, 2},   // a circle
        {-5, 8, 20, 10, 1.5f}, // an ellipse twice as wide as high
        {0, 0, 6, 15, 3},      // and one higher than wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ax);
        const std::vector<TVectorRecord> contour = EllipseContour(c.cx, c.cy, c.ax, c.ay);
        float width = 0;
        const TDomeShape d = FitDomeToContours(contour, c.height, width);
        EXPECT_NEAR(d.CentreX, c.cx, 1e-4);
        EXPECT_NEAR(d.CentreY, c.cy, 1e-4);
        EXPECT_FLOAT_EQ(d.Height, c.height);
        double fx = 0, fy = 0;
        DomeFootAxes(d, fx, fy);
        // The chords of the 3-degree polygon lie inside the true ellipse by at most 1 - cos 1.5°.
        EXPECT_NEAR(fx, c.ax, c.ax * 2e-3);
        EXPECT_NEAR(fy, c.ay, c.ay * 2e-3);
        // Every contour point lies on or inside the foot, and the top stands at the centre.
        for (const TVectorRecord& r : contour)
            EXPECT_LT(DomeHeightAt(d, r.X, r.Y), 0.02 * c.height) << r.X << " " << r.Y;
        EXPECT_NEAR(DomeHeightAt(d, c.cx, c.cy), c.height, 1e-4);
        EXPECT_FLOAT_EQ(width, DomeFadeWidth(d.RadiusX, d.RadiusY));
    }
    // A dome higher than its foot is wide: the radii are raised above the height.
    float width = 0;
    const TDomeShape tall = FitDomeToContours(EllipseContour(0, 0, 1, 1), 5, width);
    EXPECT_GE(tall.RadiusX, 5.001f - 1e-5f);
    EXPECT_GE(tall.RadiusY, 5.001f - 1e-5f);
    // No contour to fit: no radii.
    const TDomeShape none = FitDomeToContours({Rec(OpMove, 1, 1)}, 2, width);
    EXPECT_EQ(none.RadiusX, 0);
}

TEST(DomedSurfaceKernel, TheFadeWidthFollowsTheSmallerRadius) {
    struct {
        float radius, width;
    } rows[] = {{0.5f, 0.2f}, {1, 0.2f},  {1.5f, 0.3f}, {4, 0.5f}, {10, 0.8f},
                {15, 1.3f},   {20, 1.3f}, {40, 2.0f},   {60, 3.0f}};
    for (const auto& r : rows) {
        EXPECT_FLOAT_EQ(DomeFadeWidth(r.radius, 100), r.width) << r.radius;
        EXPECT_FLOAT_EQ(DomeFadeWidth(100, r.radius), r.width) << r.radius;
    }
}

TEST(DomedSurfaceKernel, TheEdgeDistanceCountsPlainLinesAndTheirEnds) {
    const std::vector<TVectorRecord> r = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0),
                                          Rec(OpLine3D, 10, 10, 2)};
    // Beside the op 10 segment; beyond its end the end point; the op 12 segment does not count.
    EXPECT_NEAR(DomeEdgeDistanceSq(r, 5, 3, 1e9), 9, 1e-5);
    EXPECT_NEAR(DomeEdgeDistanceSq(r, 13, 4, 1e9), 25, 1e-5);
    EXPECT_NEAR(DomeEdgeDistanceSq(r, 9, 8, 1e9), 64, 1e-4);
    EXPECT_EQ(DomeEdgeDistanceSq(r, 5, 30, 16), 16);
}

// A 0.5 mm grid over (0, 0) .. (40, 40) with Z steps of 0.01 mm, a circle of radius 10 about
// (20, 20), and the dome fitted to it.
struct TDomeCase {
    std::vector<TVectorRecord> Contour = EllipseContour(20, 20, 10, 10);
    TDomeSettings Settings;
    TGeneratorGrid Grid = EmptyGeneratorGrid(81, 81, 0.5f, 0, 0, 0.01f);

    explicit TDomeCase(float height = 2) {
        float width = 0;
        Settings.Shape = FitDomeToContours(Contour, height, width);
        Settings.Width = width;
        Settings.Transition = 1;
        Settings.BaseHeight = 0.3f;
    }
    TGeneratorInputError Run(int threads = 1) {
        std::vector<TVectorRecord> records = Contour;
        TExtentsPairH2R bounds{};
        GetRecordListBounds(records.data(), int32_t(records.size()), bounds);
        return RasterizeDomedSurfaceGrid(Grid, records, bounds, Settings, NoProgress(), threads);
    }
    double X(int32_t c) const { return double(c) * 0.5; }
    // The scan line of a row lies a tenth of a row above it.
    double Y(int32_t r) const { return double(r) * 0.5 + 0.05; }
    int16_t At(int32_t r, int32_t c) const { return Grid.Cells[size_t(r) * 81 + size_t(c)]; }
};

TEST(DomedSurfaceKernel, TheGridHoldsTheFadedDomeAboveTheBaseInsideTheCircleOnly) {
    TDomeCase t;
    ASSERT_EQ(t.Run(), TGeneratorInputError::None);
    const double fadeWidth = t.Settings.Width;
    auto dome = [&](int32_t r, int32_t c) {
        return RoundHalfEven((DomeHeightAt(t.Settings.Shape, t.X(c), t.Y(r)) + 0.3) / 0.01);
    };
    int inside = 0;
    for (int32_t r = 0; r < 81; ++r)
        for (int32_t c = 0; c < 81; ++c) {
            const double rho = std::hypot(t.X(c) - 20, t.Y(r) - 20);
            const int16_t v = t.At(r, c);
            if (rho > 10.3) {
                EXPECT_EQ(v, E) << r << " " << c;
                continue;
            }
            if (rho > 9.7) continue; // the columns nearest to the crossings
            ++inside;
            ASSERT_NE(v, E) << r << " " << c;
            EXPECT_GE(v, 30); // at least the base
            if (c % 2 == 1 && rho < 9) {
                // Left out and filled in along the row: between its neighbours.
                const int16_t a = t.At(r, c - 1), b = t.At(r, c + 1);
                EXPECT_GE(v, std::min(a, b)) << r << " " << c;
                EXPECT_LE(v, std::max(a, b)) << r << " " << c;
            } else if (c % 2 == 0) {
                // Computed: away from the fade band the dome itself; within it the straight fade
                // lowers it towards the edge.
                if (10 - rho > fadeWidth + 0.1)
                    EXPECT_EQ(v, dome(r, c)) << r << " " << c;
                else
                    EXPECT_LE(v, dome(r, c)) << r << " " << c;
            }
        }
    EXPECT_GT(inside, 1000);
    // The top stands at the centre at A + base.
    EXPECT_NEAR(t.At(40, 40), (2 + 0.3) / 0.01, 1);
    // Along the middle row the heights fall from the centre out to the edge.
    for (int32_t c = 41; c < 58; ++c) EXPECT_LE(t.At(40, c), t.At(40, c - 1)) << c;
    for (int32_t c = 39; c > 22; --c) EXPECT_LE(t.At(40, c), t.At(40, c + 1)) << c;
}

TEST(DomedSurfaceKernel, PointsBeyondTheFootGetTheBaseHeightOnly) {
    TDomeCase t;
    // The dome shrunk to a foot of radius 5 inside the circle of radius 10.
    t.Settings.Shape.RadiusX = t.Settings.Shape.RadiusY = 7.25f; // (25 + 4) / 4
    ASSERT_EQ(t.Run(), TGeneratorInputError::None);
    for (int32_t r = 0; r < 81; ++r)
        for (int32_t c = 0; c < 81; ++c) {
            const double rho = std::hypot(t.X(c) - 20, t.Y(r) - 20);
            if (rho > 5.5 && rho < 9.5) EXPECT_EQ(t.At(r, c), 30) << r << " " << c;
        }
    EXPECT_NEAR(t.At(40, 40), 230, 1);
}

TEST(DomedSurfaceKernel, AFadeWiderThanTheContourLowersTheWholeDome) {
    TDomeCase narrow, wide;
    wide.Settings.Width = 40;
    ASSERT_EQ(narrow.Run(), TGeneratorInputError::None);
    ASSERT_EQ(wide.Run(), TGeneratorInputError::None);
    // The straight fade at 10 mm of 40 is a quarter: the top is a quarter of the dome.
    EXPECT_NEAR(wide.At(40, 40), (0.25 * 2 + 0.3) / 0.01, 2);
    for (int32_t r = 25; r < 56; ++r)
        for (int32_t c = 25; c < 56; ++c)
            if (narrow.At(r, c) > 31) EXPECT_LT(wide.At(r, c), narrow.At(r, c)) << r << " " << c;
}

TEST(DomedSurfaceKernel, HeightsStopAtTheGridRange) {
    TDomeCase t;
    t.Settings.BaseHeight = 1000; // 100,000 steps of 0.01 mm
    ASSERT_EQ(t.Run(), TGeneratorInputError::None);
    EXPECT_EQ(t.At(40, 40), 32767);
    EXPECT_EQ(t.At(40, 25), 32767);
    TDomeCase low;
    low.Settings.BaseHeight = -1000;
    ASSERT_EQ(low.Run(), TGeneratorInputError::None);
    EXPECT_EQ(low.At(40, 40), -32766);
}

TEST(DomedSurfaceKernel, AnyNumberOfThreadsGivesTheSameGrid) {
    TDomeCase one, four;
    ASSERT_EQ(one.Run(1), TGeneratorInputError::None);
    ASSERT_EQ(four.Run(4), TGeneratorInputError::None);
    EXPECT_EQ(one.Grid.Cells, four.Grid.Cells);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
