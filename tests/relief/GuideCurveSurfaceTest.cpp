// The guide-curve surface on small hand-computed cases: the curves resampled into rungs, the
// profile laid across them (its heights grown with the rung or not, the curves' own heights
// carried), the target height, the profile split at the centre curve and the whole profile where
// a rung misses it, the rung count, and the curves joined into one contour and split again.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/GuideCurveSurface.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kPitch = 0.5f, kZStep = 0.01f, kX0 = -3, kY0 = -3;

// A curve from its points: the start move, the start again as a line with height, the rest.
std::vector<TVectorRecord> Curve(std::initializer_list<TVectorRecord> points) {
    std::vector<TVectorRecord> c;
    for (const TVectorRecord& p : points) {
        if (c.empty()) c.push_back(Rec(OpMove, p.X, p.Y, p.Z));
        c.push_back(Rec(OpLine3D, p.X, p.Y, p.Z));
    }
    return c;
}

std::string Bytes(const std::vector<TVectorRecord>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TVectorRecord));
}

TGeneratorGrid Grid() {
    return EmptyGeneratorGrid(61, 37, kPitch, kX0, kY0, kZStep); // x -3 .. 15, y -3 .. 27
}

// Whether h lies within a step of the heights want gives over the scan lines that may fill the
// point at y: they run a tenth of a pitch off the rows, and a little lower off a corner.
bool Near(double h, const std::function<double(double y)>& want, double y) {
    double lo = 1e9, hi = -1e9;
    for (const double e : {-0.1, 0.0, 0.1}) {
        lo = std::min(lo, want(y + e * kPitch)), hi = std::max(hi, want(y + e * kPitch));
    }
    return h > lo - 1.5 * kZStep && h < hi + 1.5 * kZStep;
}

// Every grid point against the expected height (mm) at its place: inside the box x0..x1,
// y0..y1 (a pitch in from its edges) as Near says, more than a pitch outside it empty. Returns
// the points checked inside.
int CheckSurface(const TGeneratorGrid& g, float x0, float x1, float y0, float y1,
                 const std::function<double(double x, double y)>& want) {
    int inside = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = kX0 + c * kPitch, y = kY0 + r * kPitch;
            const int16_t v = g.Row(r)[c];
            if (x > x0 + kPitch && x < x1 - kPitch && y > y0 + kPitch && y < y1 - kPitch) {
                ++inside;
                EXPECT_NE(v, kEmptyReliefHeight) << x << "," << y;
                EXPECT_TRUE(Near(
                    v * kZStep, [&](double at) { return want(x, at); }, y))
                    << x << "," << y << ": " << v * kZStep << " for " << want(x, y);
            } else if (x < x0 - kPitch || x > x1 + kPitch || y < y0 - kPitch || y > y1 + kPitch) {
                EXPECT_EQ(v, kEmptyReliefHeight) << x << "," << y;
            }
        }
    return inside;
}

// A tent 10 wide: rising to 2 in its middle.
const std::vector<TVectorRecord> kTent = {Rec(OpMove, 0, 0), Rec(OpLine, 5, 2), Rec(OpLine, 10, 0)};

double Tent(double u) { // u in 0 .. 1 across
    return 2 * (1 - std::fabs(u - 0.5) * 2);
}

TEST(GuideCurveSurface, TheProfileLiesAcrossEveryRungGrownWithItsLengthWhenAsked) {
    struct Case {
        float far; // Y of curve 2: the rung's length (the profile is 10 wide)
        int16_t grow;
        float base;
        double gain; // the profile's heights times this
    };
    for (const Case k : {Case{10, 1, 0, 1}, Case{20, 1, 0, 2}, Case{20, 0, 1.5f, 1}}) {
        TGeneratorGrid g = Grid();
        TGuideCurves curves{
            Curve({Rec(0, 0, 0), Rec(0, 10, 0)}), Curve({Rec(0, 0, k.far), Rec(0, 10, k.far)}), {}};
        TGuideSurfaceSettings s;
        s.ScaleHeights = k.grow, s.BaseHeight = k.base;
        ASSERT_EQ(LoftGuideCurveSurface(g, curves, kTent, s), TGuideSurfaceError::None);
        EXPECT_GT(CheckSurface(g, 0, 10, 0, k.far,
                               [&](double, double y) { return Tent(y / k.far) * k.gain + k.base; }),
                  200)
            << k.far << " " << k.grow;
    }
}

