// The sculpt kernel: the paths resampled at even spacings with both ends (short paths too), the
// directions of the samples, the elliptic bump against its falling profile, the crest mark's
// heights and crest place, turned marks inside their turned ellipse, the Z modes, the smoothing
// method on a flat relief, the errors, a cancel, and the arc resolution put back.
#include "relief/generators/Sculpt.h"

#include "platform/Geometry.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kPitch = 0.1f;
constexpr float kZStep = 0.01f;
constexpr double kPi = std::numbers::pi;

TGeneratorGrid Grid(int32_t rows = 300, int32_t columns = 400) {
    return EmptyGeneratorGrid(rows, columns, kPitch, 0, 0, kZStep);
}

double ColumnX(const TGeneratorGrid& g, int32_t c) {
    return double(g.Header.OriginX) + double(c) * g.Header.PitchX;
}
double RowY(const TGeneratorGrid& g, int32_t r) {
    return double(g.Header.OriginY) + double(r) * g.Header.PitchY;
}

// Calls f (x, y, height in mm) for every set point of the grid.
template <class F> void ForEachSet(const TGeneratorGrid& g, F f) {
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c)
            if (g.Row(r)[c] > kEmptyReliefHeight)
                f(ColumnX(g, c), RowY(g, r), double(g.Row(r)[c]) * g.Header.ZStep);
}

// A straight path whose two ends are the only samples (the step is its length).
std::vector<TVectorRecord> TwoMarks(float x0, float y0, float x1, float y1, float z = 0) {
    return {Rec(OpMove, x0, y0, z), Rec(OpLine, x1, y1, z)};
}

TSculptSettings Settings(int16_t method, float step) {
    TSculptSettings s;
    s.Method = method;
    s.Step = step;
    s.FollowPath = 0;
    return s;
}

TSculptError Sculpt(const std::vector<TVectorRecord>& paths, const TSculptSettings& s,
                    TGeneratorGrid& g, const TGeneratorGrid* relief = nullptr) {
    return RasterizeSculpt(paths, s, g, relief, {}, NoProgress());
}

// ---- Resampling ---------------------------------------------------------------------------------

TEST(SculptResample, SpacesSamplesEvenlyAlongEachPathWithBothEnds) {
    struct Case {
        const char* name;
        float length, step;
        size_t samples;
    };
    const Case cases[] = {
        {"whole steps", 10, 2, 6},
        {"rounded to 3 spans", 10, 3, 4},
        {"between half a step and a step", 0.7f, 1, 2},
        {"shorter than half a step", 0.3f, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<TSculptPoint> s;
        ASSERT_EQ(ResampleSculptPaths(TwoMarks(1, 2, 1 + c.length, 2), c.step, s),
                  TSculptError::None);
        ASSERT_EQ(s.size(), c.samples) << c.name;
        EXPECT_NEAR(s.front().X, 1, 1e-5) << c.name;
        EXPECT_NEAR(s.back().X, 1 + c.length, 1e-4) << c.name;
        const double spacing = c.length / double(c.samples - 1);
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i].X, 1 + spacing * double(i), 1e-4) << c.name << " " << i;
            EXPECT_FLOAT_EQ(s[i].Y, 2);
        }
    }
}

TEST(SculptResample, FollowsCornersWithTheSegmentsDirectionAndZ) {
    // An L: 4 mm along +X, then 4 mm along +Y, Z rising from 0 to 8 over the whole path.
    const std::vector<TVectorRecord> path = {Rec(OpMove, 0, 0, 0), Rec(OpLine, 4, 0, 4),
                                             Rec(OpLine3D, 4, 4, 8)};
    std::vector<TSculptPoint> s;
    ASSERT_EQ(ResampleSculptPaths(path, 1, s), TSculptError::None);
    ASSERT_EQ(s.size(), 9u);
    for (size_t i = 0; i < s.size(); ++i) {
        // On the path, at arc length i, Z as far along as the sample is.
        const double along = double(i);
        const double ex = std::min(along, 4.0), ey = std::max(0.0, along - 4);
        EXPECT_NEAR(s[i].X, ex, 1e-5) << i;
        EXPECT_NEAR(s[i].Y, ey, 1e-5) << i;
        EXPECT_NEAR(s[i].Z, along, 1e-4) << i;
        // The corner sample still belongs to the first segment.
        EXPECT_NEAR(s[i].Direction, i <= 4 ? 2 * kPi : kPi / 2, 1e-6) << i;
    }
}

