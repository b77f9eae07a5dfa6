// The edge plane's kernel: with every value 0 it sets exactly the inside of the contours to 0
// (every grid point judged against the even-odd rule of the contours), the plane at its rounded
// height, the plane outside the contours up to the work area with the holes filled again, no
// plane from fewer than four records, a full selection with its frame, a cancel, and the edge
// swept along the contours against the profile at each point's distance from them.
#include "relief/generators/EdgePlane.h"

#include "platform/Rounding.h"
#include "relief/core/ReliefCombine.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.01f;

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch, float x0, float y0) {
    return EmptyGeneratorGrid(rows, columns, pitch, x0, y0, kZStep);
}

// An outline (a square with a slanted top) with a square hole, and a triangle inside the hole.
std::vector<TVectorRecord> OutlineHoleIsland() {
    return {Rec(OpMove, 0, 0), Rec(OpLine, 12, 0), Rec(OpLine, 12, 9), Rec(OpLine, 0, 12),
            Rec(OpLine, 0, 0), Rec(OpMove, 3, 3),  Rec(OpLine, 9, 3),  Rec(OpLine, 9, 8),
            Rec(OpLine, 3, 8), Rec(OpLine, 3, 3),  Rec(OpMove, 4, 4),  Rec(OpLine, 8, 4),
            Rec(OpLine, 6, 7), Rec(OpLine, 4, 4)};
}

// The even-odd rule of the contours at a point, and the distance to the nearest edge.
bool InsideEvenOdd(const std::vector<TVectorRecord>& r, double x, double y) {
    bool in = false;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
        if ((ay > y) != (by > y) && x < ax + (y - ay) / (by - ay) * (bx - ax)) in = !in;
    }
    return in;
}

double EdgeDistance(const std::vector<TVectorRecord>& r, double x, double y) {
    double best = 1e18;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        const double ax = r[i - 1].X, ay = r[i - 1].Y, dx = r[i].X - ax, dy = r[i].Y - ay;
        const double t =
            std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

struct TRun {
    TGeneratorGrid Grid;
    TGeneratorInputError Error;
};

TRun Plane(const std::vector<TVectorRecord>& records, const TEdgePlaneSettings& s,
           TGeneratorGrid grid, const TAreaRect& workArea = {}) {
    TExtentsPairH2R bounds{};
    std::vector<TVectorRecord> list = records;
    GetRecordListBounds(list.data(), int32_t(list.size()), bounds);
    TProfileCurve none;
    TNoProgress progress;
    const TGeneratorInputError e =
        RasterizeEdgePlaneGrid(grid, list, bounds, workArea, none, s, progress);
    return {std::move(grid), e};
}

// Each grid point, at the height of its scan line (a tenth of a row above the row), is judged by
// the even-odd rule where it lies further than half a column from every edge (a span covers the
// columns nearest to its ends); inside holds the value, outside stays empty. Returns how many
// points were judged.
int32_t CheckFill(const TGeneratorGrid& g, const std::vector<TVectorRecord>& contours,
                  int16_t value, bool outside, const TAreaRect& frame = {}) {
    const TReliefHeader& h = g.Header;
    int32_t judged = 0;
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const double x = h.OriginX + k * h.PitchX, y = h.OriginY + (i + 0.1) * h.PitchY;
            if (EdgeDistance(contours, x, y) <= 0.5 * h.PitchX + 1e-3) continue;
            bool want = InsideEvenOdd(contours, x, y);
            if (outside) {
                const double fx = std::fabs(x - frame.lowerLeft.X),
                             gx = std::fabs(x - frame.upperRight.X);
                const double fy = std::fabs(y - frame.lowerLeft.Y),
                             gy = std::fabs(y - frame.upperRight.Y);
                if (std::min({fx, gx, fy, gy}) <= 0.5 * h.PitchX + 1e-3) continue;
                const bool inFrame = x > frame.lowerLeft.X && x < frame.upperRight.X &&
                                     y > frame.lowerLeft.Y && y < frame.upperRight.Y;
                want = inFrame && !want;
            }
            ++judged;
            EXPECT_EQ(g.Row(i)[k], want ? value : E) << "x " << x << " y " << y;
        }
    return judged;
}

TEST(EdgePlane, EveryValueZeroSetsExactlyTheInsideToZero) {
    const std::vector<TVectorRecord> c = OutlineHoleIsland();
    const TRun r = Plane(c, TEdgePlaneSettings{}, EmptyGrid(64, 64, 0.25f, -2.05f, -2.05f));
    ASSERT_EQ(r.Error, TGeneratorInputError::None);
    EXPECT_GT(CheckFill(r.Grid, c, 0, false), 2500);
    // Nothing but 0 and empty anywhere, and both the outline's ring and the island are set.
    for (int16_t v : r.Grid.Cells) ASSERT_TRUE(v == 0 || v == E) << v;
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 1.5f))[14], 0); // the ring, x = 1.45
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 5.0f))[32], 0); // the island, x = 5.95
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 7.5f))[36], E); // the hole, x = 6.95
}

