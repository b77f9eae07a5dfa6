// The twisted band's kernel: a closed path turns a whole number of times, an open one by its
// length times the twist; a segment longer than the resolution gets Trunc(d / resolution) + 1
// sections; the sections narrow at corners; repeated points keep a direction; a flat band has
// its shape's height and width in the grid, a turned one narrows as it turns; the target height
// scales the band; lists beyond their bounds and closed paths of no length are refused.
#include "tests/relief/GeneratorGrids.h"

#include "platform/Geometry.h"
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TwistedBand.h"
#include "state/Progress.h"
#include "tests/support/Session.h"
#include "vectordata/DrawingIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;

std::vector<TVectorRecord> Square(float side) {
    return {Rec(OpMove, 0, 0), Rec(OpLine, side, 0), Rec(OpLine, side, side), Rec(OpLine, 0, side),
            Rec(OpLine, 0, 0)};
}

TEST(TwistedBand, AClosedPathTurnsTheNearestWholeNumberOfTimes) {
    struct Case {
        float side, twist; // mm, radians per mm
    } const cases[] = {{10, 0.36f}, {10, 0.4f}, {3, 0.5f}, {5, 0.05f}, {20, -0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.twist);
        const std::vector<TVectorRecord> p = Square(c.side);
        const double length = 4.0 * c.side;
        const double turns = std::nearbyint(length * c.twist / (2 * kPi));
        std::vector<TBandPoint> pts;
        ASSERT_EQ(BandPathPoints(p.data(), 5, c.twist, 0.5f, pts), TTwistedBandError::None);
        EXPECT_EQ(pts.front().Kind, kBandClosedStart);
        EXPECT_NEAR(pts.back().Angle, 2 * kPi * turns, 1e-4) << "a whole number of turns";
        EXPECT_NEAR(std::fabs(pts.back().Angle - c.twist * length), 0, kPi + 1e-4)
            << "the nearest whole number";
        // The angle grows evenly with the path length.
        for (size_t i = 1; i < pts.size(); ++i) {
            const double d = std::hypot(pts[i].X - pts[i - 1].X, pts[i].Y - pts[i - 1].Y);
            EXPECT_NEAR(pts[i].Angle - pts[i - 1].Angle, d * 2 * kPi * turns / length, 1e-4);
        }
    }
    // A path too short for half a turn is not turned at all.
    std::vector<TBandPoint> pts;
    const std::vector<TVectorRecord> small = Square(1);
    ASSERT_EQ(BandPathPoints(small.data(), 5, 0.7f, 0.5f, pts), TTwistedBandError::None);
    for (const TBandPoint& q : pts) EXPECT_EQ(q.Angle, 0.0f);
}

TEST(TwistedBand, AnOpenPathTurnsByItsLengthTimesTheTwist) {
    const std::vector<TVectorRecord> p = {Rec(OpMove, 1, 1, 0), Rec(OpLine, 4, 5, 0.5f),
                                          Rec(OpLine, 10, 5, 0.5f)};
    std::vector<TBandPoint> pts;
    ASSERT_EQ(BandPathPoints(p.data(), 3, 0.25f, 0.4f, pts), TTwistedBandError::None);
    EXPECT_EQ(pts.front().Kind, kBandOpenStart);
    EXPECT_NEAR(pts.back().Angle, 11 * 0.25, 1e-5);
    EXPECT_FLOAT_EQ(pts.back().X, 10);
    EXPECT_FLOAT_EQ(pts.back().Z, 0.5f) << "the path's own Z is the band's height";
}

TEST(TwistedBand, ASegmentLongerThanTheResolutionGetsTruncPlusOneEvenSections) {
    struct Case {
        float d, resolution;
    } const cases[] = {{1, 0.3f}, {0.25f, 0.3f}, {0.3f, 0.3f}, {2, 0.2f}, {5, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << " " << c.resolution);
        const std::vector<TVectorRecord> p = {Rec(OpMove, 0, 0), Rec(OpLine, 0, c.d)};
        std::vector<TBandPoint> pts;
        ASSERT_EQ(BandPathPoints(p.data(), 2, 0, c.resolution, pts), TTwistedBandError::None);
        const size_t sections =
            c.d > c.resolution ? size_t(std::trunc(double(c.d) / c.resolution)) + 1 : 1;
        ASSERT_EQ(pts.size(), 1 + sections);
        for (size_t i = 1; i < pts.size(); ++i) {
            EXPECT_EQ(pts[i].Kind, kBandNextPoint);
            EXPECT_NEAR(+pts[i].Y - +pts[i - 1].Y, c.d / sections, 1e-5);
            EXPECT_LE(+pts[i].Y - +pts[i - 1].Y, c.resolution + 1e-6);
        }
    }
}