TEST(SculptResample, DirectionsRunCounterClockwiseFromPlusXUpToAFullTurn) {
    EXPECT_NEAR(SculptDirection(1, 0), 2 * kPi, 1e-6);
    EXPECT_NEAR(SculptDirection(0, 1), kPi / 2, 1e-6);
    EXPECT_NEAR(SculptDirection(-1, 0), kPi, 1e-6);
    EXPECT_NEAR(SculptDirection(0, -1), 3 * kPi / 2, 1e-6);
    EXPECT_NEAR(SculptDirection(1, 1), kPi / 4, 1e-6);
}

TEST(SculptResample, KeepsPathsApartSkipsOtherRecordsAndIsBounded) {
    std::vector<TVectorRecord> paths = {Rec(OpMove, 0, 0), Rec(OpLine, 2, 0),
                                        Rec(40, 99, 99), // neither a move nor a draw
                                        Rec(OpMove, 10, 10), Rec(OpLine, 10, 13)};
    std::vector<TSculptPoint> s;
    ASSERT_EQ(ResampleSculptPaths(paths, 1, s), TSculptError::None);
    ASSERT_EQ(s.size(), 3u + 4u);
    for (const TSculptPoint& p : s) EXPECT_TRUE(p.X <= 2 || (p.X == 10 && p.Y >= 10)) << p.X;
    // The gap between the paths gets no sample.
    EXPECT_FLOAT_EQ(s[3].X, 10);
    EXPECT_FLOAT_EQ(s[3].Y, 10);
    ASSERT_EQ(ResampleSculptPaths(paths, 1, s, 5), TSculptError::None);
    EXPECT_EQ(s.size(), 5u);
    // A path of no length is one mark; a single record is no path at all.
    ASSERT_EQ(ResampleSculptPaths(TwoMarks(3, 3, 3, 3), 1, s), TSculptError::None);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].X, 3);
    EXPECT_EQ(ResampleSculptPaths({Rec(OpMove, 1, 1)}, 1, s), TSculptError::TooFewRecords);
    EXPECT_TRUE(s.empty());
}

// ---- Method 0: the elliptic bump
// ------------------------------------------------------------------

TEST(SculptPoint, RaisesAnAxisParallelEllipseUnderItsFallingProfile) {
    // Linear shape, plateau w: flat at H out to B w / (1 + w), then falling to 0 at B.
    for (float w : {0.0f, 0.5f}) {
        TSculptSettings s = Settings(SculptPoint, 20);
        s.HalfWidth = 5, s.HalfLength = 3, s.Height = 1, s.Plateau = w, s.BaseHeight = 0.25f;
        TGeneratorGrid g = Grid();
        ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, g), TSculptError::None);
        int set = 0;
        ForEachSet(g, [&](double x, double y, double h) {
            const double cx = x < 20 ? 10 : 30;
            const double r = std::hypot((x - cx) * 3 / 5, y - 15);
            ASSERT_LE(r, 3 + kPitch) << x << " " << y;
            const double flat = 3 * w / (1 + w);
            const double expected = (r <= flat ? 1 : 1 - (r - flat) / (3 - flat)) + 0.25;
            EXPECT_NEAR(h, expected, 0.03) << x << " " << y << " w " << w;
            ++set;
        });
        // Well inside both ellipses every point is set.
        for (double cx : {10.0, 30.0})
            for (double dy = -2.5; dy <= 2.5; dy += 0.5)
                for (double dx = -4; dx <= 4; dx += 0.5) {
                    if (std::hypot(dx * 3 / 5, dy) > 2.7) continue;
                    const int32_t c = int32_t(std::lround((cx + dx) / kPitch));
                    const int32_t r = int32_t(std::lround((15 + dy) / kPitch));
                    EXPECT_GT(g.Row(r)[c], kEmptyReliefHeight) << cx + dx << " " << 15 + dy;
                }
        EXPECT_GT(set, 2 * 4000);
    }
}