struct TPlaneCase {
    const char* Name;
    float Height;
};

// The plane's value is round(height / Z step) with halves to the even neighbour.
TEST(EdgePlane, ThePlaneLiesAtItsRoundedHeightInside) {
    const TPlaneCase cases[] = {
        {"whole", 1.0f}, {"half down", 0.125f}, {"half up", 0.135f}, {"low", 0.004f}};
    const std::vector<TVectorRecord> c = OutlineHoleIsland();
    for (const TPlaneCase& pc : cases) {
        SCOPED_TRACE(pc.Name);
        TEdgePlaneSettings s;
        s.PlaneHeight = pc.Height;
        const TRun r = Plane(c, s, EmptyGrid(64, 64, 0.25f, -2.05f, -2.05f));
        const int16_t want = int16_t(RoundHalfEven(double(pc.Height) / kZStep));
        EXPECT_EQ(EdgePlaneValue(r.Grid.Header, pc.Height), want);
        EXPECT_GT(CheckFill(r.Grid, c, want, false), 2500);
    }
    // Exact halves with a Z step of 0.25 mm.
    TGeneratorGrid g = EmptyGrid(2, 2, 1, 0, 0);
    g.Header.ZStep = 0.25f;
    EXPECT_EQ(EdgePlaneValue(g.Header, 0.125f), 0);
    EXPECT_EQ(EdgePlaneValue(g.Header, 0.375f), 2);
    EXPECT_EQ(EdgePlaneValue(g.Header, 0.625f), 2);
    EXPECT_EQ(EdgePlaneValue(g.Header, 1e6f), 32767);
    EXPECT_EQ(EdgePlaneValue(g.Header, -1e6f), -32766); // never the empty mark
}

// Outside: the frame of the contours' bounds and the work area (one row higher at the top) is
// one more contour: the plane lies between it and the outline, the outline's inside is free, the
// hole (an island of the outside in the outline) carries the plane again and the triangle in the
// hole is free once more.
TEST(EdgePlane, OutsideThePlaneReachesTheWorkAreaAndFillsTheIslands) {
    const std::vector<TVectorRecord> c = OutlineHoleIsland();
    const TAreaRect work{{0, -1.0f, -1.5f}, {0, 14.0f, 13.0f}};
    const float pitch = 0.25f;
    TEdgePlaneSettings s;
    s.Outside = 1;
    s.PlaneHeight = 2;
    const TRun r = Plane(c, s, EmptyGrid(80, 80, pitch, -3.05f, -3.05f), work);
    ASSERT_EQ(r.Error, TGeneratorInputError::None);
    TAreaRect frame = work;
    frame.upperRight.Y += pitch;
    EXPECT_GT(CheckFill(r.Grid, c, 200, true, frame), 3500);
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 5.0f))[36], E);    // the triangle, x = 5.95
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 7.5f))[40], 200);  // the hole, x = 6.95
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 1.5f))[18], E);    // the outline, x = 1.45
    EXPECT_EQ(r.Grid.Row(SelectGridRow(r.Grid, 12.9f))[20], 200); // above the slanted top
    // Contours beyond the work area widen the frame to them.
    const TAreaRect small{{0, 2.0f, 2.0f}, {0, 5.0f, 5.0f}};
    const TRun wide = Plane(c, s, EmptyGrid(80, 80, pitch, -3.05f, -3.05f), small);
    TAreaRect around{{0, -0.01f, -0.01f}, {0, 12.01f, 12.01f}};
    EXPECT_GT(CheckFill(wide.Grid, c, 200, true, around), 1500);
}

TEST(EdgePlane, FewerThanFourRecordsMakeNoPlane) {
    const std::vector<TVectorRecord> c = {Rec(OpMove, 0, 0), Rec(OpLine, 8, 0), Rec(OpLine, 0, 8)};
    TEdgePlaneSettings s;
    s.PlaneHeight = 1;
    s.Outside = 1;
    const TRun r =
        Plane(c, s, EmptyGrid(40, 40, 0.25f, -1.05f, -1.05f), TAreaRect{{0, -1, -1}, {0, 9, 9}});
    EXPECT_EQ(r.Error, TGeneratorInputError::None);
    EXPECT_TRUE(
        std::all_of(r.Grid.Cells.begin(), r.Grid.Cells.end(), [](int16_t v) { return v == E; }));
}

