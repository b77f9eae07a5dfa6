// The ornament elements: the 34 motifs against their table (paths, reach, closed outlines, dots,
// ellipses), the turn and scale of records, motifs swept with a profile (a stroke, a profile dome
// at scale 0, empty kinds), and the round elements measured in the grid (the boss, the petals of
// the flowers, the star) with the heights their profiles give.
#include "relief/generators/OrnamentElements.h"

#include "platform/Geometry.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/support/Reference.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;
constexpr double kRoot2 = std::numbers::sqrt2;
// The fills scan a tenth of a row above the rows and take the columns nearest to the crossings:
// a point within half a pitch and a tenth (0.1 mm grids) of an outline may be written, and a
// swept height may be that of a point a tenth of a pitch away, read from the sample below it.
constexpr double kEdgeTolerance = 0.06;
constexpr double kSweepTolerance = 0.015;
// The slope of the flowers and the star is read by the sample its distance falls in, and a
// sample spans 0.026 mm (s 6) to 0.035 mm (s 8) of distance.
constexpr double kSlopeTolerance = 0.03;

// The paths of a record list: each a move and the records up to the next move.
std::vector<std::vector<TVectorRecord>> Paths(const std::vector<TVectorRecord>& r) {
    std::vector<std::vector<TVectorRecord>> paths;
    for (const TVectorRecord& x : r) {
        if (x.Op == OpMove) paths.emplace_back();
        paths.back().push_back(x);
    }
    return paths;
}
bool IsDot(const std::vector<TVectorRecord>& p) {
    return p.size() == 2 && p[0].X == p[1].X && p[0].Y == p[1].Y;
}
bool IsClosed(const std::vector<TVectorRecord>& p) {
    return p.size() > 3 && std::hypot(p.front().X - p.back().X, p.front().Y - p.back().Y) < 1e-4;
}

int16_t ValueAt(const TGeneratorGrid& g, float x, float y) {
    const int32_t c = int32_t(std::lround((x - g.Header.OriginX) / g.Header.PitchX));
    const int32_t r = int32_t(std::lround((y - g.Header.OriginY) / g.Header.PitchY));
    return g.Row(r)[c];
}
// A grid of 0.1 mm pitch over -15 .. 15 mm in both axes.
TGeneratorGrid ElementGrid() {
    return EmptyGeneratorGrid(301, 301, 0.1f, -15, -15, kZStep);
}

// ---- Motifs ----------------------------------------------------------------------------------

// Each motif against its table: the number of its paths (dots among them), whether its first path
// is closed, and how far it reaches from the centre in X and in Y, in multiples of s.
TEST(OrnamentMotif, EveryKindHasThePathsAndReachOfItsTable) {
    struct {
        int16_t Kind;
        int Paths, Dots;
        bool Closed;
        double ReachX, ReachY;
    } const table[] = {
        {1, 1, 0, false, 1, 0},          {2, 1, 0, false, 0, 1},
        {3, 1, 0, false, 0.707, 0.707},  {4, 1, 0, false, 0.707, 0.707},
        {5, 2, 0, false, 1, 1},          {6, 2, 0, false, 0.707, 0.707},
        {7, 4, 0, false, 1, 1},          {8, 4, 0, false, 0.833, 0.833},
        {9, 8, 0, false, 0.75, 0.75},    {10, 12, 0, false, 0.833, 0.833},
        {11, 2, 0, false, 0.667, 0.667}, {12, 3, 0, false, 0.667, 0.667},
        {13, 1, 0, false, 0.667, 0.667}, {14, 1, 0, true, 0.667, 0.667},
        {15, 4, 0, false, 0.75, 0.75},   {16, 1, 0, false, 0.667, 0.667},
        {17, 1, 0, true, 0.667, 0.667},  {18, 1, 0, true, 0.667, 0.667},
        {19, 1, 0, true, 0.667, 0.667},  {20, 2, 1, true, 0.667, 0.667},
        {21, 2, 1, true, 0.667, 0.667},  {22, 2, 0, false, 0.667, 0.667},
        {23, 1, 0, true, 0.667, 0.667},  {24, 1, 0, true, 0.889, 0.8},
        {25, 1, 0, true, 1.414, 1.414},  {26, 1, 0, true, 1, 1},
        {27, 1, 0, true, 0.6, 0.6},      {28, 2, 1, true, 1.414, 1.414},
        {29, 2, 1, true, 1, 1},          {30, 2, 1, true, 0.6, 0.6},
        {31, 8, 8, false, 0.6, 0.6},     {32, 1, 0, false, 0.333, 0.667},
        {33, 2, 0, false, 0.667, 0.667}, {34, 3, 0, false, 0.75, 0.667},
    };
    constexpr float cx = 3, cy = -2, s = 5;
    for (const auto& t : table) {
        SCOPED_TRACE(t.Kind);
        const std::vector<TVectorRecord> m = BuildOrnamentMotif(t.Kind, cx, cy, s, s);
        const auto paths = Paths(m);
        ASSERT_EQ(int(paths.size()), t.Paths);
        EXPECT_EQ(int(std::count_if(paths.begin(), paths.end(), IsDot)), t.Dots);
        EXPECT_EQ(IsClosed(paths[0]), t.Closed);
        double reachX = 0, reachY = 0;
        for (const TVectorRecord& r : m) {
            EXPECT_EQ(float(r.Z), 0);
            EXPECT_TRUE(r.Op == OpMove || r.Op == OpLine);
            reachX = std::max(reachX, std::fabs(double(r.X) - cx) / s);
            reachY = std::max(reachY, std::fabs(double(r.Y) - cy) / s);
        }
        EXPECT_NEAR(reachX, t.ReachX, 0.002);
        EXPECT_NEAR(reachY, t.ReachY, 0.002);
    }
}