TEST(SculptPoint, IgnoresTheRotationAndThePathsDirection) {
    TSculptSettings s = Settings(SculptPoint, 10);
    TGeneratorGrid plain = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 5, 25, 20), s, plain), TSculptError::None);
    s.Rotation = 45;
    s.FollowPath = 1;
    TGeneratorGrid turned = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 5, 25, 20), s, turned), TSculptError::None);
    EXPECT_EQ(plain.Cells, turned.Cells);
}

// ---- Methods 2 and 3: the crest in an ellipse --------------------------------------------------

TEST(SculptCrest, HeightsFollowTheMirroredProfileAndTheCrestPlace) {
    TSculptSettings s = Settings(SculptMirror, 1);
    s.Height = 2;
    TProfileCurve profile;
    BuildSculptProfile(s, 1, 2, profile);
    const double a = 5, b = 3;
    for (double crest : {0.0, 0.5, -0.9}) {
        // Along the long axis: a rise from the edge to the crest and a fall beyond it.
        for (double u = -0.95 * a; u <= 0.95 * a; u += 0.25) {
            const double c = crest * a;
            const double t = u <= c ? (u + a) / ((1 + crest) * a) : (a - u) / ((1 - crest) * a);
            EXPECT_NEAR(SculptCrestHeight(profile, a, b, float(crest), 0, u, 0), 2 * std::sqrt(t),
                        0.01)
                << crest << " " << u;
        }
    }
    // Across: the same over the half length; nothing outside the ellipse.
    for (double v = -2.8; v <= 2.8; v += 0.2)
        EXPECT_NEAR(SculptCrestHeight(profile, a, b, 0, 0, 0, v),
                    2 * std::sqrt(1 - std::fabs(v) / b), 0.01)
            << v;
    EXPECT_EQ(SculptCrestHeight(profile, a, b, 0, 0, 0, 3), 0);
    EXPECT_EQ(SculptCrestHeight(profile, a, b, 0, 0, 5, 0), 0);
    EXPECT_EQ(SculptCrestHeight(profile, a, b, 0, 0, -6, 1), 0);
}

// The X of the highest point of the row nearest to y, between x0 and x1.
double CrestX(const TGeneratorGrid& g, double y, double x0, double x1) {
    const int32_t r = int32_t(std::lround(y / kPitch));
    double best = -1, at = 0;
    for (int32_t c = int32_t(x0 / kPitch); c <= int32_t(x1 / kPitch); ++c)
        if (g.Row(r)[c] > best) best = g.Row(r)[c], at = ColumnX(g, c);
    return at;
}

