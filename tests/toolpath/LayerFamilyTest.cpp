// The tool-slot and photo file families copied into one file, each tool block re-patched for its
// new place, and the command that takes a family over into a drawing layer.
#include "kernel/paths/LayerFamily.h"
#include "cam/stamp/StampMode.h"

#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/LayerListClicks.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class LayerFamily : public VecTest {
  protected:
    // A family file: a tool block of twelve records whose first names the file, a path, and
    // optionally the op-9 trailer.
    void WriteFamilyFile(int n, const std::vector<TVectorRecord>& path, bool trailer = false,
                         bool photo = false) {
        std::vector<TVectorRecord> recs;
        for (int i = 0; i < 12; ++i)
            recs.push_back(R(static_cast<uint8_t>(i == 0   ? OpExtentsMin
                                                  : i == 1 ? OpExtentsMax
                                                           : OpTool1 + (i % 8)),
                             static_cast<float>(n), 0, 0));
        recs.insert(recs.end(), path.begin(), path.end());
        if (trailer) recs.push_back(R(OpToolEnd));
        WriteRecords((photo ? PhotoLayerFileName(n) : ToolLayerFileName(n)), recs);
    }
    static std::vector<TVectorRecord> Box(float x0, float y0, float x1, float y1) {
        return {R(OpMove, x0, y0), R(OpLine, x1, y0), R(OpLine, x1, y1), R(OpLine, x0, y1),
                R(OpLine, x0, y0)};
    }
    // The files the merged target holds, by the number in their first records.
    static std::vector<int> Order(const std::vector<TVectorRecord>& out) {
        std::vector<int> order;
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].Op == OpExtentsMin && i + 2 < out.size())
                order.push_back(static_cast<int>(out[i + 2].X));
        return order;
    }
};

TEST_F(LayerFamily, FilesInTheirOrderEachBlockPatchedForItsPlace) {
    WriteFamilyFile(0, Box(0, 0, 2, 1));
    WriteFamilyFile(10, Box(5, 5, 6, 8), true);
    WriteFamilyFile(15, Box(-3, -4, 1, 2));
    WriteFamilyFile(7, {}); // an empty tool block: not copied
    WriteRecords("T.TMP", std::vector<TVectorRecord>{R(OpLayer, 1, 0, 0)});
    MergeLayerFamily("T.TMP", FamilyWLayer | FamilyTenLast | FamilyAppend);
    const auto out = ReadRecords("T.TMP");
    // Descending with file 10 last: 15, 0, 10; behind what the target held.
    EXPECT_TRUE(SameRecord(out[0], R(OpLayer, 1, 0, 0)));
    EXPECT_EQ(Order(out), (std::vector<int>{15, 0, 10}));
    ASSERT_EQ(out.size(), 1u + 3 * (12 + 5 + 1));
    // Each block: its bounds and its length from its first record to its trailer.
    const float boxes[3][4] = {{-3, -4, 1, 2}, {0, 0, 2, 1}, {5, 5, 6, 8}};
    for (int b = 0; b < 3; ++b) {
        const size_t at = 1 + static_cast<size_t>(b) * 18;
        EXPECT_EQ(+out[at].X, boxes[b][0]);
        EXPECT_EQ(+out[at].Y, boxes[b][1]);
        EXPECT_EQ(RecordZInt(out[at]), 18);
        EXPECT_EQ(+out[at + 1].X, boxes[b][2]);
        EXPECT_EQ(+out[at + 1].Y, boxes[b][3]);
        EXPECT_EQ(+out[at + 1].Z, boxes[b][0]);
        EXPECT_EQ(+out[at + 3].Y, boxes[b][1]);
        EXPECT_EQ(out[at + 17].Op, OpToolEnd) << "one trailer, also where the file had one";
    }
    // Ascending, the target created anew.
    MergeLayerFamily("T.TMP", FamilyWLayer | FamilyAscending);
    EXPECT_EQ(Order(ReadRecords("T.TMP")), (std::vector<int>{0, 10, 15}));
}

TEST_F(LayerFamily, OtherKindsNameOtherFilesOrNone) {
    WriteFamilyFile(3, Box(0, 0, 1, 1), false, true);
    WriteFamilyFile(4, Box(0, 0, 1, 1));
    MergeLayerFamily("T.TMP", FamilyPLayer);
    EXPECT_EQ(Order(ReadRecords("T.TMP")), (std::vector<int>{3}));
    // Kind 0: the target is made, nothing is copied.
    MergeLayerFamily("T.TMP", 0);
    EXPECT_TRUE(Exists("T.TMP"));
    EXPECT_TRUE(ReadRecords("T.TMP").empty());
}

TEST_F(LayerFamily, TakingOverNeedsFilesThatHoldPaths) {
    // No family file holds records: message 42 and nothing else.
    AnswerBoxes();
    TakeOverPathLayers(1);
    EXPECT_EQ(TakeBox(), ErrorText(42));
}

TEST_F(LayerFamily, TakingOverIntoALayerTheUserPicks) {
    WriteFamilyFile(2, Box(0, 0, 2, 1));
    WriteFamilyFile(10, Box(4, 4, 5, 5));
    for (int n = 0; n <= 3; ++n) WriteFile(DrawingLayerFileName(n), "");
    LayerFiles.HighestLayer = 3;
    LayerFiles.ActiveLayer = 0;
    RefreshAllLayerCounts();
    // The layer list: the row of layer 1. An empty layer takes the paths without a question;
    // with the correction settings' flag at 0 (the default) file 10 comes last.
    ScriptLayerListClick(Host(), 1);
    TakeOverPathLayers(1);
    EXPECT_EQ(Order(ReadRecords(DrawingLayerFileName(1))), (std::vector<int>{2, 10}));
    EXPECT_EQ(LayerRecordCountOf(1), 36);
    // A layer that holds data asks; Esc leaves it as it is.
    ScriptLayerListClick(Host(), 1);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1));
    TakeOverPathLayers(1);
    EXPECT_EQ(ReadRecords(DrawingLayerFileName(1)).size(), 36u);
    // Nothing picked: nothing happens.
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1));
    TakeOverPathLayers(1);
    EXPECT_TRUE(ReadRecords(DrawingLayerFileName(0)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
