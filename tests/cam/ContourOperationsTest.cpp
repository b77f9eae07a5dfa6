// Sessions of the radius correction commands by their numbers: the dialog answered by keys, the
// tool block with the corrected path in the target layer, the entry in the CAM operation store
// linked from the block, the source contours by the delete switch, and one undo step that gives
// the drawing back byte for byte.
#include "cam/contour/ContourOperations.h"

#include "tests/cam/ContourOperationFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using RadiusCorrectionSession = ContourOperationTest;

TEST_F(RadiusCorrectionSession, WholeLayerIntoTheTargetWithBlockStoreAndOneUndo) {
    const auto before = Snapshot();
    const int32_t storeBefore = static_cast<int32_t>(ReadFile(kCamOperationStoreFile).size());
    AnswerDialog("3");
    Run(797);

    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0))) << "the originals stay";
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
    int32_t link = -1;
    const auto path = PathOfBlock(3, link);
    const std::vector<Polyline> walls = {Rectangle(10, 10, 30, 30), Rectangle(50, 10, 60, 20)};
    const auto paths = PathsOf(path);
    ASSERT_EQ(paths.size(), 2u);
    for (const Pt& p : Samples(paths, 0.25)) {
        EXPECT_NEAR(DistanceTo(p, walls), kRadius, 1e-3) << p.x << "," << p.y;
        EXPECT_TRUE(Inside(p, walls)) << p.x << "," << p.y;
    }
    // The operation is stored as it ran and linked from the block.
    EXPECT_EQ(link, storeBefore);
    const std::string store = ReadFile(kCamOperationStoreFile);
    ASSERT_EQ(store.size(), storeBefore + sizeof(TCamOperationHead) + sizeof(TCamOpSettings));
    TCamOperationHead head;
    TCamOpSettings ran;
    std::memcpy(&head, store.data() + storeBefore, sizeof head);
    std::memcpy(&ran, store.data() + storeBefore + sizeof head, sizeof ran);
    EXPECT_EQ(+head.Kind, CamOpRadiusCorrection);
    EXPECT_EQ(+head.DataLength, 119);
    EXPECT_EQ(+ran.TargetLayer, 3);
    EXPECT_EQ(+ran.FixedOffset, -1.0f);
    EXPECT_EQ(ReadFile(head.QueueName.str()), before.at(Layer(0)))
        << "the queue copy holds the contours";
    TCamOpSettings stored;
    ReadParamGroup(kCamOpGroup, stored);
    EXPECT_EQ(+stored.TargetLayer, 3) << "the confirmed settings are kept";
    EXPECT_EQ(Drawing.LayerRecordCount[3], static_cast<int32_t>(ReadRecords(Layer(3)).size()));

    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(RadiusCorrectionSession, SelectionWithDeleteIsTakenAwayAndTheRestStays) {
    settings.DeleteOriginal = 'J';
    WriteParamGroup(kCamOpGroup, settings);
    // Select the small square only.
    PutLayer(0, Square(10, 10, 20));
    WriteRecords(Sel(), Square(50, 10, 10));
    Drawing.MarkActive = 1;
    const auto before = Snapshot();
    AnswerDialog("2");
    Run(701);

    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0))) << "the unselected square stays";
    int32_t link = -1;
    const auto paths = PathsOf(PathOfBlock(2, link));
    ASSERT_EQ(paths.size(), 1u);
    for (const Pt& p : Samples(paths, 0.25))
        EXPECT_NEAR(DistanceTo(p, {Rectangle(50, 10, 60, 20)}), kRadius, 1e-3);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(RadiusCorrectionSession, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        char deleteOriginal;
        bool cancel;
    };
    // Emptying the source layer would take the fresh path with it: told, not done.
    for (const Case& c :
         {Case{"cancelled dialog", 'N', true}, Case{"target is the emptied source", 'J', false}}) {
        settings.DeleteOriginal = c.deleteOriginal;
        WriteParamGroup(kCamOpGroup, settings);
        const auto before = Snapshot();
        const int levels = UndoLevelsHeld();
        if (c.cancel) {
            Esc();
        } else {
            AnswerDialog("0");
            AnswerBoxes();
        }
        Run(797);
        EXPECT_EQ(Snapshot(), before) << c.what;
        EXPECT_EQ(UndoLevelsHeld(), levels) << c.what;
    }
}

