// The APT import: statements and numbers as the reader takes them, the path records of the moves
// and cuts, the tool block around them byte for byte, and the cutter location files of the
// fixtures brought into the active layer as one undo step.
#include "frame/FileDispatcher.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/APTImp.h"
#include "tests/support/PathRecords.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string Show(const std::vector<TVectorRecord>& v) {
    std::string s;
    for (const auto& r : v)
        s += "{" + std::to_string(r.Op) + ", " + std::to_string(r.X) + ", " + std::to_string(r.Y) +
             ", " + std::to_string(r.Z) + "} ";
    return s;
}

::testing::AssertionResult SameBytes(const std::vector<TVectorRecord>& got,
                                     const std::vector<TVectorRecord>& want) {
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::memcmp(&got[i], &want[i], sizeof(TVectorRecord)) == 0;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Show(got) << "\nwant " << Show(want);
}

TAptRead Read(const std::string& text, TAptUi ui = {}) {
    TAptRead r;
    ReadAptText(text, ui, r);
    return r;
}

int32_t IntZ(const TVectorRecord& r) {
    int32_t z;
    std::memcpy(&z, &r.Z, sizeof z);
    return z;
}

TEST(AptStatements, AreReadUpToAControlCharacterInUpperCaseWithSingleBlanks) {
    struct Case {
        std::string text;
        size_t from;
        std::string statement;
        size_t next;
    };
    const std::string longLine = "$$" + std::string(300, 'X');
    const Case cases[] = {
        {"goto/1,2,3\nFROM/0", 0, "GOTO/1,2,3", 11},
        {"goto/1,2,3\nFROM/0", 11, "FROM/0", 17},
        {"\r\n\r\n  GOTO/  1,   2\r\n", 0, "GOTO/ 1, 2", 20}, // leading control characters skipped
        {"   $$  a   b  ", 0, "$$ A B ", 14},                 // one blank of each run
        {"GOTO/1\t,2", 0, "GOTO/1", 7},                       // a tab ends the statement
        {"\n\n\n", 0, "", 3},
        {longLine, 0, longLine.substr(0, 255), 255},        // the rest begins the next statement
        {"fedrat/\x84\x94\x01x", 0, "FEDRAT/\x8e\x99", 10}, // umlauts too; bytes above 127 go on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const TAptStatement s = ReadAptStatement(c.text, c.from);
        EXPECT_EQ(s.Text, c.statement);
        EXPECT_EQ(s.Next, c.next);
    }
}

