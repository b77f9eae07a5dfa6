// The poly blend's kernel on small cases worked out by hand: the curves expanded by their Bernstein
// sums, the nearest curve point with its height, the three blends between the outline and the
// net, the two methods, the column step, the limits of the net, the net's records, and its
// storage behind the outline, split back unchanged.
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"

#include "relief/core/GeneratorInput.h"
#include "relief/generators/PolyBlend.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A straight curve from (x0, y) to (x1, y) whose control points lie on its thirds, so that the
// Bernstein sum runs along it evenly; heights z0 .. z3.
TPolyBlendCurve Straight(float x0, float x1, float y, float z0, float z1, float z2, float z3) {
    TPolyBlendCurve c;
    const float z[4] = {z0, z1, z2, z3};
    for (int k = 0; k < 4; ++k) c.P[size_t(k)] = {OpLine3D, x0 + (x1 - x0) * float(k) / 3, y, z[k]};
    return c;
}

std::vector<TVectorRecord> Square(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y0), Rec(OpLine, x1, y1), Rec(OpLine, x0, y1),
            Rec(OpLine, x0, y0)};
}

TEST(PolyBlendKernel, ACurveExpandsByItsBernsteinSum) {
    TPolyBlendCurve c;
    c.P = {TVectorRecord{OpLine3D, 0, 0, 0}, TVectorRecord{OpLine3D, 0, 3, 1},
           TVectorRecord{OpLine3D, 3, 3, 2}, TVectorRecord{OpLine3D, 3, 0, 6}};
    const std::vector<TVectorRecord> p = ExpandPolyBlendCurve(c, 4);
    ASSERT_EQ(p.size(), 5u);
    for (int a = 0; a <= 4; ++a) {
        const double t = a / 4.0, u = 1 - t;
        EXPECT_NEAR(+p[size_t(a)].X, 3 * t * t * u * 3 + t * t * t * 3, 1e-6) << a;
        EXPECT_NEAR(+p[size_t(a)].Y, 3 * t * u * u * 3 + 3 * t * t * u * 3, 1e-6) << a;
        EXPECT_NEAR(+p[size_t(a)].Z, 3 * t * u * u + 3 * t * t * u * 2 + t * t * t * 6, 1e-6) << a;
    }
    EXPECT_EQ(+p[4].X, 3);
    EXPECT_EQ(+p[4].Z, 6);
}

TEST(PolyBlendKernel, TheNearestPointOfACurveCarriesItsInterpolatedHeight) {
    // Heights 0, 1, 2, 3 on the thirds: the height runs with X from 0 to 3.
    const std::vector<TVectorRecord> p = ExpandPolyBlendCurve(Straight(0, 3, 0, 0, 1, 2, 3), 7);
    struct {
        double x, y, d, z;
    } cases[] = {
        {1.5, 0, 0, 1.5}, // on the curve
        {1.2, 2, 2, 1.2}, // beside it: the foot
        {-3, 4, 5, 0},    // before its start: point 0
        {6, -4, 5, 3},    // beyond its end: the last point
        {0.7, -0.5, 0.5, 0.7},
    };
    for (const auto& c : cases) {
        const TPolyBlendNearest n = NearestPolyBlendPoint(p.data(), int32_t(p.size()), c.x, c.y);
        EXPECT_NEAR(std::sqrt(n.DistanceSq), c.d, 1e-6) << c.x << " " << c.y;
        EXPECT_NEAR(n.Z, c.z, 1e-6) << c.x << " " << c.y;
    }
}