TEST(SculptCrest, ASymmetricDomeOrACrestMovedTowardsTheEdge) {
    TSculptSettings s = Settings(SculptMirror, 20);
    s.HalfWidth = 5, s.HalfLength = 3, s.Height = 1;
    TGeneratorGrid dome = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, dome), TSculptError::None);
    EXPECT_NEAR(CrestX(dome, 15, 4, 16), 10, kPitch);
    // Mirror symmetric about the mark's centre line.
    int pairs = 0;
    for (int32_t r = 0; r < dome.Rows; ++r)
        for (int32_t c = 1; c < 100; ++c) {
            const int16_t left = dome.Row(r)[100 - c], right = dome.Row(r)[100 + c];
            // The flattened ellipse may hold one column more on one side at its edge, and the
            // ends of the axes fall on one side or the other of a column by rounding.
            if (left <= 0 || right <= 0) continue;
            EXPECT_NEAR(left, right, 2) << r << " " << c;
            ++pairs;
        }
    EXPECT_GT(pairs, 1000);
    s.CrestX = 0.9f;
    TGeneratorGrid moved = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, moved), TSculptError::None);
    EXPECT_NEAR(CrestX(moved, 15, 4, 16), 10 + 0.9 * 5, 2 * kPitch);
    // Every set point lies in the ellipse; inside it even a height of 0 carries the base.
    s.BaseHeight = 0.5f;
    TGeneratorGrid based = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, based), TSculptError::None);
    ForEachSet(based, [&](double x, double y, double h) {
        const double cx = x < 20 ? 10 : 30;
        EXPECT_LE(std::hypot((x - cx) / (5 + kPitch), (y - 15) / (3 + kPitch)), 1.0) << x << y;
        EXPECT_GE(h, 0.5 - kZStep);
    });
}

TEST(SculptCrest, TurnsByTheRotationOrThePathsDirection) {
    // A path along +Y: following it turns the marks a quarter turn, like a rotation of 90.
    TSculptSettings s = Settings(SculptMirror, 20);
    s.HalfWidth = 5, s.HalfLength = 2;
    s.FollowPath = 1;
    TGeneratorGrid follow = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(15, 7, 15, 27), s, follow), TSculptError::None);
    s.FollowPath = 0;
    s.Rotation = 90;
    TGeneratorGrid turned = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(15, 7, 15, 27), s, turned), TSculptError::None);
    int set = 0;
    for (size_t i = 0; i < follow.Cells.size(); ++i) {
        EXPECT_NEAR(follow.Cells[i], turned.Cells[i], 1) << i;
        set += follow.Cells[i] > kEmptyReliefHeight;
    }
    EXPECT_GT(set, 1000);
    // The long axis now runs along Y.
    ForEachSet(turned, [&](double x, double y, double) {
        const double cy = y < 17 ? 7 : 27;
        EXPECT_LE(std::hypot((x - 15) / (2 + kPitch), (y - cy) / (5 + kPitch)), 1.0) << x << y;
    });
    EXPECT_GT(turned.Row(int32_t(std::lround(11.5 / kPitch)))[150], kEmptyReliefHeight);
}

TEST(SculptCrest, PutsTheArcResolutionBackAndSkipsMarksBelowAPitch) {
    Geo.ArcResolution = 33;
    TSculptSettings s = Settings(SculptMirror, 20);
    TGeneratorGrid g = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, g), TSculptError::None);
    EXPECT_EQ(Geo.ArcResolution, 33);
    TCancelAt cancel(3);
    EXPECT_EQ(RasterizeSculpt(TwoMarks(10, 15, 30, 15), s, g, nullptr, {}, cancel),
              TSculptError::Cancelled);
    EXPECT_EQ(Geo.ArcResolution, 33);
    Geo.ArcResolution = 26;
    s.HalfWidth = kPitch / 2;
    TGeneratorGrid none = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, none), TSculptError::None);
    EXPECT_TRUE(std::all_of(none.Cells.begin(), none.Cells.end(),
                            [](int16_t v) { return v == kEmptyReliefHeight; }));
}

TEST(SculptSmooth, ChangesNothingWhereTheReliefIsFlat) {
    TGeneratorGrid relief = FilledGeneratorGrid(300, 400, kPitch, kPitch, kZStep, 100);
    TSculptSettings s = Settings(SculptSmooth, 20);
    s.HalfWidth = 4, s.HalfLength = 3;
    TGeneratorGrid g = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, g, &relief), TSculptError::None);
    int set = 0;
    ForEachSet(g, [&](double x, double y, double h) {
        EXPECT_NEAR(h, 100 * kZStep, 1e-6) << x << " " << y;
        ++set;
    });
    EXPECT_GT(set, 2 * 3000);
    // A relief with a step: the marks' points become a mean of the relief around them.
    FillGrid(relief, [](int32_t, int32_t c) { return int16_t(c < 100 ? 0 : 200); });
    g = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15), s, g, &relief), TSculptError::None);
    const int16_t* row = g.Row(150);
    EXPECT_GT(row[99], 0);
    EXPECT_LT(row[100], 200);
    EXPECT_EQ(row[80], 0);
}

