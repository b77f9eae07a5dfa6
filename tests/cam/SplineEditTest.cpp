// The contour section spline editor: the end handles (closed, open, collinear), the curve through
// the points, smoothing and thinning by their rules, the nearest entry and segment, and the editor
// run on commands as the main input loop gives them.
#include "cam/spline/SplineEdit.h"

#include "platform/FrameServices.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Builds a section as the editor holds it: entry 0 is the start handle, the points follow from
// entry 1, and entry Handle is the end handle. Four points therefore give Handle 5, and Handle - 1
// is the point count. With closeIt the first point is repeated at the end, so a closed rectangle
// has five points.
TSplineSection Section(std::initializer_list<std::pair<float, float>> points,
                       bool closeIt = false) {
    std::vector<TVectorRecord> v;
    for (auto [x, y] : points) v.push_back(R(v.empty() ? 11 : 10, x, y));
    if (closeIt) v.push_back(R(10, v[0].X, v[0].Y));
    TSplineSection s;
    s.E.assign(1, TH2RRecord{10, 0, 0});
    for (const auto& r : v) s.E.push_back({r.Op, r.X, r.Y});
    s.Handle = static_cast<int32_t>(s.E.size());
    s.E.push_back({10, 0, 0});
    // Both handles are derived from the section, so the points and Handle must be in place first;
    // until then blank records keep the two entries.
    s.E[0] = ComputeEndHandle(s, true);
    s.E[s.Handle] = ComputeEndHandle(s, false);
    return s;
}

