// Drawings and projects as ZEI files: the bytes of a written drawing against the hand-made
// fixture, parts of a large drawing, arcs of negative angles, the tool letters, and the four
// commands through the file dispatcher (a project out and back in, a drawing picked from a set).
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/support/Paths.h"

#include "exchange/ZEI.h"
#include "kernel/ToolBlocks.h"
#include "platform/Geometry.h"
#include "state/GeneralSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ZeiFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The stream is opened as binary so that bytes such as line ends arrive unchanged. A file that
// cannot be opened gives an empty string, which then shows up as a failed comparison.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/exchange/fixtures/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares Op, X and Y with a tolerance of 1e-4 and leaves Z out, so a depth or the sweep of an
// arc has to be checked separately.
bool Same(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Op != b[i].Op || std::fabs(a[i].X - b[i].X) > 1e-4 ||
            std::fabs(a[i].Y - b[i].Y) > 1e-4)
            return false;
    return true;
}

// The loaded set is shared state: ReadZeiItem is not given the bytes, so the order load, read,
// free matters. The records are held in a vector of their own and outlive the freed set.
std::vector<TVectorRecord> ReadItem33(const std::string& bytes) {
    LoadZeiSetBytes(bytes);
    TZeiPlacement placement;
    auto recs = ReadZeiItem(33, placement);
    FreeZeiSet();
    return recs;
}

TEST(ZeiDrawing, WritesTheLetterAOfASetByteForByte) {
    // A closed triangle, then a quarter circle: from (40, 10) with radius 5, start angle 0 and
    // sweep 90 degrees, the centre is (35, 10) and the end (35, 15).
    const std::vector<TVectorRecord> drawing = {R(OpMove, 0, 0),      R(OpLine, 30, 0),
                                                R(OpLine, 15, 20.5f), R(OpLine, 0, 0),
                                                R(OpMove, 40, 10),    R(OpArc, 5, 0, kPiF / 2)};
    const auto parts = ZeiDrawingParts(drawing);
    ASSERT_EQ(parts.size(), 1u);
    // The fixture was composed by hand from the layout; the writer adds its one trailing byte.
    EXPECT_EQ(parts[0], Fixture("drawing01.zei") + '\0');

    const auto back = ReadItem33(parts[0]);
    // The first five records come back one for one. The arc returns as a run of points whose
    // number is left open, so only a minimum is asked for here.
    ASSERT_GE(back.size(), 7u);
    EXPECT_TRUE(Same({back.begin(), back.begin() + 5},
                     {R(OpMove, 0, 0), R(OpLine, 30, 0), R(OpLine, 15, 20.5f), R(OpLine, 0, 0),
                      R(OpMove, 40, 10)}));
    // Each point of the arc must lie 5 from the centre (35, 10), and the last one at its top end.
    for (size_t i = 5; i < back.size(); ++i)
        EXPECT_NEAR(std::hypot(back[i].X - 35, back[i].Y - 10), 5, 1e-3) << i;
    EXPECT_NEAR(back.back().X, 35, 1e-3);
    EXPECT_NEAR(back.back().Y, 15, 1e-3);
}

TEST(ZeiDrawing, NegativeAnglesDepthsAndToolValuesSurvive) {
    // The 0.5 in the tool record is the depth offset that the 3D lines get back below: -0.25
    // returns as 0.25 and -1 as -0.5.
    const std::vector<TVectorRecord> drawing = {R(OpTool7, 3, 1, 0.5f),
                                                R(OpMove, 10, 0),
                                                R(OpArc, 10, -kPiF / 4, -kPiF / 2),
                                                R(OpMove, 0, 0),
                                                R(OpLine3D, 1.004f, 2, -0.25f),
                                                R(OpLine3D, 3, -2.5f, -1)};
    const auto parts = ZeiDrawingParts(drawing);
    ASSERT_EQ(parts.size(), 1u);
    const auto back = ReadItem33(parts[0]);
    // The arc: clockwise from -45 degrees through -90, around (10 - 10 cos 45, 10 sin 45).
    const double cx = 10 - 10 * std::cos(-kPiF / 4), cy = -10 * std::sin(-kPiF / 4);
    // The lines of the arc begin at index 2, so back[1] is the point where the first of them
    // starts. The loop leaves i at the first record that is no plain line, and the checks of the
    // 3D lines count on from there.
    size_t i = 2;
    double turn = 0;
    for (; i < back.size() && back[i].Op == OpLine; ++i) {
        EXPECT_NEAR(std::hypot(back[i].X - cx, back[i].Y - cy), 10, 2e-2) << i;
        // The cross product of two successive radii is negative for a clockwise step with Y up.
        // With no line at all the sum stays 0 and the check below fails too.
        turn += (back[i - 1].X - cx) * (back[i].Y - cy) - (back[i - 1].Y - cy) * (back[i].X - cx);
    }
    EXPECT_LT(turn, 0) << "clockwise";
    // The 3D lines: deltas in hundredths from the running point, the depth offset added.
    ASSERT_EQ(back.size(), i + 3);
    EXPECT_EQ(back[i].Op, OpMove);
    EXPECT_EQ(back[i + 1].Op, OpLine3D);
    // 1.004 is stored as 100 hundredths, so the thousandths are lost and 1.0 comes back.
    EXPECT_NEAR(+back[i + 1].X, 1.0, 1e-4);
    EXPECT_NEAR(+back[i + 1].Z, 0.25, 1e-4);
    EXPECT_NEAR(+back[i + 2].Y, -2.5, 1e-4);
    EXPECT_NEAR(+back[i + 2].Z, -0.5, 1e-4);
    // The tool value is kept as a type-24 element right after the index.
    EXPECT_EQ(parts[0].substr(627, 4), std::string("\x04\x18\x03\x04", 4));
}