// ---- Z modes, errors, cancel
// ---------------------------------------------------------------------

TEST(SculptZModes, ScaleSizeHeightOrBaseByThePathsZ) {
    struct Case {
        int16_t mode;
        float z;
        double halfX, halfY, peak;
    };
    // A 3 x 2 mark of height 1 on a base of 0.5, at Z 2 (and at Z 0, which counts as 0.01).
    const Case cases[] = {
        {SculptZNone, 2, 3, 2, 1.5}, {SculptZExtent, 2, 6, 4, 2.5}, {SculptZHeight, 2, 3, 2, 2.5},
        {SculptZBase, 2, 3, 2, 2.0}, {SculptZBase, 0, 3, 2, 1.005},
    };
    for (const Case& c : cases) {
        TSculptSettings s = Settings(SculptPoint, 20);
        s.ZMode = c.mode;
        s.HalfWidth = 3, s.HalfLength = 2, s.Height = 1, s.BaseHeight = 0.5f;
        TGeneratorGrid g = Grid();
        ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15, c.z), s, g), TSculptError::None);
        double dx = 0, dy = 0, peak = 0;
        ForEachSet(g, [&](double x, double y, double h) {
            if (x > 20) return;
            dx = std::max(dx, std::fabs(x - 10));
            dy = std::max(dy, std::fabs(y - 15));
            peak = std::max(peak, h);
        });
        EXPECT_NEAR(dx, c.halfX, 1.5 * kPitch) << c.mode << " z " << c.z;
        EXPECT_NEAR(dy, c.halfY, 1.5 * kPitch) << c.mode << " z " << c.z;
        EXPECT_NEAR(peak, c.peak, 0.02) << c.mode << " z " << c.z;
    }
    // Flat paths shrink every mark to a hundredth of its size.
    TSculptSettings s = Settings(SculptPoint, 20);
    s.ZMode = SculptZExtent;
    s.BaseHeight = 0.5f;
    TGeneratorGrid g = Grid();
    ASSERT_EQ(Sculpt(TwoMarks(10, 15, 30, 15, 0), s, g), TSculptError::None);
    ForEachSet(g, [&](double x, double y, double h) {
        EXPECT_LE(std::hypot(x - (x < 20 ? 10 : 30), y - 15), kPitch) << x << " " << y;
        EXPECT_LE(h, 0.51 + kZStep);
    });
}

TEST(SculptErrors, RefuseWhatCannotBeSculpted) {
    TGeneratorGrid g = Grid();
    TSculptSettings s = Settings(SculptPoint, 1);
    EXPECT_EQ(Sculpt({Rec(OpMove, 1, 1)}, s, g), TSculptError::TooFewRecords);
    s.Method = SculptStamp;
    EXPECT_EQ(Sculpt(TwoMarks(1, 1, 5, 5), s, g), TSculptError::NoReliefFile);
    s.Method = SculptSmooth;
    EXPECT_EQ(Sculpt(TwoMarks(1, 1, 5, 5), s, g), TSculptError::NoRelief);
    TGeneratorGrid relief = FilledGeneratorGrid(300, 400, kPitch, kPitch, kZStep, 0);
    s.SmoothFactor = 0.005f;
    EXPECT_EQ(Sculpt(TwoMarks(1, 1, 5, 5), s, g, &relief), TSculptError::RadiusTooSmall);
    EXPECT_TRUE(std::all_of(g.Cells.begin(), g.Cells.end(),
                            [](int16_t v) { return v == kEmptyReliefHeight; }));
    // A cancel in the middle of the marks stops the run.
    s = Settings(SculptPoint, 1);
    TCancelAt cancel(5);
    EXPECT_EQ(RasterizeSculpt(TwoMarks(5, 15, 35, 15), s, g, nullptr, {}, cancel),
              TSculptError::Cancelled);
    EXPECT_EQ(cancel.asked, 5);
}

