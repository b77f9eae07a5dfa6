// Undo and redo: the in-memory streams, the 17 levels, redo, what a snapshot restores, and a
// selection that must not be orphaned by a level taken without it.
#include "tests/vectordata/DrawingFixture.h"

#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"

#include <algorithm>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The data fills two blocks and 100 bytes of a third. The read at kUndoBlockBytes - 10 takes 10
// bytes from the first block and 30 from the second, so a read that stopped at a block's edge
// would fail here.
TEST(UndoStreams, WriteReadAcrossBlocksAndMoveOnlyIntoEmptyLevels) {
    TUndoStream s;
    std::vector<uint8_t> data(kUndoBlockBytes * 2 + 100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(UndoStreamWrite(s, data.data(), static_cast<int32_t>(data.size())),
              static_cast<int32_t>(data.size()));
    EXPECT_EQ(s.BlockCount, 3);
    UndoStreamSeek(s, kUndoBlockBytes - 10);
    std::vector<uint8_t> back(40);
    EXPECT_EQ(UndoStreamRead(s, back.data(), 40), 40);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + kUndoBlockBytes - 10));
    UndoStreamSeek(s, s.Size - 5);
    EXPECT_EQ(UndoStreamRead(s, back.data(), 40), 5) << "reads stop at the size";

    TUndoStream t;
    // The source comes first, the target second. The source ends with size 0 because its blocks
    // now belong to the target. The second move finds t occupied: it sets the error in the target
    // and leaves its size as it was.
    UndoLevelMove(s, t);
    EXPECT_EQ(s.Size, 0);
    EXPECT_EQ(t.BlockCount, 3) << "the blocks move, nothing is copied";
    TUndoStream u;
    UndoStreamWrite(u, data.data(), 10);
    UndoLevelMove(u, t);
    EXPECT_EQ(t.Err, RamLogicError) << "a level that holds data is not overwritten";
    EXPECT_EQ(t.Size, static_cast<int32_t>(data.size()));
    UndoStreamClear(t);
    UndoStreamClear(u);
    EXPECT_EQ(t.BlockCount + u.BlockCount, 0);
}

class UndoTest : public DrawingTest {
  protected:
    // Layer 0 holds n move records numbered by X.
    void LayerOf(int n) {
        // The number of records tells the snapshots apart: a test that finds n records after an
        // undo knows which level came back.
        std::vector<TVectorRecord> v;
        for (int i = 0; i < n; ++i) v.push_back(R(11, float(i), 0));
        PutLayer(0, v);
    }
};

// Snapshots of 0 to 17 records are 18 saves for 17 places, so the one of 0 records falls out. The
// layer then holds 18 records, a state that is not saved, and the undos give back 17 down to 1.
TEST_F(UndoTest, SeventeenLevelsThenTheOldestDrops) {
    for (int n = 0; n < 18; ++n) {
        LayerOf(n);
        ASSERT_TRUE(SaveUndoSnapshot(UndoActiveLayer));
    }
    LayerOf(18);
    EXPECT_EQ(UndoLevelsHeld(), 17);
    for (int n = 17; n >= 1; --n) {
        ASSERT_TRUE(UndoRedo(0)) << n;
        EXPECT_EQ(ReadRecords(Layer(0)).size(), size_t(n));
        EXPECT_EQ(LayerRecordCountOf(0), n) << "the counts follow the restored files";
    }
    AnswerBoxes();
    EXPECT_FALSE(UndoRedo(0)) << "the snapshot of 0 records was the oldest and is gone";
    EXPECT_EQ(TakeBox(), ErrorText(42));
    // Seventeen undos succeeded, yet 16 redo levels remain, so the redo side holds one level less
    // than the undo side.
    EXPECT_EQ(RedoLevelsHeld(), 16);
}

// Argument 0 undoes and 1 redoes. The state of 5 records has no snapshot of its own; the undo
// itself must keep it for the redo. A snapshot taken after an undo starts a new branch, and the
// undone states can no longer be reached.
TEST_F(UndoTest, RedoAfterUndoAndANewSnapshotEmptiesRedo) {
    LayerOf(3);
    SaveUndoSnapshot(UndoActiveLayer);
    LayerOf(5);
    const std::string five = ReadFile(Layer(0));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 3u);
    ASSERT_TRUE(UndoRedo(1));
    EXPECT_EQ(ReadFile(Layer(0)), five);
    ASSERT_TRUE(UndoRedo(0));
    SaveUndoSnapshot(UndoActiveLayer);
    EXPECT_EQ(RedoLevelsHeld(), 0);
    AnswerBoxes();
    EXPECT_FALSE(UndoRedo(1));
}