TEST(OrnamentMotif, KindsOutsideTheTableAreEmpty) {
    for (int16_t kind : {-1, 0, 35, 36, 1000})
        EXPECT_TRUE(BuildOrnamentMotif(kind, 0, 0, 5, 5).empty());
}

// Kind 7 at s = 10: four strokes through the centre, the horizontal and vertical of half-length
// 10, the diagonals 7.07 in each axis.
TEST(OrnamentMotif, TheEightRayedStarHasFourStrokesThroughTheCentre) {
    const auto paths = Paths(BuildOrnamentMotif(7, 1, 2, 10, 10));
    ASSERT_EQ(paths.size(), 4u);
    int straight = 0, diagonal = 0;
    for (const auto& p : paths) {
        ASSERT_EQ(p.size(), 2u);
        EXPECT_NEAR((p[0].X + p[1].X) / 2, 1, 1e-4);
        EXPECT_NEAR((p[0].Y + p[1].Y) / 2, 2, 1e-4);
        const double dx = std::fabs(p[1].X - p[0].X) / 2, dy = std::fabs(p[1].Y - p[0].Y) / 2;
        EXPECT_NEAR(std::hypot(dx, dy), 10, 1e-3);
        if (dx < 1e-4 || dy < 1e-4) ++straight;
        if (std::fabs(dx - 7.071) < 1e-3 && std::fabs(dy - 7.071) < 1e-3) ++diagonal;
    }
    EXPECT_EQ(straight, 2);
    EXPECT_EQ(diagonal, 2);
}

// Kind 24 at s = 5: a flat-topped hexagon, its side tips 4.44 from the centre and its top and
// bottom edges 4 from it; with a cell twice as high its Y reach doubles.
TEST(OrnamentMotif, TheHexagonIsFlatToppedAndScalesItsAxesApart) {
    for (const float h : {5.0f, 10.0f}) {
        const std::vector<TVectorRecord> m = BuildOrnamentMotif(24, 0, 0, 5, h);
        ASSERT_EQ(m.size(), 7u);
        int tips = 0, top = 0, bottom = 0;
        for (size_t i = 0; i + 1 < m.size(); ++i) {
            if (std::fabs(m[i].Y) < 1e-5 && std::fabs(std::fabs(m[i].X) - 4.444) < 2e-3) ++tips;
            if (std::fabs(m[i].Y - 0.8 * h) < 1e-4) ++top;
            if (std::fabs(m[i].Y + 0.8 * h) < 1e-4) ++bottom;
        }
        EXPECT_EQ(tips, 2);
        EXPECT_EQ(top, 2);
        EXPECT_EQ(bottom, 2);
    }
}

