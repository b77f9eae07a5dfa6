// The spiral: its course checked as geometry (points on the Archimedean spiral, 180 a turn for a
// 2 degree step, the rise per turn, the closing circles of each mode, the first record, merged
// close points, the values that give no course, the buffer's end), and the object made, re-edited
// and rebuilt headless: anchored by its centre in a fresh selection, its relief within the
// spiral's reach and rising inward.
#include "relief/generators/Spiral.h"

#include "tests/relief/GeneratorObjectSession.h"
#include "tests/support/Reference.h"

#include "platform/HGRAF.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefRecompute.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kDeg = M_PI / 180;

TSpiralCourse Course(char mode, double r0, double r1, double k) {
    TSpiralCourse c;
    c.CircleMode = mode;
    c.CentreX = 3, c.CentreY = -2;
    c.StartRadius = r0, c.EndRadius = r1;
    c.StartAngle = 0, c.AngleStep = 2 * kDeg;
    c.Pitch = 1, c.HeightStep = k;
    c.StartHeight = 0.1, c.EndHeight = 4;
    return c;
}

double Radius(const TVectorRecord& r) {
    return std::hypot(r.X - 3.0, r.Y + 2.0);
}
double Angle(const TVectorRecord& r) {
    return std::atan2(r.Y + 2.0, r.X - 3.0);
}

TEST(SpiralCourse, AnInwardCourseRunsTenTurnsOfOneHundredEightyPoints) {
    const TSpiralSettings s; // radius 10 to 0, pitch 1, step 2 degrees, height 0.1 to 4
    double k = 0;
    ASSERT_TRUE(SpiralHeightStep(s, k));
    EXPECT_NEAR(k, (4 - 0.1) / 10, 1e-6);
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildSpiralCourse(course, Course('N', 10, 0, k)), TSpiralCourseEnd::Built);
    EXPECT_NEAR(double(course.size()), 1 + 1800, 2);
    EXPECT_EQ(+course[0].Op, OpLine3D);
    EXPECT_NEAR(course[0].X, 13, 1e-5);
    EXPECT_NEAR(course[0].Z, 0.1, 1e-6);
    for (size_t i = 1; i < course.size(); ++i) {
        const TVectorRecord &a = course[i - 1], &b = course[i];
        EXPECT_EQ(+b.Op, OpLine3D);
        // Two degrees on, a 180th of the pitch nearer the centre.
        EXPECT_NEAR(std::remainder(Angle(b) - Angle(a), 2 * M_PI), 2 * kDeg, 1e-4) << i;
        EXPECT_NEAR(Radius(b), 10 - double(i) / 180, 2e-4) << i;
        if (i > 1) EXPECT_NEAR(b.Z - a.Z, k / 180, 1e-5) << i;
    }
    // One turn on, the course rises by the step per turn.
    EXPECT_NEAR(course[181].Z - course[1].Z, k, 1e-4);
    EXPECT_LE(course.back().Z, 4 + 1e-4);
    EXPECT_GE(Radius(course.back()), -1e-4);
}

