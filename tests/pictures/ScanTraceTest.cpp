// The raster tracers on small bitmaps: contours checked geometrically (orientation, enclosed area,
// which pixel centres they enclose), the run thinning on its characteristic cases, the block cache
// swapping through its swap file, and the failures.
#include "kernel/scan/ScanTrace.h"
#include "kernel/scan/ScanTraceCore.h"
#include "kernel/scan/ScanTraceEdges.h"
#include "tests/pictures/ScanTraceFixtures.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace vumo {
namespace VUMO_TEST_LOCAL {

using test::Contours;
using test::InsideEvenOdd;
using test::Picture;
using test::SignedArea;
using test::TBits;
using test::TRec;
using test::TTraceFolder;

TNoScanTracePreview& NoPreview() {
    static TNoScanTracePreview none;
    return none;
}

enum class Tracer { A, B, D, DOpen };

TScanTraceError Trace(Tracer t, const TScanTraceSetup& s, TProgress& progress) {
    switch (t) {
    case Tracer::A:
        return TraceEdgeRuns(s, progress, NoPreview());
    case Tracer::B:
        return TraceEdgePolygon(s, progress, NoPreview());
    case Tracer::D:
        return TracePixelPaths(s, false, progress, NoPreview());
    default:
        return TracePixelPaths(s, true, progress, NoPreview());
    }
}

std::vector<TRec> TraceBits(Tracer t, const TBits& b, uint8_t style = 0, uint8_t option = 0) {
    TTraceFolder dir;
    dir.Write(b);
    TScanTraceSetup s = dir.Setup(b);
    s.TraceStyle = style;
    s.TraceOption = option;
    EXPECT_EQ(Trace(t, s, test::NoProgress()), TScanTraceError::None);
    return dir.Records();
}

// ---- Figures -----------------------------------------------------------------------------------

const std::vector<std::string> kOne = {"#"};
const std::vector<std::string> kTwo = {"##", "##"};
const std::vector<std::string> kThree = {"###", "###", "###"};
const std::vector<std::string> kRing = {
    "######", "######", "##..##", "##..##", "######", "######",
};
const std::vector<std::string> kThinRing = {"#####", "#...#", "#...#", "#...#", "#####"};
// A letter B with two holes and notches on its right side.
const std::vector<std::string> kLetterB = {
    "######..", "######..", "########", "##...###", "##...###", "########", "######..",
    "######..", "########", "##...###", "##...###", "########", "######..", "######..",
};
// A letter O with staircase corners outside and in its hole.
const std::vector<std::string> kLetterO = {
    "..####..", ".######.", "###..###", "##....##", "##....##", "###..###", ".######.", "..####..",
};
// Two blocks, a separate bar and a block with a hole, side by side.
const std::vector<std::string> kScene = {
    "####....########.....", "####....########..###", "####....##....##..###",
    ".........#....##..###", "..###...########..###", "..###...########.....",
};

struct TFigure {
    const char* Name;
    const std::vector<std::string>* Rows;
    int Outer, Holes; // contours the edge tracers give
    bool Rectilinear; // the outline runs along pixel edges only
};

const TFigure kFigures[] = {
    {"one pixel", &kOne, 0, 0, true},      {"2 x 2", &kTwo, 0, 0, true},
    {"3 x 3", &kThree, 1, 0, true},        {"ring", &kRing, 1, 1, true},
    {"thin ring", &kThinRing, 1, 0, true}, {"letter B", &kLetterB, 1, 2, true},
    {"letter O", &kLetterO, 1, 1, false},
};

// ---- The polygon tracer ------------------------------------------------------------------------

TEST(ScanTracePolygon, OuterContoursClockwiseHolesCounterClockwiseEnclosingTheSetPixels) {
    for (const TFigure& f : kFigures) {
        SCOPED_TRACE(f.Name);
        const TBits b = Picture(*f.Rows);
        const auto contours = Contours(TraceBits(Tracer::B, b));
        int outer = 0, holes = 0;
        double area = 0;
        for (const auto& c : contours) {
            ASSERT_GE(c.size(), 4u);
            EXPECT_EQ(c.front().X, c.back().X);
            EXPECT_EQ(c.front().Y, c.back().Y);
            for (const TRec& r : c) EXPECT_EQ(r.Z, 0.0f);
            const double a = SignedArea(c);
            (a < 0 ? outer : holes)++;
            area += a;
        }
        EXPECT_EQ(outer, f.Outer);
        EXPECT_EQ(holes, f.Holes);
        if (f.Outer == 0) {
            EXPECT_TRUE(contours.empty());
            continue;
        }
        // The thin ring's hole is not traced: its inner pixels lie on the outer contour.
        if (f.Rectilinear && f.Rows != &kThinRing) EXPECT_DOUBLE_EQ(-area, b.Count());
        if (f.Rows == &kThinRing) continue;
        for (int32_t y = 0; y < b.Height; ++y)
            for (int32_t x = 0; x < b.Width; ++x)
                EXPECT_EQ(InsideEvenOdd(contours, x + 0.5, b.Height - y - 0.5), b.Get(x, y))
                    << x << "," << y;
    }
}

TEST(ScanTracePolygon, SolidBlockGivesSixRecordsOnItsEdges) {
    TBits b(16, 9);
    b.Draw({"#####", "#####", "#####", "#####", "#####"}, 2, 2);
    const std::vector<TRec> r = TraceBits(Tracer::B, b);
    // Pixel units: the block covers columns 2..6 and rows 2..6; with a pixel size of 1 the
    // corners lie at X 2..7 and Y 2..7 (9 - row).
    struct {
        uint8_t Op;
        float X, Y;
    } const want[] = {{11, 3.5f, 7}, {18, 7, 7}, {18, 7, 2}, {18, 2, 2}, {10, 2, 7}, {10, 3.5f, 7}};
    ASSERT_EQ(r.size(), std::size(want));
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Op, want[i].Op) << i;
        EXPECT_FLOAT_EQ(r[i].X, want[i].X) << i;
        EXPECT_FLOAT_EQ(r[i].Y, want[i].Y) << i;
    }
}

