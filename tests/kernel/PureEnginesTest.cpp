// The kernel's engines run as pure functions of their inputs: files and scratch files that the
// test names, a progress that shows nothing or cancels at a chosen question, and their errors
// returned. No dialog opens, no key is read, no work file of the program folder is touched and
// the pending error stays as the caller left it.
#include "kernel/hatch/HatchEngine.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;

class PureEngines : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        PendingErrorCode = kUntouched;
    }
    // A pending error that no engine may change.
    static constexpr int32_t kUntouched = 777;
    // None of the program folder's scratch files that these engines used before they were
    // handed their own.
    void ExpectNoWorkFiles() {
        for (const char* name : {kVekAR2, kVekAR3, kVekAR12, kVekH2R0, kVekH2R1, kVekH2R2, kVekH2R3,
                                 kVekH2R4, kHatchBandLinesFile})
            EXPECT_FALSE(Exists(name)) << name;
    }
};

// Points of a circle of radius r round the origin, counter-clockwise from angle a0 to a1.
Polyline Arc(double r, double a0, double a1, int n) {
    Polyline p;
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

double AngleOf(const TVectorRecord& r) {
    const double a = std::atan2(+r.Y, +r.X);
    return a < 0 ? a + 2 * kPi : a;
}

TEST_F(PureEngines, HatchFillsAPocketOnTheCallersFilesAndACancelLeavesItAsItWas) {
    // A square plate with a square hole: the hatch lies in the material and covers it.
    const std::vector<Polyline> pocket = {Rectangle(0, 0, 20, 20), Rectangle(6, 6, 14, 14)};
    WriteRecords("POCKET.TMP", RecordsOf(pocket));
    const std::string before = ReadFile("POCKET.TMP");
    const THatchScratch scratch{.BandLines = "BAND.TMP", .Points = "PTS.H2R", .Lines = "LINES.H2R"};
    const TExtentsPairH2R box{{0, 0, 0}, {0, 1, 1}};
    TCancelAt watch;
    ASSERT_EQ(HatchVectorFile("POCKET.TMP", "", true, 1, 0, box, -1, scratch, watch),
              ErrorCode::None);
    EXPECT_GT(watch.asked, 10) << "the run asks between its lines";
    EXPECT_EQ(PendingErrorCode, kUntouched);
    const std::vector<Polyline> hatch = PathsOf(ReadRecords("POCKET.TMP"));
    ASSERT_FALSE(hatch.empty());
    int outside = 0;
    for (const Pt& p : Samples(hatch, 0.1))
        if (!Inside(p, pocket) && DistanceTo(p, pocket) > 0.3) ++outside;
    EXPECT_EQ(outside, 0);
    // Every point of the material off its walls lies within three quarters of a spacing of a
    // line (half a spacing between two lines, a little more in a strip along a wall).
    int uncovered = 0;
    for (double x = 0.3; x < 20; x += 0.5)
        for (double y = 0.3; y < 20; y += 0.5) {
            const Pt p{x, y};
            if (!Inside(p, pocket) || DistanceTo(p, pocket) < 0.3) continue;
            if (DistanceTo(p, hatch) > 0.75 && ++uncovered <= 5)
                ADD_FAILURE() << "uncovered at " << x << ", " << y << ": " << DistanceTo(p, hatch);
        }
    EXPECT_EQ(uncovered, 0);
    EXPECT_FALSE(Exists("PTS.H2R"));
    EXPECT_FALSE(Exists("LINES.H2R"));
    ExpectNoWorkFiles();

    // Cancelled at the fifth question: the cancelled code, the file as it was.
    WriteRecords("POCKET.TMP", RecordsOf(pocket));
    TCancelAt cancel(5);
    EXPECT_EQ(HatchVectorFile("POCKET.TMP", "", true, 1, 0, box, -1, scratch, cancel),
              ErrorCode::Cancelled);
    EXPECT_EQ(cancel.asked, 5);
    EXPECT_EQ(ReadFile("POCKET.TMP"), before);
    EXPECT_EQ(PendingErrorCode, kUntouched);
    ExpectNoWorkFiles();
}

TEST_F(PureEngines, ChainingReturnsItsErrorsAndOrientationStopsWhenCancelled) {
    // Four open quarters of a circle, out of order: one closed ring on the circle.
    WriteRecords("PIECES.TMP",
                 RecordsOf({Arc(10, 0.5 * kPi, kPi, 30), Arc(10, 0, 0.5 * kPi, 30),
                            Arc(10, 1.5 * kPi, 2 * kPi, 30), Arc(10, kPi, 1.5 * kPi, 30)}));
    ASSERT_EQ(ChainOpenPaths("PIECES.TMP", "RING.TMP", 0.01f), ErrorCode::None);
    const std::vector<Polyline> ring = PathsOf(ReadRecords("RING.TMP"));
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_LT(
        std::hypot(ring[0].front().x - ring[0].back().x, ring[0].front().y - ring[0].back().y),
        1e-4);
    for (const Pt& p : ring[0]) EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-4);
    EXPECT_NEAR(std::fabs(SignedArea(ring[0])), kPi * 100, 1);
    WriteRecords("PIECES.TMP", std::vector<TVectorRecord>{R(OpMove), R(OpLine, 1)});
    EXPECT_EQ(ChainOpenPaths("PIECES.TMP", "RING.TMP", 0.01f), ErrorCode::ChainNoData);
    EXPECT_EQ(PendingErrorCode, kUntouched);

    // Three plates with holes, all drawn clockwise: outlines turn counter-clockwise, holes stay
    // clockwise.
    std::vector<Polyline> plates;
    for (int i = 0; i < 3; ++i) {
        for (const Polyline& p : {Rectangle(30.0 * i, 0, 30.0 * i + 20, 20),
                                  Rectangle(30.0 * i + 5, 5, 30.0 * i + 15, 15)})
            plates.push_back(Polyline(p.rbegin(), p.rend()));
    }
    WriteRecords("PLATES.TMP", RecordsOf(plates));
    WriteFile("ORIENTED.TMP", "");
    OrientPathsAppend("PLATES.TMP", "ORIENTED.TMP", 0, false, true, NoProgress());
    std::vector<Polyline> oriented = PathsOf(ReadRecords("ORIENTED.TMP"));
    ASSERT_EQ(oriented.size(), plates.size());
    for (size_t i = 0; i < oriented.size(); ++i)
        EXPECT_EQ(SignedArea(oriented[i]) > 0, i % 2 == 0) << i;
    // Cancelled at the second question: the first two paths are there, turned, and no more.
    WriteFile("ORIENTED.TMP", "");
    ResultCode = 0;
    TCancelAt cancel(2);
    OrientPathsAppend("PLATES.TMP", "ORIENTED.TMP", 0, false, true, cancel);
    EXPECT_EQ(ResultCode, 1);
    oriented = PathsOf(ReadRecords("ORIENTED.TMP"));
    ASSERT_EQ(oriented.size(), 2u);
    EXPECT_GT(SignedArea(oriented[0]), 0);
    EXPECT_LT(SignedArea(oriented[1]), 0);
    EXPECT_EQ(PendingErrorCode, kUntouched);
    ExpectNoWorkFiles();
}