// The ellipses lie on their ellipse, X half-axis from the width and Y from the height, and the
// ring's dots all lie 0.6 s from the centre.
TEST(OrnamentMotif, EllipsesAndTheRingLieOnTheirCurves) {
    struct {
        int16_t Kind;
        double Half;
    } const ellipses[] = {{25, kRoot2}, {26, 1}, {27, 0.6}, {28, kRoot2}, {29, 1}, {30, 0.6}};
    for (const auto& e : ellipses) {
        SCOPED_TRACE(e.Kind);
        const auto paths = Paths(BuildOrnamentMotif(e.Kind, 1, 1, 4, 2));
        EXPECT_GE(paths[0].size(), 9u);
        for (const TVectorRecord& r : paths[0]) {
            const double u = (r.X - 1) / (e.Half * 4), v = (r.Y - 1) / (e.Half * 2);
            EXPECT_NEAR(u * u + v * v, 1, 1e-3);
        }
        if (paths.size() == 2)
            EXPECT_NEAR(std::hypot(paths[1][0].X - 1, paths[1][0].Y - 1), 0, 1e-6);
    }
    for (const auto& dot : Paths(BuildOrnamentMotif(31, 0, 0, 10, 10)))
        EXPECT_NEAR(std::hypot(dot[0].X, dot[0].Y), 6, 2e-3);
}

// ---- Turn and scale ----------------------------------------------------------------------------

TEST(RotateScaleRecords, TurnsAboutTheCentreThenScalesEachAxis) {
    const float cx = 2, cy = 1;
    struct {
        uint8_t Op;
        float X, Y;
        float Angle, ScaleX, ScaleY;
        float ToX, ToY;
    } const cases[] = {
        {OpMove, 3, 1, float(std::numbers::pi / 2), 2, 3, 2, 4},         // +X turns to +Y, 3 times
        {OpLine, 2, 3, float(std::numbers::pi / 2), 1, 1, 0, 1},         // straight up turns left
        {OpLine3D, 1, 1, float(std::numbers::pi), 1, 1, 3, 1},           // left turns right
        {OpPoint, 2, 0, float(-std::numbers::pi / 2), 0.5f, 1, 1.5f, 1}, // down turns left
        {OpLine, 2, 1, 1.0f, 5, 5, 2, 1},                                // the centre stays
        {OpLine, 4, 3, 0, 0, 0, 2, 1},                                   // scale 0: to the centre
    };
    for (const auto& c : cases) {
        std::vector<TVectorRecord> r = {{c.Op, c.X, c.Y, 7}};
        RotateScaleRecords(r, cx, cy, c.Angle, c.ScaleX, c.ScaleY);
        EXPECT_NEAR(r[0].X, c.ToX, 1e-5) << int(c.Op);
        EXPECT_NEAR(r[0].Y, c.ToY, 1e-5) << int(c.Op);
        EXPECT_EQ(float(r[0].Z), 7);
    }
    std::vector<TVectorRecord> arc = {{OpArc, 5, 5, 0}};
    RotateScaleRecords(arc, cx, cy, 1, 2, 2);
    EXPECT_EQ(float(arc[0].X), 5);
    EXPECT_EQ(float(arc[0].Y), 5);
}

// ---- Motifs swept
// --------------------------------------------------------------------------------

// A ridge profile: height 2 - distance over a reach of 2 mm.
TProfileCurve Ridge() {
    TProfileCurve p = RisingProfile(2);
    for (float& v : p.Samples) v = 2 - v;
    p.EndHeight = 0.001f;
    return p;
}