TEST(SplineSection, AClosedRectangleHasHandlesTowardsTheFourthAndTheSecondCorner) {
    const auto s = Section({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // Start handle 2 mm from corner 1 towards corner 4 (0, 10); end handle towards corner 2.
    EXPECT_NEAR(+s.E[0].X, 0, 1e-5);
    EXPECT_NEAR(+s.E[0].Y, 2, 1e-5);
    EXPECT_NEAR(+s.E[s.Handle].X, 2, 1e-5);
    EXPECT_NEAR(+s.E[s.Handle].Y, 0, 1e-5);
}

TEST(SplineSection, ThreeCollinearPointsPutTheHandleOnTheLineAwayFromPointTwo) {
    // The points lie 1 mm apart, yet each handle lands 2 mm beyond its end: 0 - 2 = -2 and 2 + 2 =
    // 4.
    const auto s = Section({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_NEAR(+s.E[0].X, -2, 1e-5);
    EXPECT_NEAR(+s.E[0].Y, 0, 1e-5);
    EXPECT_NEAR(+s.E[s.Handle].X, 4, 1e-5);
}

TEST(SplineSection, TheCurvePassesThroughEveryPoint) {
    const auto s = Section({{0, 0}, {10, 5}, {20, 0}, {30, 8}, {40, 0}});
    const auto curve = SplineCurveRecords(s, 10);
    // Five points make four spans of 10 steps, plus the starting record: 41. Point k therefore
    // lies at index (k - 1) * 10, the last one at 40.
    ASSERT_EQ(curve.size(), 1u + 4 * 10);
    EXPECT_EQ(curve[0].Op, 11);
    for (int k = 1; k <= 5; ++k) {
        const auto& p = curve[(k - 1) * 10];
        EXPECT_NEAR(+p.X, +s.E[k].X, 1e-3) << k;
        EXPECT_NEAR(+p.Y, +s.E[k].Y, 1e-3) << k;
    }
}

TEST(SplineSection, SmoothingTurnsFourPointsIntoSixAndThenTen) {
    auto s = Section({{0, 0}, {9, 0}, {9, 9}, {0, 9}});
    ASSERT_TRUE(SmoothSectionPoints(s));
    // The ends stay and the corners are cut, so n points become 2n - 2: 4, then 6, then 10.
    EXPECT_EQ(s.Handle - 1, 6);
    EXPECT_NEAR(+s.E[2].X, 6, 1e-5) << "2/3 of the first segment";
    EXPECT_NEAR(+s.E[3].X, 9, 1e-5);
    EXPECT_NEAR(+s.E[3].Y, 3, 1e-5) << "1/3 of the second segment";
    EXPECT_NEAR(+s.E[6].X, 0, 1e-5) << "the last point stays";
    EXPECT_NEAR(+s.E[6].Y, 9, 1e-5);
    ASSERT_TRUE(SmoothSectionPoints(s));
    EXPECT_EQ(s.Handle - 1, 10);
}

TEST(SplineSection, ThinningDropsPointsOnTheLineAndRefusesTooFew) {
    auto s =
        Section({{0, 0}, {1, 0.00001f}, {2, 0}, {3, 0.00002f}, {4, 0}, {5, 0}, {6, 3}, {7, 0}});
    const int before = s.Handle - 1;
    ASSERT_TRUE(ReduceSectionPoints(s, 4800));
    EXPECT_LT(s.Handle - 1, before);
    bool peak = false;
    // The loop runs over the points only, leaving out both handles. The exact comparison holds
    // only if thinning keeps a point's coordinates unaltered.
    for (int k = 1; k < s.Handle; ++k) peak = peak || (s.E[k].X == 6 && s.E[k].Y == 3);
    EXPECT_TRUE(peak) << "the corner stays";
    auto few = Section({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}});
    EXPECT_FALSE(ReduceSectionPoints(few, 4800));
}

TEST(SplineSection, TheNearestEntryAndSegment) {
    const auto s = Section({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(NearestEntry(s, 9, 1), 2);
    EXPECT_EQ(NearestEntry(s, 0, 0), 1);
    // A segment goes by the number of its end point: the one from point 1 to point 2 is 2, so 1 is
    // not a segment's number here.
    EXPECT_EQ(NearestSegment(s, 5, 1), 2);
    EXPECT_EQ(NearestSegment(s, 11, 5), 3);
    EXPECT_EQ(NearestSegment(s, 5, 11), 4);
}

// Runs the editor without a user: the main menu loop is replaced by one that hands over the queued
// commands. Once the queue is empty it gives 659, the cancel command, so a run that asks for more
// still ends.
class SplineEditor : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        OpenWindow();
        saved_ = FrameServices.ShowMainMenuLoop;
        FrameServices.ShowMainMenuLoop = [] {
            Program.CurrentCommand = Commands().empty() ? 659 : Commands().front();
            if (!Commands().empty()) Commands().pop_front();
        };
    }
    void TearDown() override {
        FrameServices.ShowMainMenuLoop = saved_;
        DrawingTest::TearDown();
    }
    // Static because the replacement loop is a plain function pointer and cannot capture the
    // fixture. The queue outlives a test, so each run that needs commands assigns the whole list.
    static std::deque<uint16_t>& Commands() {
        static std::deque<uint16_t> c;
        return c;
    }
    void (*saved_)() = nullptr;
};

TEST_F(SplineEditor, SmoothingThenKeepingThePointsWritesSixPoints) {
    WriteRecords(kVekAR3, {R(11, 10, 10), R(10, 19, 10), R(10, 19, 19), R(10, 10, 19)});
    Commands() = {654, 657};
    EXPECT_TRUE(RunSplineEditor(kVekAR3));
    const auto v = ReadRecords(kVekAR3);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].Op, 11);
    // 10 + 2/3 of the 9 mm side = 16. The six records are points alone; the handles are not
    // written.
    EXPECT_NEAR(+v[1].X, 16, 1e-4);
}

TEST_F(SplineEditor, KeepingTheWholePathWritesItUnchangedAndCancelWritesNothing) {
    const std::vector<TVectorRecord> path{R(11, 10, 10), R(10, 20, 12), R(10, 30, 10),
                                          R(10, 40, 15)};
    WriteRecords(kVekAR3, path);
    Commands() = {657};
    EXPECT_TRUE(RunSplineEditor(kVekAR3));
    EXPECT_TRUE(SameRecords(ReadRecords(kVekAR3), path));
    // The smoothing before the cancel changes only the section in memory, so the file must still
    // hold the original path.
    Commands() = {654, 659};
    EXPECT_FALSE(RunSplineEditor(kVekAR3));
    EXPECT_TRUE(SameRecords(ReadRecords(kVekAR3), path));
    // The smooth curve: its spans at the steps per span.
    Commands() = {658};
    EXPECT_TRUE(RunSplineEditor(kVekAR3));
    // Four points make three spans; more than six records shows that the curve was written, not
    // the bare points.
    EXPECT_GT(ReadRecords(kVekAR3).size(), 3u * 2);
}

TEST_F(SplineEditor, TwoPathsAreRefused) {
    WriteRecords(kVekAR3, Join({Square(0, 0, 5), Square(10, 0, 5)}));
    const auto before = ReadFile(kVekAR3);
    Host().ScriptWait(30);
    // Queued before the call, because the editor waits in its message box until Enter closes it.
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_FALSE(RunSplineEditor(kVekAR3));
    EXPECT_EQ(ReadFile(kVekAR3), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
