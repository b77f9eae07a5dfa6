// Mastercam NCI and the ASCII point files: the numbers and lines the NCI writer puts, the records
// the reader makes in its 3D and 2D forms (tool blocks, arcs checked as circles, notes), the
// round trip of a path file, the point files, and the commands through the file dispatcher.
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/MenuClickFixture.h"

#include "exchange/Mastercam.h"
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/HCursor.h"
#include "state/GeneralSettings.h"
#include "state/NcSettings.h"
#include "state/WorkFiles.h"
#include "tests/exchange/OutputChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TNotes {
    std::vector<std::pair<std::string, std::string>> list;
    TNciUi Ui() {
        TNciUi ui;
        ui.Status = [this](const std::string& a, const std::string& b, bool) {
            list.emplace_back(a, b);
        };
        return ui;
    }
};

TNciRead Read(const std::string& text, uint8_t form, TNotes* notes = nullptr) {
    TNotes none;
    return ReadNciText(text, form, (notes ? notes : &none)->Ui());
}

TEST(NciNumbers, AlwaysCarryTheirPoint) {
    const std::pair<double, const char*> cases[] = {
        {2, "2."},   {1.5, "1.5"}, {0, "0."},       {-0.25, "-0.25"}, {1234.5678, "1234.568"},
        {-1, "-1."}, {10, "10."},  {-0.0001, "0."}, {600, "600."},    {0.125, "0.125"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatNciNumber(value), text) << value;
    EXPECT_EQ(FormatNciInteger(2.6), "3");
    EXPECT_EQ(FormatNciInteger(-2), "-2");
}

TEST(NciReader, MovesAndLinesInBothForms) {
    struct Case {
        const char* text;
        uint8_t form;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        // 2D: a rapid and a plunge to the same place give the move alone; Z is dropped.
        {"0\n0 10. 20. 5. -2\n1\n0 10. 20. -1. 300.\n1\n0 30. 20. -1. -1\n",
         Nci2D,
         {R(OpMove, 10, 20), R(OpLine, 30, 20)}},
        // 3D: rapids are points, lines keep their depth (the program's Z negated).
        {"0\n0 10. 20. 5. -2\n1\n0 10. 20. -1. 300.\n1\n0 30. 20. -1. -1\n",
         Nci3D,
         {R(OpPoint, 10, 20, -5), R(OpLine3D, 10, 20, 1), R(OpLine3D, 30, 20, 1)}},
        // Code lines with leading blanks or control characters, and empty code lines.
        {"  0\r\n0 1. 2. 0. -2\r\n\r\n\t\x01"
         "1\r\n0 3. 4. 0. 100.\r\n",
         Nci2D,
         {R(OpMove, 1, 2), R(OpLine, 3, 4)}},
        // Header and tool codes move nothing; codes without use are passed over.
        {"1011\n0. 0. 0. 0. 0. 0. 0. 0. 0. 0.\n1000\nanything\n20007\nx\n1003\n1. 2. 3.\n"
         "0\n0 5. 5. 0. -2\n",
         Nci2D,
         {R(OpMove, 5, 5)}},
        // A rapid to the origin is written too: the first element always starts somewhere.
        {"0\n0 0. 0. 0. -2\n1\n0 5. 0. 0. 100.\n", Nci2D, {R(OpMove, 0, 0), R(OpLine, 5, 0)}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRecs(Read(c.text, c.form).Records, c.want)) << c.text;
}

TEST(NciReader, ArcsRunOnTheirCircleInTheirDirection) {
    struct Case {
        const char* arc; // after a rapid to (10, 0)
        double cx, cy, r, turn, endX, endY;
    };
    const Case cases[] = {
        {"3\n0 0 0. 10. 0. 0. 0. 600.\n", 0, 0, 10, kPi / 2, 0, 10},
        {"2\n0 0 0. -10. 0. 0. 0. 600.\n", 0, 0, 10, -kPi / 2, 0, -10},
        {"2\n0 0 0. 10. 0. 0. 0. 600.\n", 0, 0, 10, -3 * kPi / 2, 0, 10},
        // The end on the start: a full circle in the given direction.
        {"3\n0 0 10. 0. 5. 0. 0. 600.\n", 5, 0, 5, 2 * kPi, 10, 0},
        {"2\n0 0 10. 0. 5. 0. 0. 600.\n", 5, 0, 5, -2 * kPi, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arc);
        for (uint8_t form : {Nci2D, Nci3D}) {
            const auto recs = Read(std::string("0\n0 10. 0. 0. -2\n") + c.arc, form).Records;
            ASSERT_GT(recs.size(), 3u);
            double turned = 0;
            for (size_t i = 1; i < recs.size(); ++i) {
                EXPECT_EQ(+recs[i].Op, form == Nci3D ? OpLine3D : OpLine);
                EXPECT_NEAR(std::hypot(recs[i].X - c.cx, recs[i].Y - c.cy), c.r, 1e-3) << i;
                const double a0 = std::atan2(recs[i - 1].Y - c.cy, recs[i - 1].X - c.cx);
                const double a1 = std::atan2(recs[i].Y - c.cy, recs[i].X - c.cx);
                turned += std::remainder(a1 - a0, 2 * kPi);
            }
            EXPECT_NEAR(turned, c.turn, 1e-3);
            EXPECT_NEAR(+recs.back().X, c.endX, 1e-4);
            EXPECT_NEAR(+recs.back().Y, c.endY, 1e-4);
        }
    }
}

TEST(NciReader, UnreadableMovesAndUnknownCodesAreNotedAndPassedOver) {
    TNotes notes;
    const auto read = Read("0\n0 1. 2.\n11\n1 2 3\n0\n0 5. 5. 0. -2\n1013\n1 6. 0. 0 2\n"
                           "1050\n7.\n1\n0 9. 5. 0. 100.\n",
                           Nci2D, &notes);
    EXPECT_TRUE(SameRecs(read.Records, {R(OpMove, 5, 5), R(OpLine, 9, 5)}));
    const std::vector<std::pair<std::string, std::string>> want = {
        {"LeseFehler", ""},
        {"11 : 1 2 3", "unbekannte Funktion!"},
        {"", "Radienversatz wird nicht unterst\xFCtzt!"},
        {"", "Werkzeugspur <> Tip!"},
        {"", "Falsche WZ-Ebene!"},
        {"", "Mastercam <> Ver.8!"},
    };
    EXPECT_EQ(notes.list, want);
}

// The records of the tool blocks of a 3D import: their head, path and end.
struct TBlockSeen {
    size_t head;
    size_t end;
};
std::vector<TBlockSeen> Blocks(const std::vector<TVectorRecord>& recs) {
    std::vector<TBlockSeen> blocks;
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].Op == OpExtentsMin)
            blocks.push_back({i, 0});
        else if (recs[i].Op == OpToolEnd && !blocks.empty())
            blocks.back().end = i;
    return blocks;
}

