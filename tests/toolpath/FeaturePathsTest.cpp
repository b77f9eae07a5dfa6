// The small feature path builders: drill cycles record by record, spirals and helices on their
// circles, spokes and concentric circles at their places, the slow-down feed before the end of a
// cut and the raised end of a holding tab.
#include "kernel/features/FeaturePaths.h"
#include "cam/features/HelixPaths.h"
#include "toolpath/features/DrillFeatures.h"

#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kDeg = std::numbers::pi / 180;

TToolRecord Tool(float evz) {
    TToolRecord t{};
    t.EVZ = evz;
    t.FEt = 3;
    t.Off = 0.5f;
    return t;
}

void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(+got[i].Op, +want[i].Op) << "record " << i;
        EXPECT_NEAR(+got[i].X, +want[i].X, 1e-5) << "record " << i;
        EXPECT_NEAR(+got[i].Y, +want[i].Y, 1e-5) << "record " << i;
        EXPECT_NEAR(+got[i].Z, +want[i].Z, 1e-5) << "record " << i;
    }
}

TEST(FeaturePaths, DrillCyclesRecordByRecord) {
    const float x = 4, y = 7;
    const auto feed = [](float f) { return std::vector{R(155, 0, 0, f), R(156, f, 3, 0.5f)}; };
    const auto cat = [](std::initializer_list<std::vector<TVectorRecord>> parts) {
        std::vector<TVectorRecord> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct TCase {
        int type;
        float finalDepth, lift, percent;
        std::vector<TVectorRecord> want;
    };
    const TCase cases[] = {
        // Type 1, first plunge at half the feed, lifts clamped at the surface.
        {1, 3, 2, 50,
         cat({{R(11, x, y, 0)},
              feed(0.5f),
              {R(12, x, y, 1), R(12, x, y, 0), R(12, x, y, 0.8f)},
              feed(1),
              {R(12, x, y, 2), R(12, x, y, 0), R(12, x, y, 1.8f), R(12, x, y, 3)}})},
        // A final depth between steps: the last peck is shortened.
        {1,
         2.5f,
         0.5f,
         100,
         {R(11, x, y, 0), R(12, x, y, 1), R(12, x, y, 0.5f), R(12, x, y, 0.8f), R(12, x, y, 2),
          R(12, x, y, 1.5f), R(12, x, y, 1.8f), R(12, x, y, 2.5f)}},
        // Type 2: a surface record, retracts at twice the feed, a final retract.
        {2, 2, 1, 100,
         cat({{R(11, x, y, 0), R(12, x, y, 0), R(12, x, y, 1)},
              feed(2),
              {R(12, x, y, 0), R(12, x, y, 0.8f)},
              feed(1),
              {R(12, x, y, 2)},
              feed(2),
              {R(12, x, y, 0)}})},
        // Type 3: lifts as stand-alone points and a final retract, no retract feeds.
        {3,
         2,
         1,
         100,
         {R(11, x, y, 0), R(12, x, y, 1), R(27, x, y, 0), R(27, x, y, 0.8f), R(12, x, y, 2),
          R(27, x, y, 0)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<TVectorRecord> out = {R(11, 99, 99)}; // appended behind what is there
        EXPECT_TRUE(
            AppendDrillCycle(out, Tool(1), c.type, x, y, 0, c.finalDepth, 1, c.lift, c.percent));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(+out.front().X, 99.0f);
        ExpectRecords(std::vector(out.begin() + 1, out.end()), c.want);
    }
}

class FeaturePathsSession : public VecTest {};

TEST_F(FeaturePathsSession, ADrillCycleStopsAfterItsLastPeckThatFits) {
    std::vector<TVectorRecord> out;
    // Cut short: the caller tells the user.
    EXPECT_FALSE(AppendDrillCycle(out, Tool(1), 2, 0, 0, 0, 1000, 1, 1, 100));
    EXPECT_EQ(out.size(), 1000u);
    // 143 pecks, then the retract feed and the final retract to the surface.
    double deepest = 0;
    for (const auto& r : out)
        if (r.Op == OpLine3D) deepest = std::max(deepest, double{r.Z});
    EXPECT_NEAR(deepest, 143, 1e-4);
    EXPECT_EQ(+out.back().Op, OpLine3D);
    EXPECT_EQ(+out.back().Z, 0.0f);
    EXPECT_EQ(+out[out.size() - 2].Op, 156);
    EXPECT_EQ(+out[out.size() - 2].X, 2.0f);
}

TEST_F(FeaturePathsSession, ADrillFeatureTellsWhenItsCycleWasCutShort) {
    AnswerBoxes(1);
    TToolRecord tool = Tool(1);
    tool.FEt = 1000, tool.SMX = 1, tool.Sbh = 1;
    std::vector<TVectorRecord> out;
    MillDrillFeature(out, 0, 0, tool, 1, 1);
    EXPECT_EQ(TakeBox(), ErrorText(27));
    EXPECT_GT(out.size(), 900u);
    EXPECT_LE(out.size(), 1000u);
}

TEST_F(FeaturePathsSession, RaisedPathEndsAndRefusals) {
    const std::vector<TVectorRecord> square = {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10),
                                               R(10, 0, 10), R(10, 0, 0)};
    std::vector<TVectorRecord> path = square;
    bool refused = true;
    RaisePathEnd(path, refused, 1.5f, 15);
    EXPECT_FALSE(refused);
    // 10 back along the last side, 5 more along the top: split at (5, 10).
    ExpectRecords(path, {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10), R(10, 5, 10), R(12, 5, 10, 1.5f),
                         R(12, 0, 10, 1.5f), R(12, 0, 0, 1.5f)});
    // Exactly at a record: no new point.
    path = square;
    RaisePathEnd(path, refused, 1, 10);
    ExpectRecords(path, {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10), R(10, 0, 10), R(12, 0, 10, 1),
                         R(12, 0, 0, 1)});
    // A path shorter than the length is raised from its first record.
    path = square;
    RaisePathEnd(path, refused, 1, 100);
    ExpectRecords(path, {R(11, 0, 0), R(12, 0, 0, 1), R(12, 20, 0, 1), R(12, 20, 10, 1),
                         R(12, 0, 10, 1), R(12, 0, 0, 1)});
    // A 3D line in the stretch refuses, and nothing changes.
    for (size_t at : {size_t{4}, size_t{3}}) {
        path = square;
        path[at].Op = OpLine3D;
        const auto before = path;
        RaisePathEnd(path, refused, 1, 15);
        EXPECT_TRUE(refused);
        EXPECT_EQ(std::memcmp(path.data(), before.data(), 13 * before.size()), 0);
    }
}

