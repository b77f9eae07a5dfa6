// Profile files that an outside script wrote (fixtures/make_profiles.py) read back: points on
// their curve in every record size, chooser headers taken or refused, a vertical start and a file
// of nothing but a header.
#include "tests/relief/TiffFixture.h"
#include "tests/vectordata/VecFixture.h"

#include "kernel/ProfileFiles.h"
#include "platform/ParamDefaults.h"
#include "relief/generators/ProfileChooser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ProfileFixtures : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        SetDefaultParams();
        for (const char* f : {"arc.PLI", "arc.H2R", "arc.RO1", "fall.TMP", "fall.PLI",
                              "vertical.RO1", "onlyhead.PLI", "oldhead.PLI"})
            WriteFile(f, Fixture(f));
    }
    std::string P(const std::string& name) { return Path(name).string(); }
};

TEST_F(ProfileFixtures, TheArcReadsOnItsCircleInEveryFormat) {
    for (const char* name : {"arc.PLI", "arc.H2R", "arc.RO1", "oldhead.PLI"}) {
        const std::vector<TH2RRecord> points = ReadProfilePoints(P(name));
        ASSERT_EQ(points.size(), 25u) << name;
        for (const TH2RRecord& q : points) EXPECT_NEAR(std::hypot(+q.X - 2, +q.Y), 2, 1e-5) << name;
        TProfileCurve c;
        LoadProfileCurve(P(name), c);
        EXPECT_FLOAT_EQ(c.Length, 2) << name;
        EXPECT_FLOAT_EQ(c.EndHeight, 2) << name;
        // Chords of the circle: never above it, close to it.
        for (int j = 1; j < kProfileSamples; ++j) {
            const float x = static_cast<float>(j) * c.Step;
            const float circle = std::sqrt(std::max(0.0f, 4 - (2 - x) * (2 - x)));
            ASSERT_LE(c.Samples[j], circle + 1e-4) << name << " " << j;
            ASSERT_GE(c.Samples[j], circle - 0.1f) << name << " " << j;
        }
    }
    // Copied as a path file: the header gone, the Bezier ends made lines.
    ASSERT_TRUE(CopyProfileAsPathFile(P("arc.PLI"), P("COPY.TMP")));
    const std::vector<TVectorRecord> copy = ReadRecords("COPY.TMP");
    ASSERT_EQ(copy.size(), 25u);
    EXPECT_EQ(+copy[0].Op, OpMove);
    for (size_t k = 1; k < copy.size(); ++k) {
        EXPECT_EQ(+copy[k].Op, OpLine);
        EXPECT_EQ(+copy[k].Z, 0);
    }
}

TEST_F(ProfileFixtures, ChooserHeadersAreTakenOrRefused) {
    struct Case {
        const char* name;
        int16_t kind;
        bool usable;
        TProfileChooserParams want; // the numbers the script wrote (or the start values)
        const char* said;
    };
    const TProfileChooserParams start{9, 9, 9, 9, 9};
    const Case cases[] = {
        {"arc.PLI", ProfileKindRising, true, {2, 0, 2, 45, 10}, ""},
        {"fall.TMP", ProfileKindFalling, true, {3, 0, 6, -30, 20}, ""},
        {"onlyhead.PLI", ProfileKindStamp, true, {2, 0.5f, 3, 10, 20}, ""},
        {"arc.H2R", ProfileKindRising, true, start, ""},
        {"fall.PLI", ProfileKindRising, false, start, "Falscher Spiegelverlauf!"},
        {"arc.PLI", ProfileKindFalling, false, start, "Falscher Spiegelverlauf!"},
        {"oldhead.PLI", ProfileKindRising, false, start, ""},
    };
    for (const Case& c : cases) {
        TProfileChooserParams p = start;
        AnswerBoxes();
        EXPECT_EQ(ReadProfileHeader(p, c.kind, P(c.name)), c.usable) << c.name;
        EXPECT_EQ(std::memcmp(&p, &c.want, sizeof p), 0) << c.name;
        EXPECT_EQ(TakeBox(), c.said) << c.name;
    }
}

TEST_F(ProfileFixtures, AVerticalStartAndAHeaderAloneGiveDefinedCurves) {
    TProfileCurve c;
    LoadProfileCurve(P("vertical.RO1"), c);
    EXPECT_FLOAT_EQ(c.Length, 4);
    for (float s : c.Samples) ASSERT_FLOAT_EQ(s, 1.5f);
    // Nothing but a header: no points, the empty curve.
    EXPECT_TRUE(ReadProfilePoints(P("onlyhead.PLI")).empty());
    LoadProfileCurve(P("onlyhead.PLI"), c);
    EXPECT_EQ(c.Length, 0);
    EXPECT_EQ(c.Step, 1);
    // The falling line behind its header.
    LoadProfileCurve(P("fall.TMP"), c);
    EXPECT_FLOAT_EQ(c.Length, 6);
    for (int j = 1; j < kProfileSamples - 1; ++j)
        ASSERT_NEAR(c.Samples[j], 3 - static_cast<float>(j) * c.Step / 2, 1e-5) << j;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