TEST(NciReader, EachToolOpensABlockThatCoversItsPath) {
    const std::string text = "20001\nEnd mill 6mm\n20004\n7 1 0 0 6. 0. 0 0.\n1001\n"
                             "0 1 1 7 7 7 0 18000 2.5 0 0. 0. 0. 0. 0. 50. 0 1.\n1013\n"
                             "0 6. 0.5 1 1\n0\n0 10. 10. 5. -2\n1\n0 10. 10. -1. 300.\n1\n"
                             "0 40. 25. -1. -1\n1002\n0 1 1 3 3 3 0 9000 1.2 0 0. 0. 0. 0. 0. 50. "
                             "0 1.\n0\n0 -5. 60. 5. -2\n1\n0 -5. 60. -2. 300.\n";
    const TNciRead read = Read(text, Nci3D);
    ASSERT_EQ(read.ToolBlocks, 2);
    const auto& recs = read.Records;
    const auto blocks = Blocks(recs);
    ASSERT_EQ(blocks.size(), 2u);
    struct Want {
        int tool;
        float minX, minY, maxX, maxY, spindle, feed;
        size_t path;
    };
    const Want wants[] = {{7, 10, 10, 40, 25, 18000, 2.5f, 3}, {3, -5, 60, -5, 60, 9000, 1.2f, 2}};
    for (size_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const Want& w = wants[b];
        const TVectorRecord* head = &recs[blocks[b].head];
        EXPECT_EQ(blocks[b].end - blocks[b].head, kToolBlockHead + w.path);
        EXPECT_EQ(RecordZInt(head[0]), static_cast<int32_t>(kToolBlockHead + w.path + 1))
            << "the block's records from its head to its end";
        EXPECT_EQ(RecordZInt(head[3]), w.tool) << "the entry";
        EXPECT_EQ(+head[11].Z, static_cast<float>(w.tool)) << "the tool number";
        EXPECT_EQ(+head[11].X, w.spindle);
        EXPECT_EQ(+head[10].X, w.feed);
        EXPECT_EQ(+head[9].Z, w.feed) << "the plunge feed as read";
        EXPECT_EQ(static_cast<uint32_t>(RecordZInt(head[5])),
                  ToolColourToRgb(LayerColour(static_cast<int16_t>(w.tool))))
            << "the colour of the tool's layer";
        EXPECT_EQ(+head[0].X, w.minX);
        EXPECT_EQ(+head[0].Y, w.minY);
        EXPECT_EQ(+head[1].X, w.maxX);
        EXPECT_EQ(+head[1].Y, w.maxY);
        // Every point of the path lies in the block's box.
        for (size_t i = blocks[b].head + kToolBlockHead; i < blocks[b].end; ++i) {
            EXPECT_TRUE(recs[i].X >= w.minX && recs[i].X <= w.maxX && recs[i].Y >= w.minY &&
                        recs[i].Y <= w.maxY)
                << i;
        }
    }
    // The tool values of the first block: radius from the diameter, name from the name line.
    const TVectorRecord* head = &recs[blocks[0].head];
    EXPECT_EQ(+head[4].X, 3.0f) << "the cutter radius";
    EXPECT_EQ(+head[4].Y, 3.0f) << "the tip radius";
    EXPECT_EQ(+head[5].X, 0.5f) << "the corner radius";
    EXPECT_EQ(+head[10].Z, 1.0f) << "the offset";
    std::string name(reinterpret_cast<const char*>(&head[6]) + 2, 10);
    EXPECT_EQ(name, "End mill 6");
    // 2D makes no blocks.
    const TNciRead flat = Read(text, Nci2D);
    EXPECT_EQ(flat.ToolBlocks, 0);
    for (const TVectorRecord& r : flat.Records) EXPECT_FALSE(IsHeaderOrToolOp(r.Op));
}