TEST(TwistedBand, TheSectionNarrowsAtACornerByTheMeanOfItsNormals) {
    for (double turn : {30.0, 90.0, 135.0}) {
        SCOPED_TRACE(turn);
        const double a = turn * kPi / 180;
        const std::vector<TVectorRecord> p = {
            Rec(OpMove, 0, 0), Rec(OpLine, 5, 0),
            Rec(OpLine, float(5 + 5 * std::cos(a)), float(5 * std::sin(a)))};
        std::vector<TBandPoint> pts;
        ASSERT_EQ(BandPathPoints(p.data(), 3, 0, 10, pts), TTwistedBandError::None);
        ASSERT_EQ(pts.size(), 3u);
        float nx = 0, ny = 0;
        BandSectionNormal(pts, 1, nx, ny);
        EXPECT_NEAR(std::hypot(nx, ny), std::cos(a / 2), 1e-5);
        BandSectionNormal(pts, 0, nx, ny);
        EXPECT_NEAR(nx, 0, 1e-6);
        EXPECT_NEAR(ny, 1, 1e-6) << "the left normal of the first segment alone";
    }
    // A closed square: the start takes the last segment in, and narrows like any corner.
    std::vector<TBandPoint> pts;
    const std::vector<TVectorRecord> sq = Square(4);
    ASSERT_EQ(BandPathPoints(sq.data(), 5, 0, 10, pts), TTwistedBandError::None);
    float nx = 0, ny = 0;
    // Counter-clockwise: the left normals point inwards, (1, 0) on the way in, (0, 1) out.
    BandSectionNormal(pts, 0, nx, ny);
    EXPECT_NEAR(nx, 0.5, 1e-6);
    EXPECT_NEAR(ny, 0.5, 1e-6);
    BandSectionNormal(pts, pts.size() - 1, nx, ny);
    EXPECT_NEAR(nx, 0.5, 1e-6);
    EXPECT_NEAR(ny, 0.5, 1e-6);
}

TEST(TwistedBand, RepeatedPointsKeepADirectionAndALonePointTakesTheFallback) {
    const std::vector<TVectorRecord> p = {Rec(OpMove, 0, 0), Rec(OpLine, 3, 0), Rec(OpLine, 3, 0),
                                          Rec(OpLine, 3, 4)};
    std::vector<TBandPoint> pts;
    ASSERT_EQ(BandPathPoints(p.data(), 4, 0, 10, pts), TTwistedBandError::None);
    float nx = 0, ny = 0;
    BandSectionNormal(pts, 1, nx, ny);
    EXPECT_NEAR(nx, 0, 1e-6);
    EXPECT_NEAR(ny, 1, 1e-6) << "the way in";
    BandSectionNormal(pts, 2, nx, ny);
    EXPECT_NEAR(nx, -1, 1e-6) << "the way out";
    EXPECT_NEAR(ny, 0, 1e-6);
    const std::vector<TVectorRecord> same = {Rec(OpMove, 2, 2), Rec(OpLine, 2, 2.0005f)};
    ASSERT_EQ(BandPathPoints(same.data(), 2, 0, 10, pts), TTwistedBandError::None);
    BandSectionNormal(pts, 0, nx, ny);
    EXPECT_FLOAT_EQ(nx, -0.1f);
    EXPECT_FLOAT_EQ(ny, 0.1f);
}

TEST(TwistedBand, BoundsResolutionAndClosedPathsOfNoLengthAreRefused) {
    std::vector<TBandPoint> pts;
    const std::vector<TVectorRecord> longLine = {Rec(OpMove, 0, 0), Rec(OpLine, 3000, 0)};
    EXPECT_EQ(BandPathPoints(longLine.data(), 2, 0.1f, 0.01f, pts),
              TTwistedBandError::TooManyPoints);
    EXPECT_TRUE(pts.empty());
    // Many short segments add up beyond the bound too.
    std::vector<TVectorRecord> zigzag = {Rec(OpMove, 0, 0)};
    for (int i = 1; i <= kBandPointCap; ++i) zigzag.push_back(Rec(OpLine, float(i % 2), 0));
    EXPECT_EQ(BandPathPoints(zigzag.data(), int32_t(zigzag.size()), 0, 5, pts),
              TTwistedBandError::TooManyPoints);
    EXPECT_EQ(BandPathPoints(longLine.data(), 2, 0.1f, 0, pts), TTwistedBandError::BadResolution);
    const std::vector<TVectorRecord> dot = {Rec(OpMove, 1, 1), Rec(OpLine, 1, 1),
                                            Rec(OpLine, 1, 1)};
    EXPECT_EQ(BandPathPoints(dot.data(), 3, 0.1f, 0.5f, pts),
              TTwistedBandError::ZeroLengthClosedPath);
}

