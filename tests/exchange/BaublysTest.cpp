// Baublys laser formats: the AH3 and DIG records byte for byte, the ".3" stream, the round trips,
// the hand-made fixtures and the five commands through the file dispatcher, with undo.
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/support/Paths.h"

#include "exchange/Baublys.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Binary mode keeps the bytes as they are, without any conversion of line ends. A file that cannot
// be opened gives an empty string, which the size checks in the test then catch.
std::string FixtureBytes(const std::string& name) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/exchange/fixtures/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A rest shorter than one record is dropped by the division. The bytes are copied instead of cast,
// since a string's buffer need not be aligned for Rec, and the copy is skipped for an empty
// vector, whose data pointer may be null.
template <class Rec> std::vector<Rec> AsRecords(const std::string& bytes) {
    std::vector<Rec> v(bytes.size() / sizeof(Rec));
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(Rec));
    return v;
}

// One code byte and three 4-byte floats in the machine's own byte order give 13 bytes without
// padding, the size of a record in the file.
std::string Ah3Bytes(uint8_t code, float a, float b, float c) {
    std::string s(1, static_cast<char>(code));
    for (float f : {a, b, c}) s.append(reinterpret_cast<const char*>(&f), 4);
    return s;
}

TEST(Ah3, RecordsOfAPathByteForByte) {
    const std::vector<TVectorRecord> path = {
        R(OpTool1, 1, 0.2f, 30), R(OpTool7, 2, 0.5f, 0.1f), R(OpTool8, 1, 0, 3),
        R(OpMove, 1, 2),         R(OpLine, 5, -2),          R(OpLine3D, 6, 7, -1),
        R(OpTool8, 1, 0, 3),     R(OpArc, 5, 0, 1),         R(OpLayer, 2)};
    const auto recs = Ah3RecordsOf(path, true);
    std::string bytes(reinterpret_cast<const char*>(recs.data()), recs.size() * 13);
    // Record 0 carries the flag passed as true, and 1 and 2 the smallest and largest coordinates:
    // X from 1 to 6, Y from -2 to 7, Z from -1 to 0. Tool and point records follow in path order.
    // The second OpTool8 repeats the values of the first and leaves no record, and neither do the
    // arc and the layer.
    const std::string want = Ah3Bytes(0, 1, 0, 0) + Ah3Bytes(1, 1, -2, -1) + Ah3Bytes(2, 6, 7, 0) +
                             Ah3Bytes(5, 0.2f, 30, 0) + Ah3Bytes(3, 0.5f, 0.1f, 0) +
                             Ah3Bytes(4, 3, 0, 0) + Ah3Bytes(10, 1, 2, 0) + Ah3Bytes(11, 5, -2, 0) +
                             Ah3Bytes(20, 6, 7, -1);
    EXPECT_EQ(bytes, want);
    // No points: extents of zeros.
    const auto none = Ah3RecordsOf({R(OpTool7, 1, 1, 1)}, false);
    // Three header records and the one tool record. The extents have to be plain zeros here and
    // not the start values of a search for the smallest and largest point.
    ASSERT_EQ(none.size(), 4u);
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(none[static_cast<size_t>(i)].A == 0 && none[static_cast<size_t>(i)].B == 0 &&
                    none[static_cast<size_t>(i)].C == 0);
    EXPECT_EQ(+none[0].A, 0.0f);
}

TEST(Ah3, ReadingGivesEachToolSectionALayer) {
    const std::vector<TAh3Record> recs = {
        {0, 0, 0, 0},  {1, 0, 0, 0},  {2, 9, 9, 0},  {3, 0.5f, 0.1f, 0}, {5, 0.2f, 30, 0},
        {4, 3, 0, 0},  {10, 1, 2, 7}, {11, 5, 6, 7}, {20, 1, 1, -2},     {3, 1, 0, 0},
        {10, 0, 0, 0}, {11, 1, 0, 0}, {3, 1, 0, 0},  {99, 1, 1, 1},      {11, 2, 0, 0}};
    // The last argument is the highest layer. Codes 0 to 2 and the unknown 99 give no record, and
    // codes 10 and 11 lose their third value, so the 7 vanishes while code 20 keeps its -2. The
    // three sections go to layers 0, 1 and, as 2 would be past the top, 0 again.
    const auto got = RecordsOfAh3(recs.data(), recs.size(), 1);
    const std::vector<TVectorRecord> want = {
        R(OpLayer, 0),           R(OpTool7, 10, 0.5f, 0.1f),
        R(OpTool1, 0, 0.2f, 30), R(OpTool8, 0, 0, 3),
        R(OpMove, 1, 2),         R(OpLine, 5, 6),
        R(OpLine3D, 1, 1, -2),   R(OpLayer, 1),
        R(OpTool7, 10, 1, 0),    R(OpMove, 0, 0),
        R(OpLine, 1, 0),         R(OpLayer, 0), // past the top layer
        R(OpTool7, 10, 1, 0),    R(OpLine, 2, 0)};
    ASSERT_EQ(got.size(), want.size());
    // The 13 bytes are compared bit for bit, so even a negative zero in place of a zero would
    // count as a difference.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(std::memcmp(&got[i], &want[i], 13) == 0) << i;
}