TEST(ScanTracePolygon, StaircaseEdgeBecomesOneStraightDiagonal) {
    // A triangle whose hypotenuse is a 45-degree staircase.
    std::vector<std::string> rows;
    for (int i = 1; i <= 12; ++i) rows.push_back(std::string(static_cast<size_t>(i), '#'));
    const TBits b = Picture(rows);
    const auto contours = Contours(TraceBits(Tracer::B, b));
    ASSERT_EQ(contours.size(), 1u);
    // Of the staircase's many pixel corners only the ends of its diagonal remain.
    EXPECT_LE(contours[0].size(), 8u);
    int diagonal = 0;
    for (size_t i = 0; i + 1 < contours[0].size(); ++i) {
        const double dx = contours[0][i + 1].X - contours[0][i].X;
        const double dy = contours[0][i + 1].Y - contours[0][i].Y;
        if (std::fabs(std::fabs(dx) - std::fabs(dy)) < 1e-4 && std::fabs(dx) > 5) ++diagonal;
    }
    EXPECT_EQ(diagonal, 1);
    for (int32_t y = 0; y < b.Height; ++y)
        for (int32_t x = 0; x < b.Width; ++x)
            EXPECT_EQ(InsideEvenOdd(contours, x + 0.5, b.Height - y - 0.5), b.Get(x, y));
}

TEST(ScanTracePolygon, ContourLongerThanABatchKeepsItsArea) {
    // A block whose outline has more than 5000 edge vertices, with a notch on every side so
    // that the batches have bends to keep.
    TBits b(1320, 1310);
    for (int32_t y = 2; y < 1302; ++y)
        for (int32_t x = 2; x < 1302; ++x)
            if (!(x >= 600 && x < 610 && y < 12)) b.Set(x, y);
    const auto contours = Contours(TraceBits(Tracer::B, b));
    ASSERT_EQ(contours.size(), 1u);
    double area = 0;
    for (const auto& c : contours) area += SignedArea(c);
    EXPECT_DOUBLE_EQ(-area, b.Count());
    const std::vector<std::pair<int32_t, int32_t>> probes = {
        {1, 1}, {2, 2}, {605, 5}, {605, 12}, {1301, 1301}, {1302, 700}, {700, 1302}};
    for (auto [x, y] : probes)
        EXPECT_EQ(InsideEvenOdd(contours, x + 0.5, b.Height - y - 0.5), b.Get(x, y))
            << x << "," << y;
}

