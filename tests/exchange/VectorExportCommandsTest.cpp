// The file dispatcher's vector file exports: the path file saved as ".RO1" (with and without the
// 3D conversion) and as ".H2R", through their dialogs.
#include "frame/FileDispatcher.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class VectorExportCommands : public DrawingTest {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
    }
    // Each answer waits a moment first, so that none is left once the dialogs have taken them.
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
    }
    void Enter() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    void Esc() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    bool Run(uint16_t command) {
        Program.CurrentCommand = command;
        const bool handled = DispatchFileCommand(command, kVekAR1, false);
        EXPECT_TRUE(Host().ScriptDone()) << "every scripted answer was used";
        return handled;
    }
    static void Set3D(uint8_t on, uint8_t plunge, float distance) {
        auto g = ReadParamGroupBytes(71);
        PutGroupField<uint8_t>(g, 5, on);
        PutGroupField<uint8_t>(g, 0, plunge);
        PutGroupField<float>(g, 1, distance);
        WriteParamGroup(71, g.data(), static_cast<uint16_t>(g.size()));
    }
    static std::vector<TVectorRecord> PathFile() {
        return {R(1, 9, 9),   R(5, 9, 9),      R(6),      R(7),        R(150, 1),
                R(151, 0, 5), R(152),          R(153),    R(154),      R(155, 2, 2, 3),
                R(156, 1, 1), R(157),          R(128, 2), R(11, 1, 1), R(12, 2, 2, -1),
                R(11, 3, 3),  R(12, 4, 4, -2), R(9)};
    }
};

TEST_F(VectorExportCommands, Ro1ExportRefreshesAndCopiesThePathFile) {
    Set3D(0, 0, 0);
    WriteRecords(kVekAR1, PathFile());
    Type("OUT"), Enter(); // the save dialog: the name in the start folder, ".RO1" added
    EXPECT_TRUE(Run(3106));
    const auto out = ReadRecords("OUT.RO1");
    ASSERT_EQ(out.size(), PathFile().size()) << "no 3D conversion: the records stay";
    EXPECT_TRUE(+out[0].X == 0.0f && +out[1].X == 100.0f && +out[1].Y == 50.0f) << "the work area";
    EXPECT_EQ(RecordZInt(out[0]), 18) << "the block's record count";
    EXPECT_TRUE(+out[9].X == 0.0f && +out[9].Z == 0.0f) << "the Z feed is cleared";
    EXPECT_EQ(+out[5].Y, 0.0f) << "no CAM store link";
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), Program.WorkFolder.str()) << "the folder is remembered";

    // A path file of one record is not exported: no dialog comes.
    WriteRecords(kVekAR1, {R(11, 1, 1)});
    EXPECT_TRUE(Run(3106));
}

TEST_F(VectorExportCommands, Ro1ExportWithThe3DDialog) {
    Set3D(1, 0, 0);
    WriteRecords(kVekAR1, PathFile());
    Type("DEEP"), Enter();
    Type("j"), Enter();   // moves with plunge
    Type("0.5"), Enter(); // the plunge distance; past the last item: OK
    EXPECT_TRUE(Run(3106));
    const auto g71 = ReadParamGroupBytes(71);
    EXPECT_EQ(GetGroupField<uint8_t>(g71, 0), 1);
    EXPECT_FLOAT_EQ(GetGroupField<float>(g71, 1), 0.5f);
    const auto out = ReadRecords("DEEP.RO1");
    // The moves rise to the lowest depth -2 less 0.5; the second path first rises where the
    // first ended; the layer marker is gone.
    std::vector<TVectorRecord> moves;
    for (const auto& r : out) {
        EXPECT_NE(r.Op, 128);
        if (r.Op == 13) moves.push_back(r);
    }
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_TRUE(SameRecord(moves[0], R(13, 1, 1, -2.5f)));
    EXPECT_TRUE(SameRecord(moves[1], R(13, 2, 2, -2.5f)));
    EXPECT_TRUE(SameRecord(moves[2], R(13, 3, 3, -2.5f)));

    // Cancelling the dialog ends the export: no target, the path file as it was.
    WriteRecords(kVekAR1, PathFile());
    Type("NOT"), Enter();
    Esc();
    EXPECT_TRUE(Run(3106));
    EXPECT_FALSE(Exists("NOT.RO1"));
    EXPECT_TRUE(SameRecords(ReadRecords(kVekAR1), PathFile()));
}

TEST_F(VectorExportCommands, H2RExportAsksAboutLayerMarkersEachTime) {
    const std::vector<TVectorRecord> path = {R(128, 1), R(11, 1, 2, 3), R(10, 4, 5, 6), R(128, 2),
                                             R(11, 7, 8)};
    WriteRecords(kVekAR1, path);
    Type("PLAIN"), Enter();
    Type("n"), Enter(); // keep the markers
    EXPECT_TRUE(Run(3110));
    auto out = VecTest::ReadRecords<TH2RRecord>("PLAIN.H2R");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].Op, 128);
    EXPECT_TRUE(out[2].Op == 10 && +out[2].X == 4.0f && +out[2].Y == 5.0f) << "X and Y, no Z";

    Type("CLEAN"), Enter();
    Type("j"), Enter(); // remove them: from the path file too
    EXPECT_TRUE(Run(3111));
    out = VecTest::ReadRecords<TH2RRecord>("CLEAN.H2R");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(ReadRecords(kVekAR1).size(), 3u);
    EXPECT_EQ(GetGroupField<uint8_t>(ReadParamGroupBytes(21), 283), 1);

    // A cancelled name dialog writes nothing and asks nothing more.
    Esc();
    EXPECT_TRUE(Run(3110));
    // 3114 is no file command; 3123 is one that does nothing.
    EXPECT_FALSE(Run(3114));
    EXPECT_TRUE(Run(3123));
}

TEST_F(VectorExportCommands, AMergedVectorFileJoinsTheActiveLayerAsOneUndoStep) {
    SetActiveLayer(2);
    PutLayer(2, Square(0, 0, 5));
    WriteRecords("ADD.RO1", {R(1, 0, 0), R(5, 9, 9), R(11, 7, 7), R(10, 8, 8)});
    Type("ADD.RO1"), Enter(); // the open dialog
    EXPECT_TRUE(Run(3014));
    const auto layer = ReadRecords(Layer(2));
    ASSERT_EQ(layer.size(), 7u) << "the square, then the file's path without its extents";
    EXPECT_TRUE(SameRecord(layer[5], R(11, 7, 7)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadRecords(Layer(2)).size(), 5u) << "one undo takes the merge back";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