TEST(NciWriter, WritesRapidsPlungesLinesAndFeedsOnlyWhenTheyChange) {
    const TNciEndPosition end{0, 0, 50};
    // Depth 1, retract offset 2, XY feed 0.6, Z feed 0.3 (m/min): two lines at the same feed.
    const std::vector<TVectorRecord> path = {
        R(OpTool6, 0, 0, 0.3f),  R(OpTool7, 0.6f, 1, 2), R(OpMove, 10, 10), R(OpLine, 20, 10),
        R(OpLine, 20, 20.0004f), R(OpMove, 40, 40),      R(OpLine, 50, 40)};
    const auto lines = Lines(NciTextOfRecords(path, end));
    const std::vector<std::string> want = {
        "1011", "0. 0. 0. 0. 0. 0. 0. 0. 0. 0.", "1012", "0 0 1 0 0 0 0 0 0 0", "1013",
        "0 10. 0. 1 0 0 0 0 2 C:\\",
        // Up to the offset at the current place, over to the start, down at the Z feed.
        "0", "0 0. 0. 2. -2", "0", "0 10. 10. 2. -2", "1", "0 10. 10. -1. 300.",
        // The feed changes once: the next line says -1.
        "1", "0 20. 10. -1. 600.", "1", "0 20. 20. -1. -1.",
        // The next path: up, over, down.
        "0", "0 20. 20. 2. -2", "0", "0 40. 40. 2. -2", "1", "0 40. 40. -1. 300.", "1",
        "0 50. 40. -1. 600.", "1003", "0. 0. 50."};
    EXPECT_EQ(lines, want);
}

