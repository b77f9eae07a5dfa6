// Profile points resampled into 2000 heights: each sample is the height of the point list at its
// distance (one point, a falling line, two first points on one X, header records in the files),
// the scales, the turned profile, its largest sample and whether it rises.
#include "kernel/ProfileFiles.h"
#include "kernel/ProfileShapePoints.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The height of a polyline of (X, Y) points at x: before its second point the line through the
// first two (their upper end when they stand on one X), beyond its last point the last height.
float PolylineAt(const std::vector<TH2RRecord>& p, float x) {
    for (size_t i = 1; i < p.size(); ++i)
        if (x <= p[i].X) {
            const float dx = p[i].X - p[i - 1].X;
            return dx == 0 ? p[i].Y : p[i - 1].Y + (p[i].Y - p[i - 1].Y) * (x - p[i - 1].X) / dx;
        }
    return p.back().Y;
}

TEST(ProfileResample, SamplesFollowThePointsAtTheirDistance) {
    struct Case {
        const char* what;
        std::vector<TH2RRecord> points;
        float length, endHeight;
    };
    const Case cases[] = {
        {"one point", {{11, 4, 2}}, 4, 2},
        {"one point at height 0", {{11, 4, 0}}, 4, 0.001f},
        {"falling", {{11, 0, 3}, {10, 6, 0}}, 6, 0.001f},
        {"rising and falling", {{11, 0, 0}, {10, 1, 2}, {10, 3, 0.5f}}, 3, 0.5f},
        {"vertical start away from 0", {{11, 5, 0}, {10, 5, 3}, {10, 10, 3}}, 10, 3},
        {"vertical start at 0", {{11, 0, 0}, {10, 0, 2}}, 0, 2},
    };
    for (const Case& c : cases) {
        TProfileCurve curve;
        BuildProfileCurve(c.points, curve);
        EXPECT_FLOAT_EQ(curve.Length, c.length) << c.what;
        EXPECT_FLOAT_EQ(curve.Step, c.length / 1999) << c.what;
        EXPECT_FLOAT_EQ(curve.EndHeight, c.endHeight) << c.what;
        EXPECT_EQ(curve.Samples[0], curve.Samples[1]) << c.what;
        for (int j = 1; j < kProfileSamples; ++j) {
            ASSERT_TRUE(std::isfinite(curve.Samples[j])) << c.what << " sample " << j;
            const float x = static_cast<float>(j) * curve.Step;
            // One point or beyond the last point: the end height; else the polyline.
            const float want = c.points.size() == 1 || x > c.points.back().X
                                   ? c.endHeight
                                   : PolylineAt(c.points, x);
            ASSERT_NEAR(curve.Samples[j], want, 2e-4) << c.what << " sample " << j;
        }
    }
}

TEST(ProfileResample, AnEmptyListGivesTheEmptyCurve) {
    TProfileCurve curve;
    curve.Samples.fill(7);
    BuildProfileCurve({}, curve, 3, 3);
    EXPECT_EQ(curve.Length, 0);
    EXPECT_EQ(curve.Step, 1);
    EXPECT_FLOAT_EQ(curve.EndHeight, 0.001f);
    for (float s : curve.Samples) ASSERT_EQ(s, 0);
}

TEST(ProfileResample, ScalesStretchLengthsAndHeights) {
    const std::vector<TH2RRecord> p = {{11, 0, 0}, {10, 2, 1}, {10, 4, 1}};
    TProfileCurve plain, scaled;
    BuildProfileCurve(p, plain);
    BuildProfileCurve(p, scaled, 2.5f, 3);
    EXPECT_FLOAT_EQ(scaled.Length, 10);
    EXPECT_FLOAT_EQ(scaled.Step, plain.Step * 2.5f);
    EXPECT_FLOAT_EQ(scaled.EndHeight, 3);
    for (int j = 0; j < kProfileSamples; ++j)
        ASSERT_FLOAT_EQ(scaled.Samples[j], plain.Samples[j] * 3) << j;
}