// Kind 1 turned a quarter turn and doubled: a vertical stroke of half-length 2 s, its ridge along
// it at the base height plus the profile's top, nothing farther from it than the profile reaches.
TEST(SweepOrnamentMotif, AStrokeTurnedAndScaledCarriesTheProfile) {
    TGeneratorGrid g = ElementGrid();
    TNoProgress none;
    TOrnamentPlacement at;
    at.X = 1, at.Y = -1, at.Size = 4, at.Rotation = float(std::numbers::pi / 2), at.Scale = 2,
    at.BaseHeight = 0.5f;
    ASSERT_EQ(SweepOrnamentMotif(1, Ridge(), at, g, none), TOrnamentEnd::Done);
    const std::vector<TVectorRecord> stroke = {{OpMove, 1, -9, 0}, {OpLine, 1, 7, 0}};
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    for (const TWrittenCell& c : cells) {
        const double d = SegmentDistance(stroke, c.X, c.Y);
        ASSERT_LE(d, 2.0 + 0.08) << c.X << " " << c.Y;
        if (d < 1.9)
            EXPECT_NEAR(c.Value * kZStep, 0.5 + 2 - d, kSweepTolerance) << c.X << " " << c.Y;
    }
    EXPECT_NEAR(ValueAt(g, 1, 6.9f) * kZStep, 2.5, 0.01);
    EXPECT_NEAR(ValueAt(g, 1, -8.9f) * kZStep, 2.5, 0.01);
}

// Scale 0 puts every point of the motif on the centre: one dome of the profile turned around it.
TEST(SweepOrnamentMotif, ScaleZeroMakesOneProfileDomeAtTheCentre) {
    TGeneratorGrid g = ElementGrid();
    TNoProgress none;
    TOrnamentPlacement at;
    at.X = 2, at.Y = 3, at.Size = 5, at.Scale = 0;
    ASSERT_EQ(SweepOrnamentMotif(18, Ridge(), at, g, none), TOrnamentEnd::Done);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    for (const TWrittenCell& c : cells) {
        const double d = std::hypot(c.X - 2, c.Y - 3);
        ASSERT_LE(d, 2.0 + 0.01);
        EXPECT_NEAR(c.Value * kZStep, 2 - d, kSweepTolerance);
    }
    EXPECT_NEAR(ValueAt(g, 2, 3) * kZStep, 2, kSweepTolerance);
}

TEST(SweepOrnamentMotif, EmptyKindsTinySizesAndEmptyProfilesDrawNothing) {
    TNoProgress none;
    TOrnamentPlacement at;
    for (int16_t kind : {0, 35}) {
        TGeneratorGrid g = ElementGrid();
        EXPECT_EQ(SweepOrnamentMotif(kind, Ridge(), at, g, none), TOrnamentEnd::Done);
        EXPECT_TRUE(WrittenCells(g).empty()) << kind;
    }
    TGeneratorGrid g = ElementGrid();
    at.Size = 0.009f;
    SweepOrnamentMotif(1, Ridge(), at, g, none);
    at.Size = 5;
    SweepOrnamentMotif(1, TProfileCurve{}, at, g, none);
    EXPECT_TRUE(WrittenCells(g).empty());
}

// ---- Round elements
// ------------------------------------------------------------------------------

// The height of the 30-degree slope at a distance from the contour.
double Slope(double d) {
    return d * std::tan(std::numbers::pi / 6);
}

// Kind 1 with fx 2, fy 1 and s 3: an ellipsoid dome of half-axes 6 and 3, 2.999 high over the
// base, its axes along X and Y whatever the rotation.
TEST(RoundElement, TheDomeIsAnEllipsoidCapAlongTheAxes) {
    TGeneratorGrid g = ElementGrid();
    TNoProgress none;
    TOrnamentPlacement at;
    at.X = 1, at.Y = -2, at.Size = 3, at.Rotation = 0.7f, at.BaseHeight = 0.5f;
    ASSERT_EQ(RasterizeRoundElement(1, at, 2, 1, g, none), TOrnamentEnd::Done);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    for (const TWrittenCell& c : cells) {
        const double u = (c.X - 1) / 6, v = (c.Y + 2) / 3;
        ASSERT_LE(u * u + v * v, 1 + 1e-4) << c.X << " " << c.Y;
        // On the sphere of radius 3 squeezed by 2 along X, less the 0.001 it stands below.
        const double z = std::sqrt(std::max(0.0, 9 - 9 * (u * u + v * v))) - 0.001;
        EXPECT_NEAR(c.Value * kZStep, z + 0.5, 0.0015) << c.X << " " << c.Y;
    }
    EXPECT_NEAR(ValueAt(g, 1, -2) * kZStep, 2.999 + 0.5, 0.001);
    EXPECT_NE(ValueAt(g, 6.8f, -2), kEmptyReliefHeight);
    EXPECT_NE(ValueAt(g, 1, 0.8f), kEmptyReliefHeight);
    EXPECT_EQ(ValueAt(g, 1, 1.2f), kEmptyReliefHeight);
}