TEST(NciWriter, ToolLinesArcsAndLinesWithDepth) {
    const TNciEndPosition end{1, 2, 3};
    const std::vector<TVectorRecord> path = {
        R(OpTool7, 1, 0, 0), R(OpTool8, 12000, 0, 4),  R(OpMove, 10, 0),
        R(19, 0, 0, 1),      R(OpLine, 0, 10),         R(19, 0, 0, 0),
        R(OpLine, 10, 0),    R(OpLine3D, 10, 0, 0.5f), R(OpTool8, 9000, 0, 5),
        R(OpMove, 3, 3),     R(OpLine3D, 3, 3, 1)};
    const auto lines = Lines(NciTextOfRecords(path, end));
    const std::vector<std::string> want(lines.begin() + 6, lines.end());
    const std::vector<std::string> body = {
        // The first tool: its line, then the rapid to the path's start.
        "1001", "0 1 1 4 4 4 0 12000 1. 0 0. 0. 0. 1. 2. 3. 0 1.", "0", "0 10. 0. 0. -2",
        // Counter-clockwise and clockwise arcs with their centres.
        "3", "0 0 0. 10. 0. 0. 0. 1000.", "2", "0 0 10. 0. 0. 0. 0. -1.",
        // Only Z changes: the Z feed (1 m/min at the start).
        "1", "0 10. 0. -0.5 -1.",
        // A later tool: the rapid first, then the change.
        "0", "0 10. 0. 0. -2", "1002", "0 1 1 5 5 5 0 9000 1. 0 0. 0. 0. 1. 2. 3. 0 1.", "0",
        "0 3. 3. 0. -2", "1", "0 3. 3. -1. -1.", "1003", "1. 2. 3."};
    EXPECT_EQ(want, body);
}

TEST(NciWriter, APathFileWithoutToolsWritesNoToolLine) {
    const auto text = NciTextOfRecords({R(OpMove, 1, 1), R(OpLine, 2, 2)}, {});
    EXPECT_EQ(text.find("1001"), std::string::npos);
    EXPECT_EQ(text.find("1002"), std::string::npos);
}

TEST(NciRoundTrip, APathFileComesBackInBothForms) {
    TToolRecord tool{};
    InitToolRecord(tool, 2);
    tool.WSt = 2;
    tool.FEt = 1.5f;
    tool.Spd = 15000;
    tool.VXY = 0.8f;
    TToolBlock block{};
    FillToolBlock(2, tool, block, PathKindOutput);
    std::vector<TVectorRecord> path(block.Rec, block.Rec + kToolBlockHead);
    const std::vector<TVectorRecord> square = {R(OpMove, 10, 10), R(OpLine, 30, 10),
                                               R(OpLine, 30, 30), R(OpLine, 10, 30),
                                               R(OpLine, 10, 10)};
    path.insert(path.end(), square.begin(), square.end());
    path.push_back(R(OpToolEnd));
    const std::string text = NciTextOfRecords(path, {0, 0, 20});

    // The retract at the start, where the program stands, is a move that draws nothing.
    std::vector<TVectorRecord> flat = Read(text, Nci2D).Records;
    while (flat.size() > 1 && flat[0].Op == OpMove && flat[1].Op == OpMove)
        flat.erase(flat.begin());
    EXPECT_TRUE(SameRecs(flat, square));
    const TNciRead deep = Read(text, Nci3D);
    ASSERT_EQ(deep.ToolBlocks, 1);
    std::vector<TVectorRecord> lines;
    for (const TVectorRecord& r : deep.Records)
        if (r.Op == OpLine3D) lines.push_back(r);
    // The plunge at the start, then the square at the tool's depth.
    std::vector<TVectorRecord> want = {R(OpLine3D, 10, 10, 1.5f)};
    for (size_t i = 1; i < square.size(); ++i)
        want.push_back(R(OpLine3D, square[i].X, square[i].Y, 1.5f));
    EXPECT_TRUE(SameRecs(lines, want));
    EXPECT_EQ(+deep.Records[kToolBlockHead + 0].Op, OpPoint) << "the block starts at its rapid";
    EXPECT_EQ(+deep.Records[11].Z, 2.0f) << "the tool number";
}