TEST_F(UndoTest, ACodeLeftPendingByACancelCostsNeitherTheSnapshotNorTheRestore) {
    LayerOf(4);
    const std::string four = ReadFile(Layer(0));
    PendingErrorCode = Code(ErrorCode::Cancelled); // Esc pressed before the command
    // The save and the restore have to judge their file work by their own results. If either took
    // the code already pending for a failure of its own, it would stop here or wipe the code.
    ASSERT_TRUE(SaveUndoSnapshot(UndoActiveLayer));
    EXPECT_EQ(PendingErrorCode, 1) << "the code stays for the loop to show";
    LayerOf(7);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(0)), four);
    EXPECT_EQ(PendingErrorCode, 1);
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(UndoTest, SelectionLayerAndWorkAreaComeBack) {
    PutLayer(2, Square(0, 0, 5));
    SetActiveLayer(2);
    WriteRecords(Sel(), Square(10, 10, 5));
    // The selection file is written directly, so the flag that says a selection exists has to be
    // set by hand.
    Drawing.MarkActive = 1;
    View.WorkArea = TAreaRect{{1, 0, 0}, {0, 80, 40}};
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection | UndoWorkArea);
    const std::string layer = ReadFile(Layer(2)), sel = ReadFile(Sel());
    // All three saved parts are changed before the undo: the selection goes into layer 2, another
    // layer becomes active and the work area shrinks. The undo must also bring back the active
    // layer's number, for which no flag was passed.
    MergeSelectionIntoActiveLayer();
    SetActiveLayer(0);
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 10, 10}};
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(LayerFiles.ActiveLayer, 2);
    EXPECT_EQ(ReadFile(Layer(2)), layer);
    EXPECT_EQ(ReadFile(Sel()), sel);
    EXPECT_EQ(+View.WorkArea.upperRight.X, 80.0f)
        << "the work area item keeps its kind under a selection";
}

// The file is 379 bytes followed by one block of 219. The block is filled with 1 to 219, none of
// them zero, so the 59 zero bytes expected after its first 160 can come only from the restore.
TEST_F(UndoTest, TextLinesComeBackWithZeroedFrames) {
    std::string hs(379 + 219, '\0');
    const int16_t one = 1;
    std::memcpy(hs.data() + 35, &one, 2);
    for (int i = 0; i < 219; ++i) hs[379 + i] = static_cast<char>(i + 1);
    WriteFile(kTextLinesFile, hs);
    SaveUndoSnapshot(UndoTextLines);
    WriteFile(kTextLinesFile, "");
    ASSERT_TRUE(UndoRedo(0));
    const std::string back = ReadFile(kTextLinesFile);
    ASSERT_EQ(back.size(), hs.size());
    EXPECT_EQ(back.substr(0, 379 + 160), hs.substr(0, 379 + 160));
    EXPECT_EQ(back.substr(379 + 160), std::string(59, '\0'));
}

TEST_F(UndoTest, ASelectionIsNeverOrphanedByALevelTakenWithoutIt) {
    // A level of the active layer alone does not cover the selection: the selection stays.
    PutLayer(0, Square(0, 0, 5));
    SaveUndoSnapshot(UndoActiveLayer);
    WriteRecords(Sel(), Square(20, 20, 5));
    Drawing.MarkActive = 1;
    PutLayer(0, {});
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u);
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadRecords(Sel()).size(), 5u);

    // A level of layer 0 and the (then empty) selection, restored while paths of layer 1 are
    // selected: they go back to layer 1 instead of being lost.
    MergeSelectionIntoActiveLayer();
    // This replaces what the merge has just put into layer 0, so the snapshot below holds exactly
    // five records and an empty selection.
    PutLayer(0, Square(0, 0, 5));
    PutLayer(1, Join({Square(30, 0, 5), Square(40, 0, 5)}));
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    SetActiveLayer(1);
    bool found = false;
    SelectPathAtPoint(Layer(1), TH2RRecord{0, 32, 0}, 5, found);
    ASSERT_TRUE(found);
    Drawing.MarkActive = 1;
    // The picked square has moved out of the layer: five of the ten records are left there, and
    // the other five exist only in the selection when the undo replaces it.
    ASSERT_EQ(ReadRecords(Layer(1)).size(), 5u);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 10u) << "the selected path is back in its layer";
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u);
}