// The boss: a round dome of radius s (times fx), as high as s at its centre over the base.
TEST(RoundElement, TheBossFillsItsCircleUpToItsSize) {
    TGeneratorGrid g = ElementGrid();
    TNoProgress none;
    TOrnamentPlacement at;
    at.X = 1, at.Y = 2, at.Size = 4, at.BaseHeight = 0.25f;
    ASSERT_EQ(RasterizeRoundElement(2, at, 1.5f, 9, g, none), TOrnamentEnd::Done);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    int16_t top = 0;
    for (const TWrittenCell& c : cells) {
        EXPECT_LE(std::hypot(c.X - 1, c.Y - 2), 6.0 + kEdgeTolerance);
        top = std::max(top, c.Value);
    }
    EXPECT_NEAR(ValueAt(g, 1, 2) * kZStep, 4.25, 0.02);
    EXPECT_EQ(top, ValueAt(g, 1, 2));
    EXPECT_NE(ValueAt(g, 1, 7.8f), kEmptyReliefHeight);
    EXPECT_NE(ValueAt(g, 6.8f, 2), kEmptyReliefHeight);
}

// A petal of the flower: the triangle (w, -0.8w), (0, t), (-w, -0.8w) turned by the angle.
std::vector<TVectorRecord> Petal(float cx, float cy, float t, float w, double a) {
    std::vector<TVectorRecord> p;
    const double pts[4][2] = {{w, -0.8 * w}, {0, t}, {-w, -0.8 * w}, {w, -0.8 * w}};
    for (int i = 0; i < 4; ++i) {
        const double x = pts[i][0] * std::cos(a) - pts[i][1] * std::sin(a);
        const double y = pts[i][0] * std::sin(a) + pts[i][1] * std::cos(a);
        p.push_back({uint8_t(i == 0 ? OpMove : OpLine), float(cx + x), float(cy + y), 0});
    }
    return p;
}

// The flowers: n petals at the angles 2 pi i / n (turned by the rotation); every written point
// lies in a petal, at the slope's height over its distance from that petal's edges (the higher
// petal wins where they overlap); the petal tips are raised, the gaps between them are not.
TEST(RoundElement, FlowersAreTheirPetalsEachRaisedByTheSlope) {
    for (const int16_t kind : {int16_t(3), int16_t(4)}) {
        SCOPED_TRACE(kind);
        const int n = kind == 3 ? 3 : 5;
        TGeneratorGrid g = ElementGrid();
        TNoProgress none;
        TOrnamentPlacement at;
        at.X = -1, at.Y = 1, at.Size = 6, at.Rotation = 0.3f;
        ASSERT_EQ(RasterizeRoundElement(kind, at, 1, 1, g, none), TOrnamentEnd::Done);
        std::vector<std::vector<TVectorRecord>> petals;
        for (int i = 0; i < n; ++i)
            petals.push_back(Petal(-1, 1, 6, 2.4f, 2 * std::numbers::pi * i / n + 0.3));
        const std::vector<TWrittenCell> cells = WrittenCells(g);
        ASSERT_FALSE(cells.empty());
        for (const TWrittenCell& c : cells) {
            // Inside a petal, or on an edge within a hair's breadth.
            double height = 0, nearest = 1e9;
            for (const auto& p : petals) {
                const double d = SegmentDistance(p, c.X, c.Y);
                nearest = std::min(nearest, d);
                if (PointInsideClosedPath(p.data(), int32_t(p.size()), c.X, c.Y))
                    height = std::max(height, Slope(d));
            }
            ASSERT_TRUE(height > 0 || nearest < kEdgeTolerance) << c.X << " " << c.Y;
            EXPECT_NEAR(c.Value * kZStep, height, kSlopeTolerance) << c.X << " " << c.Y;
        }
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n + 0.3, gap = a + std::numbers::pi / n;
            const float tipX = float(-1 - 5 * std::sin(a)), tipY = float(1 + 5 * std::cos(a));
            EXPECT_GT(ValueAt(g, tipX, tipY), 0) << i;
            EXPECT_EQ(ValueAt(g, float(-1 - 5 * std::sin(gap)), float(1 + 5 * std::cos(gap))),
                      kEmptyReliefHeight)
                << i;
        }
    }
}