TEST_F(RadiusCorrectionSession, AStoredRoundingAngleOfZeroNeverReachesTheEngine) {
    settings.RoundingAngle = 0;
    WriteParamGroup(kCamOpGroup, settings);
    TCamOpSettings s{};
    TToolRecord tool{};
    uint8_t result = 0;
    AnswerDialog("2");
    EditCamOpSettings(s, tool, result);
    EXPECT_EQ(result, 8);
    EXPECT_GE(+s.RoundingAngle, 5.0f);
    EXPECT_FLOAT_EQ(+tool.FrS, kRadius) << "the chosen tool is loaded";
}

TEST_F(RadiusCorrectionSession, AStorePositionALinkCannotHoldIsNotLinked) {
    TToolRecord t;
    GetTool(kTool, t);
    for (const int32_t size : {kCamLinkLimit - 7, kCamLinkLimit + 1}) {
        WriteFile(kCamOperationStoreFile, std::string(static_cast<size_t>(size), '\0'));
        WriteToolBlockFile(t, kTool, WorkFile(Layer(1)).view());
        const bool stored =
            StoreCamOperation(CamOpRadiusCorrection, WorkFile(Layer(0)).view(), &settings,
                              sizeof settings, WorkFile(Layer(1)).view(), 0);
        const int32_t link = GetCamOperationLink(WorkFile(Layer(1)).view(), 0);
        if (size <= kCamLinkLimit) {
            EXPECT_TRUE(stored);
            EXPECT_EQ(link, size) << "exact below the limit";
        } else {
            EXPECT_FALSE(stored);
            EXPECT_EQ(link, -1) << "no link rather than one to another entry";
        }
    }
}