TEST(AptStatements, NumbersAreTheRunsOfDigitsSignsAndPoints) {
    struct Case {
        const char* statement;
        size_t keyword;
        float x, y, z;
    };
    const Case cases[] = {
        {"GOTO/10,10,50", 5, 10, 10, 50},
        {"GOTO/ X=1.5 Y-2", 5, 1.5f, -2, 0},  // what stands before a number is skipped
        {"GOTO/+5,-.25,7.", 5, 5, -0.25f, 7}, // signs and points at either end
        {"GOTO/", 5, 0, 0, 0},                // missing numbers are 0
        {"GOTO/1.2.3,4,5", 5, 0, 4, 5},       // a run that is no number gives 0
        {"GOTO/-,+-1,2", 5, 0, 0, 2},         // so do lone and doubled signs
        {"GOTO/1E3,2", 5, 1, 3, 2},           // no exponents: the letter parts two runs
        {"GOTO/99999999999999999999999999999999999999999,1", 5, 0, 1, 0},
        {"FEDRAT/250,MMPM", 7, 250, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        float v[3] = {-1, -1, -1};
        AptNumbers(c.statement, c.keyword, v, 3);
        EXPECT_FLOAT_EQ(v[0], c.x);
        EXPECT_FLOAT_EQ(v[1], c.y);
        EXPECT_FLOAT_EQ(v[2], c.z);
    }
}

TEST(AptRead, MovesAndCutsByTheirHeightAboveTheStartPoint) {
    struct Case {
        const char* text;
        std::vector<TVectorRecord> path;
    };
    const Case cases[] = {
        // The statement straight after the start point is read like any other: the first point
        // at the start height is a move, the next one 5 lower a line.
        {"FROM/0,0,50\nGOTO/10,10,50\nGOTO/10,10,45\n",
         {R(OpMove, 0, 0, 0), R(OpMove, 10, 10, 0), R(OpLine3D, 10, 10, -5)}},
        {"FROM/0,0,50\n$$ NOTE\nGOTO/10,10,45\n", {R(OpMove, 0, 0, 0), R(OpLine3D, 10, 10, -5)}},
        // Back at the start height: a move over the same point, a line to another one.
        {"FROM/0,0,50\nGOTO/10,10,45\nGOTO/10,10,50\nGOTO/20,10,50\n",
         {R(OpMove), R(OpLine3D, 10, 10, -5), R(OpMove, 10, 10, 0), R(OpMove, 20, 10, 0)}},
        {"FROM/0,0,50\nGOTO/10,10,45\nGOTO/20,10,50\n",
         {R(OpMove), R(OpLine3D, 10, 10, -5), R(OpLine3D, 20, 10, 0)}},
        // Without a start point the height counts from 0; a second start point takes over.
        {"GOTO/1,2,0\nGOTO/3,4,-1\nFROM/5,5,10\nGOTO/6,6,10\n",
         {R(OpMove, 1, 2), R(OpLine3D, 3, 4, -1), R(OpMove, 5, 5), R(OpMove, 6, 6)}},
        // Lower case reads as upper case; other statements are left out.
        {"from/0,0,5\npartno x\ngoto/1,1,4\nRAPID\nfini\n", {R(OpMove), R(OpLine3D, 1, 1, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SameBytes(Read(c.text).Path, c.path));
    }
}

TEST(AptRead, FeedSpeedExtentsAndShownComments) {
    struct Case {
        const char* text;
        float feed, speed;
    };
    const Case cases[] = {
        {"FEDRAT/500\nFEDRAT/2000\n", 0.5f, 1000},
        {"GOTO/1,1,1\n", 10, 1000},
        {"FEDRAT/20000\nSPINDL/500\n", 10, 1000}, // only lower feeds and higher speeds count
        {"SPINDL/18000\nSPINDL/12000\n", 10, 18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TAptRead r = Read(c.text);
        EXPECT_FLOAT_EQ(r.LowestFeed, c.feed);
        EXPECT_FLOAT_EQ(r.HighestSpeed, c.speed);
    }
    const TAptRead r = Read("FROM/-5,2,10\nGOTO/20,-3,5\nGOTO/7,40,10\nCUTTER/6,0\n$$ hello\n");
    EXPECT_FLOAT_EQ(r.MinX, -5);
    EXPECT_FLOAT_EQ(r.MinY, -3);
    EXPECT_FLOAT_EQ(r.MaxX, 20);
    EXPECT_FLOAT_EQ(r.MaxY, 40);
    EXPECT_EQ(r.Shown, (std::vector<std::string>{"6,0", " HELLO"}));

    // A file of comments alone: 22 of them fit the screen, the block is its head and end.
    std::string comments;
    for (int i = 0; i < 30; ++i) comments += "$$ line " + std::to_string(i) + "\n";
    const TAptRead only = Read(comments);
    ASSERT_EQ(only.Shown.size(), 22u);
    EXPECT_EQ(only.Shown.back(), " LINE 21");
    const auto block = AptToolBlock(only);
    ASSERT_EQ(block.size(), 13u);
    EXPECT_EQ(block.back().Op, OpToolEnd);
}

TEST(AptRead, TheToolBlockHeadByteForByte) {
    const TAptRead r = Read("FEDRAT/750\nSPINDL/24000\nFROM/1,2,3\nGOTO/11,12,3\nGOTO/11,12,1\n");
    const std::vector<TVectorRecord> block = AptToolBlock(r);
    ASSERT_EQ(block.size(), 12u + 3u + 1u);
    const std::vector<TVectorRecord> head(block.begin(), block.begin() + 12);
    std::vector<TVectorRecord> want = {
        R(1, 1, 2, 0), R(5, 11, 12, 1),
        R(6, 1),       R(7, 1),
        R(150, 2),     R(151),
        R(152),        R(153),
        R(154),        R(155, 0, 0, 0.75f),
        R(156, 0.75f), R(157, 24000, 0, 1),
    };
    const int32_t one = 1, blue = 0x800000;
    std::memcpy(&want[3].Z, &one, 4);
    std::memcpy(&want[5].Z, &blue, 4);
    const uint8_t name1[12] = {11, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
    const uint8_t name2[12] = {11, ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'T', 'L', 'V', 0};
    std::memcpy(reinterpret_cast<uint8_t*>(&want[6]) + 1, name1, 12);
    std::memcpy(reinterpret_cast<uint8_t*>(&want[7]) + 1, name2, 12);
    EXPECT_TRUE(SameBytes(head, want));
    EXPECT_EQ(IntZ(head[3]), 1);
    EXPECT_EQ(IntZ(head[5]), 0x800000);
    EXPECT_TRUE(
        SameBytes({block.begin() + 12, block.end()},
                  {R(OpMove, 1, 2), R(OpMove, 11, 12), R(OpLine3D, 11, 12, -2), R(OpToolEnd)}));
}

TEST(AptRead, ACancelKeepsWhatWasReadInAClosedBlock) {
    int polls = 0;
    TAptUi ui;
    ui.Cancelled = [&polls] { return ++polls == 3; };
    std::vector<size_t> steps;
    ui.Step = [&steps](size_t at) { steps.push_back(at); };
    const std::string text =
        "FROM/0,0,9.0000\n\n\nGOTO/1,1,8\nFEDRAT/100\nGOTO/2,2,8\nGOTO/3,3,8\n";
    const TAptRead r = Read(text, ui);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(polls, 3) << "polled after each statement that is not empty, until it said yes";
    EXPECT_FLOAT_EQ(r.LowestFeed, 0.1f);
    EXPECT_TRUE(SameBytes(r.Path, {R(OpMove), R(OpLine3D, 1, 1, -1)}));
    const auto block = AptToolBlock(r);
    EXPECT_EQ(block.back().Op, OpToolEnd);
    EXPECT_FLOAT_EQ(+block[9].Z, 0.1f) << "the head carries the values read";
    for (size_t at : steps) EXPECT_EQ(at % 16, 0u) << at;
    EXPECT_FALSE(steps.empty());
}

class AptCommand : public ImportTest {};

TEST_F(AptCommand, TheFixturesAreAppendedAsOneToolBlockAndUndoneInOneStep) {
    struct Case {
        const char* file;
        std::vector<TPt> corners; // of the closed path that is cut
        float depth, feed, speed;
    };
    const Case cases[] = {
        {"square.apt", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, -1, 0.3f, 18000},
        {"triangle.apt", {{80, 10}, {90, 30}, {70, 30}}, -2, 0.8f, 24000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto before = std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)};
        PutLayer(0, before);
        WriteFile("PART.APT", ReadFixture(c.file));
        ASSERT_TRUE(RunImport(3028, "PART.APT"));
        EXPECT_TRUE(Host().ScriptDone());
        const auto got = ReadRecords(Layer(0));
        ASSERT_GE(got.size(), before.size() + 13);
        EXPECT_TRUE(SameBytes({got.begin(), got.begin() + 2}, before)) << "what was there stays";
        const std::vector<TVectorRecord> block(got.begin() + 2, got.end());
        EXPECT_EQ(block[0].Op, OpExtentsMin);
        EXPECT_EQ(block[11].Op, OpTool8);
        EXPECT_EQ(block.back().Op, OpToolEnd);
        EXPECT_FLOAT_EQ(+block[10].X, c.feed);
        EXPECT_FLOAT_EQ(+block[11].X, c.speed);
        // The cut goes round the shape at its depth and comes back to its first corner.
        std::vector<TVectorRecord> cuts;
        for (const auto& r : block)
            if (r.Op == OpLine3D) cuts.push_back(r);
        ASSERT_EQ(cuts.size(), c.corners.size() + 1);
        for (size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_FLOAT_EQ(+cuts[i].Z, c.depth);
            EXPECT_LT(Dist({cuts[i].X, cuts[i].Y}, c.corners[i % c.corners.size()]), 1e-4);
        }
        // The block's extents hold every point of the path.
        for (const auto& r : block)
            if (r.Op == OpMove || r.Op == OpLine3D) {
                EXPECT_GE(+r.X, +block[0].X);
                EXPECT_GE(+r.Y, +block[0].Y);
                EXPECT_LE(+r.X, +block[1].X);
                EXPECT_LE(+r.Y, +block[1].Y);
            }
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_TRUE(SameBytes(ReadRecords(Layer(0)), before));
    }
}

TEST_F(AptCommand, NoFileChosenImportsNothing) {
    const auto before = std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)};
    PutLayer(0, before);
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Program.CurrentCommand = 3028;
    EXPECT_TRUE(DispatchFileCommand(3028, CurrentLayerFileName().view(), false));
    EXPECT_TRUE(SameBytes(ReadRecords(Layer(0)), before));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