// The star: eight tips 0.707 s x fx from the centre, turned by the rotation; inside it the slope
// over the distance from its outline, plus the base height.
TEST(RoundElement, TheStarReachesItsTipsAndRisesByTheSlope) {
    TGeneratorGrid g = ElementGrid();
    TNoProgress none;
    TOrnamentPlacement at;
    at.Size = 8, at.Rotation = float(std::numbers::pi / 8), at.BaseHeight = 1;
    ASSERT_EQ(RasterizeRoundElement(5, at, 2, 0.5f, g, none), TOrnamentEnd::Done);
    std::vector<TVectorRecord> star;
    for (int k = 0; k <= 16; ++k) {
        const double a = k * std::numbers::pi / 8 + std::numbers::pi / 8;
        const double r = 16 * (k % 2 == 0 ? 0.707 : std::hypot(0.5, 0.207));
        star.push_back(
            {uint8_t(k == 0 ? OpMove : OpLine), float(r * std::cos(a)), float(r * std::sin(a)), 0});
    }
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    for (const TWrittenCell& c : cells) {
        const double d = SegmentDistance(star, c.X, c.Y);
        ASSERT_TRUE(PointInsideClosedPath(star.data(), 17, c.X, c.Y) || d < kEdgeTolerance)
            << c.X << " " << c.Y << " " << d << " " << c.Value;
        EXPECT_NEAR(c.Value * kZStep, 1 + Slope(d), kSlopeTolerance);
    }
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4 + std::numbers::pi / 8;
        EXPECT_NE(ValueAt(g, float(10.8 * std::cos(a)), float(10.8 * std::sin(a))),
                  kEmptyReliefHeight)
            << k;
    }
}

TEST(RoundElement, OtherKindsAndTinySizesDrawNothing) {
    TNoProgress none;
    TGeneratorGrid g = ElementGrid();
    TOrnamentPlacement at;
    at.Size = 5;
    for (int16_t kind : {0, 6, -1})
        EXPECT_EQ(RasterizeRoundElement(kind, at, 1, 1, g, none), TOrnamentEnd::Done);
    at.Size = 0.005f;
    for (int16_t kind = 1; kind <= 5; ++kind) RasterizeRoundElement(kind, at, 1, 1, g, none);
    EXPECT_TRUE(WrittenCells(g).empty());
}

// ---- Band elements ------------------------------------------------------------------------------

// The rectangle of radius 4, turned by 30 degrees and scaled by 1.5: a square of half-side 6
// whose inside rises with the distance from its edges (the rising profile, up to 2 mm) over the
// base height, and nothing outside it.
TEST(BandElement, ARectangleTurnedAndScaledIsFilledByItsDistanceFromTheOutline) {
    TGeneratorGrid g = ElementGrid();
    TNoProgress none;
    TOrnamentPlacement at;
    at.X = 1, at.Y = -1, at.Size = 4, at.Rotation = float(std::numbers::pi / 6), at.Scale = 1.5f,
    at.BaseHeight = 0.25f;
    ASSERT_EQ(RasterizeBandElement(0, RisingProfile(2), at, g, none), TOrnamentEnd::Done);
    std::vector<TVectorRecord> square;
    for (int k = 0; k <= 4; ++k) {
        const double a = std::numbers::pi / 4 + k * std::numbers::pi / 2 + std::numbers::pi / 6;
        square.push_back({uint8_t(k == 0 ? OpMove : OpLine), float(1 + 6 * kRoot2 * std::cos(a)),
                          float(-1 + 6 * kRoot2 * std::sin(a)), 0});
    }
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    ASSERT_FALSE(cells.empty());
    for (const TWrittenCell& c : cells) {
        const double d = SegmentDistance(square, c.X, c.Y);
        ASSERT_TRUE(PointInsideClosedPath(square.data(), 5, c.X, c.Y) || d < kEdgeTolerance)
            << c.X << " " << c.Y;
        EXPECT_NEAR(c.Value * kZStep, 0.25 + std::min(d, 2.0), kSlopeTolerance)
            << c.X << " " << c.Y;
    }
    // The corners lie where the turned square has them.
    for (int k = 0; k < 4; ++k) {
        const double a = std::numbers::pi / 4 + k * std::numbers::pi / 2 + std::numbers::pi / 6;
        EXPECT_NE(ValueAt(g, float(1 + 8.2 * std::cos(a)), float(-1 + 8.2 * std::sin(a))),
                  kEmptyReliefHeight)
            << k;
    }
}