TEST(Dig, PointsInHundredthsAndTheEndRecord) {
    bool dropped = true;
    // Coordinates are rounded to hundredths: 12.344 becomes 1234 and -3.456 becomes -346. The
    // second move, 12.3443 and -3.4561, differs as a float but rounds to the same point, so it is
    // left out. The tool record leaves nothing either.
    const auto recs = DigRecordsOf({R(OpMove, 0, 0), R(OpLine, 12.344f, -3.456f), R(OpTool7, 1),
                                    R(OpMove, 12.3443f, -3.4561f), R(OpLine3D, 20, 0, -1)},
                                   dropped);
    EXPECT_TRUE(dropped) << "a 3D line lost its Z";
    ASSERT_EQ(recs.size(), 4u) << "the move to where the line ended is not written";
    // The first point is (0, 0), so only two of the 30 bytes are not zero: the kind in front and
    // the move flag in the last byte.
    std::string want(30, '\0');
    want[0] = 'G';
    want[29] = 1;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&recs[0]), 30), want);
    EXPECT_EQ(+recs[1].X, 1234);
    EXPECT_EQ(+recs[1].Y, -346);
    EXPECT_EQ(+recs[1].Move, 0);
    EXPECT_EQ(recs[3].Kind, '#');
    // Four records give three points, as the end record is not turned into a vector. The third
    // decimal is gone for good: 12.344 comes back as 12.34.
    const auto back = RecordsOfDig(recs.data(), recs.size());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].Op, OpMove);
    EXPECT_FLOAT_EQ(+back[1].X, 12.34f);
    EXPECT_FLOAT_EQ(+back[1].Y, -3.46f);
    EXPECT_EQ(back[2].Op, OpLine);
    // Small letters are points too; other kinds are passed over.
    TDigRecord g{}, other{};
    // A point of X = 100 is one whole unit. The list has no end record, so the reading stops at
    // the count passed in.
    g.Kind = 'g', g.X = 100, g.Move = 1;
    other.Kind = 'x';
    const TDigRecord mixed[] = {g, other};
    EXPECT_EQ(RecordsOfDig(mixed, 2).size(), 1u);
}

TEST(Dot3, TheStreamOfBothModes) {
    // The move to (5, 5) is followed directly by another move, so it must leave nothing in either
    // stream.
    const std::vector<TVectorRecord> path = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpMove, 5, 5),
                                             R(OpMove, 1.5f, 2), R(OpLine3D, 3, 4.25f, -1)};
    // Mode 1 repeats the start point after each EAO as a DA with depth 0 and then writes the lines
    // with all three coordinates. The literals are split after some escapes because a hex escape
    // takes in every hex digit that follows: \xC2 directly before the 3 would be read as one
    // longer number.
    EXPECT_EQ(Dot3StreamOf(path, 1, "JOB"), std::string("\xC2"
                                                        "3 JOB"
                                                        "\x1C\xC7"
                                                        "EAO 0 0\x1C\xC7"
                                                        "DA 0 0 0\x1C\xC7"
                                                        "DA 10 0 0"
                                                        "\x1C\xC7"
                                                        "EAO 1.5 2\x1C\xC7"
                                                        "DA 1.5 2 0\x1C\xC7"
                                                        "DA 3 4.25 -1"
                                                        "\x1C\xA3"
                                                        "0\x1C\xFF\x1A\r\n"));
    // Mode 2 writes the lines as EA with X and Y only, so the depth of the 3D line is lost, and
    // the start point is not repeated after EAO.
    EXPECT_EQ(Dot3StreamOf(path, 2, "J"), std::string("\xC2"
                                                      "3 J"
                                                      "\x1C\xC7"
                                                      "EAO 0 0\x1C\xC7"
                                                      "EA 10 0"
                                                      "\x1C\xC7"
                                                      "EAO 1.5 2\x1C\xC7"
                                                      "EA 3 4.25"
                                                      "\x1C\xA3"
                                                      "0\x1C\xFF\x1A\r\n"));
}