// A selection of the largest size still gets its frame: the five frame records go into a list
// of their own, so the plane lies round the contour up to the work area.
TEST(EdgePlane, AFullSelectionWithTheOutsideSwitchGetsItsWholeFrame) {
    std::vector<TVectorRecord> circle;
    circle.reserve(size_t(kGeneratorRecordCap));
    const int32_t n = kGeneratorRecordCap - 1;
    for (int32_t i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * (i % n) / n;
        circle.push_back(
            Rec(i == 0 ? OpMove : OpLine, float(5 + 3 * std::cos(a)), float(5 + 3 * std::sin(a))));
    }
    ASSERT_EQ(circle.size(), size_t(kGeneratorRecordCap));
    TEdgePlaneSettings s;
    s.Outside = 1;
    s.PlaneHeight = 0.5f;
    const TAreaRect work{{0, 0, 0}, {0, 10, 10}};
    const TRun r = Plane(circle, s, EmptyGrid(12, 12, 1, -0.55f, -0.55f), work);
    ASSERT_EQ(r.Error, TGeneratorInputError::None);
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t k = 0; k < 12; ++k) {
            const double x = -0.55 + k, y = -0.55 + i + 0.1;
            const double d = std::hypot(x - 5, y - 5);
            const bool inFrame = x > 0 && x < 10 && y > 0 && y < 11;
            if (std::fabs(d - 3) < 0.6 || !inFrame) continue;
            EXPECT_EQ(r.Grid.Row(i)[k], d > 3 ? 50 : E) << x << " " << y;
        }
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t steps) : Left(steps) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override { --Left; }
    bool Cancelled() override { return Left <= 0; }
    int32_t Left;
};

TEST(EdgePlane, ACancelStopsTheFill) {
    std::vector<TVectorRecord> c = OutlineHoleIsland();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(c.data(), int32_t(c.size()), bounds);
    TGeneratorGrid g = EmptyGrid(64, 64, 0.25f, -2.05f, -2.05f);
    TCancelAfter cancel(5);
    TProfileCurve none;
    EXPECT_EQ(RasterizeEdgePlaneGrid(g, c, bounds, {}, none, TEdgePlaneSettings{}, cancel),
              TGeneratorInputError::Cancelled);
}

// ---- The edge -----------------------------------------------------------------------------------

// A falling edge profile: 1 mm at the contour, down to 0 at 1 mm from it.
TProfileCurve FallingEdge() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 1}, {5, 1, 0}}, c);
    return c;
}

// The edge swept along the contours (round caps at the ends and corners) with the plane inside:
// every grid point within the profile's length of a contour holds the higher of the plane and
// the profile's height at its distance from the contours (the caps' rows lie a tenth of a row
// up); further away the plane alone inside,
// nothing outside.
TEST(EdgePlane, TheEdgeIsTheProfileAtEachPointsDistanceFromTheContours) {
    const std::vector<TVectorRecord> c = {Rec(OpMove, 2, 2), Rec(OpLine, 10, 2), Rec(OpLine, 10, 8),
                                          Rec(OpLine, 2, 8), Rec(OpLine, 2, 2)};
    const TProfileCurve edge = FallingEdge();
    ASSERT_FLOAT_EQ(edge.Length, 1);
    TEdgePlaneSettings s;
    s.Edge = 1;
    s.PlaneHeight = 0.3f;
    TExtentsPairH2R bounds{};
    std::vector<TVectorRecord> list = c;
    GetRecordListBounds(list.data(), int32_t(list.size()), bounds);
    TGeneratorGrid g = EmptyGrid(48, 56, 0.25f, -0.05f, -0.05f);
    TNoProgress none;
    ASSERT_EQ(RasterizeEdgePlaneGrid(g, list, bounds, {}, edge, s, none),
              TGeneratorInputError::None);
    int32_t onEdge = 0;
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const double x = -0.05 + k * 0.25, y = -0.05 + i * 0.25;
            const double d = EdgeDistance(c, x, y);
            const bool inside = x > 2 && x < 10 && y > 2 && y < 8;
            const int16_t v = g.Row(i)[k];
            if (d < 0.98) {
                ++onEdge;
                // The caps scan a tenth of a row above the row: the height may be the one of a
                // point that much nearer or further.
                auto want = [&](double at) {
                    return std::max(inside ? 0.3 : -1.0, 1 - at) / kZStep;
                };
                const double a = want(std::max(d - 0.03, 0.0)), b = want(d + 0.03);
                EXPECT_GE(v, std::min(a, b) - 1) << x << " " << y;
                EXPECT_LE(v, std::max(a, b) + 1) << x << " " << y;
            } else if (d > 1.02) {
                // Beyond the profile's length the band's edge columns (half a column out) hold
                // its end height, 0.
                const bool band = d < 1 + 0.5 * 0.25 + 0.03;
                if (inside)
                    EXPECT_EQ(v, 30) << x << " " << y;
                else if (band)
                    EXPECT_TRUE(v == E || v == 0) << x << " " << y << " " << v;
                else
                    EXPECT_EQ(v, E) << x << " " << y;
            }
        }
    EXPECT_GT(onEdge, 800);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