// Every type lies within its radius (times the scale; the rectangle's corners sqrt 2 times it) of
// the centre and covers the centre, but
// the ring, whose hole stays empty; unknown types and tiny sizes draw nothing.
TEST(BandElement, EveryTypeLiesWithinItsRadiusAndTheRingKeepsItsHole) {
    TNoProgress none;
    for (int16_t type = 0; type <= 18; ++type) {
        SCOPED_TRACE(type);
        TGeneratorGrid g = ElementGrid();
        TOrnamentPlacement at;
        at.X = 2, at.Y = 1, at.Size = 5, at.Rotation = 0.4f, at.Scale = 2;
        ASSERT_EQ(RasterizeBandElement(type, RisingProfile(1), at, g, none), TOrnamentEnd::Done);
        const std::vector<TWrittenCell> cells = WrittenCells(g);
        ASSERT_GT(cells.size(), 1000u);
        double reach = 0;
        for (const TWrittenCell& c : cells)
            reach = std::max(reach, std::hypot(double(c.X) - 2, double(c.Y) - 1));
        EXPECT_LE(reach, (type == 0 ? kRoot2 : 1) * 10 + kEdgeTolerance); // the corners
        EXPECT_GT(reach, 0.5 * 10);
        if (type == 18)
            EXPECT_EQ(ValueAt(g, 2, 1), kEmptyReliefHeight);
        else
            EXPECT_NEAR(ValueAt(g, 2, 1) * kZStep, 1, 0.002);
    }
    TGeneratorGrid g = ElementGrid();
    TOrnamentPlacement at;
    at.Size = 5;
    for (int16_t type : {-1, 19, 100}) RasterizeBandElement(type, RisingProfile(1), at, g, none);
    at.Size = 0.009f;
    RasterizeBandElement(0, RisingProfile(1), at, g, none);
    EXPECT_TRUE(WrittenCells(g).empty());
}

// A cancel at the first question ends every kind of element as cancelled; a flower cancelled in
// its first petal fills no further petal.
TEST(OrnamentElements, ACancelEndsTheElement) {
    TOrnamentPlacement at;
    at.Size = 6;
    struct {
        const char* Name;
        std::function<TOrnamentEnd(TGeneratorGrid&, TProgress&)> Run;
    } const runs[] = {
        {"motif", [&](auto& g, auto& p) { return SweepOrnamentMotif(7, Ridge(), at, g, p); }},
        {"dome", [&](auto& g, auto& p) { return RasterizeRoundElement(1, at, 1, 1, g, p); }},
        {"boss", [&](auto& g, auto& p) { return RasterizeRoundElement(2, at, 1, 1, g, p); }},
        {"flower", [&](auto& g, auto& p) { return RasterizeRoundElement(4, at, 1, 1, g, p); }},
        {"star", [&](auto& g, auto& p) { return RasterizeRoundElement(5, at, 1, 1, g, p); }},
        {"band", [&](auto& g, auto& p) { return RasterizeBandElement(17, Ridge(), at, g, p); }},
    };
    for (const auto& r : runs) {
        TGeneratorGrid g = ElementGrid();
        TCancelAt cancel(1);
        EXPECT_EQ(r.Run(g, cancel), TOrnamentEnd::Cancelled) << r.Name;
        if (std::string(r.Name) == "flower")
            for (int i = 1; i < 5; ++i) {
                const double a = 2 * std::numbers::pi * i / 5;
                EXPECT_EQ(ValueAt(g, float(-5 * std::sin(a)), float(5 * std::cos(a))),
                          kEmptyReliefHeight)
                    << i;
            }
    }
}

// ---- The reference sheet ---------------------------------------------------------------------