TEST(GuideCurveSurface, TheCurvesHeightsCarryTheProfileAndTheTargetHeightScalesTheWhole) {
    const std::vector<TVectorRecord> flat = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0)};
    // Curve 1 at height 0, curve 2 at 3: on a base of 1, the surface is 1 + 0.3 y.
    const TGuideCurves curves{
        Curve({Rec(0, 0, 0), Rec(0, 10, 0)}), Curve({Rec(0, 0, 10, 3), Rec(0, 10, 10, 3)}), {}};
    TGuideSurfaceSettings s;
    s.BaseHeight = 1;
    TGeneratorGrid plain = Grid();
    ASSERT_EQ(LoftGuideCurveSurface(plain, curves, flat, s), TGuideSurfaceError::None);
    EXPECT_GT(CheckSurface(plain, 0, 10, 0, 10, [](double, double y) { return 1 + 0.3 * y; }), 200);
    // A target of 6: the highest point made 6, every height (base included) scaled alike.
    TGeneratorGrid scaled = Grid();
    s.TargetHeight = 6;
    ASSERT_EQ(LoftGuideCurveSurface(scaled, curves, flat, s), TGuideSurfaceError::None);
    const int16_t top = *std::max_element(plain.Cells.begin(), plain.Cells.end());
    EXPECT_EQ(*std::max_element(scaled.Cells.begin(), scaled.Cells.end()), int16_t(6 / kZStep));
    for (size_t i = 0; i < plain.Cells.size(); ++i) {
        if (plain.Cells[i] == kEmptyReliefHeight) {
            EXPECT_EQ(scaled.Cells[i], kEmptyReliefHeight);
            continue;
        }
        EXPECT_NEAR(scaled.Cells[i], plain.Cells[i] * (6 / kZStep) / top, 1.0) << i;
    }
}

TEST(GuideCurveSurface, CurvesOfDifferentLengthsShareTheirRungs) {
    const std::vector<TVectorRecord> one = Curve({Rec(0, 0, 0), Rec(0, 10, 0)});
    const std::vector<TVectorRecord> two = Curve({Rec(0, -5, 10), Rec(0, 15, 10)});
    const int32_t n = GuideRungCount(2, GuideCurveLength(one), GuideCurveLength(two), kPitch);
    EXPECT_EQ(n, 20); // the longer curve: 20 mm in rungs two pitches apart
    const auto a = ResampleGuideCurve(one, n), b = ResampleGuideCurve(two, n);
    ASSERT_EQ(a.size(), size_t(n) + 1);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].X, 0.5 * double(i), 1e-4);
        EXPECT_NEAR(b[i].X, -5 + 1.0 * double(i), 1e-4);
    }
    // The loft: a trapezoid, every rung joining corresponding points.
    TGeneratorGrid g = Grid();
    TGuideSurfaceSettings s;
    s.ScaleHeights = 0;
    const std::vector<TVectorRecord> flat = {Rec(OpMove, 0, 2), Rec(OpLine, 10, 2)};
    ASSERT_EQ(LoftGuideCurveSurface(g, TGuideCurves{one, two, {}}, flat, s),
              TGuideSurfaceError::None);
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = kX0 + c * kPitch, y = kY0 + r * kPitch;
            if (y < 0.6 || y > 9.4) continue;
            const double lo = -0.5 * y, hi = 10 + 0.5 * y; // the trapezoid's sides
            if (x > lo + 0.6 && x < hi - 0.6) EXPECT_NEAR(g.Row(r)[c] * kZStep, 2, 0.01);
            if (x < lo - 0.6 || x > hi + 0.6) EXPECT_EQ(g.Row(r)[c], kEmptyReliefHeight);
        }
}

TEST(GuideCurveSurface, ResamplingWalksRoundCornersAndInterpolatesHeights) {
    const auto c =
        ResampleGuideCurve(Curve({Rec(0, 0, 0, 0), Rec(0, 6, 0, 6), Rec(0, 6, 4, 2)}), 4);
    const float want[][3] = {{0, 0, 0}, {2.5f, 0, 2.5f}, {5, 0, 5}, {6, 1.5f, 4.5f}, {6, 4, 2}};
    ASSERT_EQ(c.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c[i].Op, OpLine3D);
        EXPECT_NEAR(c[i].X, want[i][0], 1e-4);
        EXPECT_NEAR(c[i].Y, want[i][1], 1e-4);
        EXPECT_NEAR(c[i].Z, want[i][2], 1e-4);
    }
}