// Command 702 on a fresh table: the proposed target (16 layers on, wrapping) is taken as it
// stands, the row is stored, the layer's own tool mills round the outside into the target, and
// one undo gives the drawing back.
TEST_F(RadiusCorrectionSession, PerLayerProposesATargetStoresTheRowAndUndoes) {
    LayerFiles.HighestLayer = 49;
    CreateMissingLayerFiles();
    EXPECT_EQ(ProposedCorrectionTarget(40, 49), 6);
    EXPECT_EQ(ProposedCorrectionTarget(2, 49), 18);
    TToolRecord t;
    GetTool(kTool, t);
    PutTool(t, 40);
    PutLayer(40, Square(10, 10, 20));
    SetActiveLayer(40);
    auto table = std::make_unique<TLayerCorrectionTable>();
    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    TLayerCorrectionRow& row = table->Rows[40];
    row.TargetLayer = 40; // its own layer: moved to the proposal before the dialog opens
    row.RaisedSunk = 1, row.ClearingMethod = 4, row.PathOffset = 0, row.CorrectionMode = 1;
    row.RoundingAngle = 0; // damaged: must reach the engine as 5 at least
    row.LayeredMilling = 'N';
    WriteParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    const auto before = Snapshot();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(702);

    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    EXPECT_EQ(+table->Rows[40].TargetLayer, 6) << "the proposal is stored";
    EXPECT_GE(+table->Rows[40].RoundingAngle, 5.0f);
    EXPECT_EQ(LayerFiles.ActiveLayer, 40);
    EXPECT_EQ(ReadFile(Layer(40)), before.at(Layer(40))) << "the source stays";
    int32_t link = 0;
    const auto paths = PathsOf(PathOfBlock(6, link));
    ASSERT_EQ(paths.size(), 1u);
    // Beside the sides at the radius; round the corners.
    const std::vector<Polyline> wall = {Rectangle(10, 10, 30, 30)};
    for (const Pt& p : Samples(paths, 0.25)) {
        const double d = DistanceTo(p, wall);
        EXPECT_TRUE(d > kRadius - 1e-3 && d < kRadius + 1e-3) << p.x << "," << p.y << ": " << d;
        EXPECT_FALSE(Inside(p, wall)) << "raised: round the outside";
    }
    for (const Pt& side :
         {Pt{20, 10 - kRadius}, Pt{30 + kRadius, 20}, Pt{20, 30 + kRadius}, Pt{10 - kRadius, 20}})
        EXPECT_LT(DistanceTo(side, paths), 1e-3) << side.x << "," << side.y;
    EXPECT_EQ(Drawing.LayerRecordCount[6], static_cast<int32_t>(ReadRecords(Layer(6)).size()));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

// Picking the source layer itself in the dialog is told and machines nothing; the row is kept.
// A cancel stores nothing.
TEST_F(RadiusCorrectionSession, PerLayerRefusesTheSourceAsTargetAndACancelStoresNothing) {
    auto table = std::make_unique<TLayerCorrectionTable>();
    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    const auto fresh = *table;
    const auto before = Snapshot();
    const int levels = UndoLevelsHeld();
    Esc();
    Run(702);
    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    EXPECT_EQ(std::memcmp(table.get(), &fresh, sizeof fresh), 0) << "a cancel stores nothing";

    Type("0"); // the tool, shown only
    Type("0"); // the source layer as the target
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    AnswerBoxes();
    Run(702);
    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    EXPECT_EQ(+table->Rows[0].TargetLayer, 0) << "the row is stored before the refusal";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(UndoLevelsHeld(), levels);
}

// Command 798: the whole active layer copied unchanged behind the block of the chosen tool; with
// delete the selection moves; a target above the layers in use is told and set to the highest.
TEST_F(RadiusCorrectionSession, CopyWithToolPutsTheContoursBehindTheBlock) {
    CreateMissingLayerFiles();
    const int highest = LayerFiles.HighestLayer;
    settings.TargetLayer = 60; // stored from a drawing with more layers: told, then the highest
    WriteParamGroup(kCamOpGroup, settings);
    const auto before = Snapshot();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    AnswerBoxes();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(798);
    EXPECT_NE(TakeBox().find(GetText(1513, -39).str()), std::string::npos);
    int32_t link = 0;
    EXPECT_TRUE(SameRecords(PathOfBlock(highest, link), ReadRecords(Layer(0))));
    EXPECT_EQ(link, -1) << "the copy stores no operation";
    const auto recs = ReadRecords(Layer(highest));
    EXPECT_FLOAT_EQ(recs[0].X, 10) << "the block's extents are the contours'";
    EXPECT_FLOAT_EQ(recs[1].X, 60);
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);

    settings.DeleteOriginal = 'J';
    settings.TargetLayer = 2;
    WriteParamGroup(kCamOpGroup, settings);
    PutLayer(0, Square(10, 10, 20));
    WriteRecords(Sel(), Square(50, 10, 10));
    Drawing.MarkActive = 1;
    const auto selected = Snapshot();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(798);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReadFile(Layer(0)), selected.at(Layer(0)));
    EXPECT_TRUE(SameRecords(PathOfBlock(2, link), Square(50, 10, 10)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), selected);
}

// Command 51: the milling path menu's first entry is the copy with tool (798) on the selection,
// as command 798 itself would run it; a cancelled menu leaves the selection as it was.
TEST_F(RadiusCorrectionSession, TheMillingPathMenuRunsTheChosenOperation) {
    WriteRecords(Sel(), Square(50, 10, 10));
    Drawing.MarkActive = 1;
    const auto before = Snapshot();
    Esc();
    Run(51);
    EXPECT_EQ(Snapshot(), before);

    settings.DeleteOriginal = 'J';
    settings.TargetLayer = 2;
    WriteParamGroup(kCamOpGroup, settings);
    ChooseEntry(1);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Run(51);
    EXPECT_EQ(Program.CurrentCommand, 798);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)));
    int32_t link = 0;
    EXPECT_TRUE(SameRecords(PathOfBlock(2, link), Square(50, 10, 10)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
