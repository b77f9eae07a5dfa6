// Commands 853, 854, 860 and 857 by their numbers as a user drives them: the approach menu's
// kind and OK chosen, a contour clicked and the command left with Esc; the tab dialog confirmed
// and a contour clicked; tabs on a path behind a tool block, whose block then counts the new
// records; the feature menu's holes on a selected circle, whose diameter the hole takes. Each is
// one undo step that gives the drawing back.
#include "cam/CamServices.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/HCursor.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FeatureCommands : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        Cursor.MouseX = 300, Cursor.MouseY = 300;
        PutTool(MakeTool(2, 1), 0); // the active layer's tool
        PutLayer(0, Rect(10, 10, 40, 30));
    }
    static TToolRecord MakeTool(float tipRadius, float depth) {
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FrS = tipRadius, t.FEt = depth, t.WSt = 4, t.VXY = 0, t.SMX = depth, t.FWi = 0;
        return t;
    }
    static std::vector<TVectorRecord> Rect(float x0, float y0, float x1, float y1) {
        return {R(11, x0, y0), R(10, x1, y0), R(10, x1, y1), R(10, x0, y1), R(10, x0, y0)};
    }
    template <class F> static void General(F change) {
        TGeneralSettings g{};
        ReadParamGroup(TGeneralSettings::kGroup, g);
        change(g);
        WriteParamGroup(TGeneralSettings::kGroup, g);
    }
    static TGeneralSettings General() {
        TGeneralSettings g{};
        ReadParamGroup(TGeneralSettings::kGroup, g);
        return g;
    }
    void Run(uint16_t command, void (*run)()) {
        Program.CurrentCommand = command;
        run();
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> d;
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) d[Layer(n)] = ReadFile(Layer(n));
        d[Sel()] = ReadFile(Sel());
        return d;
    }
};

TEST_F(FeatureCommands, TheApproachMenuSetsTheKindAndAClickedContourGetsItsArcsInAndOut) {
    General([](TGeneralSettings& g) {
        g.ApproachMode = 1, g.ApproachSide = 1, g.ApproachRadiusFactor = 1;
        g.ApproachArcAngle = 90;
    });
    const auto before = Snapshot();
    ChooseEntry(2); // arcs in and out
    ChooseEntry(13);
    ScriptClick(25, 10.2f);
    Esc();
    Run(853, [] { ApproachMenu(); });
    EXPECT_EQ(General().ApproachMode, 2);
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 10u);
    // The travel runs along +X on the bottom edge: from the right the centre lies below it, a
    // tip radius of 2 away. The arc in starts a quarter turn back, the arc out ends a quarter on.
    const float px = Landed(25, 10.2f).X;
    EXPECT_EQ(recs[0].Op, OpMove);
    EXPECT_NEAR(recs[0].X, px - 2, 0.01);
    EXPECT_NEAR(recs[0].Y, 8, 0.01);
    EXPECT_NEAR(recs.back().X, px + 2, 0.01);
    EXPECT_NEAR(recs.back().Y, 8, 0.01);
    // The contour is run whole: every corner is on the path.
    for (const Pt& corner : {Pt{40, 10}, Pt{40, 30}, Pt{10, 30}, Pt{10, 10}})
        EXPECT_LE(DistanceTo(corner, PathsOf(recs)), 1e-4);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(FeatureCommands, AnArcStepperOutsideTheArcKindsDoesNothingAndARampIsBuilt) {
    General([](TGeneralSettings& g) {
        g.ApproachMode = 3, g.ApproachArcAngle = 45, g.EntryAngle = 45;
    });
    ChooseEntry(7); // the arc angle: no stepper opens for a ramp
    ChooseEntry(13);
    ScriptClick(25, 10.2f);
    Esc();
    Run(853, [] { ApproachMenu(); });
    EXPECT_EQ(General().ApproachMode, 3);
    EXPECT_EQ(+General().ApproachArcAngle, 45.0f);
    // The ramp: from the surface 2 mm before the click down to the depth 1 at it.
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 5u);
    const float px = Landed(25, 10.2f).X;
    EXPECT_EQ(recs[0].Op, OpMove);
    EXPECT_NEAR(recs[0].X, px - 2, 1e-3);
    EXPECT_NEAR(recs[0].Y, 10, 1e-3);
    bool arrived = false;
    for (const TVectorRecord& r : recs)
        arrived |= r.Op == OpLine3D && std::fabs(r.X - px) < 1e-3 && std::fabs(r.Z - 1) < 1e-5;
    EXPECT_TRUE(arrived);
}