// The band's grid over 0 .. 20 x -5 .. 5 mm, a quarter of a mm apart, Z steps of 0.01 mm.
TGeneratorGrid BandGrid() {
    return EmptyGeneratorGrid(41, 81, 0.25f, 0, -5, 0.01f);
}
double HeightAt(const TGeneratorGrid& g, int32_t r, int32_t c) {
    const int16_t v = g.Row(r)[c];
    return v <= kEmptyReliefHeight ? -1e9 : v * 0.01;
}
// The band's width across the path (along Y) in column c: the set points' span.
double WidthAt(const TGeneratorGrid& g, int32_t c) {
    int32_t lo = g.Rows, hi = -1;
    for (int32_t r = 0; r < g.Rows; ++r)
        if (g.Row(r)[c] > kEmptyReliefHeight) lo = std::min(lo, r), hi = std::max(hi, r);
    return hi < lo ? 0 : (hi - lo) * 0.25;
}

TEST(TwistedBand, AFlatBandHasItsShapesTopAndWidth) {
    const std::vector<TVectorRecord> line = {Rec(OpMove, 2, 0, -1001), Rec(OpLine, 18, 0)};
    TTwistedBandSettings s;
    s.ShapeType = kShapeRectangle;
    s.RadiusX = 2, s.RadiusY = 0.75f, s.Twist = 0, s.Resolution = 0.5f;
    TGeneratorGrid g = BandGrid();
    TNoProgress none;
    ASSERT_EQ(RasterizeTwistedBandGrid(line, s, g, none), TTwistedBandError::None);
    int32_t top = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 12; c <= 68; ++c) { // x 3 .. 17
            const double y = -5 + 0.25 * r;
            if (std::fabs(y) < 2 - 0.3) {
                EXPECT_NEAR(HeightAt(g, r, c), 0.75, 0.011) << r << " " << c;
                ++top;
            } else if (std::fabs(y) > 2 + 0.3) {
                EXPECT_EQ(g.Row(r)[c], kEmptyReliefHeight) << r << " " << c;
            }
        }
    EXPECT_GT(top, 700);
    // Nothing before the path's start or after its end.
    for (int32_t r = 0; r < g.Rows; ++r) {
        EXPECT_EQ(g.Row(r)[4], kEmptyReliefHeight);
        EXPECT_EQ(g.Row(r)[76], kEmptyReliefHeight);
    }

    // The target height scales the band: its top at 2 mm.
    s.TargetHeight = 2;
    TGeneratorGrid scaled = BandGrid();
    ASSERT_EQ(RasterizeTwistedBandGrid(line, s, scaled, none), TTwistedBandError::None);
    int16_t highest = kEmptyReliefHeight;
    for (int16_t v : scaled.Cells) highest = std::max(highest, v);
    EXPECT_EQ(highest, 200);
    for (size_t i = 0; i < g.Cells.size(); ++i)
        if (g.Cells[i] > kEmptyReliefHeight)
            EXPECT_NEAR(scaled.Cells[i] * 0.01, g.Cells[i] * 0.01 * 2 / 0.75, 0.011);
    // Up to 0.009 the band keeps its heights.
    s.TargetHeight = 0.009f;
    TGeneratorGrid kept = BandGrid();
    ASSERT_EQ(RasterizeTwistedBandGrid(line, s, kept, none), TTwistedBandError::None);
    EXPECT_EQ(kept.Cells, g.Cells);
}

TEST(TwistedBand, AQuarterTurnNarrowsTheBandToItsHeight) {
    // 16 mm of path turned by a quarter turn: the section stands upright at the end.
    const std::vector<TVectorRecord> line = {Rec(OpMove, 2, 0), Rec(OpLine, 18, 0)};
    TTwistedBandSettings s;
    s.ShapeType = kShapeRectangle;
    s.RadiusX = 3, s.RadiusY = 0.5f, s.Twist = float(kPi / 2 / 16), s.Resolution = 0.1f;
    TGeneratorGrid g = BandGrid();
    TNoProgress none;
    ASSERT_EQ(RasterizeTwistedBandGrid(line, s, g, none), TTwistedBandError::None);
    for (double x : {2.5, 6.0, 10.0, 14.0, 17.5}) {
        SCOPED_TRACE(x);
        const double a = (x - 2) * kPi / 2 / 16;
        // The turned rectangle's extent across the path.
        const double half = 3 * std::cos(a) + 0.5 * std::sin(a);
        EXPECT_NEAR(WidthAt(g, int32_t(std::lround(x / 0.25))), 2 * half, 0.5 + 1e-9);
    }
    // The top over the path: the corner turned upwards, 3 sin a + 0.5 cos a at most.
    const int32_t end = int32_t(std::lround(17.5 / 0.25));
    double top = -1e9;
    for (int32_t r = 0; r < g.Rows; ++r) top = std::max(top, HeightAt(g, r, end));
    const double a = 15.5 * kPi / 2 / 16;
    EXPECT_NEAR(top, 3 * std::sin(a) + 0.5 * std::cos(a), 0.1);
}