TEST(ZeiDrawing, ALargeDrawingGoesOnInTheNextPart) {
    // One move and 5000 lines, enough to pass the limit of one part. The points run through X 0 to
    // 99 and then step up one in Y.
    std::vector<TVectorRecord> drawing = {R(OpMove, 0, 0)};
    for (int i = 1; i <= 5000; ++i)
        drawing.push_back(R(OpLine, static_cast<float>(i % 100), static_cast<float>(i / 100)));
    const auto parts = ZeiDrawingParts(drawing);
    ASSERT_EQ(parts.size(), 2u);
    const auto first = ReadItem33(parts[0]);
    const auto second = ReadItem33(parts[1]);
    // Past the 627 bytes before its elements, the first part holds between 45001 and 45011 bytes:
    // it closes just after passing 45000, not before.
    EXPECT_GT(parts[0].size(), 627u + 45000u);
    EXPECT_LT(parts[0].size(), 627u + 45000u + 12u);
    // The second part starts with a move to where the first ended, and all lines are there.
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0].Op, OpMove);
    EXPECT_TRUE(second[0].X == first.back().X && second[0].Y == first.back().Y);
    // Each part has one leading move, which is taken off: the lines of both must add up to 5000. A
    // line lost or doubled at the cut would change the sum.
    EXPECT_EQ(first.size() - 1 + second.size() - 1, drawing.size() - 1);
}

TEST(ZeiProject, ToolLetters) {
    // Slots 0 to 8 are the digits 1 to 9 and slot 9 is 0. The letters follow in alphabetical order
    // except S, which comes right after A; so B to R fill 12 to 28 and T follows at 29. Slot -1
    // gives Z as well.
    const std::pair<int, char> letters[] = {{0, '1'},  {8, '9'},  {9, '0'},  {10, 'A'},
                                            {11, 'S'}, {12, 'B'}, {28, 'R'}, {29, 'T'},
                                            {34, 'Y'}, {35, 'Z'}, {-1, 'Z'}};
    for (const auto& [slot, letter] : letters) EXPECT_EQ(ZeiProjectLetter(slot), letter) << slot;
}

class ZeiCommands : public MenuClicks<ImportTest> {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        // Parameter group 11 holds the folder in which the file dialogs start, so the bare names
        // typed in the tests refer to the test's own folder.
        Str255 folder = Program.WorkFolder;
        WriteParamGroup(11, &folder, sizeof folder);
        auto general = ReadGroup<TGeneralSettings>();
        general.ArcTolerance = 0;
        WriteGroup(general);
    }
    bool Run(uint16_t command, std::string_view file) {
        Program.CurrentCommand = command;
        const bool handled = DispatchFileCommand(command, file, false);
        // A scripted answer left over would be taken by the dialog of the next command, so each
        // run must use up its script. The returned value only says that the dispatcher knew the
        // command, and is true for a refused import as well.
        EXPECT_TRUE(Host().ScriptDone()) << command;
        return handled;
    }
    // Builds one tool's block as it stands in a path file: the head records from FillToolBlock,
    // the path, then the end record. Only the head is copied from the filled block, because the
    // path has to lie between head and end.
    static std::vector<TVectorRecord> Block(int slot, std::vector<TVectorRecord> path) {
        TToolRecord tool;
        InitToolRecord(tool, 1);
        TToolBlock b{};
        FillToolBlock(static_cast<uint16_t>(slot), tool, b, 50);
        std::vector<TVectorRecord> out(b.Rec, b.Rec + kToolBlockHead);
        out.insert(out.end(), path.begin(), path.end());
        out.push_back(R(OpToolEnd));
        return out;
    }
};