TEST(PointFiles, DocLinesGiveAPathOfPointsApartFromEachOther) {
    const auto got = ReadDocPoints("1 2 3\n1.004 2 3.5\n1.006 2 -1E0\n4,5,6 extra 9\n"
                                   "x=7 y=8 z=9\nnot a point\n10 10 10\n",
                                   0.005f);
    EXPECT_TRUE(SameRecs(got, {R(OpMove, 1, 2, 3), R(OpLine3D, 1.006f, 2, -1), R(OpLine3D, 4, 5, 6),
                               R(OpLine3D, 7, 8, 9)}));
    EXPECT_TRUE(ReadDocPoints("1 2\n3 4 5\n", 0.005f).empty());
}

TEST(PointFiles, FiaWordsSetCoordinatesAndMWordsStartNewPaths) {
    EXPECT_TRUE(SameRecs(ReadFiaPoints("X10 Y20 Z-1\nY30\nM05\nX40\n", 0.005f),
                         {R(OpMove, 10, 20), R(OpLine3D, 10, 20, -1), R(OpLine3D, 10, 30, -1),
                          R(OpMove, 40, 30), R(OpLine3D, 40, 30, -1)}));
    // Any other word ends the line's scan; close points are left out; no line loops.
    EXPECT_TRUE(SameRecs(ReadFiaPoints("X1 Y1\nX1.003 G01 X50\nN10 X60\nX2 Q Y9\n", 0.005f),
                         {R(OpMove, 1, 1), R(OpLine3D, 1, 1), R(OpLine3D, 2, 1)}));
    EXPECT_TRUE(ReadFiaPoints("M30\nG0 X1\n", 0.005f).empty());
}

class MastercamCommands : public MenuClicks<ImportTest> {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        lastX_ = Cursor.MouseX = 400;
        lastY_ = Cursor.MouseY = 300;
    }
    bool RunMenu() {
        Program.CurrentCommand = 3019;
        const bool handled = DispatchFileCommand(3019, CurrentLayerFileName().view(), false);
        EXPECT_TRUE(Host().ScriptDone());
        return handled;
    }
};

TEST_F(MastercamCommands, ExportAndImportAProgramThroughTheDispatcher) {
    WriteRecords(kVekAR1,
                 {R(OpTool7, 0.5f, 2, 0), R(OpMove, 10, 10), R(OpLine, 30, 10), R(OpLine, 30, 30)});
    // The file name, then the end position dialog: its three values as they are.
    Type("PROG"), Enter();
    Host().ScriptWait(40);
    Enter(), Enter(), Enter();
    Program.CurrentCommand = 3125;
    ASSERT_TRUE(DispatchFileCommand(3125, kVekAR1, false));
    const auto settings = ReadGroup<TNcOutputSettings>();
    const auto lines = Lines(ReadFile("PROG.NCI"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "1003");
    EXPECT_EQ(lines.back(), FormatNciNumber(settings.ParkX) + " " +
                                FormatNciNumber(settings.ParkY) + " " +
                                FormatNciNumber(settings.RetractHeight));

    // The 2D form into a layer that holds a line: one undo step takes it back.
    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, 0, -5)};
    PutLayer(0, before);
    Cursor.MouseX = static_cast<int16_t>(lastX_);
    Cursor.MouseY = static_cast<int16_t>(lastY_);
    ClickEntry(2);
    Type("PROG.NCI"), Enter();
    ASSERT_TRUE(RunMenu());
    EXPECT_TRUE(SameRecs(ReadRecords(Layer(0)), {before[0], before[1], R(OpMove, 10, 10),
                                                 R(OpLine, 30, 10), R(OpLine, 30, 30)}));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