TEST(SpiralCourse, EachCircleModeClosesItsEnd) {
    // Inward from 10 to 5: the outer end is the start.
    struct TCase {
        char mode;
        bool outer, inner;
    };
    const TCase cases[] = {
        {'N', false, false}, {'J', true, false}, {'E', false, true}, {'K', true, true}};
    std::vector<TVectorRecord> plain;
    ASSERT_EQ(BuildSpiralCourse(plain, Course('N', 10, 5, 0.39)), TSpiralCourseEnd::Built);
    for (const TCase& c : cases) {
        for (bool outward : {false, true}) {
            std::vector<TVectorRecord> course;
            const double r0 = outward ? 5 : 10, r1 = outward ? 10 : 5;
            ASSERT_EQ(BuildSpiralCourse(course, Course(c.mode, r0, r1, 0.39)),
                      TSpiralCourseEnd::Built);
            const bool atStart = outward ? c.inner : c.outer, atEnd = outward ? c.outer : c.inner;
            EXPECT_NEAR(double(course.size()), double(plain.size()) + 180 * (atStart + atEnd), 3)
                << c.mode << outward;
            // A circle: the 180 points after the first all at the start radius.
            int onStart = 0;
            for (size_t i = 1; i < course.size() && i <= 180; ++i)
                onStart += std::fabs(Radius(course[i]) - r0) < 1e-4;
            EXPECT_EQ(onStart == 180, atStart) << c.mode << outward;
            int onEnd = 0;
            for (size_t i = course.size() - 180; i < course.size(); ++i)
                onEnd += std::fabs(Radius(course[i]) - Radius(course.back())) < 1e-4;
            EXPECT_EQ(onEnd == 180, atEnd) << c.mode << outward;
        }
    }
    // No circle below a radius of 0.1: inward to 0, the end circle is left out.
    std::vector<TVectorRecord> toCentre, closed;
    ASSERT_EQ(BuildSpiralCourse(toCentre, Course('N', 10, 0, 0.39)), TSpiralCourseEnd::Built);
    ASSERT_EQ(BuildSpiralCourse(closed, Course('E', 10, 0, 0.39)), TSpiralCourseEnd::Built);
    EXPECT_EQ(closed.size(), toCentre.size());
}

TEST(SpiralCourse, EqualRadiiGiveTheFirstPointAndTheCirclesOrNothing) {
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildSpiralCourse(course, Course('K', 6, 6, 0.5)), TSpiralCourseEnd::Built);
    EXPECT_NEAR(double(course.size()), 1 + 2 * 180, 2);
    for (const TVectorRecord& r : course) EXPECT_NEAR(Radius(r), 6, 0.01);
    EXPECT_EQ(BuildSpiralCourse(course, Course('K', 6, 6, 0)), TSpiralCourseEnd::Nothing);
    EXPECT_EQ(BuildSpiralCourse(course, Course('K', 0.005, 0.005, 0.5)), TSpiralCourseEnd::Nothing);
    EXPECT_TRUE(course.empty());
    // Through the values: equal radii rise nothing per turn, a pitch of 0 is refused; neither
    // divides by zero.
    TSpiralSettings s;
    s.StartRadius = s.EndRadius = 6;
    double k = -1;
    EXPECT_TRUE(SpiralHeightStep(s, k));
    EXPECT_EQ(k, 0);
    EXPECT_EQ(SpiralCourseOf(s, course), TSpiralError::NoCourse);
    s = TSpiralSettings{};
    s.Pitch = 0;
    EXPECT_FALSE(SpiralHeightStep(s, k));
    EXPECT_EQ(SpiralCourseOf(s, course), TSpiralError::NoPitch);
    EXPECT_TRUE(course.empty());
}

TEST(SpiralCourse, AStartHeightOfZeroBeginsWithAMove) {
    for (double h0 : {0.0, 0.1, 2.0}) {
        TSpiralCourse c = Course('N', 10, 0, 0.39);
        c.StartHeight = h0;
        std::vector<TVectorRecord> course;
        ASSERT_EQ(BuildSpiralCourse(course, c), TSpiralCourseEnd::Built);
        EXPECT_EQ(+course[0].Op, h0 == 0 ? OpMove : OpLine3D) << h0;
        EXPECT_NEAR(course[0].Z, h0, 1e-6);
        EXPECT_EQ(+course[1].Op, OpLine3D);
    }
    // No rise: plain lines.
    std::vector<TVectorRecord> flat;
    TSpiralCourse c = Course('N', 10, 5, 0);
    ASSERT_EQ(BuildSpiralCourse(flat, c), TSpiralCourseEnd::Built);
    EXPECT_EQ(+flat[1].Op, OpLine);
}

TEST(SpiralCourse, PointsCloserThanAThousandthAreMerged) {
    TSpiralCourse c = Course('N', 0.05, 0, 0);
    c.Pitch = 0.05, c.AngleStep = 0.1 * kDeg;
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildSpiralCourse(course, c), TSpiralCourseEnd::Built);
    // A turn of 3600 steps to the centre, yet far fewer points, none within 0.001 of the last.
    EXPECT_LT(course.size(), 400u);
    EXPECT_GT(course.size(), 10u);
    for (size_t i = 1; i < course.size(); ++i) {
        const double d = std::hypot(course[i].X - course[i - 1].X, course[i].Y - course[i - 1].Y);
        EXPECT_GT(d, 0.001) << i;
    }
}