TEST(FeaturePaths, SlowDownBeforeTheEndOfACut) {
    TMillFeatureSettings s{};
    s.SlowDownFeed = 50;
    s.SlowDownLength = 5;
    std::vector<TVectorRecord> path = {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10), R(10, 0, 10),
                                       R(10, 0, 0)};
    InsertSlowDownFeed(path, s, 0.25f, 2, 3, 0);
    ExpectRecords(path, {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10), R(10, 0, 10), R(10, 0, 5),
                         R(156, 1.5f, 2, 0.25f), R(10, 0, 0)});
    // Off: 100 %, a tiny length or feed; a path no bigger than the minimum size; a straight line.
    const std::vector<TVectorRecord> rect = {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10), R(10, 0, 10),
                                             R(10, 0, 0)};
    struct TOff {
        float percent, length, feed, size;
        std::vector<TVectorRecord> path;
    };
    const TOff off[] = {{100, 5, 3, 0, rect},
                        {50, 0.005f, 3, 0, rect},
                        {50, 5, 0.005f, 0, rect},
                        {50, 5, 3, 10, rect},
                        {50, 5, 3, 0, {R(11, 0, 0), R(10, 30, 30)}}};
    for (const TOff& o : off) {
        s.SlowDownFeed = o.percent;
        s.SlowDownLength = o.length;
        path = o.path;
        InsertSlowDownFeed(path, s, 0, 0, o.feed, o.size);
        EXPECT_EQ(path.size(), o.path.size()) << o.percent << " " << o.length << " " << o.size;
    }
    // A tilted rectangle is measured along its own sides, and the feed never drops below 0.01.
    std::vector<TVectorRecord> tilted;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}}) {
        const double a = 30 * kDeg;
        tilted.push_back(R(tilted.empty() ? 11 : 10, static_cast<float>(x * cos(a) - y * sin(a)),
                           static_cast<float>(x * sin(a) + y * cos(a))));
    }
    s.SlowDownFeed = 0.001f;
    s.SlowDownLength = 5;
    InsertSlowDownFeed(tilted, s, 0, 0, 3, 9);
    ASSERT_EQ(tilted.size(), 7u);
    EXPECT_EQ(+tilted[5].Op, 156);
    EXPECT_EQ(+tilted[5].X, 0.01f);
    EXPECT_NEAR(std::hypot(tilted[4].X - tilted[6].X, tilted[4].Y - tilted[6].Y), 5, 1e-4);
}