TEST(GuideCurveSurface, TheRungCountFollowsTheRasterUntilRungsComeTooClose) {
    struct Case {
        int16_t raster;
        double l1, l2;
        int32_t want;
    };
    for (const Case k : {Case{0, 1000, 1000, 100}, Case{2, 1000, 100, 400}, Case{5, 1000, 10, 500},
                         Case{5, 10000, 10, 2500}, Case{-7, 2000, 0, 400}, Case{3, 0.5, 0.2, 1}})
        EXPECT_EQ(GuideRungCount(k.raster, k.l1, k.l2, 1.0f), k.want) << k.raster << " " << k.l1;
}

// The two-sided profile: rising 3 over the left 3, falling back over the right 3.
const std::vector<TVectorRecord> kTwoSided = {Rec(OpMove, 0, 0), Rec(OpBezierEnd, 3, 3),
                                              Rec(OpLine, 6, 0)};

TEST(GuideCurveSurface, TheCentreCurveCarriesTheCrestWhereTheRungsCrossIt) {
    TGeneratorGrid g = Grid();
    // The centre curve at y = 3 spans x 0 .. 5 only: rungs beyond it get the whole profile.
    TGuideCurves curves{Curve({Rec(0, 0, 0), Rec(0, 10, 0)}),
                        Curve({Rec(0, 0, 10), Rec(0, 10, 10)}),
                        Curve({Rec(0, -1, 3, 0), Rec(0, 5.2f, 3, 0)})};
    TGuideSurfaceSettings s; // scale heights on: a centre curve never scales
    ASSERT_EQ(LoftGuideCurveSurface(g, curves, kTwoSided, s), TGuideSurfaceError::None);
    const std::function<double(double)> split = [](double y) {
        return y <= 3 ? y : 3 - 3 * (y - 3) / 7;
    };
    const std::function<double(double)> whole = [](double y) {
        return y <= 5 ? 0.6 * y : 0.6 * (10 - y);
    };
    int left = 0, right = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = kX0 + c * kPitch, y = kY0 + r * kPitch;
            if (y < 0.6 || y > 9.4) continue;
            const double h = g.Row(r)[c] * kZStep;
            if (x > 0.6 && x < 4.4) {
                ++left;
                EXPECT_TRUE(Near(h, split, y)) << x << "," << y << ": " << h;
            }
            if (x > 5.6 && x < 9.4) {
                ++right;
                EXPECT_TRUE(Near(h, whole, y)) << x << "," << y << ": " << h;
            }
        }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
}

TEST(GuideCurveSurface, AProfileWithoutCrestMarkSplitsInTheMiddle) {
    std::vector<TVectorRecord> left, right;
    ASSERT_TRUE(
        SplitGuideProfile({Rec(OpMove, 0, 0), Rec(OpLine, 4, 2), Rec(OpLine, 10, 0)}, left, right));
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_NEAR(left.back().X, 5, 1e-5);
    EXPECT_NEAR(left.back().Y, 2 - 2.0 / 6, 1e-5);
    EXPECT_EQ(+right.front().X, 0);
    EXPECT_NEAR(right.front().Y, left.back().Y, 1e-6);
    EXPECT_NEAR(right.back().X, 5, 1e-5);
    // A crest mark decides where there is one.
    ASSERT_TRUE(SplitGuideProfile(kTwoSided, left, right));
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(right.size(), 2u);
    EXPECT_EQ(+right.back().X, 3);
}

TEST(GuideCurveSurface, NothingIsMadeWithoutTwoCurvesOrAProfile) {
    const TGuideCurves good{
        Curve({Rec(0, 0, 0), Rec(0, 10, 0)}), Curve({Rec(0, 0, 10), Rec(0, 10, 10)}), {}};
    TGuideCurves shortOne = good;
    shortOne.Curve2.resize(1);
    const std::vector<TVectorRecord> upright = {Rec(OpMove, 2, 0), Rec(OpLine, 2, 5)};
    TGuideSurfaceSettings s;
    TGeneratorGrid g = Grid();
    const std::vector<int16_t> before = g.Cells;
    EXPECT_EQ(LoftGuideCurveSurface(g, shortOne, kTent, s), TGuideSurfaceError::TooFewPoints);
    EXPECT_EQ(LoftGuideCurveSurface(g, good, upright, s), TGuideSurfaceError::NoProfile);
    EXPECT_EQ(LoftGuideCurveSurface(g, good, {}, s), TGuideSurfaceError::NoProfile);
    EXPECT_EQ(g.Cells, before);
}