TEST(PolyBlendKernel, TheBlendsRunFromTheOutlineToTheCurve) {
    const TPolyBlendNet net = ExpandPolyBlendNet({Straight(0, 3, 0, 2, 2, 2, 2)}, 10);
    // A point 1 mm from the curve and 3 mm from the outline: f = 3 / 4.
    struct {
        uint8_t rule;
        double w;
    } cases[] = {{0, 0.75}, {1, 1 - 0.0625}, {2, 3 * 0.5625 - 2 * 0.421875}, {7, 0.84375}};
    for (uint8_t method : {PolyBlendNearest, PolyBlendHighest})
        for (const auto& c : cases) {
            EXPECT_NEAR(PolyBlendHeight(net, 3, 1.5, 1, c.rule, method), 2 * c.w, 1e-9)
                << int(c.rule) << " " << int(method);
            // On the outline nothing, on the curve its height, with every rule.
            EXPECT_EQ(PolyBlendHeight(net, 0, 1.5, 1, c.rule, method), 0);
            EXPECT_NEAR(PolyBlendHeight(net, 2, 1.5, 0, c.rule, method), 2, 1e-9);
        }
    // An empty net gives nothing.
    EXPECT_EQ(PolyBlendHeight(ExpandPolyBlendNet({}, 10), 3, 1, 1, 1, PolyBlendNearest), 0);
    EXPECT_EQ(PolyBlendHeight(ExpandPolyBlendNet({}, 10), 3, 1, 1, 1, PolyBlendHighest), 0);
}

TEST(PolyBlendKernel, MethodOneFollowsTheNearestCurveMethodTwoTheHighest) {
    // A valley curve 1 mm below the point and a ridge 3 mm above it; the outline 4 mm away.
    const TPolyBlendNet net = ExpandPolyBlendNet(
        {Straight(-5, 5, -1, -1, -1, -1, -1), Straight(-5, 5, 3, 4, 4, 4, 4)}, 10);
    EXPECT_NEAR(PolyBlendHeight(net, 4, 0, 0, 0, PolyBlendNearest), -1 * 4.0 / 5, 1e-9);
    EXPECT_NEAR(PolyBlendHeight(net, 4, 0, 0, 0, PolyBlendHighest), 4 * 4.0 / 7, 1e-9);
    // Only valleys: the highest of the curves is never below 0.
    const TPolyBlendNet valleys = ExpandPolyBlendNet({Straight(-5, 5, -1, -1, -1, -1, -1)}, 10);
    EXPECT_EQ(PolyBlendHeight(valleys, 4, 0, 0, 0, PolyBlendHighest), 0);
    EXPECT_LT(PolyBlendHeight(valleys, 4, 0, 0, 0, PolyBlendNearest), 0);
}

TEST(PolyBlendKernel, SkippingFarCurvesChangesNoHeight) {
    // Forty curves in a fan: every point's height against the plain scan of all curves.
    std::vector<TPolyBlendCurve> curves;
    for (int i = 0; i < 40; ++i) {
        const float a = float(i) * 0.157f, r = 2 + float(i % 7);
        TPolyBlendCurve c;
        c.P = {TVectorRecord{OpLine3D, r * std::cos(a), r * std::sin(a), float(i % 5) - 1},
               TVectorRecord{OpLine3D, r * std::cos(a) + 1, r * std::sin(a) + 2, float(i % 3)},
               TVectorRecord{OpLine3D, r * std::cos(a) + 3, r * std::sin(a) - 1, 1},
               TVectorRecord{OpLine3D, r * std::cos(a) + 4, r * std::sin(a), float(i % 4) - 2}};
        curves.push_back(c);
    }
    const TPolyBlendNet net = ExpandPolyBlendNet(curves, 12);
    for (double x = -10; x <= 14; x += 1.3)
        for (double y = -10; y <= 12; y += 1.7) {
            const double edge = 1 + std::fabs(x) / 10;
            TPolyBlendNearest nearest;
            double highest = 0;
            for (size_t c = 0; c < curves.size(); ++c) {
                const TPolyBlendNearest n =
                    NearestPolyBlendPoint(net.Points.data() + c * 13, 13, x, y);
                if (n.DistanceSq < nearest.DistanceSq) nearest = n;
                const double d = std::sqrt(n.DistanceSq);
                highest = std::max(highest, n.Z * edge / (edge + d));
            }
            const double d = std::sqrt(nearest.DistanceSq);
            EXPECT_EQ(PolyBlendHeight(net, edge, x, y, 0, PolyBlendNearest),
                      nearest.Z * (edge / (edge + d)))
                << x << " " << y;
            EXPECT_DOUBLE_EQ(PolyBlendHeight(net, edge, x, y, 0, PolyBlendHighest), highest)
                << x << " " << y;
        }
}

