// Command 862 by its number: the menu clicked, the dialog confirmed, the loops and the pocket
// behind a tool block in the target layer, and one undo step that gives the drawing back.
#include "cam/CamServices.h"

#include "kernel/CamOpRecords.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Runs the vortex milling menu from start to finish on scripted input and judges it by the files
// it leaves. Each test queues its clicks and keys first and then calls RunCommand, which returns
// once the menu has closed and fails if input is left over. The fixture supplies tool 6, the
// settings groups, a square in layer 0 and a selected rectangle; paths are expected in layer 2.
// Snapshots of the layer and selection files show what a run changed.
constexpr int16_t kTool = 6;

class VortexCommand : public ConstructionTest {
  protected:
    // Both settings groups are read before they are written, so fields not set here keep their
    // loaded values. FrS = 1 is the tool radius on which the wall distance in the pocket test
    // relies.
    void SetUp() override {
        ConstructionTest::SetUp();
        Cursor.MouseX = 300, Cursor.MouseY = 300;
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FEt = 1, t.FrS = 1, t.FWi = 0, t.WSt = 2, t.VXY = 10, t.EVZ = 5;
        PutTool(t, kTool);
        TCamOpSettings s{};
        ReadParamGroup(kCamOpGroup, s);
        s.ToolNumber = kTool, s.TargetLayer = 2, s.MillingDirection = 1, s.ClearingMethod = 3;
        s.OverlapPercent = 20, s.RoundingAngle = 20, s.SaveWithTool = 'J', s.HatchAngle = 0;
        WriteParamGroup(kCamOpGroup, s);
        TMillFeatureSettings f{};
        ReadParamGroup(kMillFeatureGroup, f);
        f.CutOutDirection = 1, f.FinishAllowancePct = 10, f.LoopRadiusFactor = 1;
        f.LoopPitchPct = 50, f.HelixPitchPct = 50, f.StartHelix = 'N', f.FinalContour = 'J';
        WriteParamGroup(kMillFeatureGroup, f);
        PutLayer(0, Square(60, 10, 20));
        WriteRecords(Sel(), RecordsOf({Rectangle(10, 10, 40, 30)}));
        Drawing.MarkActive = 1;
    }
    // Only queues the click; nothing happens until RunCommand opens the menu that consumes it.
    void ClickEntry(int entry) {
        Host().ScriptWait(40);
        ScriptIconMenuClick(entry);
    }
    void CloseMenu() {
        Host().ScriptWait(50);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    void RunCommand() {
        Program.CurrentCommand = 862;
        VortexMillingMenu();
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
    // The layers run up to HighestLayer at the time of the call, so a layer added by the command
    // and not taken back makes two snapshots differ by a key.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> d;
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) d[Layer(n)] = ReadFile(Layer(n));
        d[Sel()] = ReadFile(Sel());
        return d;
    }
};

TEST_F(VortexCommand, APocketGoesBehindItsToolBlockAndOneUndoTakesItBack) {
    const auto before = Snapshot();
    ClickEntry(4);
    ScriptConfirm();
    RunCommand();
    const auto recs = ReadRecords(Layer(2));
    ASSERT_GT(recs.size(), 1000u);
    EXPECT_EQ(recs.back().Op, OpToolEnd);
    bool kind = false;
    // The flag stays false when the head has no OpTool6 record, so a missing path kind fails like
    // a wrong one.
    for (int i = 0; i < kToolBlockHead; ++i)
        if (recs[i].Op == OpTool6) kind = recs[i].X == static_cast<float>(PathKindContour);
    EXPECT_TRUE(kind) << "path kind 50";
    // The record count held in memory must follow the file just written.
    EXPECT_EQ(Drawing.LayerRecordCount[2], static_cast<int32_t>(recs.size()));
    // The block's bounds enclose its paths, and the paths stay a tool radius inside the
    // rectangle.
    EXPECT_EQ(recs[0].Op, OpExtentsMin);
    // Drops the block's head and the closing OpToolEnd, leaving only path records.
    const std::vector<TVectorRecord> path(recs.begin() + kToolBlockHead, recs.end() - 1);
    const std::vector<Polyline> walls = {Rectangle(10, 10, 40, 30)};
    for (const TVectorRecord& r : path) {
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        EXPECT_GE(+r.X, recs[0].X - 1e-3);
        EXPECT_LE(+r.X, recs[1].X + 1e-3);
        EXPECT_TRUE(Inside({r.X, r.Y}, walls));
        EXPECT_GE(DistanceTo({r.X, r.Y}, walls), 1 - 0.02);
    }
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)));
    // Layer 2 and the selection must both be back after this single call.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VortexCommand, TwoContoursOfferOnlyTheLoopsAndAClosedMenuWritesNothing) {
    WriteRecords(Sel(), RecordsOf({Rectangle(10, 10, 40, 30), Rectangle(50, 10, 60, 20)}));
    const auto before = Snapshot();
    // Entry 4 cannot be chosen: the menu stays until it is closed.
    ClickEntry(4);
    // Escape is needed because the refused click leaves the menu open, waiting for input.
    CloseMenu();
    RunCommand();
    EXPECT_EQ(Snapshot(), before);
    // Entry 1 runs loops along both contours into the target layer.
    ClickEntry(1);
    ScriptConfirm();
    RunCommand();
    const auto recs = ReadRecords(Layer(2));
    ASSERT_GT(recs.size(), 100u);
    int starts = 0;
    // Each contour's loops form one unbroken path that opens with a single move, so two contours
    // give two.
    for (const TVectorRecord& r : recs) starts += r.Op == OpMove;
    EXPECT_EQ(starts, 2);
}

TEST_F(VortexCommand, TheParametersAreKeptAndTheMenuComesBack) {
    ClickEntry(6);
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the loop direction as it is
    Type("35");                                // the rounding angle
    ScriptConfirm();
    // Confirming the parameters returns to the menu, which needs an Escape of its own before the
    // command can end.
    CloseMenu();
    RunCommand();
    TCamOpSettings s{};
    // The fixture stored 20, so 35 can only come from the dialog writing the group.
    ReadParamGroup(kCamOpGroup, s);
    EXPECT_EQ(+s.RoundingAngle, 35.0f);
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
