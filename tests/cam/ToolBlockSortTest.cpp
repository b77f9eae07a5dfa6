// Sorting the tool blocks of a path file by a tool value: the orders of the keys, the later of
// two equal blocks first, the file's own records in front kept, every path kept with its block,
// and files with no, one or too many blocks left as they are.
#include "cam/tools/ToolBlockSort.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/HIconMenu.h"
#include "tests/vectordata/DrawingFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ToolBlockSort : public DrawingTest {
  protected:
    // A block of the tool with its number and cutter radius, and a path whose X tells the block.
    static std::vector<TVectorRecord> Block(uint16_t number, float radius, float mark) {
        TToolRecord t;
        InitToolRecord(t, 1);
        t.WSt = number;
        t.SnR = radius;
        TToolBlock b;
        FillToolBlock(number, t, b, PathKindContour);
        std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
        v.push_back(R(11, mark, 0));
        v.push_back(R(10, mark, 1));
        v.push_back(b.Rec[12]);
        return v;
    }
    // The marks of the paths in file order.
    std::vector<float> Marks() {
        std::vector<float> m;
        for (const TVectorRecord& r : ReadRecords("P.TMP"))
            if (r.Op == OpMove) m.push_back(+r.X);
        return m;
    }
    // The work folder is set up per test: the name is taken when it is used.
    static std::string File() { return WorkFile("P.TMP").str(); }
};

TEST_F(ToolBlockSort, EachKeyOrdersTheBlocksAndKeepsEveryRecord) {
    const TVectorRecord head = R(128, 0, 0, 3); // a layer marker in front of the first block
    struct Case {
        int key;
        std::vector<float> marks;
    };
    // Tools 5, 2, 7 and 250 (cutter radii 1, 3, 1, 2), marked 1 .. 4 in file order.
    for (const Case& c : {Case{1, {2, 1, 3, 4}}, Case{2, {4, 3, 1, 2}}, Case{14, {4, 3, 2, 1}},
                          Case{4, {3, 1, 4, 2}}}) {
        SCOPED_TRACE(c.key);
        auto file =
            Join({{head}, Block(5, 1, 1), Block(2, 3, 2), Block(7, 1, 3), Block(250, 2, 4)});
        WriteRecords("P.TMP", file);
        EXPECT_EQ(SortToolBlocks(File(), c.key), ToolSortDone);
        const auto out = ReadRecords("P.TMP");
        ASSERT_EQ(out.size(), file.size()) << "no record lost";
        EXPECT_TRUE(SameRecords({out[0]}, {head})) << "the records in front stay in front";
        EXPECT_EQ(Marks(), c.marks);
        // Every path still behind its own block.
        const auto tools = ToolsOfBlocks(File());
        const std::map<float, uint16_t> numberOf = {{1, 5}, {2, 2}, {3, 7}, {4, 250}};
        for (size_t k = 0; k < tools.size(); ++k) EXPECT_EQ(+tools[k].WSt, numberOf.at(c.marks[k]));
    }
}

// The key menu as the user meets it: one title line, icons left of their texts; the chosen key
// sorts the file.
TEST_F(ToolBlockSort, TheKeyMenuShowsOneTitleLineAndIconsBesideTheirTexts) {
    WriteRecords("P.TMP", Join({Block(5, 1, 1), Block(2, 3, 2)}));
    std::string texts;
    int gap = 0, gapBackground = 0;
    Host().ScriptWait(20);
    Host().ScriptCall([&] {
        texts = OpenIconMenuTexts();
        // Between an entry's icon (16 pixels, 6 in) and its text (30 in) nothing is drawn.
        const TButtonRect b = IconMenuEntryRect(2);
        const uint32_t background = host::Current().Fb().At(b.x2 - 3, b.y1 + 2);
        for (int y = b.y1 + 2; y < b.y2 - 1; ++y)
            for (int x = b.x1 + 23; x < b.x1 + 29; ++x, ++gap)
                gapBackground += host::Current().Fb().At(x, y) == background;
    });
    // Entry 2, "tool number up", is clicked where the menu laid it out.
    Host().ScriptCall([this] {
        const TButtonRect b = IconMenuEntryRect(2);
        const int x = (b.x1 + b.x2) / 2, y = (b.y1 + b.y2) / 2;
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
    });
    SortToolBlocksOfFile(File());
    EXPECT_EQ(texts.find_first_of("\r\n"), std::string::npos) << texts;
    EXPECT_EQ(texts.substr(0, texts.find('|')), "Sort the paths of the file by their tools");
    EXPECT_GT(gap, 0);
    EXPECT_EQ(gapBackground, gap) << "an icon runs into its text";
    EXPECT_EQ(Marks(), (std::vector<float>{2, 1})) << "tool number up";
}

TEST_F(ToolBlockSort, FilesWithNoOneOrTooManyBlocksStayAsTheyAre) {
    std::vector<TVectorRecord> many;
    for (int k = 0; k < 200; ++k) {
        const auto b = Block(static_cast<uint16_t>(200 - k), 1, static_cast<float>(k));
        many.insert(many.end(), b.begin(), b.end());
    }
    struct Case {
        std::vector<TVectorRecord> records;
        TToolSortResult result;
    };
    int n = 0;
    for (const Case& c :
         {Case{Square(0, 0, 5), ToolSortNoBlock}, Case{Block(3, 1, 1), ToolSortOneBlock},
          Case{many, ToolSortTooManyBlocks}}) {
        const std::string name = "P" + std::to_string(++n) + ".TMP";
        WriteRecords(name, c.records);
        const std::string before = ReadFile(name);
        EXPECT_EQ(SortToolBlocks(WorkFile(name).view(), 1), c.result);
        EXPECT_EQ(ReadFile(name), before);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
