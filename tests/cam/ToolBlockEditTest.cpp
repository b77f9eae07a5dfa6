// Editing the tools of all blocks of a path file: the blocks collected with their positions, a
// block rewritten in place (values, name parts, colour 15, the store link cleared, the path kind
// and the paths kept), the command on the active layer through the tool editor, and the message
// for a file without blocks.
#include "cam/tools/ToolBlockEdit.h"

#include "cam/CamServices.h"
#include "frame/ParamLoad.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/HMessages.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/RamFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ToolBlockEdit : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
    }
    static TToolRecord Tool(uint16_t number, const char* name) {
        TToolRecord t;
        InitToolRecord(t, 1);
        t.WSt = number;
        t.SnR = 3, t.FrS = 0.5f, t.FWi = 30, t.FrK = 0.1f;
        t.EVZ = 5, t.VXY = 10, t.FEt = 1, t.Off = 0.2f, t.Spd = 12000, t.StZ = 2;
        t.Name = name;
        return t;
    }
    // A block of the tool (path kind 50, store link 7) and a path whose X tells the block.
    static std::vector<TVectorRecord> Block(const TToolRecord& t, float mark) {
        TToolBlock b;
        FillToolBlock(t.WSt, t, b, PathKindContour);
        b.Rec[5].Y = 107; // a link to the store entry at 7
        std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
        v.push_back(R(11, mark, 0));
        v.push_back(R(10, mark, 1));
        v.push_back(b.Rec[12]);
        return v;
    }
    static std::string NameBytes(const TVectorRecord& r) {
        uint8_t bytes[13];
        std::memcpy(bytes, &r, 13);
        return std::string(reinterpret_cast<const char*>(bytes + 2), bytes[1]);
    }
    TCollectedBlocks Collect(const std::string& file) {
        TCollectedBlocks b;
        uint16_t h = 0;
        OpenDataFile(WorkFile(file).view(), 1, h, 2);
        EXPECT_NE(h, 0);
        if (h == 0) return b;
        CollectToolBlocks(h, b);
        CloseDataFile(h);
        return b;
    }
};

TEST_F(ToolBlockEdit, BlocksAreCollectedWithTheirPositions) {
    const auto file =
        Join({{R(128, 0, 0, 3)}, Block(Tool(4, "Cone"), 1), Block(Tool(9, "Ball"), 2)});
    WriteRecords("P.TMP", file);
    const TCollectedBlocks b = Collect("P.TMP");
    ASSERT_EQ(b.Count, 2);
    EXPECT_EQ(b.Positions[0], 5) << "the record in front, then four block records";
    EXPECT_EQ(b.Positions[1], 5 + 15);
    EXPECT_EQ(+b.Tools[0].WSt, 4);
    EXPECT_EQ(+b.Tools[1].WSt, 9);
    EXPECT_EQ(b.Tools[1].Name.str(), "Ball");
    EXPECT_FLOAT_EQ(b.Tools[1].EVZ, 5);
}

TEST_F(ToolBlockEdit, RewriteChangesTheToolAndKeepsThePath) {
    const auto file = Join({Block(Tool(4, "A long tool name here"), 1), Block(Tool(9, "x"), 2)});
    WriteRecords("P.TMP", file);
    struct Case {
        const char* name;
        std::string first, second;
        int16_t colour;
    };
    for (const Case& c : {Case{"End", "End", "", 15},
                          Case{"Engraver twenty chars", "Engraver t", "wenty char", 3}}) {
        SCOPED_TRACE(c.name);
        TToolRecord t = Tool(6, c.name);
        t.EVZ = 2.5f, t.FrS = 0.75f, t.Far = c.colour;
        uint16_t h = 0;
        OpenDataFile(WorkFile("P.TMP").view(), 1, h, 2);
        ASSERT_NE(h, 0);
        RewriteToolBlock(h, 4, t);
        CloseDataFile(h);
        const auto out = ReadRecords("P.TMP");
        ASSERT_EQ(out.size(), file.size());
        EXPECT_FLOAT_EQ(out[4].Y, 0.75f);
        EXPECT_FLOAT_EQ(out[8].X, 3) << "op 154 carries the cutter";
        EXPECT_FLOAT_EQ(out[5].Y, 0) << "the store link is cleared";
        EXPECT_EQ(NameBytes(out[6]), c.first);
        EXPECT_EQ(NameBytes(out[7]), c.second);
        EXPECT_FLOAT_EQ(out[9].X, PathKindContour) << "the path kind stays";
        EXPECT_FLOAT_EQ(out[9].Z, 2.5f);
        EXPECT_FLOAT_EQ(out[11].Z, 6);
        // Every record outside the eight tool records is as it was.
        for (size_t k = 0; k < out.size(); ++k)
            if (k < 4 || k > 11) {
                EXPECT_TRUE(SameRecords({out[k]}, {file[k]})) << k;
            }
        // Read back: the same tool, colour 15 kept as 15.
        const TCollectedBlocks b = Collect("P.TMP");
        EXPECT_EQ(b.Tools[0].Name.str(), std::string(c.name).substr(0, 20));
        EXPECT_EQ(b.Tools[0].Far, c.colour);
        EXPECT_EQ(+b.Tools[0].WSt, 6);
        EXPECT_EQ(b.Tools[1].Name.str(), "x") << "the other block is untouched";
    }
}

TEST_F(ToolBlockEdit, CommandEditsTheBlocksOfTheActiveLayer) {
    PutLayer(0, Join({Block(Tool(4, "Cone"), 1), Block(Tool(9, "Ball"), 2)}));
    LayerFiles.ActiveLayer = 0;
    // The editor opens on the first block's name, without the blanks the block pads it with: it
    // is rubbed out, a new one typed, then OK.
    Host().ScriptWait(50);
    for (int k = 0; k < 4; ++k) PressKey(host::VkBack, 14);
    TypeText("Renamed");
    PressKey(host::VkF1, 59);
    EditLayerToolCommand();
    const auto out = ReadRecords(Layer(0));
    ASSERT_EQ(out.size(), 30u);
    EXPECT_EQ(NameBytes(out[6]), "Renamed");
    EXPECT_FLOAT_EQ(out[5].Y, 0);
    EXPECT_EQ(NameBytes(out[15 + 6]), "Ball") << "written back unchanged";
    EXPECT_FLOAT_EQ(out[15 + 5].Y, 0) << "every block is rewritten";
    EXPECT_FLOAT_EQ(out[12].X, 1) << "the paths stay";
}

TEST_F(ToolBlockEdit, FileWithoutBlocksIsToldAndLeft) {
    const auto plain = Square(0, 0, 5);
    PutLayer(0, plain);
    AnswerBoxes(1);
    EditToolBlocksOfFile(WorkFile(Layer(0)));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(TakeBox(), ErrorText(42));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), plain));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