TEST(GuideCurveSurface, TheCurvesJoinedIntoOneContourSplitBackUnchanged) {
    TGuideCurves curves{Curve({Rec(0, 0, 0, 1), Rec(0, 10, 0, 2)}),
                        Curve({Rec(0, 0, 10), Rec(0, 4, 12), Rec(0, 10, 10)}),
                        Curve({Rec(0, 0, 5), Rec(0, 10, 5)})};
    curves.Curve1[0].Z = -1007; // the object's number
    const std::vector<TVectorRecord> joined = JoinGuideCurves(curves, true);
    ASSERT_EQ(joined.size(), 3u + 4u + 3u);
    EXPECT_EQ(joined[3].Op, OpLine);
    EXPECT_EQ(+joined[3].Z, kGuideCurveJoinZ);
    EXPECT_EQ(joined[7].Op, OpLine);
    EXPECT_EQ(+joined[7].Z, kGuideCurveJoinZ);
    const TGuideCurves back = SplitGuideCurves(joined);
    TGuideCurves want = curves;
    want.Curve2[0].Z = 0, want.Centre[0].Z = 0; // a split start is a move of height 0
    EXPECT_EQ(Bytes(back.Curve1), Bytes(want.Curve1));
    EXPECT_EQ(Bytes(back.Curve2), Bytes(want.Curve2));
    EXPECT_EQ(Bytes(back.Centre), Bytes(want.Centre));
    // Unjoined: every curve keeps its move.
    const std::vector<TVectorRecord> plain = JoinGuideCurves(curves, false);
    EXPECT_EQ(plain[3].Op, OpMove);
    EXPECT_EQ(
        SplitGuideCurves(JoinGuideCurves(TGuideCurves{curves.Curve1, curves.Curve2, {}}, true))
            .Centre.size(),
        0u);
}

TEST(GuideCurveSurface, APickedPathGetsItsStartAgainAsALineWithHeight) {
    const auto taken = GuideCurveFromPath({Rec(OpMove, 1, 2, 0), Rec(OpLine, 5, 2, 0)});
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[1].Op, OpLine3D);
    EXPECT_EQ(+taken[1].X, 1);
    EXPECT_EQ(+taken[1].Y, 2);
    EXPECT_EQ(+taken[2].X, 5);
    const auto same = GuideCurveFromPath(
        {Rec(OpMove, 1, 2, 0), Rec(OpLine, 1.0005f, 2, 0.5f), Rec(OpLine, 5, 2, 0)});
    ASSERT_EQ(same.size(), 3u);
    EXPECT_EQ(same[1].Op, OpLine3D);
    EXPECT_EQ(+same[1].Z, 0.5f);
}

TEST(GuideCurveSurface, CurvesStartingFarApartAreToldApart) {
    const TGuideCurves near{
        Curve({Rec(0, 0, 0), Rec(0, 10, 0)}), Curve({Rec(0, 0, 3), Rec(0, 10, 3)}), {}};
    const TGuideCurves far{
        Curve({Rec(0, 0, 0), Rec(0, 10, 0)}), Curve({Rec(0, 10, 3), Rec(0, 0, 3)}), {}};
    EXPECT_FALSE(GuideCurvesStartFarApart(near));
    EXPECT_TRUE(GuideCurvesStartFarApart(far));
}

class GuideProfileFiles : public VecTest {};

TEST_F(GuideProfileFiles, AreReadWithoutTheirParameterHeader) {
    WriteRecords("G.PLI",
                 std::vector{TH2RRecord{135, 7, 3}, TH2RRecord{136, 2, 6}, TH2RRecord{137, 0, 0},
                             TH2RRecord{138, 0, 0}, TH2RRecord{139, 0, 0}, TH2RRecord{11, 0, 0},
                             TH2RRecord{16, 3, 2}, TH2RRecord{10, 6, 0}});
    WriteRecords("G.TMP",
                 std::vector{Rec(135, 7, 3), Rec(139, 0, 0), Rec(OpMove, 0, 0), Rec(OpLine, 4, 1)});
    const auto a = ReadGuideProfile(Path("G.PLI").string());
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].Op, OpBezierEnd);
    EXPECT_EQ(+a[1].X, 3);
    EXPECT_EQ(+a[1].Y, 2);
    const auto b = ReadGuideProfile(Path("G.TMP").string());
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(+b[1].X, 4);
    EXPECT_TRUE(ReadGuideProfile(Path("G.DXF").string()).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