TEST(ScanTracePolygon, DoubledAreaOfExactlyTheLimitIsNeitherMergedNorBent) {
    const float h = 0.001f; // base 1, height h: doubled area h exactly in float arithmetic
    EXPECT_EQ(DoubledTriangleArea({10, 0, 0}, {10, 0.5f, h}, {10, 1, 0}), 0.001f);
    std::vector<TTraceVertex> out;
    TPolygonBatch batch([&](uint8_t op, float x, float y) { out.push_back({op, x, y}); });
    // Merging: the middle vertex goes only when the doubled area is below the limit.
    struct {
        float V;
        size_t Kept;
    } const merges[] = {{h, 3}, {0.0005f, 2}, {0.01f, 3}};
    for (const auto& m : merges) {
        out.clear();
        batch.Put(11, 0, 0);
        batch.Put(10, 0.5f, m.V);
        batch.Put(10, 1, 0);
        batch.Flush();
        EXPECT_EQ(out.size(), m.Kept) << m.V;
    }
    // A bend between two straight runs: marked only when the doubled area is above the limit.
    struct {
        float V;
        uint8_t Op;
    } const bends[] = {{h, 10}, {0.5f, 18}};
    for (const auto& b : bends) {
        out.clear();
        batch.Put(11, -2, 0);
        batch.Put(10, -1, 0);
        batch.Put(10, 0, 0);
        batch.Put(10, 1, b.V);
        batch.Put(10, 2, 2 * b.V);
        batch.Flush();
        bool found = false;
        for (const TTraceVertex& v : out)
            if (v.X == 0.0f && v.Y == 0.0f) {
                found = true;
                EXPECT_EQ(v.Op, b.Op) << b.V;
            }
        EXPECT_TRUE(found) << b.V;
    }
}

// ---- Edge vertices -----------------------------------------------------------------------------

TEST(ScanTraceEdges, EdgeVertexLiesOnThePixelBoundary) {
    struct {
        TTracePoint P, C, N;
        bool Staircase;
        float X, Y;
    } const cases[] = {
        {{10, 0, 0}, {10, 1, 0}, {10, 2, 0}, false, 1, -0.5f},    // straight top edge
        {{10, 1, 0}, {10, 2, 0}, {10, 2, 1}, false, 2.5f, -0.5f}, // outer corner, top right
        {{10, 2, 1}, {10, 2, 2}, {10, 1, 2}, false, 2.5f, 2.5f},  // outer corner, bottom right
        {{10, 0, 0}, {10, 1, 0}, {10, 0, 0}, false, 1, 0},        // a spur tip: the pixel itself
        {{10, 0, 0}, {10, 1, 0}, {10, 2, 1}, false, 1.2071068f, -0.5f},
        // The staircase rule: a step down, then a diagonal: the second segment starts below.
        {{10, 0, 0}, {10, 0, 1}, {10, 1, 2}, true, 0.5f, 1.5f},
    };
    for (const auto& c : cases) {
        const TTraceVertex v = EdgeVertex(c.P, c.C, c.N, c.Staircase);
        const float x = v.X, y = v.Y;
        EXPECT_NEAR(x, c.X, 1e-5) << x << "," << y;
        EXPECT_NEAR(y, c.Y, 1e-5) << x << "," << y;
    }
}

// ---- The run-thinning tracers ------------------------------------------------------------------

bool OnPixelEdge(const TRec& r) {
    return r.X == std::floor(r.X) || r.Y == std::floor(r.Y);
}

