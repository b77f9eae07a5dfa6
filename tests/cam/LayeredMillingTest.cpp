// Layered milling: paths cut in depth passes, each entered along a ramp that never descends
// steeper than the entry angle below the depth already cut, or in a continuous descent along a
// closed path; the passes of a tool-block file with their blocks marked and counted again.
#include "cam/milling/LayeredMilling.h"

#include "frame/ParamLoad.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "state/WorkFiles.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/CAMeditDB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TToolRecord Tool(float depth, float tip = 0.5f, float flank = 0.0f) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FEt = depth;
    t.FrS = tip;
    t.FWi = flank;
    t.WSt = 1;
    return t;
}

// The depths at which the path runs level for a stretch: the cutting levels of the passes.
std::set<double> LevelDepths(const std::vector<TVectorRecord>& r) {
    std::set<double> levels;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Op == OpLine3D && r[i - 1].Op == OpLine3D && r[i].Z == r[i - 1].Z &&
            std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y) > 1.0)
            levels.insert(std::round(r[i].Z * 1000.0) / 1000.0);
    return levels;
}

// Walks the tool: every step down sideways is no steeper than the angle, and every straight
// plunge ends no deeper than what an earlier pass already cut there.
void ExpectGentleDescents(const std::vector<TVectorRecord>& r, double angleDeg) {
    const double slope = std::tan(angleDeg * std::numbers::pi / 180);
    std::map<std::pair<long, long>, double> cut; // deepest depth reached at a point
    double x = 0, y = 0, z = 0;
    for (const TVectorRecord& q : r) {
        if (q.Op == OpMove) {
            x = q.X, y = q.Y, z = 0;
            continue;
        }
        if (q.Op != OpLine3D) continue;
        const double run = std::hypot(q.X - x, q.Y - y), drop = q.Z - z;
        const auto key = std::make_pair(std::lround(x * 1000), std::lround(y * 1000));
        if (drop > 1e-4) {
            if (run < 1e-6)
                EXPECT_LE(+q.Z, cut[key] + 1e-4)
                    << "a plunge into uncut material at " << x << "," << y;
            else
                EXPECT_LE(drop, run * slope + 1e-4) << "too steep towards " << q.X << "," << q.Y;
        }
        cut[key] = std::max(cut[key], z);
        x = q.X, y = q.Y, z = q.Z;
        const auto to = std::make_pair(std::lround(x * 1000), std::lround(y * 1000));
        cut[to] = std::max(cut[to], z);
    }
}

class LayeredMillingTest : public DrawingTest {};

TEST_F(LayeredMillingTest, ThreePassesEachRampedAtTheEntryAngle) {
    // Cutting depth 3, step 1, angle 45: passes at 1, 2 and 3, each ramp 1 long, half of it
    // forwards and half back to the path's start.
    const auto square = Square(0, 0, 10);
    std::vector<TVectorRecord> out;
    const int32_t n = DepthPassCount(3.0f, 1.0f);
    ASSERT_EQ(n, 3);
    ASSERT_TRUE(MillDepthPasses(square, out, n, false, Tool(3), 45, 1, 0, 3, 0, 'L'));
    EXPECT_EQ(LevelDepths(out), (std::set<double>{1, 2, 3}));
    ExpectGentleDescents(out, 45);
    // The ramp of the second pass: from (0,0) at depth 1 to (0.5,0) at 1.5 and back to the start
    // at 2.
    bool found = false;
    for (size_t i = 2; i < out.size() && !found; ++i)
        found = out[i - 2].Op == OpLine3D && std::abs(out[i - 2].X) < 1e-5 &&
                std::abs(out[i - 2].Z - 1) < 1e-5 && std::abs(out[i - 1].X - 0.5) < 1e-5 &&
                std::abs(out[i - 1].Z - 1.5) < 1e-5 && std::abs(out[i].X) < 1e-5 &&
                std::abs(out[i].Z - 2) < 1e-5;
    EXPECT_TRUE(found) << "the ramp of the second pass";
    // Stay-down: one move only, the passes follow each other without lifting.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& r) { return r.Op == OpMove; }), 1);
}