TEST(SpiralCourse, ACourseStopsAtItsBuffersEnd) {
    std::vector<TVectorRecord> course;
    EXPECT_EQ(BuildSpiralCourse(course, Course('K', 10, 0, 0.39), 100), TSpiralCourseEnd::Full);
    EXPECT_EQ(course.size(), 100u);
    TSpiralSettings s;
    s.StartRadius = 10000, s.Pitch = 0.1f, s.AngleStep = 0.1f, s.EndHeight = 100;
    EXPECT_EQ(SpiralCourseOf(s, course), TSpiralError::Truncated);
    EXPECT_EQ(course.size(), size_t(kSpiralCourseRecords));
}

// ---- The object ---------------------------------------------------------------------------------

class SpiralObjectSession : public GeneratorObjectSession {
  protected:
    void SetUp() override {
        GeneratorObjectSession::SetUp();
        // The relief spans x 10 .. 30, y -5 .. 25: a work area centred on (20, 10).
        View.WorkArea.lowerLeft.X = 10, View.WorkArea.lowerLeft.Y = -5;
        View.WorkArea.upperRight.X = 30, View.WorkArea.upperRight.Y = 25;
    }
    static std::vector<TVectorRecord> Records(const std::string& bytes) {
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
};

TEST_F(SpiralObjectSession, ASpiralIsMadeReEditedAndRebuiltAlike) {
    // A stale selection: the anchor never lands on its records.
    const TVectorRecord stale[] = {{OpMove, 1, 1, 0}, {OpLine, 2, 1, 0}, {OpLine, 2, 2, 0}};
    WriteFile(kVekAR1, std::string(reinterpret_cast<const char*>(stale), sizeof stale));
    host::Framebuffer picture;
    GrabAfterPreview(7, picture); // profile, centre, course, circles, base, logic, preview, OK
    Click(8);
    EditSpiralObject(1);
    Host().ClearScript();

    const auto anchor = Records(Layer());
    ASSERT_EQ(anchor.size(), 2u);
    EXPECT_EQ(+anchor[0].Op, OpMove);
    EXPECT_EQ(+anchor[0].Z, -1001.0f);
    EXPECT_EQ(+anchor[1].Op, OpLine);
    EXPECT_EQ(+anchor[1].Z, 0.0f);
    for (const TVectorRecord& r : anchor) {
        EXPECT_EQ(+r.X, 20.0f);
        EXPECT_EQ(+r.Y, 10.0f);
    }
    const TFeatureRSCHNE made = ReadFeatureRSCHNE(1);
    EXPECT_EQ(made.Profile.view().find_first_of("\\/"), std::string_view::npos);
    EXPECT_EQ(+made.Centre.X, 20.0f);
    EXPECT_EQ(made.Letter, 'N');
    EXPECT_EQ(made.Logic, 1);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.1f);
    const double peak = ProfileHeightAt(curve, 0);

    // Nothing beyond the spiral's reach; the course rises inward; the top is the end height with
    // the profile's peak.
    const std::string relief = ReadFile(kWorkReliefFile);
    double inner = 0, outer = 0, top = 0;
    ForEachPoint(relief, [&](double x, double y, int16_t v) {
        const double d = std::hypot(x - 20, y - 10);
        if (d > 10 + curve.Length + 0.6) EXPECT_EQ(v, 0) << x << " " << y;
        if (d > 2 && d < 3) inner = std::max(inner, v * 0.01);
        if (d > 8 && d < 9) outer = std::max(outer, v * 0.01);
        top = std::max(top, v * 0.01);
        return true;
    });
    EXPECT_GT(inner, outer + 1);
    EXPECT_LE(top, 4 + peak + 0.05);
    EXPECT_GE(top, 3.5);

