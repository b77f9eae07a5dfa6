// Sessions of the radius correction commands by their numbers: the dialog answered by keys, the
// tool block with the corrected path in the target layer, the entry in the CAM operation store
// linked from the block, the source contours by the delete switch, and one undo step that gives
// the drawing back byte for byte.
#include "cam/contour/ContourOperations.h"

#include "cam/tools/ToolTable.h"
#include "construct/ConstructServices.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "toolpath/blocks/ToolBlocks.h"
#include "vectordata/CAMeditDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vumo::test {
namespace {

constexpr int16_t kTool = 5;
constexpr float kRadius = 0.5f;

class RadiusCorrectionSession : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FEt = 1;
        t.FrS = kRadius;
        t.FWi = 0;
        t.WSt = 1;
        t.VXY = 10;
        t.EVZ = 5;
        PutTool(t, kTool);
        ReadParamGroup(kCamOpGroup, settings);
        settings.ToolNumber = kTool;
        settings.TargetLayer = 2;
        settings.PathOffset = 0;
        settings.CorrectionMode = 1;
        settings.RaisedSunk = 2; // sunk: the tool runs inside the contours
        settings.MillingDirection = 1;
        settings.ClearingMethod = 4;
        settings.RoundingAngle = 20;
        settings.DeleteOriginal = 'N';
        settings.SaveWithTool = 'J';
        settings.DialogForm = 1; // tool, target layer, raised or sunk, clearing method
        WriteParamGroup(kCamOpGroup, settings);
        PutLayer(0, Join({Square(10, 10, 20), Square(50, 10, 10)}));
    }
    // Every layer file and the selection, as bytes.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> d;
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) d[Layer(n)] = ReadFile(Layer(n));
        if (Drawing.MarkActive) d[Sel()] = ReadFile(Sel());
        return d;
    }
    // Answers the short form: the tool and the target layer typed, the two choices kept, F1
    // confirms.
    void AnswerDialog(const std::string& layer) {
        Type(std::to_string(kTool));
        Type(layer);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
    }
    void Run(uint16_t command) {
        Program.CurrentCommand = command;
        EditCamDispatcher(command);
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
    // The path behind the tool block of the layer, with the block's records checked.
    std::vector<TVectorRecord> PathOfBlock(int layer, int32_t& link) {
        const auto recs = ReadRecords(Layer(layer));
        EXPECT_GT(recs.size(), 13u);
        if (recs.size() <= 13) return {};
        EXPECT_EQ(recs.back().Op, OpToolEnd);
        link = GetCamOperationLink(Layer(layer), 0);
        for (const TVectorRecord& r : recs) {
            if (r.Op == OpTool6) {
                EXPECT_FLOAT_EQ(r.X, PathKindContour) << "path kind";
            }
        }
        return {recs.begin() + kToolBlockHead, recs.end() - 1};
    }
    TCamOpSettings settings{};
};

TEST_F(RadiusCorrectionSession, WholeLayerIntoTheTargetWithBlockStoreAndOneUndo) {
    const auto before = Snapshot();
    const int32_t storeBefore = static_cast<int32_t>(ReadFile(kCamStoreName).size());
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
    const std::string store = ReadFile(kCamStoreName);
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
        WriteFile(kCamStoreName, std::string(static_cast<size_t>(size), '\0'));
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

} // namespace
} // namespace vumo::test