// The grid shaded as a relief lit from the upper left; empty points dark blue, one grey line
// between the cells of `cell` points.
host::Framebuffer Shaded(const TGeneratorGrid& g, int cell) {
    host::Framebuffer fb;
    fb.Resize(g.Columns, g.Rows, 0);
    auto h = [&](int32_t r, int32_t c) {
        r = std::clamp(r, 0, g.Rows - 1), c = std::clamp(c, 0, g.Columns - 1);
        const int16_t v = g.Row(r)[c];
        return v == kEmptyReliefHeight ? 0.0 : v * double(g.Header.ZStep);
    };
    const double lx = -1 / std::sqrt(3.0), ly = 1 / std::sqrt(3.0), lz = 1 / std::sqrt(3.0);
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            uint32_t colour = 0x203048;
            if (g.Row(r)[c] != kEmptyReliefHeight) {
                const double dx = (h(r, c + 1) - h(r, c - 1)) / (2 * g.Header.PitchX);
                const double dy = (h(r + 1, c) - h(r - 1, c)) / (2 * g.Header.PitchY);
                const double n = std::sqrt(dx * dx + dy * dy + 1);
                const double light = std::max(0.0, (-dx * lx - dy * ly + lz) / n);
                const auto grey = uint32_t(std::lround(60 + 195 * light));
                colour = grey << 16 | grey << 8 | grey;
            }
            if (r % cell == 0 || c % cell == 0) colour = 0x808080;
            fb.Row(g.Rows - 1 - r)[c] = colour;
        }
    return fb;
}

// A rounded ridge 0.6 mm wide on each side and 0.6 mm high: a quarter circle.
TProfileCurve RoundRidge() {
    TProfileCurve p = RisingProfile(0.6f);
    for (float& v : p.Samples) v = std::sqrt(std::max(0.0f, 0.36f - v * v));
    p.EndHeight = 0.001f;
    return p;
}

// Every element in a cell of 10 mm: the 34 motifs (s 2.8), the five round elements (s 3.5, fx 1.2,
// fy 0.8) and the band elements of types 0 to 18 (s 3.2, the rounded ridge as their edge),
// ten to a row, looked at.
TEST(OrnamentSheet, EveryElementInItsCell) {
    constexpr int kCell = 80; // 10 mm at 0.125 mm
    TGeneratorGrid g = EmptyGeneratorGrid(6 * kCell, 10 * kCell, 0.125f, 0, 0, kZStep);
    TNoProgress none;
    int n = 0;
    auto next = [&] {
        TOrnamentPlacement at;
        at.X = 5 + 10 * float(n % 10);
        at.Y = 55 - 10 * float(n / 10);
        ++n;
        return at;
    };
    const TProfileCurve ridge = RoundRidge();
    for (int16_t kind = 1; kind <= kOrnamentMotifKinds; ++kind) {
        TOrnamentPlacement at = next();
        at.Size = 2.8f;
        ASSERT_EQ(SweepOrnamentMotif(kind, ridge, at, g, none), TOrnamentEnd::Done);
    }
    for (int16_t kind = 1; kind <= kRoundElementKinds; ++kind) {
        TOrnamentPlacement at = next();
        at.Size = 3.5f;
        ASSERT_EQ(RasterizeRoundElement(kind, at, 1.2f, 0.8f, g, none), TOrnamentEnd::Done);
    }
    for (int16_t type = 0; type <= 18; ++type) {
        TOrnamentPlacement at = next();
        at.Size = 3.2f;
        ASSERT_EQ(RasterizeBandElement(type, RoundRidge(), at, g, none), TOrnamentEnd::Done);
    }
    // Every cell that holds an element has points written, and none spill over its cell's edge.
    for (int i = 0; i < n; ++i) {
        const int32_t c0 = (i % 10) * kCell, r0 = (5 - i / 10) * kCell;
        int written = 0;
        for (int32_t r = r0; r < r0 + kCell; ++r)
            for (int32_t c = c0; c < c0 + kCell; ++c) {
                const bool edge = r == r0 || c == c0 || r == r0 + kCell - 1 || c == c0 + kCell - 1;
                if (g.Row(r)[c] == kEmptyReliefHeight) continue;
                ++written;
                EXPECT_FALSE(edge) << "element " << i << " reaches its cell's edge";
            }
        EXPECT_GT(written, 50) << "element " << i;
    }
    MatchReferencePicture(Shaded(g, kCell), "tests/relief/data/OrnamentElements.png");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