TEST(BaublysFixtures, HandMadeFilesRead) {
    // square.ah3: a 2D square of side 10 at (10, 10) under one tool; square.dig the same
    // square in hundredths (see the fixtures' README).
    const auto ah3 = AsRecords<TAh3Record>(FixtureBytes("square.ah3"));
    ASSERT_EQ(ah3.size(), 11u);
    // The file has one tool section, so the limit of 49 is never reached and everything lands on
    // layer 0.
    const auto a = RecordsOfAh3(ah3.data(), ah3.size(), 49);
    std::vector<TVectorRecord> points;
    for (const auto& r : a)
        if (r.Op == OpMove || r.Op == OpLine) points.push_back(r);
    const auto dig = AsRecords<TDigRecord>(FixtureBytes("square.dig"));
    const auto d = RecordsOfDig(dig.data(), dig.size());
    ASSERT_EQ(points.size(), 5u);
    ASSERT_EQ(d.size(), 5u);
    // The fifth corner repeats the first and closes the square. Whole numbers are exact as floats,
    // also after the division of the hundredths, so the checks below can compare with ==.
    const float corners[5][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
    for (size_t i = 0; i < 5; ++i) {
        const uint8_t op = i == 0 ? OpMove : OpLine;
        EXPECT_TRUE(points[i].Op == op && points[i].X == corners[i][0] &&
                    points[i].Y == corners[i][1])
            << i;
        EXPECT_TRUE(d[i].Op == op && d[i].X == corners[i][0] && d[i].Y == corners[i][1]) << i;
    }
    EXPECT_EQ(a.front().Op, OpLayer);
    // The writers give the fixtures back byte for byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Ah3RecordsOf(a, false).data()), 11 * 13)
                  .substr(13),
              FixtureBytes("square.ah3").substr(13));
    bool dropped = false;
    // The five points give six records, because the writer adds the end record that RecordsOfDig
    // had left out.
    const auto digBack = DigRecordsOf(d, dropped);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(digBack.data()), digBack.size() * 30),
              FixtureBytes("square.dig"));
}

class BaublysCommands : public MenuClicks<ImportTest> {
  protected:
    // The base SetUp runs first. Then the work folder goes into parameter group 11, so that a file
    // name typed without a path lands where ReadFile looks for it. The mouse gets a fixed
    // position, which the menu test uses again through lastX_ and lastY_.
    void SetUp() override {
        ImportTest::SetUp();
        Str255 folder = Program.WorkFolder;
        WriteParamGroup(11, &folder, sizeof folder);
        lastX_ = Cursor.MouseX = 400;
        lastY_ = Cursor.MouseY = 300;
    }
    // The input has to be queued with Type, Enter or a click before this call, since the
    // dispatcher returns only when its dialogs are closed. Input left over fails the ScriptDone
    // check, and so does a dialog that never came up.
    bool Run(uint16_t command, std::string_view file) {
        Program.CurrentCommand = command;
        const bool handled = DispatchFileCommand(command, file, false);
        EXPECT_TRUE(Host().ScriptDone()) << command;
        return handled;
    }
};