TEST(SculptStamp, CallsTheStampAtEverySampleWithTheMarksPlacement) {
    TSculptSettings s = Settings(SculptStamp, 10);
    s.HalfWidth = 2, s.HalfLength = 1, s.Height = 3, s.BaseHeight = 0.5f, s.Rotation = 30;
    s.FollowPath = 1;
    s.ZMode = SculptZExtent;
    struct Call {
        double x, y, z, a, b, h, angle;
    };
    std::vector<Call> calls;
    TGeneratorGrid g = Grid();
    const TSculptStamp stamp = [&](TGeneratorGrid&, double x, double y, double z, double a,
                                   double b, double h, double angle) {
        calls.push_back({x, y, z, a, b, h, angle});
        return TSculptError::None;
    };
    ASSERT_EQ(RasterizeSculpt(TwoMarks(5, 5, 5, 25, 2), s, g, nullptr, stamp, NoProgress()),
              TSculptError::None);
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_NEAR(calls[i].x, 5, 1e-5);
        EXPECT_NEAR(calls[i].y, 5 + 10 * double(i), 1e-4);
        EXPECT_NEAR(calls[i].a, 4, 1e-6);
        EXPECT_NEAR(calls[i].b, 2, 1e-6);
        EXPECT_NEAR(calls[i].h, 6, 1e-6);
        EXPECT_NEAR(calls[i].z, 0.5, 1e-6);
        EXPECT_NEAR(calls[i].angle, kPi / 6 + kPi / 2, 1e-6);
    }
}

// A relief file stamped for real: a ramp rising along its X, turned a quarter so that it rises
// along +Y, centred on each sample at 2A x 2B and H high on the base.
class SculptStampFile : public SessionTest {};

TEST_F(SculptStampFile, StampsTheReliefCentredOnEverySampleAtItsSize) {
    TRows rows(7, std::vector<int16_t>(9));
    for (auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) row[c] = int16_t(10 * c);
    WriteFile("ramp.TMR", ReliefBytes(rows, 0.5f, 0.01f));
    TExtentsPair e{};
    ASSERT_EQ(GetReliefFileExtentsAtZero("ramp.TMR", e), TReliefKernelError::None);
    TSculptSettings s = Settings(SculptStamp, 20);
    s.HalfWidth = 2, s.HalfLength = 1.5f, s.Height = 1, s.BaseHeight = 0.5f, s.Rotation = 90;
    TGeneratorGrid g = Grid();
    ASSERT_EQ(RasterizeSculpt(TwoMarks(10, 15, 30, 15), s, g, nullptr,
                              MakeSculptStamp("ramp.TMR", e, NoProgress()), NoProgress()),
              TSculptError::None);
    int set = 0;
    ForEachSet(g, [&](double x, double y, double h) {
        const double cx = x < 20 ? 10 : 30;
        // The relief's X (4 mm) now runs along Y, its Y (3 mm) along -X.
        EXPECT_LE(std::fabs(x - cx), 1.5 + kPitch) << x << " " << y;
        EXPECT_LE(std::fabs(y - 15), 2 + kPitch) << x << " " << y;
        // Its lowest column stays out; the rest rises over the 4 mm from the base to H above it.
        EXPECT_NEAR(h, 0.5 + (y - 13) / 4, 0.02) << x << " " << y;
        ++set;
    });
    EXPECT_GT(set, 2 * 500);
    // A relief that cannot be read stops the run.
    EXPECT_EQ(RasterizeSculpt(TwoMarks(10, 15, 30, 15), s, g, nullptr,
                              MakeSculptStamp("none.TMR", e, NoProgress()), NoProgress()),
              TSculptError::BadStampRelief);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