// The exact height of a point for one straight curve at height z along y = cy from ax to bx and
// the square outline: distances in doubles, the linear blend.
double ExactHeight(double x, double y, double ax, double bx, double cy, double z,
                   const std::vector<TVectorRecord>& square) {
    const double fx = std::clamp(x, ax, bx);
    const double dc = std::hypot(x - fx, y - cy), de = SegmentDistance(square, x, y);
    return de + dc > 0 ? z * de / (de + dc) : 0;
}

// The kernel computes on scan lines a tenth of a row above the rows: the shapes lie 0.1 mm higher
// than the rows so that each point's distances are those of its row.
TGeneratorGrid Blend(const std::vector<TVectorRecord>& outline, int32_t rows, int32_t columns,
                     const std::vector<TPolyBlendCurve>& curves, TPolyBlendSettings s,
                     int threads = 1) {
    TGeneratorGrid g = EmptyGeneratorGrid(rows, columns, 1, 0, 0, 0.01f);
    std::vector<TVectorRecord> r = outline;
    TExtentsPairH2R bounds{};
    GetRecordListBounds(r.data(), int32_t(r.size()), bounds);
    EXPECT_EQ(RasterizePolyBlendGrid(g, r, bounds, ExpandPolyBlendNet(curves, s.Quality), s,
                                     NoProgress(), threads),
              TGeneratorInputError::None);
    return g;
}

TEST(PolyBlendKernel, TheGridRisesFromTheOutlineToTheCurveAndNothingLiesOutside) {
    const std::vector<TVectorRecord> square = Square(-0.5f, -0.4f, 6.5f, 6.6f);
    const std::vector<TPolyBlendCurve> curve = {Straight(2, 4, 3.1f, 1, 1, 1, 1)};
    TPolyBlendSettings s;
    s.Interpolation = 0, s.Step = 1, s.Smoothing = 0, s.Method = PolyBlendNearest;
    const TGeneratorGrid g = Blend(square, 9, 9, curve, s);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            if (r > 6 || c > 6) {
                EXPECT_EQ(g.Row(r)[c], kEmptyReliefHeight) << r << " " << c;
                continue;
            }
            const double h = ExactHeight(c, r + 0.1, 2, 4, 3.1, 1, square);
            EXPECT_NEAR(g.Row(r)[c], h / 0.01, 0.51) << r << " " << c;
        }
    // On the curve its height, with each rule and method; the same on any number of threads.
    for (uint8_t rule : {0, 1, 2})
        for (uint8_t method : {PolyBlendNearest, PolyBlendHighest}) {
            s.Interpolation = rule, s.Method = method;
            const TGeneratorGrid b = Blend(square, 9, 9, curve, s);
            for (int c = 2; c <= 4; ++c) EXPECT_EQ(b.Row(3)[c], 100) << int(rule) << c;
            EXPECT_EQ(Blend(square, 9, 9, curve, s, 3).Cells, b.Cells);
        }
}