// Snapshots, undos and redos never hold more than the limit over all levels together: the
// levels that an undo or a redo writes make room first, like every snapshot.
TEST_F(UndoTest, AllLevelsTogetherStayWithinTheMemoryLimit) {
    // Each snapshot of the layer takes three blocks; ten blocks are allowed.
    Undo.MemoryLimit = 10 * int64_t(kUndoBlockBytes);
    // The peak is reset so that it measures this test's levels alone.
    Undo.PeakBytes = 0;
    for (int n = 0; n < 8; ++n) {
        LayerOf(7000 + n);
        ASSERT_TRUE(SaveUndoSnapshot(UndoActiveLayer));
        EXPECT_LE(Undo.PeakBytes, Undo.MemoryLimit) << "snapshot " << n;
    }
    // Three levels take nine blocks; a fourth would need twelve, more than the ten allowed.
    EXPECT_EQ(UndoLevelsHeld(), 3);
    // Each undo writes a redo level and each redo an undo level: room is made for them too.
    for (int step = 0; step < 6; ++step) {
        ASSERT_TRUE(UndoRedo(step % 2 == 0 ? 0 : 1)) << "step " << step;
        EXPECT_LE(Undo.PeakBytes, Undo.MemoryLimit) << "step " << step;
        const size_t records = ReadRecords(Layer(0)).size();
        // The range accepts any of the saved states. It shows that a whole layer came back, not
        // which one.
        EXPECT_GE(records, 7000u) << "step " << step;
        EXPECT_LE(records, 7008u) << "step " << step;
    }
    // The redo level written by the first undo did not fit beside three undo levels and cost one
    // of them. The later steps pass one level to and fro, ending with two.
    EXPECT_EQ(UndoLevelsHeld(), 2);
}

TEST_F(UndoTest, TooLargeASnapshotIsRefusedAndKeepsTheLevels) {
    LayerOf(2);
    SaveUndoSnapshot(UndoActiveLayer);
    // Only the count is raised; the file still has two records. The refusal must therefore come
    // from the size worked out from the count at 13 bytes a record, before anything is stored or
    // an older level dropped.
    Drawing.LayerRecordCount[0] = int32_t(kUndoLevelMaxBytes / 13); // as the storage test sees it
    EXPECT_FALSE(SaveUndoSnapshot(UndoActiveLayer));
    EXPECT_EQ(UndoLevelsHeld(), 1);
}

// Number 0 is the newest copy in both the 'U' and the 'R' files. An undo puts the current relief
// into R0, takes U0 as the work file and moves U1 down to U0; a redo runs the same steps backwards
// and uses up R0.
TEST_F(UndoTest, TheReliefRingUndoesAndRedoesWholeCopies) {
    WriteFile(kWorkReliefFile, "first");
    SaveReliefUndo();
    WriteFile(kWorkReliefFile, "second");
    SaveReliefUndo();
    WriteFile(kWorkReliefFile, "third");
    EXPECT_EQ(ReadFile(ReliefUndoFileName('U', 0)), "second");
    EXPECT_EQ(ReadFile(ReliefUndoFileName('U', 1)), "first");
    ReliefUndo();
    EXPECT_EQ(ReadFile(kWorkReliefFile), "second");
    EXPECT_EQ(ReadFile(ReliefUndoFileName('R', 0)), "third");
    EXPECT_EQ(ReadFile(ReliefUndoFileName('U', 0)), "first");
    ReliefRedo();
    EXPECT_EQ(ReadFile(kWorkReliefFile), "third");
    EXPECT_EQ(ReadFile(ReliefUndoFileName('U', 0)), "second");
    EXPECT_FALSE(Exists(ReliefUndoFileName('R', 0)));
    AnswerBoxes();
    ReliefRedo();
    EXPECT_EQ(TakeBox(), ErrorText(42)) << "nothing to redo";
    EXPECT_EQ(ReadFile(kWorkReliefFile), "third");
    DeleteReliefUndoFiles();
    EXPECT_FALSE(Exists(ReliefUndoFileName('U', 0)));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