TEST_F(BaublysCommands, Ah3AndDigGoOutAndComeBackAsOneUndoStep) {
    // A section past the highest layer would go to layer 0. A limit of 3 leaves room for the two
    // sections of this path on layers 0 and 1.
    LayerFiles.HighestLayer = 3;
    const std::vector<TVectorRecord> path = {
        R(OpTool1, 1, 0.2f, 15), R(OpTool7, 2, 0.5f, 0), R(OpTool8, 1, 0, 1),
        R(OpMove, 0, 0),         R(OpLine, 10, 0),       R(OpTool7, 3, 1, 0),
        R(OpTool8, 1, 0, 2),     R(OpMove, 20, 0),       R(OpLine3D, 30, 0, -1)};
    WriteRecords(kVekAR1, path);
    Type("OUT"), Enter();
    ASSERT_TRUE(Run(3126, kVekAR1));
    // Three header records and one for each of the nine path records, 156 bytes in all. The second
    // OpTool8 is written this time because its value changed from 1 to 2.
    EXPECT_EQ(ReadFile("OUT.AH3").size(), 3u * 13 + 9u * 13);
    const auto header = AsRecords<TAh3Record>(ReadFile("OUT.AH3"));
    EXPECT_EQ(+header[0].A, 1.0f) << "tools make the file three-dimensional";

    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, 0, -5)};
    PutLayer(0, before);
    Type("OUT.AH3"), Enter();
    ASSERT_TRUE(Run(3024, CurrentLayerFileName().view()));
    // Each tool section on a layer of its own from layer 0, with the feed of 10.
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)),
                            {before[0], before[1], R(OpTool1, 0, 0.2f, 15), R(OpTool7, 10, 0.5f, 0),
                             R(OpTool8, 0, 0, 1), R(OpMove, 0, 0), R(OpLine, 10, 0)}));
    // The OpTool7 that comes after points opens this layer. The first one in the file came before
    // any point and so stayed in the section that OpTool1 had begun. No OpTool1 appears here
    // because the second section has none.
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), {R(OpTool7, 10, 1, 0), R(OpTool8, 0, 0, 2),
                                                    R(OpMove, 20, 0), R(OpLine3D, 30, 0, -1)}));
    // The import changed two layers, and this single step has to restore both: layer 0 to its old
    // line and layer 1 to nothing.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());

    // DIG: out and back into the active layer; the depth was dropped and is said so.
    Type("OUT"), Enter();
    // The box about the lost depth comes after the file dialog, so its answer is queued behind the
    // name and the Enter key.
    Host().ScriptWait(40);
    AnswerBoxes(1);
    ASSERT_TRUE(Run(3122, kVekAR1));
    // Two moves, two lines and the end record; the tool records have no place in this format.
    EXPECT_EQ(ReadFile("OUT.DIG").size(), 5u * 30);
    Type("OUT.DIG"), Enter();
    ASSERT_TRUE(Run(3021, CurrentLayerFileName().view()));
    // The 3D line returns as a plain OpLine at depth 0, and the points are appended behind the
    // line that was already in the layer.
    EXPECT_TRUE(
        SameRecords(ReadRecords(Layer(0)), {before[0], before[1], R(OpMove, 0, 0), R(OpLine, 10, 0),
                                            R(OpMove, 20, 0), R(OpLine, 30, 0)}));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));

    // Fewer than 2 records: no dialog.
    WriteRecords("ONE.TMP", {R(OpMove, 1, 1)});
    // Nothing is queued for these two calls. They return true because the command was handled,
    // although no file is written.
    ASSERT_TRUE(Run(3126, "ONE.TMP"));
    ASSERT_TRUE(Run(3122, "ONE.TMP"));
}

// (Esc in the mode menu is tried with the other commands in the file dispatcher's test.)
TEST_F(BaublysCommands, Dot3AsksItsModeThenTheFile) {
    WriteRecords(kVekAR1, {R(OpMove, 0, 0), R(OpLine, 10, 0)});
    // The first mode, "DC", picked in the menu at the mouse.
    Win.RawMouseX = static_cast<int16_t>(lastX_);
    Win.RawMouseY = static_cast<int16_t>(lastY_);
    // The click is queued before the name, because the mode is asked first and the file dialog
    // follows.
    ClickEntry(1, kAtMouse, kAtMouse, 2);
    Type("LASER"), Enter();
    ASSERT_TRUE(Run(3128, kVekAR1));
    // The DA with the start point and the third coordinate show that mode 1 was chosen. The first
    // line carries the typed name without the extension.
    EXPECT_EQ(ReadFile("LASER.3"), std::string("\xC2"
                                               "3 LASER"
                                               "\x1C\xC7"
                                               "EAO 0 0\x1C\xC7"
                                               "DA 0 0 0"
                                               "\x1C\xC7"
                                               "DA 10 0 0"
                                               "\x1C\xA3"
                                               "0\x1C\xFF\x1A\r\n"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