TEST(PolyBlendKernel, AColumnStepComputesEveryNthColumnAndSpanEndsAndFillsTheRest) {
    const std::vector<TPolyBlendCurve> curve = {Straight(0, 10, 1.1f, 1, 2, 2, 1)};
    TPolyBlendSettings every;
    every.Step = 1, every.Smoothing = 0, every.Interpolation = 2;
    TPolyBlendSettings fifth = every;
    fifth.Step = 5;
    // A span of four columns is its first two and last two: computed whole.
    const std::vector<TVectorRecord> narrow = Square(-0.5f, -0.4f, 3.5f, 2.6f);
    EXPECT_EQ(Blend(narrow, 3, 4, curve, fifth).Cells, Blend(narrow, 3, 4, curve, every).Cells);
    // Eleven columns: 0, 1, 5, 9 and 10 computed, the others between their neighbours.
    const std::vector<TVectorRecord> wide = Square(-0.5f, -0.4f, 10.5f, 2.6f);
    const TGeneratorGrid all = Blend(wide, 3, 11, curve, every);
    const TGeneratorGrid some = Blend(wide, 3, 11, curve, fifth);
    for (int r = 0; r < 3; ++r) {
        for (int c : {0, 1, 5, 9, 10}) EXPECT_EQ(some.Row(r)[c], all.Row(r)[c]) << r << c;
        for (int c : {2, 3, 4, 6, 7, 8}) {
            const int lo = c < 5 ? 1 : 5, hi = c < 5 ? 5 : 9;
            const int16_t a = some.Row(r)[lo], b = some.Row(r)[hi];
            EXPECT_GE(some.Row(r)[c], std::min(a, b)) << r << " " << c;
            EXPECT_LE(some.Row(r)[c], std::max(a, b)) << r << " " << c;
        }
    }
}

TEST(PolyBlendKernel, SmoothingLeavesTheThreeOuterRowsAndEvensTheRidge) {
    const std::vector<TVectorRecord> square = Square(-0.5f, -0.4f, 10.5f, 10.6f);
    const std::vector<TPolyBlendCurve> curve = {Straight(2, 8, 5.1f, 3, 3, 3, 3)};
    TPolyBlendSettings s;
    s.Step = 1, s.Smoothing = 0;
    const TGeneratorGrid raw = Blend(square, 11, 11, curve, s);
    for (int passes : {1, 2, 5}) {
        s.Smoothing = passes;
        const TGeneratorGrid smooth = Blend(square, 11, 11, curve, s);
        for (int r : {0, 1, 2, 8, 9, 10})
            for (int c = 0; c < 11; ++c) EXPECT_EQ(smooth.Row(r)[c], raw.Row(r)[c]) << r << c;
        // The ridge's crest is taken down towards its flanks and stays the top of its column.
        EXPECT_LT(smooth.Row(5)[5], raw.Row(5)[5]) << passes;
        for (int r = 3; r <= 7; ++r) EXPECT_LE(smooth.Row(r)[5], smooth.Row(5)[5]) << r;
    }
}

TEST(PolyBlendKernel, ANetBeyondItsRoomIsAnErrorNotAnOverrun) {
    EXPECT_EQ(CheckPolyBlendNet(1000, 80), TPolyBlendError::None);
    EXPECT_EQ(CheckPolyBlendNet(1001, 10), TPolyBlendError::TooManyCurves);
    EXPECT_EQ(CheckPolyBlendNet(3, 81), TPolyBlendError::QualityTooHigh);
    std::vector<TPolyBlendCurve> net(1001, Straight(0, 1, 0, 1, 1, 1, 1));
    std::vector<TPolyBlendCurve> back;
    EXPECT_EQ(ParsePolyBlendNet(PolyBlendNetRecords(net), back), TPolyBlendError::TooManyCurves);
    EXPECT_TRUE(back.empty());
    net.resize(1000);
    EXPECT_EQ(ParsePolyBlendNet(PolyBlendNetRecords(net), back), TPolyBlendError::None);
    EXPECT_EQ(back.size(), 1000u);
}