TEST(ScanTraceRuns, EdgeRunsGiveClosedOrientedOutlinesOnThePixelEdges) {
    for (const TFigure& f : kFigures) {
        SCOPED_TRACE(f.Name);
        const TBits b = Picture(*f.Rows);
        const auto contours = Contours(TraceBits(Tracer::A, b));
        int outer = 0, holes = 0;
        for (const auto& c : contours) {
            ASSERT_GE(c.size(), 3u);
            // Every contour ends with its first vertex again.
            EXPECT_EQ(c.front().X, c.back().X);
            EXPECT_EQ(c.front().Y, c.back().Y);
            // The first point after a start lies more than a pixel away from it.
            EXPECT_TRUE(std::fabs(c[1].X - c[0].X) > 1 || std::fabs(c[1].Y - c[0].Y) > 1);
            (SignedArea(c) < 0 ? outer : holes)++;
            if (f.Rectilinear)
                for (const TRec& r : c) EXPECT_TRUE(OnPixelEdge(r)) << r.X << "," << r.Y;
        }
        EXPECT_EQ(outer, f.Outer);
        EXPECT_EQ(holes, f.Holes);
        if (f.Rectilinear && f.Outer > 0 && f.Rows != &kThinRing)
            for (int32_t y = 0; y < b.Height; ++y)
                for (int32_t x = 0; x < b.Width; ++x)
                    EXPECT_EQ(InsideEvenOdd(contours, x + 0.5, b.Height - y - 0.5), b.Get(x, y))
                        << x << "," << y;
    }
}

TEST(ScanTraceRuns, PixelPathsRunThroughSetPixelCentresAndClose) {
    for (const TFigure& f : kFigures) {
        SCOPED_TRACE(f.Name);
        const TBits b = Picture(*f.Rows);
        const auto contours = Contours(TraceBits(Tracer::D, b));
        int outer = 0;
        for (const auto& c : contours) {
            ASSERT_GE(c.size(), 3u);
            EXPECT_EQ(c.front().X, c.back().X);
            EXPECT_EQ(c.front().Y, c.back().Y);
            EXPECT_TRUE(std::fabs(c[1].X - c[0].X) > 1 || std::fabs(c[1].Y - c[0].Y) > 1);
            for (const TRec& r : c) {
                const double px = r.X - 0.5, py = b.Height - r.Y - 0.5;
                ASSERT_EQ(px, std::floor(px));
                ASSERT_EQ(py, std::floor(py));
                EXPECT_TRUE(b.Get(static_cast<int32_t>(px), static_cast<int32_t>(py)));
            }
            outer += SignedArea(c) < 0;
        }
        EXPECT_EQ(outer, f.Outer);
    }
}

// A one-pixel line from column 2 to 21 in row 2.
TBits Line() {
    TBits b(32, 6);
    for (int32_t x = 2; x <= 21; ++x) b.Set(x, 2);
    return b;
}

TEST(ScanTraceRuns, OpenPathsFollowAStrokeOnceFromEndToEnd) {
    const TBits b = Line();
    const std::vector<TRec> r = TraceBits(Tracer::DOpen, b);
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r.front().Op, 11);
    EXPECT_FLOAT_EQ(r.front().X, 2.5f);
    EXPECT_FLOAT_EQ(r.back().X, 21.5f);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Op, i == 0 ? 11 : 10) << i;
        EXPECT_FLOAT_EQ(r[i].Y, 3.5f);
        if (i > 0) EXPECT_GT(r[i].X, r[i - 1].X);
    }
    // Without the flag: a closed outline out and back along the stroke, through its pixel
    // centres; a stroke of three pixels (five points) is too short to keep.
    const auto closed = Contours(TraceBits(Tracer::D, b));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_FLOAT_EQ(closed[0].front().X, closed[0].back().X);
    for (const TRec& v : closed[0]) {
        EXPECT_FLOAT_EQ(v.Y, 3.5f);
        EXPECT_TRUE(v.X >= 2.5f && v.X <= 21.5f);
    }
    EXPECT_EQ(Contours(TraceBits(Tracer::D, Picture({"####"}))).size(), 1u);
    EXPECT_TRUE(TraceBits(Tracer::D, Picture({"###"})).empty());
    // A 2 x 2 block: every point lies within a pixel of its start.
    EXPECT_TRUE(TraceBits(Tracer::DOpen, Picture(kTwo)).empty());
}