TEST_F(ZeiCommands, AProjectGoesOutByToolAndComesBackInTheLettersOrder) {
    LayerFiles.HighestLayer = 49;
    std::vector<TVectorRecord> source;
    // Slots 0, 1 and 11 have the letters 1, 2 and S. Each path has its own X, which later tells
    // which tool it came from.
    for (const auto& [slot, x] : {std::pair{0, 1.0f}, {1, 2.0f}, {11, 3.0f}}) {
        const auto b = Block(slot, {R(OpMove, x, 0), R(OpLine, x, 5)});
        source.insert(source.end(), b.begin(), b.end());
    }
    WriteRecords(kVekAR1, source);
    Type("JOBS"), Enter(); // "PROJECT" would open the program's project folder
    ASSERT_TRUE(Run(3127, kVekAR1));
    for (const char* name : {"JOBS101.ZEI", "JOBS201.ZEI", "JOBSS01.ZEI"})
        EXPECT_TRUE(Exists(name)) << name;

    // The layer already holds two records, so the import must append: its blocks start at index 2.
    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, 0, -5)};
    PutLayer(0, before);
    // Only one file of the project is picked, yet the blocks of all three tools are expected.
    Type("JOBS101.ZEI"), Enter();
    ASSERT_TRUE(Run(3003, CurrentLayerFileName().view()));
    const auto got = ReadRecords(Layer(0));
    // Each block has 12 head records, 2 of path and 1 end record, so 2 + 3 * 15 = 47 records.
    ASSERT_EQ(got.size(), 2u + 3 * (12 + 2 + 1));
    // Layers 0, 1, 2 are the letters S, 2 and 1: the paths at X 3, 2 and 1.
    for (int l = 0; l < 3; ++l) {
        const size_t at = 2 + static_cast<size_t>(l) * 15;
        EXPECT_EQ(got[at].Op, OpExtentsMin);
        int32_t count = 0;
        // The record count lies as an integer in the bytes of the float Z, so it is copied out
        // bytewise; a conversion would give another number. It counts the whole block, head and
        // end included.
        std::memcpy(&count, &got[at].Z, 4);
        EXPECT_EQ(count, 15);
        EXPECT_EQ(got[at + 3].Op, OpToolNumber);
        // The tool number counts from 0, while the Z of the OpTool8 record below counts from 1.
        EXPECT_EQ(+got[at + 3].X, static_cast<float>(l));
        EXPECT_EQ(got[at + 11].Op, OpTool8);
        EXPECT_EQ(+got[at + 11].Z, static_cast<float>(l + 1));
        const float x = 3.0f - static_cast<float>(l);
        EXPECT_EQ(+got[at].X, x) << "the block carries the drawing's extents";
        EXPECT_EQ(+got[at + 1].Y, 5.0f);
        EXPECT_EQ(got[at + 12].Op, OpMove);
        EXPECT_EQ(+got[at + 13].X, x);
        EXPECT_EQ(+got[at + 13].Y, 5.0f);
        EXPECT_EQ(got[at + 14].Op, OpToolEnd);
    }
    // The tool name lies as characters over the coordinate fields of the block's record 6,
    // starting one byte after X begins; ten of them are compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[2 + 6].X) + 1, 10), "ZEI Projek");
    // One undo must take back all three blocks together.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));

    // A name without a project letter at its place is refused.
    WriteFile("PLAIN01.ZEI", Fixture("drawing01.zei"));
    Type("PLAIN01.ZEI"), Enter();
    Host().ScriptWait(40);
    AnswerBoxes(1);
    ASSERT_TRUE(Run(3003, CurrentLayerFileName().view()));
    EXPECT_NE(TakeBox(), "");
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

TEST_F(ZeiCommands, ADrawingGoesOutAndOneCharacterComesBack) {
    // The same drawing as in the byte-for-byte test, so the same fixture also checks the file
    // written by the command.
    WriteRecords(kVekAR1, {R(OpMove, 0, 0), R(OpLine, 30, 0), R(OpLine, 15, 20.5f), R(OpLine, 0, 0),
                           R(OpMove, 40, 10), R(OpArc, 5, 0, kPiF / 2)});
    Type("DRAWING"), Enter();
    ASSERT_TRUE(Run(3101, kVekAR1));
    // The name is cut to six characters before the number.
    EXPECT_EQ(ReadFile("DRAWIN01.ZEI"), Fixture("drawing01.zei") + '\0');

    Type("DRAWIN01.ZEI"), Enter();
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the letter A as offered
    ASSERT_TRUE(Run(3002, CurrentLayerFileName().view()));
    const auto got = ReadRecords(Layer(0));
    // Four records of the triangle, the move to the arc and at least two of the arc; only the
    // triangle is compared here.
    ASSERT_GE(got.size(), 7u);
    EXPECT_TRUE(Same({got.begin(), got.begin() + 4},
                     {R(OpMove, 0, 0), R(OpLine, 30, 0), R(OpLine, 15, 20.5f), R(OpLine, 0, 0)}));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(ReadRecords(Layer(0)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