TEST_F(MastercamCommands, TheEndPositionDialogCancelsAndArcsAreFittedWhenAsked) {
    // A circle of 72 lines around (0, 0), radius 20.
    std::vector<TVectorRecord> circle = {R(OpTool7, 1, 0.5f, 1), R(OpMove, 20, 0)};
    for (int i = 1; i <= 72; ++i) {
        const double a = i * 2 * kPi / 72;
        circle.push_back(
            R(OpLine, static_cast<float>(20 * std::cos(a)), static_cast<float>(20 * std::sin(a))));
    }
    WriteRecords("CIRCLE.TMP", circle);
    // Cancelled at the end position: no program.
    Type("NONE"), Enter();
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Program.CurrentCommand = 3125;
    ASSERT_TRUE(DispatchFileCommand(3125, "CIRCLE.TMP", false));
    EXPECT_FALSE(Exists("NONE.NCI"));

    // With an arc tolerance the lines become the program's arcs around the centre.
    auto general = ReadGroup<TGeneralSettings>();
    general.ArcTolerance = 0.1f;
    WriteGroup(general);
    Type("ARCS"), Enter();
    Host().ScriptWait(40);
    Enter(), Enter(), Enter();
    ASSERT_TRUE(DispatchFileCommand(3125, "CIRCLE.TMP", false));
    const auto lines = Lines(ReadFile("ARCS.NCI"));
    int arcs = 0;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] != "2" && lines[i] != "3") continue;
        ++arcs;
        EXPECT_EQ(lines[i], "3") << "counter-clockwise";
        double v[8] = {};
        ASSERT_EQ(std::sscanf(lines[i + 1].c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1],
                              &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]),
                  8);
        EXPECT_NEAR(std::hypot(v[4], v[5]), 0, 0.05) << "the centre";
        EXPECT_NEAR(std::hypot(v[2], v[3]), 20, 0.05) << "the end on the circle";
        EXPECT_NEAR(v[6], -0.5, 1e-6) << "at the depth";
    }
    EXPECT_GT(arcs, 0);
    // Read back, the circle is whole again, within the arc tolerance.
    const auto back = ReadNciText(ReadFile("ARCS.NCI"), Nci2D, TNciUi{}).Records;
    for (size_t i = 1; i < back.size(); ++i) {
        if (back[i].Op == OpLine) {
            EXPECT_NEAR(std::hypot(+back[i].X, +back[i].Y), 20, 0.1) << i;
        }
    }
}

TEST_F(MastercamCommands, PointFilesFromTheMenu) {
    PutLayer(0, {});
    WriteFile("PTS.FIA", "X10 Y20 Z-1\r\nY30\r\nM05\r\nX40\r\n");
    ClickEntry(4);
    Type("PTS.FIA"), Enter();
    ASSERT_TRUE(RunMenu());
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u);
    Str255 folder;
    ReadParamGroup(50, &folder, sizeof folder);
    EXPECT_EQ(folder.str(), Program.WorkFolder.str());

    // A file that holds no point says so and adds nothing.
    WriteFile("EMPTY.DOC", "x");
    ClickEntry(3);
    Type("EMPTY.DOC"), Enter();
    Host().ScriptWait(40);
    AnswerBoxes(1);
    ASSERT_TRUE(RunMenu());
    EXPECT_NE(TakeBox().find(ErrorText(42)), std::string::npos);
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 5u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
