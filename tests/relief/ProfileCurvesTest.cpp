// Profile curves: a profile file read into its 2000 samples (one point, the smallest end height,
// the header records of point and vector files), profile files copied into path files, contours
// sampled no farther apart than the step, and hatch lines given the heights of the profile by
// their distance from the contours.
#include "tests/vectordata/VecFixture.h"

#include "cam/stamp/ProfileCurves.h"
#include "platform/DefaultRecords.h"
#include "platform/ParamDefaults.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ProfileCurves : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        SetDefaultParams();
    }
    std::string P(const std::string& name) { return Path(name).string(); }
};

TEST_F(ProfileCurves, SamplesOfAProfileFile) {
    // A rising line from (0, 0) to (10, 5): sample j is the height at j x step.
    WriteRecords("A.TMP", std::vector{R(OpMove, 0, 0), R(OpLine, 10, 5)});
    TProfileCurve c;
    LoadProfileCurve(P("A.TMP"), c);
    EXPECT_FLOAT_EQ(c.Length, 10);
    EXPECT_NEAR(c.Step, 10.0 / 1999, 1e-6);
    EXPECT_FLOAT_EQ(c.EndHeight, 5);
    EXPECT_NEAR(c.Samples[1000], 1000 * c.Step * 0.5, 1e-4);
    EXPECT_FLOAT_EQ(c.Samples[0], c.Samples[1]);
    EXPECT_FLOAT_EQ(ProfileHeightAt(c, 20), 5); // beyond the end: the end height
    EXPECT_NEAR(ProfileHeightAt(c, 4), 2, 0.01);

    // One point: every sample its height; a last height below 0.001 becomes 0.001.
    WriteRecords("B.TMP", std::vector{R(OpMove, 4, 2)});
    LoadProfileCurve(P("B.TMP"), c);
    EXPECT_FLOAT_EQ(c.Length, 4);
    EXPECT_FLOAT_EQ(c.Samples[7], 2);
    WriteRecords("C.TMP", std::vector{R(OpMove, 0, 0), R(OpLine, 1, 1), R(OpLine, 2, 0)});
    LoadProfileCurve(P("C.TMP"), c);
    EXPECT_FLOAT_EQ(c.EndHeight, 0.001f);
    EXPECT_NEAR(c.Samples[1000], 1, 0.01);
}

TEST_F(ProfileCurves, HeaderRecordsOfPointAndVectorFiles) {
    // A ".PLI" loses only its leading header records; a ".RO1" every one of them.
    WriteRecords("H.PLI",
                 std::vector{TH2RRecord{135, 7, 2}, TH2RRecord{136, 1, 2}, TH2RRecord{11, 0, 0},
                             TH2RRecord{16, 3, 1}, TH2RRecord{137, 9, 9}});
    EXPECT_EQ(ReadProfilePoints(P("H.PLI")).size(), 3u);
    WriteRecords("H.RO1",
                 std::vector{R(135, 7, 2), R(OpMove, 0, 0), R(137, 9, 9), R(OpLine, 3, 1)});
    EXPECT_EQ(ReadProfilePoints(P("H.RO1")).size(), 2u);
    EXPECT_TRUE(ReadProfilePoints(P("H.XYZ")).empty());

    // The copy as a path file: header records out, op 16 becomes a line, Z 0.
    CopyProfileAsPathFile(P("H.PLI"), P("OUT.TMP"));
    const auto out = ReadRecords("OUT.TMP");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[0].Op, OpMove);
    EXPECT_EQ(+out[1].Op, OpLine);
    EXPECT_FLOAT_EQ(+out[1].X, 3);
}

TEST_F(ProfileCurves, ContourPointsNoFartherApartThanTheStep) {
    const std::vector<TVectorRecord> square = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10),
                                               R(OpLine, 0, 10), R(OpLine, 0, 0)};
    for (float step : {0.3f, 1.0f, 4.0f}) {
        TSampledPoints pts;
        SamplePathPoints(square, pts, step, 0.5f);
        ASSERT_GT(pts.Count, 0) << step;
        // Every point of the square lies within step / 2 of a sample.
        for (float t = 0; t <= 40; t += 0.05f) {
            const float x = t <= 10 ? t : t <= 20 ? 10 : t <= 30 ? 30 - t : 0;
            const float y = t <= 10 ? 0 : t <= 20 ? t - 10 : t <= 30 ? 10 : 40 - t;
            float d = 1e9f;
            pts.ForEach([&](const TSampledPoint& p) {
                d = std::min(d, std::hypot(p.X - x, p.Y - y));
                EXPECT_FLOAT_EQ(p.W, 0.5f);
            });
            ASSERT_LE(d, step / 2 + 1e-4f) << step << " at " << t;
        }
    }
    // A step of 0 does not sample for ever.
    TSampledPoints pts;
    SamplePathPoints(square, pts, 0, 1);
    EXPECT_GT(pts.Count, 0);
}

TEST_F(ProfileCurves, HatchLinesTakeTheProfileByTheirDistance) {
    // The profile rises 1 mm over 2 mm from the contour, then stays at 1.
    WriteRecords(kVekAR12, std::vector{R(OpMove, 0, 0), R(OpLine, 2, 1)});
    WriteRecords("K.TMP", std::vector{R(OpMove, 0, 0), R(OpLine, 20, 0), R(OpLine, 20, 20),
                                      R(OpLine, 0, 20), R(OpLine, 0, 0)});
    ProfilePathsByDistance(P("K.TMP"), "", P("OUT.TMP"), 1, 0.5f);
    ASSERT_EQ(PendingErrorCode, 0);
    const auto out = ReadRecords("OUT.TMP");
    ASSERT_GT(out.size(), 10u);
    int checked = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op != OpLine3D) continue;
        const float d = std::min({+r.X, 20 - r.X, +r.Y, 20 - r.Y});
        const float want = d >= 2 ? 1.0f : d / 2;
        EXPECT_NEAR(+r.Z, want, 0.02) << +r.X << " " << +r.Y;
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