TEST_F(PureEngines, RebuildAndIntersectionSearchStopWhenCancelled) {
    // A circle of 12,000 points rebuilt into lines: all of it, or what came before the cancel at
    // the first question (after 5,000 records).
    const std::vector<TVectorRecord> circle = RecordsOf({Arc(20, 0, 2 * kPi, 12000)});
    const TPathPostSettings post{10.0f, {}, {}, 0};
    std::vector<TVectorRecord> whole, part;
    EXPECT_EQ(RebuildPathRecords(circle.data(), static_cast<int32_t>(circle.size()), whole,
                                 RebuildLines, 2 * static_cast<float>(kPi), 0.01f, 10000.0f, post,
                                 NoProgress()),
              ErrorCode::None);
    TCancelAt cancel(1);
    EXPECT_EQ(RebuildPathRecords(circle.data(), static_cast<int32_t>(circle.size()), part,
                                 RebuildLines, 2 * static_cast<float>(kPi), 0.01f, 10000.0f, post,
                                 cancel),
              ErrorCode::Cancelled);
    EXPECT_EQ(cancel.asked, 1);
    ASSERT_GT(whole.size(), 10u);
    ASSERT_GT(part.size(), 2u);
    EXPECT_LT(part.size(), whole.size());
    double reached = 0;
    for (size_t i = 1; i < part.size(); ++i) {
        EXPECT_NEAR(std::hypot(+part[i].X, +part[i].Y), 20, 0.02) << i;
        reached = std::max(reached, AngleOf(part[i]));
    }
    EXPECT_GT(reached, 2 * kPi * 4000 / 12000);
    EXPECT_LT(reached, 2 * kPi * 5001 / 12000 + 0.05);
    for (size_t i = 1; i < whole.size(); ++i)
        EXPECT_NEAR(std::hypot(+whole[i].X, +whole[i].Y), 20, 0.02) << i;

    // A zig-zag of 200 segments across a line: 200 crossings, each on the line; a cancel at the
    // first question stops the search early.
    Polyline zig;
    for (int i = 0; i <= 200; ++i) zig.push_back({0.5 * i, i % 2 == 0 ? -1.0 : 1.0});
    std::vector<TVectorRecord> recs = RecordsOf({zig, Polyline{{-1, 0}, {101, 0}}});
    const TRecordArray a{recs.data(), static_cast<int32_t>(recs.size()),
                         static_cast<int32_t>(recs.size())};
    TIntersectionMarkers markers;
    bool stopped = false;
    int32_t crossings = 0, repeats = 0;
    FindIntersections(a, markers, false, stopped, crossings, repeats, false, true, NoProgress());
    EXPECT_FALSE(stopped);
    EXPECT_EQ(crossings, 200);
    for (int32_t i = 0; i < markers.Count(); ++i) {
        const double x = markers.X[static_cast<size_t>(i)];
        EXPECT_NEAR(markers.Y[static_cast<size_t>(i)], 0, 1e-5);
        // Each crossing lies half-way along its segment.
        EXPECT_NEAR(std::fmod(x, 0.5), 0.25, 1e-4) << x;
    }
    TCancelAt stop(1);
    FindIntersections(a, markers, false, stopped, crossings, repeats, false, true, stop);
    EXPECT_TRUE(stopped);
    EXPECT_LT(crossings, 200);
    EXPECT_EQ(PendingErrorCode, kUntouched);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