TEST(ProfileResample, TurnedLargestAndRising) {
    TProfileCurve rise, fall;
    BuildProfileCurve({{11, 0, 0}, {10, 2, 1}, {10, 4, 1}}, rise);
    BuildProfileCurve({{11, 0, 2}, {10, 4, 0.5f}}, fall);
    EXPECT_TRUE(CheckProfileCurveRise(rise));
    EXPECT_FALSE(CheckProfileCurveRise(fall));
    EXPECT_NEAR(GetProfileCurveMax(rise), 1, 1e-6);
    EXPECT_NEAR(GetProfileCurveMax(fall), fall.Samples[0], 1e-6);
    // Turned over, the rise falls from its end height to about 0.
    TProfileCurve turned = rise;
    InvertProfileCurve(turned);
    for (int j = 0; j < kProfileSamples; ++j)
        ASSERT_FLOAT_EQ(turned.Samples[j], rise.EndHeight - rise.Samples[j]);
    EXPECT_FALSE(CheckProfileCurveRise(turned));
    // A rise of no more than 0.002 does not count.
    TProfileCurve flat;
    BuildProfileCurve({{11, 0, 1}, {10, 5, 1.0015f}}, flat);
    EXPECT_FALSE(CheckProfileCurveRise(flat));
}

class ProfileFileResample : public VecTest {
  protected:
    std::string P(const std::string& name) { return Path(name).string(); }
};

TEST_F(ProfileFileResample, HeaderRecordsAreSkippedBeforeResampling) {
    // The same profile plain, behind a chooser's header and with header records between its
    // points (a path file drops them everywhere, a point file only in front).
    const std::vector<TVectorRecord> plain = {R(OpMove, 0, 0), R(OpLine, 2, 1), R(OpLine, 5, 2)};
    WriteRecords("PLAIN.TMP", plain);
    WriteRecords("HEAD.RO1", std::vector{R(135, 7, 1), R(136, 2, 5), R(OpMove, 0, 0), R(137, 0, 30),
                                         R(OpLine, 2, 1), R(139, 10, 0), R(OpLine, 5, 2)});
    WriteRecords("HEAD.PLI", std::vector<TH2RRecord>{{135, 7, 2},
                                                     {136, 2, 5},
                                                     {138, 0, -30},
                                                     {139, 10, 0},
                                                     {11, 0, 0},
                                                     {10, 2, 1},
                                                     {16, 5, 2}});
    WriteRecords("ONLYHEAD.H2R", std::vector<TH2RRecord>{{135, 7, 2}, {136, 2, 5}});
    TProfileCurve want;
    LoadProfileCurve(P("PLAIN.TMP"), want);
    ASSERT_FLOAT_EQ(want.Length, 5);
    for (const char* name : {"HEAD.RO1", "HEAD.PLI"}) {
        TProfileCurve curve;
        LoadProfileCurve(P(name), curve);
        EXPECT_EQ(curve.Length, want.Length) << name;
        EXPECT_EQ(curve.EndHeight, want.EndHeight) << name;
        EXPECT_EQ(curve.Samples, want.Samples) << name;
    }
    TProfileCurve scaled;
    LoadProfileCurveScaled(P("HEAD.PLI"), scaled, 2, 0.5f);
    EXPECT_FLOAT_EQ(scaled.Length, 10);
    EXPECT_FLOAT_EQ(scaled.Samples[1000], want.Samples[1000] * 0.5f);
    // Nothing but a header: no points, the empty curve.
    EXPECT_TRUE(ReadProfilePoints(P("ONLYHEAD.H2R")).empty());
    TProfileCurve empty;
    LoadProfileCurve(P("ONLYHEAD.H2R"), empty);
    EXPECT_EQ(empty.Length, 0);
}

TEST(ProfileResample, ShapeCodesResampleToTheirPoints) {
    // A 45-degree rise of 2 mm, then a flat of 3 mm.
    TProfileCurve curve;
    BuildProfileCurveFromShape(1, curve, 1, 2, 2, 3);
    EXPECT_FLOAT_EQ(curve.Length, 5);
    EXPECT_FLOAT_EQ(curve.EndHeight, 4);
    for (int j = 1; j < kProfileSamples; ++j) {
        const float x = static_cast<float>(j) * curve.Step;
        ASSERT_NEAR(curve.Samples[j], 2 * std::min(x, 2.0f), 1e-4) << j;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
