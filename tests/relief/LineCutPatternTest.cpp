// The line cut's patterns checked as geometry: straight and wavy rows at their angle and
// distance, the arc wave's clamp, the cross copy, the circles' radii about their centres, the
// clipping to the picture, the capacity limits; the threshold cut of draped depths; the tool's
// width, line count and check.
#include "relief/photo/LineCutPattern.h"

#include "kernel/ToolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;
using TPath = std::vector<TVectorRecord>;

std::vector<TPath> Paths(const std::vector<TVectorRecord>& recs) {
    std::vector<TPath> paths;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove || paths.empty()) paths.emplace_back();
        paths.back().push_back(r);
    }
    return paths;
}

void ExpectInside(const std::vector<TVectorRecord>& recs, float W, float H) {
    for (const TVectorRecord& r : recs) {
        ASSERT_GE(+r.X, -1e-3f);
        ASSERT_LE(+r.X, W + 1e-3f);
        ASSERT_GE(+r.Y, -1e-3f);
        ASSERT_LE(+r.Y, H + 1e-3f);
        ASSERT_EQ(+r.Z, 0.0f);
    }
}

// The direction of a path from its first to its last point, in degrees modulo 180.
double Direction(const TPath& p) {
    const double a = std::atan2(p.back().Y - p.front().Y, p.back().X - p.front().X) * 180 / kPi;
    return std::fmod(a + 360, 180);
}

// Distance of a point from the line through the centre at angle a (radians).
double Across(const TVectorRecord& r, double cx, double cy, double a) {
    return -(r.X - cx) * std::sin(a) + (r.Y - cy) * std::cos(a);
}

TWaveArgs Wave(int16_t form, float angleDeg, float d, float wavelength = 4, float amplitude = 0) {
    TWaveArgs a;
    a.Form = form;
    a.Angle = static_cast<float>(angleDeg * kPi / 180);
    a.LineDistance = d;
    a.Wavelength = wavelength;
    a.Amplitude = amplitude;
    return a;
}

TEST(LineCutPattern, StraightRowsAtTheirAngleAndDistance) {
    const float W = 40, H = 30, d = 2;
    for (float angle : {0.0f, 90.0f, 30.0f, -45.0f}) {
        SCOPED_TRACE(angle);
        TPatternList out;
        ASSERT_EQ(BuildWavePattern(W, H, Wave(1, angle, d), out), TLineCutError::None);
        ExpectInside(out.Records, W, H);
        const std::vector<TPath> paths = Paths(out.Records);
        ASSERT_GT(paths.size(), 5u);
        const double a = angle * kPi / 180;
        std::vector<double> offsets;
        for (const TPath& p : paths) {
            ASSERT_EQ(p.size(), 2u); // one segment each: straight lines
            EXPECT_NEAR(Direction(p), std::fmod(angle + 360, 180), 0.01);
            offsets.push_back(Across(p.front(), W / 2, H / 2, a));
            EXPECT_NEAR(Across(p.back(), W / 2, H / 2, a), offsets.back(), 1e-3);
        }
        std::sort(offsets.begin(), offsets.end());
        for (size_t i = 1; i < offsets.size(); ++i)
            EXPECT_NEAR(offsets[i] - offsets[i - 1], d, 1e-3);
        // The rows cover the picture: its corners lie within a line distance of the outer rows.
        const double half = (W * std::fabs(std::sin(a)) + H * std::fabs(std::cos(a))) / 2;
        EXPECT_LE(offsets.front(), -half + d);
        EXPECT_GE(offsets.back(), half - d);
    }
}

TEST(LineCutPattern, AmplitudeBelowATenthPercentGivesStraightLines) {
    TPhotoRasterParams s{};
    s.LineDistance = 3;
    s.Wavelength = 5;
    s.PatternAngle = 0;
    for (int16_t form = 1; form <= 6; ++form) {
        s.LineCutForm = form;
        s.Amplitude = 0.05f;
        TPatternList out;
        ASSERT_EQ(BuildLineCutRecords(s, 20, 20, false, out), TLineCutError::None);
        for (const TPath& p : Paths(out.Records)) {
            ASSERT_EQ(p.size(), 2u) << form;
            EXPECT_FLOAT_EQ(+p[0].Y, +p[1].Y);
        }
        if (form == 1) continue;
        s.Amplitude = 20; // now the waves leave the row's line
        TPatternList wavy;
        ASSERT_EQ(BuildLineCutRecords(s, 20, 20, false, wavy), TLineCutError::None);
        EXPECT_GT(wavy.Records.size(), out.Records.size()) << form;
    }
}

