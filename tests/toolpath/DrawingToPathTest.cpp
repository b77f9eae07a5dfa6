// The drawing's layers as one path file: plain copies behind layer markers, and tool paths with
// the layer tools' blocks; nothing written is error 100.
#include "toolpath/DrawingToPath.h"

#include "cam/tools/ToolTable.h"
#include "fonts/HZE_layout.h"
#include "frame/ParamLoad.h"
#include "ncout/DINISO.h"
#include "platform/DefaultRecords.h"
#include "state/VumoPar.h"
#include "tests/vectordata/DrawingFixture.h"
#include "text/TextLineStore.h"
#include "toolpath/blocks/ToolBlocks.h"
#include "vectordata/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace {

class DrawingToPath : public DrawingTest {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        TToolTable tools;
        ReadToolTable(tools);
        tools.Tools[1].WSt = 4; // layer 1 has a tool; layers 0 and 2 have none
        tools.Tools[0].WSt = tools.Tools[2].WSt = 0;
        WriteToolTable(tools);
    }
    static void List(std::initializer_list<int> layers, uint8_t (&list)[kLayerListSize]) {
        std::fill(std::begin(list), std::end(list), uint8_t{255});
        int i = 0;
        for (int n : layers) list[i++] = static_cast<uint8_t>(n);
    }
    std::vector<TVectorRecord> Convert(std::initializer_list<int> layers, bool toolBlocks) {
        uint8_t list[kLayerListSize];
        List(layers, list);
        DrawingToPathFile("HS01.TMP", "VekAR1.TMP", list, toolBlocks, true);
        return ReadRecords("VekAR1.TMP");
    }
    static std::vector<uint8_t> Ops(const std::vector<TVectorRecord>& v) {
        std::vector<uint8_t> ops;
        for (const auto& r : v) ops.push_back(r.Op);
        return ops;
    }
};

TEST_F(DrawingToPath, PlainModeCopiesTheLayersInListOrderBehindMarkers) {
    PutLayer(0, {R(11, 1, 1), R(10, 2, 2), R(255), R(10, 3, 3, -10000)});
    PutLayer(2, {R(11, 5, 5), R(13, 1, 0, 1)});
    // Layer 3 is empty and gets no marker; the marker's X is the position in the list.
    const auto out = Convert({2, 3, 0}, false);
    ASSERT_EQ(Ops(out), (std::vector<uint8_t>{128, 11, 13, 128, 11, 10, 11}));
    EXPECT_EQ(+out[0].X, 0.0f);
    EXPECT_EQ(+out[3].X, 2.0f);
    EXPECT_TRUE(SameRecord(out[6], R(11, 3, 3, 0))) << "a joined start becomes a move";
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(DrawingToPath, ToolBlockModeGivesEachLayerItsToolsBlock) {
    PutLayer(1, {R(11, 1, 1, -1), R(10, 2, 2, -3), R(13, 1, 0, 1), R(11, 4, 4), R(12, 5, 5, -2),
                 R(11, 9, 9)});
    PutLayer(2, {R(11, 7, 7), R(10, 8, 8, -1)});
    const auto out = Convert({1, 2}, true);
    // The arc element after (2, 2) is cut as the lines that draw it: radius 1 about (1, 2),
    // from angle 0 through one radian.
    TVectorRecord arc[kMaxCurvePoints];
    int16_t n = 0;
    ArcToLines(arc, n, 2, 2, 0, 1, 1, 0, 1);
    ASSERT_GT(n, 1);
    // Layer 1: its block, the moves and lines (lines on the surface, the trailing move dropped),
    // the trailer; layer 2 has no tool: its paths alone.
    ASSERT_EQ(out.size(), 12u + 4 + static_cast<size_t>(n) + 1 + 2);
    EXPECT_EQ(out[0].Op, OpExtentsMin);
    EXPECT_EQ(RecordZInt(out[0]), 17 + n) << "the block's record count";
    EXPECT_TRUE(+out[0].X == 0.0f && +out[1].X == 100.0f && +out[1].Y == 50.0f) << "the work area";
    EXPECT_EQ(+out[11].Z, 4.0f) << "the layer tool's number";
    std::vector<TVectorRecord> want = {R(11, 1, 1, -1), R(10, 2, 2)};
    for (int i = 0; i < n; ++i) want.push_back(R(10, arc[i].X, arc[i].Y));
    for (const TVectorRecord& r : {R(11, 4, 4), R(12, 5, 5, -2), R(9), R(11, 7, 7), R(10, 8, 8)})
        want.push_back(r);
    const std::vector<TVectorRecord> paths(out.begin() + 12, out.end());
    EXPECT_TRUE(SameRecords(paths, want));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(paths[2 + i].X - 1.0, paths[2 + i].Y - 2.0), 1.0, 1e-5) << i;
    EXPECT_NEAR(paths[1 + n].X, 1 + std::cos(1.0), 1e-5) << "the arc's end";
}