TEST(FeaturePaths, SpiralsAndHelicesLieOnTheirCircles) {
    std::vector<TVectorRecord> out;
    EXPECT_EQ(AppendSpiral(out, 'J', 0, 0, 2, 2, 0, 5 * kDeg, 0, 0, 0, 5), 1);
    EXPECT_TRUE(out.empty());
    // A helix of radius 2, 1 per turn, down to 5, with a closing circle one step deeper.
    ASSERT_EQ(AppendSpiral(out, 'J', 3, 4, 2, 2, 0, 5 * kDeg, 0, 1, 0, 5), 0);
    const double dz = 5.0 / 360;
    EXPECT_EQ(+out.front().Op, OpMove);
    for (const auto& r : out) EXPECT_NEAR(std::hypot(r.X - 3, r.Y - 4), 2, 1e-4);
    // The closing circle: a full turn at one depth at the bottom.
    const float bottom = out.back().Z;
    EXPECT_GT(bottom, 5.0f);
    EXPECT_LE(bottom, 5 + dz + 1e-4);
    size_t atBottom = 0;
    for (const auto& r : out) atBottom += r.Z == bottom;
    EXPECT_GE(atBottom, 72u);
    double deepestHelix = 0;
    for (const auto& r : out)
        if (r.Z < bottom) deepestHelix = std::max(deepestHelix, double{r.Z});
    EXPECT_LE(deepestHelix, 5);
    EXPECT_GT(deepestHelix, 5 - dz - 1e-4);

    // The helix generators.
    THelix h;
    h.Radius = 2;
    h.AngleStep = static_cast<float>(2 * kDeg);
    h.DepthPerTurn = 1;
    h.FinalDepth = 3;
    ASSERT_TRUE(BuildHelixDown(out, h));
    EXPECT_NEAR(double(out.size()), 541, 2);
    EXPECT_EQ(+out.front().Op, OpMove);
    EXPECT_LE(+out.back().Z, 3.0f);
    EXPECT_GT(+out.back().Z, 3 - 1.0 / 180 - 1e-5);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(+out[i].Op, OpLine3D);
        // Clockwise: each point 2 degrees on from the last in the negative sense.
        const double turn = std::atan2(out[i - 1].X * out[i].Y - out[i - 1].Y * out[i].X,
                                       out[i - 1].X * out[i].X + out[i - 1].Y * out[i].Y);
        EXPECT_NEAR(turn, -2 * kDeg, 1e-4);
    }
    const auto down = out;
    ASSERT_TRUE(BuildHelixDownUp(out, h));
    ASSERT_EQ(out.size(), 2 * down.size() - 1);
    // The ascent starts on the last point of the descent and retraces it up to its second.
    for (size_t i = 0; i + 1 < down.size(); ++i) {
        const auto& a = down[down.size() - 1 - i];
        const auto& b = out[down.size() + i];
        EXPECT_NEAR(std::hypot(a.X - b.X, a.Y - b.Y), 0, 1e-3);
        EXPECT_NEAR(+a.Z, +b.Z, 1e-3);
    }
    ASSERT_TRUE(BuildHelixUpFromCentre(out, h));
    ExpectRecords({out.begin(), out.begin() + 3}, {R(11, 0, 0, 0), R(12, 0, 0, 3), R(12, 2, 0, 3)});
    EXPECT_LT(+out.back().Z, 0.0f);
    EXPECT_GT(+out.back().Z, -1.0 / 180 - 1e-5);
    // Too shallow: nothing; too long for the array: a full array and false.
    h.FinalDepth = 0.005f;
    EXPECT_FALSE(BuildHelixDown(out, h));
    EXPECT_TRUE(out.empty());
    h.FinalDepth = 100;
    EXPECT_FALSE(BuildHelixDown(out, h));
    EXPECT_EQ(out.size(), kHelixCapacity);
}

TEST(FeaturePaths, SpokesAndConcentricCircles) {
    std::vector<TVectorRecord> out;
    AppendRadialLines(out, false, 0, 0, 2, 10, 1, 0, 0, false);
    // 63 spokes, 5.714 degrees apart, zig-zagging between the radii in one path.
    std::vector<double> outer;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(+out[i].Op, OpLine);
        }
        const double r = std::hypot(out[i].X, out[i].Y);
        EXPECT_TRUE(std::abs(r - 2) < 1e-4 || std::abs(r - 10) < 1e-4) << r;
        if (std::abs(r - 10) < 1e-4) outer.push_back(std::atan2(out[i].Y, out[i].X));
    }
    ASSERT_EQ(outer.size(), 63u);
    EXPECT_NEAR(std::remainder(outer[1] - outer[0], 2 * std::numbers::pi) / kDeg, 5.714, 1e-3);
    out.clear();
    AppendRadialLines(out, true, 0, 0, 2, 10, 1, 1, 3, true);
    size_t moves = 0;
    for (const auto& r : out) moves += r.Op == OpMove;
    EXPECT_EQ(moves, 64u); // the first move and one per spoke
    out.clear();
    AppendRadialLines(out, false, 0, 0, 5, 5, 1, 0, 0, false);
    EXPECT_TRUE(out.empty());

    // Radius 0 to 10 at step 3: four circles at 1.5, 4.333, 7.167 and 10.
    out.clear();
    AppendConcentricCircles(out, true, 0, 0, 0, 10, 5 * kDeg, 3, 1, 1, 0, 0, 3);
    std::set<long> radii;
    for (const auto& r : out) radii.insert(std::lround(std::hypot(r.X, r.Y) * 1000));
    EXPECT_EQ(radii, (std::set<long>{1500, 4333, 7167, 10000}));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