// Points of the records that lie on the top edge row of a wide bar, in order.
std::vector<float> TopEdge(const std::vector<TRec>& r, float y) {
    std::vector<float> xs;
    for (const TRec& v : r)
        if (v.Y == y) xs.push_back(static_cast<float>(v.X));
    std::sort(xs.begin(), xs.end());
    return xs;
}

TEST(ScanTraceRuns, LongStraightEdgesAreCutAtTheLongestRun) {
    TBits b(320, 8);
    for (int32_t y = 2; y < 5; ++y)
        for (int32_t x = 2; x < 302; ++x) b.Set(x, y);
    struct {
        uint8_t Option;
        float Longest;
    } const cases[] = {{0, 127}, {1, 127}, {5, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Option));
        const std::vector<float> xs = TopEdge(TraceBits(Tracer::D, b, 0, c.Option), 5.5f);
        ASSERT_GE(xs.size(), 3u);
        EXPECT_LE(xs.front(), 4.5f);
        EXPECT_GE(xs.back(), 300.5f);
        for (size_t i = 0; i + 1 < xs.size(); ++i) EXPECT_LE(xs[i + 1] - xs[i], c.Longest);
    }
}

TEST(ScanTraceRuns, StyleAndOptionChooseModeToleranceAndLongestRun) {
    struct {
        uint8_t Style, Option;
        int Mode;
        double Tolerance;
        int Longest;
        bool Skipping;
    } const cases[] = {
        {0, 0, 0, 0, 127, false},    {1, 0, 0, 0.25, 127, false}, {2, 1, 1, 0.5, 127, false},
        {3, 2, 1, 0.75, 127, false}, {4, 3, 1, 1, 127, false},    {5, 3, 1, 1.25, 127, true},
        {0, 4, 2, 0, 127, true},     {2, 4, 2, 0.5, 127, true},   {0, 5, 3, 0, 64, false},
        {1, 5, 3, 0, 64, false},     {3, 5, 3, 1, 64, false},     {4, 5, 3, 2, 64, false},
        {4, 6, 0, 1, 127, false},
    };
    for (const auto& c : cases) {
        const TRunThinner t(
            c.Style, c.Option, [](uint8_t, float, float) {}, [] { return false; });
        EXPECT_EQ(t.Mode(), c.Mode) << int(c.Style) << "/" << int(c.Option);
        EXPECT_EQ(t.Tolerance(), c.Tolerance) << int(c.Style) << "/" << int(c.Option);
        EXPECT_EQ(t.Longest(), c.Longest);
        EXPECT_EQ(t.Skipping(), c.Skipping) << int(c.Style) << "/" << int(c.Option);
    }
}

TEST(ScanTraceRuns, StyleZeroCutsARunAtTheFirstPointOffItsLine) {
    // A rectangle with one-pixel bumps on its top edge: with tolerance 0 every bump is kept;
    // with tolerance 1 (style 4) the edge needs fewer points.
    TBits b(64, 12);
    for (int32_t y = 3; y < 9; ++y)
        for (int32_t x = 2; x < 52; ++x) b.Set(x, y);
    for (int32_t x = 8; x < 48; x += 8) {
        b.Set(x, 2);
        b.Set(x + 1, 2);
    }
    for (uint8_t option : {0, 1}) {
        const std::vector<TRec> fine = TraceBits(Tracer::D, b, 0, option);
        const std::vector<TRec> coarse = TraceBits(Tracer::D, b, 4, option);
        std::set<float> bumps;
        for (const TRec& v : fine)
            if (v.Y == 12 - 2 - 0.5f) bumps.insert(v.X);
        for (int32_t x = 8; x < 48; x += 8)
            EXPECT_TRUE(bumps.count(x + 0.5f) || bumps.count(x + 1.5f)) << x;
        EXPECT_LT(coarse.size(), fine.size()) << int(option);
    }
}