TEST(PolyBlendKernel, TheNetIsAMoveAndFourDrawsWithZACurve) {
    const std::vector<TPolyBlendCurve> net = {Straight(0, 3, 1, 0.5f, 1, 2, -1),
                                              Straight(4, 7, 2, 3, 3, 3, 3)};
    const std::vector<TVectorRecord> r = PolyBlendNetRecords(net);
    ASSERT_EQ(r.size(), 10u);
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(+r[c * 5].Op, OpMove);
        EXPECT_EQ(+r[c * 5].X, +net[c].P[0].X);
        EXPECT_EQ(+r[c * 5].Z, 0);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(+r[c * 5 + 1 + k].Op, OpLine3D);
            EXPECT_EQ(std::memcmp(&r[c * 5 + 1 + k].X, &net[c].P[k].X, 12), 0);
        }
    }
    // A trailing record short of a curve is left.
    std::vector<TVectorRecord> more = r;
    more.insert(more.end(), r.begin(), r.begin() + 4);
    std::vector<TPolyBlendCurve> back;
    EXPECT_EQ(ParsePolyBlendNet(more, back), TPolyBlendError::None);
    EXPECT_EQ(back.size(), 2u);
}

class PolyBlendNetStore : public SessionTest {};

TEST_F(PolyBlendNetStore, TheNetBehindTheSeparatorSplitsBackUnchanged) {
    // An object's outline (two contours, its start record numbered) and a net of three curves.
    for (float objectZ : {-1001.0f, -10001.0f}) { // object 9001 codes to the separator's Z
        std::vector<TVectorRecord> outline = Square(0, 0, 10, 10);
        outline[0].Z = objectZ;
        for (const TVectorRecord& r : Square(2, 2, 3, 3)) outline.push_back(r);
        const std::vector<TPolyBlendCurve> net = {Straight(1, 9, 5, 1, 2, 2, 1),
                                                  Straight(4, 6, 8, -0.5f, 0, 0, 0.25f),
                                                  Straight(5, 5.5f, 1, 3, 3, 3, 3)};
        const std::string one = Path(kVekAR1).string(), two = Path(kVekAR2).string();
        ASSERT_TRUE(WriteSelectionFile(one, outline.data(), int32_t(outline.size())));
        ASSERT_TRUE(WritePolyBlendNet(two, net));
        ASSERT_EQ(AppendMarkedPathFile(one, two), TGeneratorInputError::None);
        std::vector<TVectorRecord> joined;
        ASSERT_EQ(ReadSelectionFile(one, joined), TGeneratorInputError::None);
        ASSERT_EQ(joined.size(), outline.size() + 15);
        EXPECT_EQ(+joined[outline.size()].Op, OpLine);
        EXPECT_EQ(+joined[outline.size()].Z, -10001); // the separator in place of the first move
        for (size_t c = 1; c < 3; ++c) EXPECT_EQ(+joined[outline.size() + c * 5].Z, -10000);
        ASSERT_EQ(SplitMarkedPathFile(one, two), TGeneratorInputError::None);
        std::string got = ReadFile(kVekAR1);
        std::vector<TVectorRecord> firstGot(got.size() / sizeof(TVectorRecord));
        std::memcpy(firstGot.data(), got.data(), got.size());
        // The outline's own second contour stays joined by its mark.
        ASSERT_EQ(firstGot.size(), outline.size());
        EXPECT_EQ(+firstGot[0].Z, objectZ);
        EXPECT_EQ(+firstGot[5].Z, -10000);
        const std::vector<TVectorRecord> netRecords = PolyBlendNetRecords(net);
        EXPECT_EQ(ReadFile(kVekAR2), std::string(reinterpret_cast<const char*>(netRecords.data()),
                                                 netRecords.size() * sizeof(TVectorRecord)));
        std::vector<TPolyBlendCurve> back;
        ASSERT_EQ(ReadPolyBlendNet(two, back), TPolyBlendError::None);
        ASSERT_EQ(back.size(), net.size());
        for (size_t c = 0; c < net.size(); ++c)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(std::memcmp(&back[c].P[k].X, &net[c].P[k].X, 12), 0) << c << k;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