TEST(LineCutPattern, WavesStayWithinHalfTheirAmplitude) {
    const float W = 50, H = 50, wl = 6, A = 2;
    struct TCase {
        int16_t form;
        double maxSwing;
    };
    // The cubic spline's control points lie at 0.8 A; the curve itself stays within them.
    for (const TCase c :
         {TCase{2, A / 2}, TCase{3, A / 2}, TCase{4, A / 2}, TCase{5, A / 2}, TCase{6, 0.8 * A}}) {
        SCOPED_TRACE(c.form);
        TPatternList out;
        ASSERT_EQ(BuildWavePattern(W, H, Wave(c.form, 0, 10, wl, A), out), TLineCutError::None);
        ExpectInside(out.Records, W, H);
        // Rows lie at y0 + k d; each row's points swing about it by at most the half amplitude.
        const double L = 1.1 * (W + H), y0 = H / 2.0 - L / 2 - A / 2;
        double largest = 0;
        for (const TPath& p : Paths(out.Records)) {
            const double row = y0 + std::round((p.front().Y - y0) / 10) * 10;
            for (const TVectorRecord& r : p) largest = std::max(largest, std::fabs(r.Y - row));
        }
        EXPECT_LE(largest, c.maxSwing + 1e-3);
        EXPECT_GT(largest, 0.3 * A / 2);
    }
}

TEST(LineCutPattern, ArcWaveIsClampedJustUnderHalfCircles) {
    // Half amplitude 5 over half wavelength 2: the arcs become half circles of radius 1.
    const float W = 40, H = 40;
    TPatternList out;
    ASSERT_EQ(BuildWavePattern(W, H, Wave(4, 0, 20, 4, 10), out), TLineCutError::None);
    ExpectInside(out.Records, W, H);
    double largest = 0;
    const double L = 1.1 * (W + H), y0 = H / 2.0 - L / 2 - 5;
    for (const TPath& p : Paths(out.Records)) {
        const double row = y0 + std::round((p.front().Y - y0) / 20) * 20;
        for (const TVectorRecord& r : p) largest = std::max(largest, std::fabs(r.Y - row));
    }
    // Far below the half amplitude of 5: the arcs are held to just under half circles.
    EXPECT_LE(largest, 0.4999 * 2 + 0.01);
    EXPECT_GT(largest, 0.95);
}

TEST(LineCutPattern, CrossCopyAddsRowsTurnedBy90Degrees) {
    const float W = 30, H = 30;
    for (float angle : {0.0f, 20.0f}) {
        TWaveArgs a = Wave(1, angle, 3);
        TPatternList plain, crossed;
        ASSERT_EQ(BuildWavePattern(W, H, a, plain), TLineCutError::None);
        a.Cross = true;
        ASSERT_EQ(BuildWavePattern(W, H, a, crossed), TLineCutError::None);
        const std::vector<TPath> p = Paths(plain.Records), c = Paths(crossed.Records);
        EXPECT_EQ(c.size(), 2 * p.size()); // a square picture: as many turned rows
        int turned = 0;
        for (const TPath& path : c) {
            const double dir = Direction(path);
            const bool along = std::fabs(dir - std::fmod(angle + 360, 180)) < 0.01;
            const bool across = std::fabs(dir - std::fmod(angle + 90 + 360, 180)) < 0.01;
            EXPECT_TRUE(along || across) << dir;
            turned += across;
        }
        EXPECT_EQ(turned, static_cast<int>(p.size()));
    }
}

TEST(LineCutPattern, AlternateDirectionReversesEverySecondRow) {
    TWaveArgs a = Wave(1, 0, 2);
    a.Alternate = true;
    TPatternList out;
    ASSERT_EQ(BuildWavePattern(20, 10, a, out), TLineCutError::None);
    std::vector<TPath> paths = Paths(out.Records);
    std::sort(paths.begin(), paths.end(),
              [](const TPath& x, const TPath& y) { return x.front().Y < y.front().Y; });
    ASSERT_GT(paths.size(), 3u);
    for (size_t i = 1; i < paths.size(); ++i) {
        const bool right = paths[i].back().X > paths[i].front().X;
        const bool before = paths[i - 1].back().X > paths[i - 1].front().X;
        EXPECT_NE(right, before);
    }
}

