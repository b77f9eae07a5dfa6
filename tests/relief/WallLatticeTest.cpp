// The wall and the lattice in their contours: every point written lies inside the contours, at
// the profile's height over its distance from the nearest joint (wall) or bar (lattice, raised by
// the bar's height there), every point inside near a joint or bar is written, and nothing lies
// farther from the pattern than the profile reaches. The joints and bars are laid out here from
// the pattern's own rules: bed joints from the top of the contours down by the row height, head
// joints a brick apart shifted by half a brick on every second row; bars a spacing apart over
// the bounds widened by the bar width.
#include "relief/generators/WallLattice.h"

#include "platform/Geometry.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;
constexpr const char* kLines = "PATTERN.TMP";
// A fill takes the columns nearest to its crossings; a sweep's height may be that of a point a
// tenth of a pitch away.
constexpr double kEdge = 0.08, kSweep = 0.02;

// A ridge: height 0.5 - distance over 0.5 mm.
TProfileCurve Ridge() {
    TProfileCurve p = RisingProfile(0.5f);
    for (float& v : p.Samples) v = 0.5f - v;
    p.EndHeight = 0.001f;
    return p;
}

// A circle of radius r about (cx, cy) in 72 segments, and its bounds.
std::vector<TVectorRecord> Circle(float cx, float cy, float r) {
    std::vector<TVectorRecord> c;
    for (int k = 0; k <= 72; ++k) {
        const double a = 2 * std::numbers::pi * k / 72;
        c.push_back({k == 0 ? OpMove : OpLine, float(cx + r * std::cos(a)),
                     float(cy + r * std::sin(a)), 0});
    }
    return c;
}
TExtentsPairH2R Bounds(const std::vector<TVectorRecord>& r) {
    TExtentsPairH2R b{{OpExtentsMin, 1e9f, 1e9f}, {OpExtentsMax, -1e9f, -1e9f}};
    for (const TVectorRecord& x : r) {
        b.Min.X = std::min(+b.Min.X, +x.X), b.Min.Y = std::min(+b.Min.Y, +x.Y);
        b.Max.X = std::max(+b.Max.X, +x.X), b.Max.Y = std::max(+b.Max.Y, +x.Y);
    }
    return b;
}

struct TPoint {
    double X, Y;
    int16_t Value;
};
// Every point of the grid with its place.
std::vector<TPoint> Points(const TGeneratorGrid& g) {
    std::vector<TPoint> p;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c)
            p.push_back({g.Header.OriginX + c * double(g.Header.PitchX),
                         g.Header.OriginY + r * double(g.Header.PitchY), g.Row(r)[c]});
    return p;
}

class WallLatticeTest : public VecTest {};

TEST_F(WallLatticeTest, TheWallsJointsLieInsideItsContourOnly) {
    // A circle of radius 8 about the origin: bounds -8 .. 8.
    const std::vector<TVectorRecord> circle = Circle(0, 0, 8);
    const TExtentsPairH2R b = Bounds(circle);
    TGeneratorGrid g = EmptyGeneratorGrid(241, 241, 0.1f, -12, -12, kZStep);
    TWallSettings s;
    s.BrickLength = 4, s.RowHeight = 3, s.BaseHeight = 0.2f;
    TNoProgress none;
    ASSERT_EQ(RasterizeWallGrid(circle, b, s, Ridge(), kLines, g, none),
              TGeneratorInputError::None);
    // The joints: bed joints at the top and every 3 mm down, each row's head joints every 4 mm
    // from the left (2 mm further on every second row) down to the next bed joint.
    std::vector<TVectorRecord> joints;
    bool shift = false;
    for (double y = b.Max.Y; y >= b.Min.Y; y -= 3, shift = !shift) {
        joints.push_back({OpMove, b.Min.X, float(y), 0});
        joints.push_back({OpLine, b.Max.X, float(y), 0});
        for (double x = b.Min.X + (shift ? 2 : 0); x <= b.Max.X + 1e-4; x += 4) {
            joints.push_back({OpMove, float(x), float(y), 0});
            joints.push_back({OpLine, float(x), float(y - 3), 0});
        }
    }
    int onJoints = 0;
    for (const TPoint& p : Points(g)) {
        const bool inside = PointInsideClosedPath(circle.data(), int32_t(circle.size()), p.X, p.Y);
        const double edge = SegmentDistance(circle, p.X, p.Y);
        const double d = SegmentDistance(joints, p.X, p.Y);
        if (p.Value != kEmptyReliefHeight) {
            ASSERT_TRUE(inside || edge < kEdge) << p.X << " " << p.Y;
            ASSERT_LT(d, 0.5 + kEdge) << p.X << " " << p.Y;
            if (d < 0.45) EXPECT_NEAR(p.Value * kZStep, 0.2 + 0.5 - d, kSweep) << p.X << " " << p.Y;
        } else if (inside && edge > kEdge && d < 0.45) {
            ADD_FAILURE() << "not written: " << p.X << " " << p.Y;
        }
        onJoints += p.Value != kEmptyReliefHeight && d < 0.05;
    }
    EXPECT_GT(onJoints, 500);
}