TEST(ScanTraceRuns, StraightRunSkippingPassesOnlyTurningPixels) {
    // Mode 2: of a rectangle's sides only the corner pixels reach the run.
    TBits b(48, 16);
    for (int32_t y = 2; y < 12; ++y)
        for (int32_t x = 2; x < 32; ++x) b.Set(x, y);
    const std::set<std::pair<float, float>> corners = {
        {2.5f, 13.5f}, {31.5f, 13.5f}, {31.5f, 4.5f}, {2.5f, 4.5f}};
    const std::vector<TRec> skipped = TraceBits(Tracer::D, b, 0, 4);
    ASSERT_FALSE(skipped.empty());
    for (const TRec& v : skipped) EXPECT_TRUE(corners.count({v.X, v.Y})) << v.X << "," << v.Y;
    // Mode 1 without skipping passes the side pixels on as well.
    bool side = false;
    for (const TRec& v : TraceBits(Tracer::D, b, 0, 1)) side |= !corners.count({v.X, v.Y});
    EXPECT_TRUE(side);
}

TEST(ScanTraceRuns, ShortContoursAndEmptyBitmapsGiveEmptyFiles) {
    for (Tracer t : {Tracer::A, Tracer::B, Tracer::D}) {
        TTraceFolder dir;
        const TBits b = Picture({"#....##...", ".....##...", "..........", "........#."});
        dir.Write(b);
        ASSERT_EQ(Trace(t, dir.Setup(b), test::NoProgress()), TScanTraceError::None);
        EXPECT_TRUE(dir.Exists("out.vec"));
        EXPECT_TRUE(dir.Records().empty());
    }
}

// ---- Contour following -------------------------------------------------------------------------

struct TCollect final : TTracePointSink {
    std::vector<TTracePoint> Points;
    void Put(const TTracePoint& p) override { Points.push_back(p); }
};

TEST(ScanTraceFollow, StartAtTheRootOfASpurGoesOnAroundTheFigure) {
    // The start pixel (4, 2) carries a spur to the right; the rest hangs below to the left.
    TTraceFolder dir;
    TBits b(16, 10);
    b.Draw({"...####", "..#....", "###....", "###....", "###...."}, 1, 2);
    dir.Write(b);
    TScanBlockCache cache;
    ASSERT_EQ(cache.Open(dir.Setup(b)), TScanTraceError::None);
    TCollect sink;
    TContourFollower follow(cache, sink, false);
    ASSERT_EQ(follow.Run(test::NoProgress()), TScanTraceError::None);
    ASSERT_FALSE(sink.Points.empty());
    int starts = 0;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const TTracePoint& p : sink.Points) {
        starts += p.Op == 11;
        seen.insert({int32_t{p.X}, int32_t{p.Y}});
    }
    EXPECT_EQ(starts, 1);
    const TTracePoint first = sink.Points.front(), last = sink.Points.back();
    EXPECT_EQ(std::make_pair(int32_t{first.X}, int32_t{first.Y}), std::make_pair(4, 2));
    EXPECT_EQ(std::make_pair(int32_t{last.X}, int32_t{last.Y}), std::make_pair(4, 2));
    // The spur's tip and the far corner of the block are on the one contour.
    EXPECT_TRUE(seen.count({7, 2}));
    EXPECT_TRUE(seen.count({1, 6}));
    EXPECT_TRUE(seen.count({3, 6}));
}

// ---- The block cache ---------------------------------------------------------------------------

// A bitmap of many blocks with figures that cross block boundaries.
TBits Tall() {
    TBits b(65536, 60);
    for (int32_t y = 2; y < 58; ++y)
        for (int32_t x = 10; x < 40; ++x)
            if (!(x >= 16 && x < 34 && y >= 8 && y < 52)) b.Set(x, y);
    b.Draw(kLetterB, 60, 5);
    b.Draw(kLetterO, 80, 30);
    for (int32_t i = 0; i < 50; ++i) b.Set(100 + i, 4 + i);
    for (int32_t y = 3; y < 57; ++y) b.Set(65530, y);
    for (int32_t y = 7; y < 57; y += 9)
        for (int32_t x = 200; x < 4000; x += 37) b.Draw(kRing, x, y);
    return b;
}