// A layer tool that the user has set but given no tool number still brings its depth, feeds and
// speed into the path file, so that the NC program cuts at its depth and feeds.
TEST_F(DrawingToPath, ASetLayerToolWithoutANumberStillCarriesItsBlock) {
    TToolTable tools;
    ReadToolTable(tools);
    TToolRecord& tool = tools.Tools[0];
    tool.WSt = 0;
    tool.FEt = 0.5f;
    tool.VXY = 0.6f;
    tool.EVZ = 0.3f;
    tool.Spd = 12000.0f;
    WriteToolTable(tools);
    PutLayer(0, {R(11, 1, 1), R(10, 20, 2)});
    const auto out = Convert({0}, true);
    ASSERT_EQ(out.size(), 12u + 3);
    EXPECT_EQ(out[0].Op, OpExtentsMin);
    TToolRecord carried{};
    for (int i = 0; i < 12; ++i) ApplyToolBlockRecord(out[i], carried);
    EXPECT_EQ(+carried.FEt, 0.5f);
    EXPECT_EQ(+carried.VXY, 0.6f);
    EXPECT_EQ(+carried.EVZ, 0.3f);
    EXPECT_EQ(+carried.Spd, 12000.0f);
    EXPECT_TRUE(SameRecords({out.begin() + 12, out.end()}, {R(11, 1, 1), R(10, 20, 2), R(9)}));

    // The NC program made from it plunges to the depth at the plunge feed, cuts at the feed and
    // turns the spindle at the tool's speed.
    NcUi = NcWriterUi{};
    NcUi.AskYesNo = [](const std::string&) { return false; };
    NcUi.ShowNote = [](const std::string&) {};
    NcUi.AbortRequested = [] { return false; };
    ASSERT_EQ(WriteNcProgram("VekAR1.TMP", "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    EXPECT_NE(program.find("\r\nS12000 M3\r\n"), std::string::npos) << program;
    EXPECT_NE(program.find("\r\nG1 Z-0.5 F300"), std::string::npos) << program;
    EXPECT_NE(program.find("\r\nG1 X20 Y2 F600\r\n"), std::string::npos) << program;

    // A layer whose tool was never set gets no block.
    const auto plain = Convert({2}, true);
    EXPECT_TRUE(plain.empty() || plain[0].Op != OpExtentsMin);
}

TEST_F(DrawingToPath, ALayerWithItsOwnBlockIsCopiedAndNothingIsError100) {
    TToolTable tools;
    ReadToolTable(tools);
    TToolBlock block;
    FillToolBlock(7, tools.Tools[1], block, PathKindContour);
    std::vector<TVectorRecord> layer(block.Rec, block.Rec + 12);
    layer[5].Y = 3.0f; // a CAM store link
    layer.push_back(R(11, 1, 1));
    layer.push_back(R(10, 2, 2));
    layer.push_back(R(9));
    PutLayer(0, layer);
    auto out = Convert({0}, true);
    ASSERT_EQ(out.size(), layer.size());
    EXPECT_EQ(+out[5].Y, 0.0f) << "no CAM store link in the path file";
    EXPECT_EQ(RecordZInt(out[3]), 7) << "its own block number";

    PutLayer(0, {});
    out = Convert({0, 1, 2}, false);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(PendingErrorCode, 100);
}

TEST_F(DrawingToPath, TextObjectsFollowTheirLayersRecordsOnce) {
    TTextHeader header;
    InitTextHeader(header);
    header.LineCount = 2;
    TTextLine line;
    SetDefaultTextLine(line);
    line.Text = ShortString<100>("AB");
    line.Height = 5;
    line.X = 10, line.Y = 10;
    std::string store(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint16_t layer : {2, 1}) {
        line.Layer = layer;
        store.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    WriteFile("HS01.TMP", store);
    PutLayer(2, {R(11, 1, 1), R(10, 2, 2)});
    // Layer 2 twice: its text comes after its records the first time only; layer 1 holds text
    // alone.
    auto out = Convert({2, 1, 2}, false);
    std::vector<size_t> markers;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].Op == OpLayer) markers.push_back(i);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_TRUE(SameRecord(out[1], R(11, 1, 1)) && SameRecord(out[2], R(10, 2, 2)));
    const size_t text2 = markers[1] - 3, text1 = markers[2] - markers[1] - 1;
    EXPECT_GT(text2, 4u) << "the letters of layer 2's line";
    EXPECT_EQ(text1, text2) << "the same line on layer 1";
    EXPECT_EQ(out.size() - markers[2] - 1, 2u) << "layer 2 again: its records alone";

    // In tool-block mode the text of a layer without records comes under its tool's block.
    out = Convert({1}, true);
    ASSERT_EQ(out.size(), 12 + text1 + 1);
    EXPECT_EQ(out.front().Op, OpExtentsMin);
    EXPECT_EQ(out.back().Op, OpToolEnd);
}

} // namespace
} // namespace vumo::test