TEST_F(FeatureCommands, AHoldingTabBeforeTheClickedPlace) {
    General([](TGeneralSettings& g) {
        g.HoldingTabWidth = 2, g.HoldingTabHeight = 0.5f, g.HoldingTabMode = 1;
    });
    PutTool(MakeTool(1, 2), 0);
    const auto before = Snapshot();
    ScriptConfirm();
    ScriptClick(25, 30.2f);
    Esc();
    Run(854, [] { HoldingTabsCommand(0); });
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 6u);
    // Restarted at the click on the top edge, its last 2 x 1 + 2 = 4 mm raised to 2 - 0.5.
    const float px = Landed(25, 30.2f).X;
    EXPECT_NEAR(recs.front().X, px, 1e-3);
    EXPECT_NEAR(recs.front().Y, 30, 1e-3);
    EXPECT_NEAR(recs.back().X, px, 1e-3);
    size_t k = recs.size();
    while (k > 0 && recs[k - 1].Op == OpLine3D) --k;
    ASSERT_LT(k, recs.size());
    EXPECT_NEAR(recs[k].X, px + 4, 1e-3);
    for (size_t j = k; j < recs.size(); ++j) EXPECT_NEAR(recs[j].Z, 1.5, 1e-5);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(FeatureCommands, TabsOnAPathBehindAToolBlockTakeItsToolAndItsBlockCountsThem) {
    General([](TGeneralSettings& g) { g.HoldingTabWidth = 1, g.HoldingTabHeight = 0.25f; });
    TToolBlock block{};
    FillToolBlock(0, MakeTool(0.5f, 1), block, PathKindContour);
    std::vector<TVectorRecord> layer(block.Rec, block.Rec + kToolBlockHead);
    const auto square = Rect(10, 10, 40, 30);
    layer.insert(layer.end(), square.begin(), square.end());
    layer.push_back(R(9, 0, 0));
    PutLayer(0, layer);
    const auto before = Snapshot();
    ScriptConfirm();
    ScriptClick(40.2f, 20);
    Esc();
    Run(860, [] { HoldingTabsCommand(1); });
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), layer.size());
    EXPECT_EQ(recs.front().Op, OpExtentsMin);
    EXPECT_EQ(recs.back().Op, OpToolEnd);
    EXPECT_EQ(RecordZInt(recs.front()), static_cast<int32_t>(recs.size()));
    // The block's tool: a tab of 2 x 0.5 + 1 = 2 mm at 1 - 0.25, before the click on the right
    // edge (travelling up).
    const float py = Landed(40.2f, 20).Y;
    size_t k = recs.size() - 1;
    while (k > 0 && recs[k - 1].Op == OpLine3D) --k;
    EXPECT_NEAR(recs[k].X, 40, 1e-3);
    EXPECT_NEAR(recs[k].Y, py - 2, 1e-3);
    EXPECT_NEAR(recs[recs.size() - 2].Z, 0.75, 1e-5);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(FeatureCommands, HolesOfASelectedCircleTakeItsDiameterIntoTheHoleField) {
    constexpr int16_t kTool = 7;
    PutTool(MakeTool(1, 2), kTool);
    TMillFeatureSettings f{};
    ReadParamGroup(kMillFeatureGroup, f);
    f.ToolNumber = kTool, f.TargetLayer = 2, f.HoleDiameter = 6, f.CountersinkDiameter = 8;
    f.SlowDownLength = 0, f.DrillCycle = 1, f.RampAngle = 0;
    WriteParamGroup(kMillFeatureGroup, f);
    std::vector<TVectorRecord> circle;
    for (int k = 0; k <= 72; ++k) {
        const double a = 2 * std::numbers::pi * k / 72;
        circle.push_back(R(k == 0 ? 11 : 10, static_cast<float>(50 + 10 * std::cos(a)),
                           static_cast<float>(25 + 10 * std::sin(a))));
    }
    WriteRecords(Sel(), circle);
    Drawing.MarkActive = 1;
    const auto before = Snapshot();
    ChooseEntry(5);
    ScriptConfirm();
    Run(857, [] { vumo::DrillingCommand(0); });
    ReadParamGroup(kMillFeatureGroup, f);
    EXPECT_NEAR(f.HoleDiameter, 20, 1e-3);
    EXPECT_NEAR(f.CountersinkDiameter, 8, 1e-6) << "the countersink keeps its own diameter";
    // The circle is back in the active layer, the hole behind a block of kind 70 in layer 2,
    // cut within 10 - 1 of the centre and reaching it.
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u + circle.size());
    const auto recs = ReadRecords(Layer(2));
    ASSERT_GT(recs.size(), static_cast<size_t>(kToolBlockHead) + 2);
    EXPECT_EQ(recs.back().Op, OpToolEnd);
    bool kind = false;
    for (int i = 0; i < kToolBlockHead; ++i)
        if (recs[static_cast<size_t>(i)].Op == OpTool6)
            kind = recs[static_cast<size_t>(i)].X == 70.0f;
    EXPECT_TRUE(kind);
    double farthest = 0;
    for (size_t i = kToolBlockHead; i + 1 < recs.size(); ++i)
        farthest = std::max(farthest, std::hypot(recs[i].X - 50.0, recs[i].Y - 25.0));
    EXPECT_NEAR(farthest, 9, 0.01);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