TEST(LineCutPattern, CirclesStartAtTheirRadiusAndGrowByTheDistance) {
    struct TCase {
        int16_t ref;
        float corner;
        double cx, cy, r0;
    };
    const float W = 20, H = 10, d = 1.5f;
    const double c = 4 / std::sqrt(2.0);
    for (const TCase k : {TCase{1, 0, 0, H, d / 2}, TCase{5, 0, W / 2, H / 2, d / 2},
                          TCase{9, 0, W, 0, d / 2}, TCase{1, 4, -c, H + c, 4 + d},
                          TCase{6, 4, W + c, H / 2, 4 + d}, TCase{3, -4, W - c, H - c, d / 2}}) {
        SCOPED_TRACE(k.ref);
        TCircleArgs a;
        a.RefPoint = k.ref;
        a.CornerDistance = k.corner;
        a.LineDistance = d;
        TPatternList out;
        ASSERT_EQ(BuildCirclePattern(W, H, a, out), TLineCutError::None);
        ExpectInside(out.Records, W, H);
        // Every point lies on a circle r0 + k d about the centre, every one of them up to the
        // picture's far corner is there.
        std::vector<int> seen;
        for (const TVectorRecord& r : out.Records) {
            const double dist = std::hypot(r.X - k.cx, r.Y - k.cy);
            const double steps = (dist - k.r0) / d;
            ASSERT_NEAR(steps, std::round(steps), 0.02);
            ASSERT_GE(std::round(steps), 0);
            seen.push_back(static_cast<int>(std::round(steps)));
        }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(seen.front(), 0);
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
        // The last ring reaches near the farthest corner of the picture.
        double far = 0;
        for (double x : {0.0, double(W)})
            for (double y : {0.0, double(H)}) far = std::max(far, std::hypot(x - k.cx, y - k.cy));
        EXPECT_GT(k.r0 + seen.back() * d, far - d - 0.02);
    }
}

TEST(LineCutPattern, CrossCirclesOfTheCentreAreAboutTheBottomMiddle) {
    const float W = 20, H = 10;
    TCircleArgs a;
    a.RefPoint = 5;
    a.LineDistance = 2;
    a.Cross = true;
    TPatternList out;
    ASSERT_EQ(BuildCirclePattern(W, H, a, out), TLineCutError::None);
    int aboutCentre = 0, aboutBottom = 0;
    for (const TVectorRecord& r : out.Records) {
        const auto onRing = [&](double cx, double cy) {
            const double s = (std::hypot(r.X - cx, r.Y - cy) - 1) / 2;
            return std::fabs(s - std::round(s)) < 0.01;
        };
        aboutCentre += onRing(W / 2, H / 2);
        aboutBottom += onRing(W / 2, 0);
    }
    EXPECT_GT(aboutBottom, 50);
    EXPECT_GT(aboutCentre, 50);
    EXPECT_GE(aboutCentre + aboutBottom, static_cast<int>(out.Records.size()));
}

TEST(LineCutPattern, ClippingSplitsRowsThatLeaveAndComeBack) {
    // A path that runs out of the box at the top and back in: two paths, every point inside.
    const std::vector<TVectorRecord> in{{OpMove, -5, 5, 0}, {OpLine, 3, 5, 0},  {OpLine, 5, 15, 0},
                                        {OpLine, 7, 5, 0},  {OpLine, 20, 5, 0}, {OpMove, 20, 20, 0},
                                        {OpLine, 30, 30, 0}};
    TPatternList out;
    ClipSegmentToBox(in, 0, 0, 10, 10, out);
    const std::vector<TPath> paths = Paths(out.Records);
    ASSERT_EQ(paths.size(), 2u); // the segment wholly outside vanished
    ExpectInside(out.Records, 10, 10);
    EXPECT_FLOAT_EQ(+paths[0].front().X, 0.0f);
    EXPECT_FLOAT_EQ(+paths[0].back().Y, 10.0f);
    EXPECT_FLOAT_EQ(+paths[1].front().Y, 10.0f);
    EXPECT_FLOAT_EQ(+paths[1].back().X, 10.0f);
    EXPECT_NEAR(+paths[0].back().X, 4.0f, 1e-5);
    EXPECT_NEAR(+paths[1].front().X, 6.0f, 1e-5);
}

TEST(LineCutPattern, FormOutsideBothFamiliesGivesNothing) {
    TPhotoRasterParams s{};
    s.LineDistance = 1;
    s.Wavelength = 2;
    s.Amplitude = 50;
    for (int16_t form : {0, 7, 9, 19, -3}) {
        s.LineCutForm = form;
        TPatternList out;
        EXPECT_EQ(BuildLineCutRecords(s, 10, 10, false, out), TLineCutError::None);
        EXPECT_TRUE(out.Records.empty()) << form;
    }
}