    // Re-edited to close the outer end: the anchor is replaced, not added to.
    Click(4);
    Click(8);
    ReEdit(EditSpiralObject);
    EXPECT_EQ(ReadFeatureRSCHNE(1).Letter, 'J');
    EXPECT_EQ(Records(Layer()).size(), 2u);
    EXPECT_EQ(+Records(Layer())[0].Z, -1001.0f);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    RecomputeAllReliefObjects(1);
    const std::string closed = ReadFile(kWorkReliefFile);
    // The circle closes the outer end: below the centre the open course had already turned
    // three quarters of a millimetre inward, so just inside the circle's reach only the circle
    // draws; elsewhere inside nothing changes by more than the two degrees that the circle puts
    // before the course.
    int raised = 0, ring = 0;
    const double L = curve.Length;
    const TReliefFileContents a = ReadRelief(relief), b = ReadRelief(closed);
    ASSERT_EQ(a.Rows.size(), b.Rows.size());
    for (size_t r = 0; r < a.Rows.size(); ++r)
        for (size_t c = 0; c < a.Rows[r].size(); ++c) {
            const double x = 10 + 0.25 * double(c), y = -5 + 0.5 * double(kRows - 1 - int(r));
            const double d = std::hypot(x - 20, y - 10);
            if (d < 9.3) EXPECT_NEAR(b.Rows[r][c], a.Rows[r][c], 3) << x << " " << y;
            if (std::fabs(x - 20) < 2 && y < 10 && d > 10 + L - 0.65 && d < 10 + L - 0.1) {
                ++ring;
                EXPECT_EQ(a.Rows[r][c], 0) << x << " " << y;
                raised += b.Rows[r][c] > 0;
            }
        }
    EXPECT_GE(ring, 3);
    EXPECT_EQ(raised, ring);
    // Rebuilt from the cache and afresh: the same relief byte for byte.
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), closed);
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), closed);
    if (!MatchReferencePicture(picture, "tests/relief/data/SpiralObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(SpiralObjectSession, ThePatternMenusEntryMakesASpiralWithItsCircleMode) {
    Click(11); // the pattern generators' spiral entry
    Click(4);  // circles N -> J
    Click(4);  // J -> E
    Click(8);
    ShowPatternGeneratorMenu();
    Host().ClearScript();
    EXPECT_EQ(ReadFeatureRSCHNE(1).Letter, 'E');
    ASSERT_EQ(Records(Layer()).size(), 2u);
    EXPECT_EQ(+Records(Layer())[0].Z, -1001.0f);
}

TEST_F(SpiralObjectSession, TheCourseDialogTakesItsValuesAndACancelKeepsThem) {
    Click(3); // the course's values: a cancel keeps all seven
    Host().ScriptWait(150);
    for (const char* v : {"3", "5"}) {
        Host().ScriptText(v);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(20);
    }
    ScriptEscapes(1);
    Click(3); // the start radius typed and confirmed, the other six as they stand
    Host().ScriptWait(150);
    Host().ScriptText("6");
    Host().ScriptKey(Key(host::VkReturn, 28));
    ScriptConfirm();
    Click(8);
    EditSpiralObject(1);
    Host().ClearScript();
    const TFeatureRSCHNE made = ReadFeatureRSCHNE(1);
    EXPECT_EQ(made.Number1, 6.0f);
    const TFeatureRSCHNE defaults;
    EXPECT_EQ(made.Number2, defaults.Number2);
    EXPECT_EQ(made.Number3, defaults.Number3);
    EXPECT_EQ(made.Number5, defaults.Number5);
    EXPECT_EQ(made.Number7, defaults.Number7);
    // Nothing beyond the smaller spiral's reach.
    const double L = Curve(made.Profile).Length;
    ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
        if (std::hypot(x - 20, y - 10) > 6 + L + 0.6) EXPECT_EQ(v, 0) << x << " " << y;
        return true;
    });
}

TEST_F(SpiralObjectSession, ACancelledSpiralLeavesTheReliefTheLayerAndTheClipboard) {
    const std::string before = ReadFile(kWorkReliefFile), clipboard = ReadFile(kVekArZw);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditSpiralObject(1);
    Host().ClearScript();
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    EXPECT_TRUE(Layer().empty());
    EXPECT_EQ(ReadFile(kVekArZw), clipboard);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