TEST(ScanTraceCache, SwappingThroughTheSwapFileGivesTheSameRecords) {
    TTraceFolder dir;
    const TBits b = Tall();
    dir.Write(b);
    TScanTraceSetup s = dir.Setup(b);
    TScanBlockCache probe;
    ASSERT_EQ(probe.Open(s), TScanTraceError::None);
    // 524280 div 65536 = 7 rows of 8192 bytes per block; 60 rows in 9 blocks.
    const int64_t block = 7 * 8192;
    EXPECT_EQ(probe.RowsPerBlock(), 7);
    EXPECT_EQ(probe.BlockSize(), block);
    EXPECT_EQ(probe.BlockCount(), 9);
    EXPECT_EQ(probe.LoadedBlocks(), 9);
    probe.Close();
    for (Tracer t : {Tracer::A, Tracer::B, Tracer::D, Tracer::DOpen}) {
        s.FreeMemory = INT64_MAX;
        ASSERT_EQ(Trace(t, s, test::NoProgress()), TScanTraceError::None);
        const std::vector<uint8_t> inMemory = dir.ReadBytes("out.vec");
        EXPECT_GT(inMemory.size(), 13u * 500);
        for (int64_t loaded : {1, 2, 3}) {
            SCOPED_TRACE(loaded);
            s.FreeMemory = 2 * block * loaded + 10000 + 1;
            TScanBlockCache cache;
            ASSERT_EQ(cache.Open(s), TScanTraceError::None);
            EXPECT_EQ(cache.LoadedBlocks(), loaded);
            cache.Close();
            ASSERT_EQ(Trace(t, s, test::NoProgress()), TScanTraceError::None);
            EXPECT_EQ(dir.ReadBytes("out.vec"), inMemory);
            EXPECT_EQ(dir.ReadBytes("swap.bin").size(), static_cast<size_t>(9 * block));
        }
    }
}

TEST(ScanTraceCache, TheUsersBitmapKeepsItsBorderRowsWhichTraceAsClear) {
    TTraceFolder dir;
    TBits b(24, 12);
    for (int32_t x = 0; x < 24; ++x) {
        b.Set(x, 0);
        b.Set(x, 11);
    }
    for (int32_t y = 0; y < 12; ++y) {
        b.Set(0, y);
        b.Set(23, y);
    }
    b.Draw({"####", "####", "####", "####"}, 6, 0); // touches the first row
    dir.Write(b);
    for (Tracer t : {Tracer::A, Tracer::B, Tracer::D}) {
        ASSERT_EQ(Trace(t, dir.Setup(b), test::NoProgress()), TScanTraceError::None);
        EXPECT_EQ(dir.ReadBytes("bitmap.bin"), b.Bytes);
    }
    // Only the block, less its first row, is traced: 4 x 3 pixels.
    const auto contours = Contours(dir.Records());
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(Trace(Tracer::B, dir.Setup(b), test::NoProgress()), TScanTraceError::None);
    double area = 0;
    for (const auto& c : Contours(dir.Records())) area += SignedArea(c);
    EXPECT_DOUBLE_EQ(area, -12.0);
}

// ---- Failures ----------------------------------------------------------------------------------

TEST(ScanTraceFailures, TooLittleDiskLeavesNoOutputBehind) {
    for (Tracer t : {Tracer::A, Tracer::B, Tracer::D}) {
        TTraceFolder dir;
        const TBits b = Picture(kRing);
        dir.Write(b);
        dir.Write(b, "out.vec"); // a stale output of an earlier trace
        TScanTraceSetup s = dir.Setup(b);
        s.FreeDisk = 2 * static_cast<int64_t>(b.Bytes.size());
        EXPECT_EQ(Trace(t, s, test::NoProgress()), TScanTraceError::DiskSpace);
        EXPECT_FALSE(dir.Exists("out.vec"));
        EXPECT_FALSE(dir.Exists("swap.bin"));
    }
}