TEST_F(LayeredMillingTest, ExactStepsEqualChipsAndPathByPathOrder) {
    // Exact steps of 0.8 to 2: 0.8, 1.6 and 2.
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(MillDepthPasses(Square(0, 0, 10), out, 0, false, Tool(2), 90, 0.8f, 0, 2, 0, 'L'));
    EXPECT_EQ(LevelDepths(out), (std::set<double>{0.8, 1.6, 2.0}));

    // Equal chip cross-section of a V-tool: tip 0.1, flank 30 degrees, depth 2, 4 passes; each
    // pass takes the same area of the V, so the steps shrink and the last ends at 2.
    out.clear();
    const TToolRecord v = Tool(2, 0.1f, 30);
    ASSERT_TRUE(MillDepthPasses(Square(0, 0, 10), out, 4, false, v, 90, 0, 0, 2, 0, 'V'));
    const std::set<double> levels = LevelDepths(out);
    ASSERT_EQ(levels.size(), 4u);
    const std::vector<double> d(levels.begin(), levels.end());
    const double a = std::tan(30 * std::numbers::pi / 180);
    const auto area = [&](double z) { return 0.1 * z + a * z * z; }; // half the V's cross-section
    for (size_t k = 0; k < d.size(); ++k) {
        EXPECT_NEAR(area(d[k]) - area(k ? d[k - 1] : 0), area(2) / 4, 2e-3) << k;
        if (k > 0) {
            EXPECT_LT(d[k] - d[k - 1], k > 1 ? d[k - 1] - d[k - 2] : d[0]) << k;
        }
    }
    EXPECT_NEAR(d.back(), 2, 1e-3);

    // Pass by pass ('N'): both squares at depth 1, then both at 2; every move written.
    out.clear();
    std::vector<TVectorRecord> two = Square(0, 0, 10);
    const auto second = Square(20, 0, 10);
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(MillDepthPasses(two, out, 2, true, Tool(2), 90, 1, 0, 2, 0, 'L'));
    std::vector<std::pair<double, double>> starts; // x of each path, its first depth
    for (size_t i = 0; i + 2 < out.size(); ++i)
        if (out[i].Op == OpMove) starts.push_back({+out[i].X, +out[i + 1].Z});
    EXPECT_EQ(starts, (std::vector<std::pair<double, double>>{{0, 1}, {20, 1}, {0, 2}, {20, 2}}));
}

TEST_F(LayeredMillingTest, ContinuousDescentAlongAClosedPathAndAnOpenOneRefused) {
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(DescendAlongPaths(Square(0, 0, 10), out, 2, 1, 0, 2, 0));
    // One move, then a descent that never rises, one loop per step, and a last loop at 2.
    ASSERT_EQ(out.front().Op, OpMove);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& r) { return r.Op == OpMove; }), 1);
    for (size_t i = 2; i < out.size(); ++i) EXPECT_GE(out[i].Z + 1e-5, +out[i - 1].Z) << i;
    ASSERT_EQ(out.size(), 1u + 3 * 4);
    EXPECT_NEAR(+out[2].Z, 0.5, 1e-5) << "half a loop, half a step down";
    EXPECT_NEAR(+out[4].Z, 1.0, 1e-5);
    EXPECT_NEAR(+out[8].Z, 2.0, 1e-5);
    for (size_t i = 9; i < out.size(); ++i) EXPECT_NEAR(+out[i].Z, 2, 1e-5);
    ExpectGentleDescents(out, 5.8); // 1 mm down over 40 mm of path

    auto open = Square(0, 0, 10);
    open.pop_back();
    out.clear();
    AnswerBoxes();
    EXPECT_FALSE(DescendAlongPaths(open, out, 2, 1, 0, 2, 0));
    EXPECT_NE(TakeBox().find(GetText(2955, -40).str()), std::string::npos);
    EXPECT_TRUE(out.empty());
}

TEST_F(LayeredMillingTest, APathFileKeepsItsBlocksMarkedRecountedAndStored) {
    LoadParamFile();
    const TToolRecord tool = Tool(2);
    TToolBlock block;
    FillToolBlock(0, tool, block, PathKindContour);
    std::vector<TVectorRecord> file(block.Rec, block.Rec + 12);
    for (const auto& r : Square(0, 0, 10)) file.push_back(r);
    file.push_back(R(OpToolEnd));
    SetRecordZInt(file[0], static_cast<int32_t>(file.size()));
    WriteRecords("Paths.TMP", file);
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    g.DepthStep = 1;
    g.PassRule = 1;
    g.EntryAngle = 30;
    g.PathByPath = 'J';
    g.DepthOffset = 0;
    ASSERT_TRUE(MillPathsInLayers(WorkFile("Paths.TMP").view(), tool, g));
    const auto out = ReadRecords(kVekAR2);
    ASSERT_GT(out.size(), file.size());
    EXPECT_EQ(RecordZInt(out[0]), static_cast<int32_t>(out.size())) << "the count of the block";
    EXPECT_EQ(out.back().Op, OpToolEnd);
    EXPECT_EQ(+out[9].Y, 1.0f) << "split into passes";
    EXPECT_EQ(LevelDepths(out), (std::set<double>{1, 2}));
    ExpectGentleDescents(out, 30);
    // The operation is in the store, linked from the block.
    const int32_t link = GetCamOperationLink(WorkFile(kVekAR2).view(), 0);
    ASSERT_GE(link, 0);
    const std::string store = ReadFile(kCamOperationStoreFile);
    ASSERT_GE(store.size(), static_cast<size_t>(link) + 49 + 23);
    TCamOperationHead head;
    std::memcpy(&head, store.data() + link, sizeof head);
    EXPECT_EQ(+head.Kind, +CamOpLayeredMilling);
    EXPECT_EQ(+head.DataLength, 23);
    TLayeredMillingRecord rec;
    std::memcpy(&rec, store.data() + link + 49, sizeof rec);
    EXPECT_EQ(+rec.Deepest, 2.0f);
    EXPECT_EQ(+rec.PassCount, 2);
    EXPECT_EQ(ReadFile(head.QueueName.str()).size(), file.size() * 13) << "the source kept";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