TEST(TwistedBand, FewRecordsAnEmptyShapeAndATooLongOutlineMakeNothing) {
    TTwistedBandSettings s;
    TNoProgress none;
    const std::vector<TVectorRecord> one = {Rec(OpMove, 2, 0)};
    std::vector<TBandPatch> patches;
    const auto keep = [&](const TBandPatch& p) {
        patches.push_back(p);
        return true;
    };
    EXPECT_EQ(BuildTwistedBandPatches(one, s, keep, none), TTwistedBandError::TooFewPoints);
    const std::vector<TVectorRecord> line = {Rec(OpMove, 2, 0), Rec(OpLine, 18, 0)};
    s.RadiusX = 0.005f;
    EXPECT_EQ(BuildTwistedBandPatches(line, s, keep, none), TTwistedBandError::NoShape);
    s = TTwistedBandSettings{};
    s.ShapeType = 19;
    EXPECT_EQ(BuildTwistedBandPatches(line, s, keep, none), TTwistedBandError::NoShape);
    // A finer arc setting makes the ring's outline longer than a section may be.
    s.ShapeType = kShapeRing;
    const int16_t arcs = Geo.ArcResolution;
    Geo.ArcResolution = 100;
    ASSERT_GT(ShapeOutline(kShapeRing, 0, 0, 1, 1).size(), size_t(kBandOutlineCap));
    EXPECT_EQ(BuildTwistedBandPatches(line, s, keep, none), TTwistedBandError::OutlineTooLong);
    Geo.ArcResolution = arcs;
    EXPECT_TRUE(patches.empty());
    // Every patch is a move, three lines with height and the way back to its start.
    s = TTwistedBandSettings{};
    s.ShapeType = kShapeRing;
    s.Resolution = 4;
    ASSERT_EQ(BuildTwistedBandPatches(line, s, keep, none), TTwistedBandError::None);
    const size_t edges = ShapeOutline(kShapeRing, 0, 0, 1, 1).size() - 2; // not into the move
    EXPECT_EQ(patches.size(), 5 * edges);
    for (const TBandPatch& p : patches) {
        EXPECT_EQ(p[0].Op, OpMove);
        for (int k = 1; k < 5; ++k) EXPECT_EQ(p[k].Op, OpLine3D);
        EXPECT_EQ(+p[4].X, +p[0].X);
        EXPECT_EQ(+p[4].Z, +p[0].Z);
        for (const TVectorRecord& r : p) EXPECT_LE(std::fabs(+r.Y), 1.0f + 1e-6f);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TwistedBandFile : public SessionTest {};

TEST_F(TwistedBandFile, PatchesThroughAFileGiveTheGridTheyGiveInMemory) {
    const std::vector<TVectorRecord> path = {Rec(OpMove, 2, -3), Rec(OpLine, 10, 3),
                                             Rec(OpLine, 18, -2), Rec(OpMove, 4, 4),
                                             Rec(OpLine, 16, 4)};
    TTwistedBandSettings s;
    s.ShapeType = 12; // a six-point star
    s.RadiusX = 1.5f, s.RadiusY = 1, s.Twist = 0.4f, s.Resolution = 0.3f;
    TNoProgress none;
    TGeneratorGrid memory = BandGrid();
    TGridRowCursor cursor{&memory};
    TRecordWriter out("patches.TMP", false);
    ASSERT_EQ(BuildTwistedBandPatches(
                  path, s,
                  [&](const TBandPatch& p) {
                      RasterizeFace(cursor, p.data(), 5);
                      out.Put(p.data(), p.size());
                      return true;
                  },
                  none),
              TTwistedBandError::None);
    ASSERT_TRUE(out.Close());
    TGeneratorGrid file = BandGrid();
    ASSERT_EQ(RasterizeFaceFile("patches.TMP", file, none), TMeshRasterError::None);
    EXPECT_EQ(file.Cells, memory.Cells);
    EXPECT_GT(std::count_if(file.Cells.begin(), file.Cells.end(),
                            [](int16_t v) { return v > kEmptyReliefHeight; }),
              300);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