TEST_F(WallLatticeTest, TheLatticesBarsLieInsideItsContoursOnly) {
    // Two circles side by side: one contour set with a bounding box from (-9, -4) to (9, 4).
    std::vector<TVectorRecord> contours = Circle(-5, 0, 4);
    for (const TVectorRecord& r : Circle(5, 0, 4)) contours.push_back(r);
    const TExtentsPairH2R b = Bounds(contours);
    TGeneratorGrid g = EmptyGeneratorGrid(121, 221, 0.1f, -11, -6, kZStep);
    TLatticeSettings s;
    s.Spacing = 2.5f, s.CrossingLift = 0.75f, s.BarWidth = 0.5f, s.BaseHeight = 0.1f;
    s.RoundEnds = true;
    TNoProgress none;
    ASSERT_EQ(RasterizeLatticeGrid(contours, b, s, Ridge(), kLines, g, none),
              TGeneratorInputError::None);
    // The bars: rows down from the top and columns right from the left of the bounds widened by
    // the bar width, a spacing apart. A row runs from half a bar width inside the left edge to
    // half a bar width past its last crossing (the last spacing step before the right edge plus
    // half a bar width); a column likewise from the top down.
    const double x0 = b.Min.X - 0.5, x1 = b.Max.X + 0.5, y0 = b.Min.Y - 0.5, y1 = b.Max.Y + 0.5;
    const double rowEnd = x0 + 2.5 * std::floor((x1 + 0.25 - x0) / 2.5) + 0.25;
    const double columnEnd = y1 - 2.5 * std::floor((y1 - (y0 - 0.25)) / 2.5) - 0.25;
    std::vector<TVectorRecord> bars;
    for (double y = y1 - 2.5; y > y0; y -= 2.5) {
        bars.push_back({OpMove, float(x0 + 0.25), float(y), 0});
        bars.push_back({OpLine, float(rowEnd), float(y), 0});
    }
    for (double x = x0 + 2.5; x < x1; x += 2.5) {
        bars.push_back({OpMove, float(x), float(y1 - 0.25), 0});
        bars.push_back({OpLine, float(x), float(columnEnd), 0});
    }
    auto inside = [&](double x, double y) {
        return std::hypot(x + 5, y) < 4 || std::hypot(x - 5, y) < 4;
    };
    int written = 0;
    for (const TPoint& p : Points(g)) {
        const double edge = std::min(std::fabs(std::hypot(p.X + 5, p.Y) - 4),
                                     std::fabs(std::hypot(p.X - 5, p.Y) - 4));
        const double d = SegmentDistance(bars, p.X, p.Y);
        if (p.Value != kEmptyReliefHeight) {
            ++written;
            ASSERT_TRUE(inside(p.X, p.Y) || edge < kEdge) << p.X << " " << p.Y;
            ASSERT_LT(d, 0.5 + kEdge) << p.X << " " << p.Y;
            // On a bar at its own height (0 .. the lift) above the base.
            EXPECT_GE(p.Value * kZStep, 0.1 + 0.5 - d - kSweep) << p.X << " " << p.Y;
            EXPECT_LE(p.Value * kZStep, 0.1 + 0.75 + 0.5 + kSweep) << p.X << " " << p.Y;
        } else if (inside(p.X, p.Y) && edge > kEdge && d < 0.45) {
            ADD_FAILURE() << "not written: " << p.X << " " << p.Y;
        }
    }
    EXPECT_GT(written, 1000);
    // At every crossing one bar passes over the other: the crossing stands at the lift above the
    // ridge. Halfway between two crossings a row has risen or fallen halfway.
    auto heightAt = [&](double x, double y) {
        const int32_t c = int32_t(std::lround((x + 11) / 0.1));
        const int32_t r = int32_t(std::lround((y + 6) / 0.1));
        return g.Row(r)[c] * kZStep;
    };
    auto wellInside = [&](double x, double y) {
        return std::hypot(x + 5, y) < 3.4 || std::hypot(x - 5, y) < 3.4;
    };
    int crossings = 0, halfways = 0;
    for (double y = y1 - 2.5; y > y0; y -= 2.5)
        for (double x = x0 + 2.5; x < x1; x += 2.5) {
            if (wellInside(x, y)) {
                ++crossings;
                EXPECT_NEAR(heightAt(x, y), 0.1 + 0.5 + 0.75, 0.03) << x << " " << y;
            }
            if (wellInside(x + 1.25, y)) {
                ++halfways;
                EXPECT_NEAR(heightAt(x + 1.25, y), 0.1 + 0.5 + 0.375, 0.03) << x + 1.25 << " " << y;
            }
        }
    EXPECT_GT(crossings, 4);
    EXPECT_GT(halfways, 4);
}

TEST_F(WallLatticeTest, ATurnedWallStaysInItsContour) {
    // A square of side 10, the wall turned by 30 degrees: nothing outside the square.
    const std::vector<TVectorRecord> square = {{OpMove, 0, 0, 0},
                                               {OpLine, 10, 0, 0},
                                               {OpLine, 10, 10, 0},
                                               {OpLine, 0, 10, 0},
                                               {OpLine, 0, 0, 0}};
    TGeneratorGrid g = EmptyGeneratorGrid(161, 161, 0.1f, -3, -3, kZStep);
    TWallSettings s;
    s.BrickLength = 3, s.RowHeight = 2, s.Angle = 30;
    TNoProgress none;
    ASSERT_EQ(RasterizeWallGrid(square, Bounds(square), s, Ridge(), kLines, g, none),
              TGeneratorInputError::None);
    int written = 0;
    for (const TPoint& p : Points(g)) {
        if (p.Value == kEmptyReliefHeight) continue;
        ++written;
        ASSERT_TRUE(p.X > -kEdge && p.X < 10 + kEdge && p.Y > -kEdge && p.Y < 10 + kEdge)
            << p.X << " " << p.Y;
    }
    // Every corner of the square is covered by joints running across it.
    EXPECT_GT(written, 2000);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