TEST(ScanTraceFailures, UnusableBitmapsAreRefused) {
    TTraceFolder dir;
    const TBits b = Picture(kRing);
    dir.Write(b);
    struct {
        int32_t Width, Height;
        TScanTraceError Want;
    } const cases[] = {
        {b.Width, b.Height + 1, TScanTraceError::Unreadable}, // the file is shorter
        {524288, 1, TScanTraceError::TooLarge},               // no whole row in a block
        {12, 2, TScanTraceError::TooLarge},                   // not whole bytes
        {0, 5, TScanTraceError::TooLarge},
    };
    for (const auto& c : cases) {
        TScanTraceSetup s = dir.Setup(b);
        s.Width = c.Width;
        s.Height = c.Height;
        EXPECT_EQ(TraceEdgeRuns(s, test::NoProgress(), NoPreview()), c.Want) << c.Width;
        EXPECT_FALSE(dir.Exists("out.vec"));
    }
    TScanTraceSetup s = dir.Setup(b);
    s.BitmapPath = dir.Path("missing.bin");
    EXPECT_EQ(TraceEdgePolygon(s, test::NoProgress(), NoPreview()), TScanTraceError::Unreadable);
}

TEST(ScanTraceFailures, CancelKeepsTheRecordsWrittenSoFar) {
    TTraceFolder dir;
    TBits b(512, 120);
    for (int32_t y = 2; y < 116; y += 5)
        for (int32_t x = 2; x < 500; x += 5) b.Draw(kThree, x, y);
    dir.Write(b);
    const TScanTraceSetup s = dir.Setup(b);
    ASSERT_EQ(Trace(Tracer::B, s, test::NoProgress()), TScanTraceError::None);
    const size_t whole = dir.Records().size();
    test::TCancelAt first(1);
    EXPECT_EQ(Trace(Tracer::B, s, first), TScanTraceError::Cancelled);
    EXPECT_TRUE(dir.Exists("out.vec"));
    EXPECT_TRUE(dir.Records().empty());
    test::TCancelAt middle(60);
    EXPECT_EQ(Trace(Tracer::B, s, middle), TScanTraceError::Cancelled);
    const size_t part = dir.Records().size();
    EXPECT_GT(part, 0u);
    EXPECT_LT(part, whole);
    EXPECT_EQ(part % 1000, 0u); // whole buffers only
}

TEST(ScanTraceFailures, ShortWriteOfTheOutputIsAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TTraceFolder dir;
    TBits b(512, 120);
    for (int32_t y = 2; y < 116; y += 5)
        for (int32_t x = 2; x < 500; x += 5) b.Draw(kThree, x, y);
    dir.Write(b);
    TScanTraceSetup s = dir.Setup(b);
    s.OutputPath = dir.Path("full.vec");
    for (Tracer t : {Tracer::A, Tracer::B, Tracer::D}) {
        // The output lands on a full disk; the failed output (here the link to it) goes.
        std::filesystem::create_symlink("/dev/full", s.OutputPath);
        EXPECT_EQ(Trace(t, s, test::NoProgress()), TScanTraceError::ShortWrite);
        EXPECT_FALSE(std::filesystem::is_symlink(s.OutputPath));
    }
}

// ---- Preview -----------------------------------------------------------------------------------

struct TRecordPreview final : TScanTracePreview {
    std::vector<std::tuple<bool, int32_t, int32_t>> Steps;
    void MoveTo(int32_t x, int32_t y) override { Steps.emplace_back(true, x, y); }
    void LineTo(int32_t x, int32_t y) override { Steps.emplace_back(false, x, y); }
};

TEST(ScanTracePreview, DrawsEveryRecordAtTheZoomedPosition) {
    TTraceFolder dir;
    const TBits b = Picture(kRing);
    dir.Write(b);
    TScanTraceSetup s = dir.Setup(b);
    for (uint8_t reduce : {0, 1}) {
        s.Preview = {3, 1, reduce};
        TRecordPreview preview;
        ASSERT_EQ(TracePixelPaths(s, false, test::NoProgress(), preview), TScanTraceError::None);
        const std::vector<TRec> r = dir.Records();
        ASSERT_EQ(preview.Steps.size(), r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const int32_t x = static_cast<int32_t>(r[i].X - 0.5f);
            const int32_t y = static_cast<int32_t>(b.Height - r[i].Y - 0.5f) - 1;
            EXPECT_EQ(std::get<0>(preview.Steps[i]), r[i].Op == 11);
            EXPECT_EQ(std::get<1>(preview.Steps[i]), reduce ? x / 3 : x * 3);
            EXPECT_EQ(std::get<2>(preview.Steps[i]), reduce ? y / 3 : y * 3);
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