TEST(LineCutPattern, ListsStopAtTheirCapacityWithAnError) {
    // Waves are thinned to fit; circles and a full template report it.
    TPatternList waves;
    waves.Capacity = 2000;
    EXPECT_EQ(BuildWavePattern(50, 50, Wave(2, 10, 0.5f, 0.5f, 0.5f), waves), TLineCutError::None);
    EXPECT_LE(waves.Records.size(), 2 * waves.Capacity);
    TCircleArgs a;
    a.LineDistance = 0.1f;
    TPatternList circles;
    circles.Capacity = 5000;
    EXPECT_EQ(BuildCirclePattern(50, 50, a, circles), TLineCutError::ListFull);
    EXPECT_EQ(circles.Records.size(), circles.Capacity);
    ExpectInside(circles.Records, 50, 50);
    TPatternList row;
    EXPECT_EQ(BuildWavePattern(50, 50, Wave(2, 0, 1, 0.5f, 1), row, 100), TLineCutError::ListFull);
    // Nothing to stack rows with: refused instead of never ending.
    TPatternList none;
    EXPECT_EQ(BuildWavePattern(50, 50, Wave(1, 0, 0), none), TLineCutError::BadValue);
    EXPECT_TRUE(none.Records.empty());
}

TEST(LineCutThreshold, DepthsCutIntoTravelAndCuttingStretches) {
    // Lower 0.1, upper 0.9: 0.05 becomes travel, 0.5 stays, 0.95 becomes 1; moves never cut.
    const std::vector<TVectorRecord> in{
        {OpMove, 0, 0, 0.5f}, {12, 1, 0, 0.5f}, {12, 2, 0, 0.95f}, {12, 3, 0, 0.05f},
        {OpMove, 4, 0, 0.7f}, {12, 5, 0, 0.6f}, {9, 0, 0, 0}};
    const std::vector<TVectorRecord> out = ThresholdRecords(in, 0.1f, 0.9f);
    struct TExpect {
        uint8_t op;
        float x, z;
    };
    const TExpect want[] = {{OpMove, 1, 0}, {12, 1, 0.5f}, {12, 2, 1.0f}, {12, 2, 0},
                            {12, 5, 0},     {12, 5, 0.6f}, {9, 0, 0}};
    ASSERT_EQ(out.size(), std::size(want));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, want[i].op) << i;
        EXPECT_FLOAT_EQ(+out[i].X, want[i].x) << i;
        EXPECT_FLOAT_EQ(+out[i].Z, want[i].z) << i;
    }
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const TVectorRecord& r) { return r.Op == OpMove; }),
              1);
}

TEST(LineCutTools, WidthLineCountAndCheck) {
    TToolRecord v{};
    BuiltInPhotoTool(v);
    EXPECT_EQ(EngravingToolProblem(v), 0);
    // The width grows with the depth and with the scale.
    const float w1 = EngravingWidthAtDepth(v, 0.5f, 100), w2 = EngravingWidthAtDepth(v, 1.0f, 100);
    EXPECT_GT(w2, w1);
    EXPECT_NEAR(EngravingWidthAtDepth(v, 0.5f, 200), 2 * w1, 1e-6);
    EXPECT_EQ(+v.FEt, 0.0f); // the tool itself keeps its depth
    TToolRecord steep = v;
    steep.FWi = 4.9f;
    EXPECT_EQ(EngravingToolProblem(steep), 3948);
    TToolRecord noNumber = v;
    noNumber.WSt = 0;
    EXPECT_NE(EngravingToolProblem(noNumber), 0);
    EXPECT_NE(EngravingToolProblem(noNumber), 3948);

    struct TCount {
        float w, angle, H, W;
        int32_t lines;
    };
    for (const TCount c : {TCount{1, 0, 10, 20, 9}, TCount{2, 0, 10, 20, 4},
                           TCount{1, float(kPi / 2), 10, 20, 19}, TCount{0.0005f, 0, 10, 20, 0}})
        EXPECT_EQ(CountPatternLines(c.w, c.angle, c.H, c.W), c.lines);
    // At 45 degrees the Y extent is (W + H) / sqrt 2.
    EXPECT_EQ(CountPatternLines(1, float(kPi / 4), 10, 20),
              int32_t(std::trunc(30 / std::sqrt(2.0))) - 1);

    TToolRecord kept = v;
    kept.FWi = 33;
    LoadPhotoTool(5000, kept);
    EXPECT_EQ(+kept.FWi, 33.0f);
    LoadPhotoTool(kPhotoToolIndex, kept);
    EXPECT_EQ(+kept.FWi, 45.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
