// Kuhlmann SOR programs: the numbers, the lines of the 2D and 3D forms, the round trip through
// the interpreter, the import into the layers (layer changes, unknown words, errors) and both
// commands through the file dispatcher, with undo.
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/MenuClickFixture.h"
#include "tests/support/Paths.h"

#include "exchange/KSOR.h"
#include "exchange/ShapeMacro.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "state/ExportSettings.h"
#include "state/GeneralSettings.h"
#include "state/WorkFiles.h"
#include "tests/exchange/OutputChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(SorNumbers, ThreeDecimalsWithoutTrailingZeros) {
    const std::pair<double, const char*> numbers[] = {
        {1.5, "1.5"},        {2, "2"},   {-0.125, "-0.125"},     {0.0004, "0"}, {-0.0004, "0"},
        {12.3456, "12.346"}, {-7, "-7"}, {9999.999, "9999.999"}, {100, "100"},
    };
    for (const auto& [v, text] : numbers) EXPECT_EQ(FormatSorNumber(v), text) << v;
    EXPECT_EQ(FormatSorAngle(360), "0");
    EXPECT_EQ(FormatSorAngle(359.9999), "0");
    EXPECT_EQ(FormatSorAngle(90), "90");
    EXPECT_EQ(FormatSorAngle(-45.5), "-45.5");
}

TEST(SorWriter, TheTwoDimensionalForm) {
    struct Case {
        std::vector<TVectorRecord> records;
        TSorOptions options;
        std::vector<std::string> body; // between "PR MAIN" (and "RE") and ("RA" and) "END"
    };
    TSorOptions plain;
    plain.ReRa = false;
    plain.ZFactor = 0;
    TSorOptions tools = plain;
    tools.ZFactor = 1;
    const Case cases[] = {
        // A move and a zero-length line are a point; with more lines after, a move.
        {{R(OpMove, 1, 2), R(OpLine, 1, 2)}, plain, {"PIK 1 2"}},
        {{R(OpMove, 1, 2), R(OpLine, 1, 2), R(OpLine, 5, 2)}, plain, {"M 1 2", "D 5 2"}},
        // Lines shorter than 0.002 mm go into the next line.
        {{R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpLine, 5.001f, 0), R(OpLine, 6, 0)},
         plain,
         {"M 0 0", "D 5 0", "D 6 0"}},
        // Coordinates are rounded to 0.001 mm.
        {{R(OpMove, 0.12345f, -1.5f), R(OpLine, 10.0004f, 3)}, plain, {"M 0.123 -1.5", "D 10 3"}},
        // Arcs: a start angle of a full turn is 0; a radius above 9999.999 is cut; the move
        // comes first. An arc without sweep writes nothing.
        {{R(OpMove, 0, 0), R(OpArc, 12000, 2 * kPiF, kPiF / 2), R(OpArc, 5, 0, 0.0001f)},
         plain,
         {"M 0 0", "OB 0 90 9999.999"}},
        // The line after an arc starts from the arc's end.
        {{R(OpMove, 10, 0), R(OpArc, 10, 0, kPiF), R(OpLine, -10, 0.001f), R(OpLine, -10, 5)},
         plain,
         {"M 10 0", "OB 0 180 10", "D -10 5"}},
        // Layer markers are tool changes only with a Z factor: layer n is tool n + 1, once.
        {{R(OpLayer, 0), R(OpMove, 0, 0), R(OpLine, 1, 0)}, plain, {"M 0 0", "D 1 0"}},
        {{R(OpLayer, 0), R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpLayer, 0), R(OpLayer, 2)},
         tools,
         {"WZ 1", "M 0 0", "D 1 0", "WZ 3"}},
    };
    for (const Case& c : cases) {
        const auto lines = Lines(SorTextOfRecords(c.records, c.options));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "PR MAIN");
        EXPECT_EQ(lines.back(), "END");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.body)
            << c.body.front();
    }
    // RE and RA frame the program when the option is on.
    TSorOptions reRa = plain;
    reRa.ReRa = true;
    EXPECT_EQ(SorTextOfRecords({R(OpMove, 1, 1), R(OpLine, 2, 2)}, reRa),
              "PR MAIN\r\nRE\r\nM 1 1\r\nD 2 2\r\nRA\r\nEND\r\n");
}

TEST(SorWriter, TheThreeDimensionalForm) {
    TSorOptions o;
    o.ReRa = false;
    o.ThreeD = true;
    o.ZFactor = 1;
    // A tool of depth 1 and offset 0.5: down at each path start, up before each later move and
    // at the end; no retract before the first move after a tool change.
    const std::vector<TVectorRecord> paths = {
        R(OpTool7, 2, 1, 0.5f), R(OpTool8, 10000, 0, 2), R(OpMove, 0, 0),     R(OpLine, 10, 0),
        R(OpMove, 20, 0),       R(OpLine, 30, 0),        R(OpTool8, 1, 0, 2), R(OpTool8, 1, 0, 0),
        R(OpMove, 5, 5),        R(OpLine, 6, 5)};
    EXPECT_EQ(
        Lines(SorTextOfRecords(paths, o)),
        (std::vector<std::string>{"PR MAIN", "WZ 2", "M 0 0", "D3A 0 0 1.5", "D 10 0", "D3A 10 0 0",
                                  "M 20 0", "D3A 20 0 1.5", "D 30 0", "D3A 30 0 0", "WZ 1", "M 5 5",
                                  "D3A 5 5 1.5", "D 6 5", "D3A 6 5 0", "END"}));
    // Lines with Z: a new depth goes down there; the factor -1 turns the depth over.
    o.ZFactor = -1;
    EXPECT_EQ(Lines(SorTextOfRecords({R(OpMove, 0, 0), R(OpLine3D, 5, 0, -2), R(OpLine3D, 7, 0, -2),
                                      R(OpLine3D, 9, 0, -1)},
                                     o)),
              (std::vector<std::string>{"PR MAIN", "M 0 0", "D3A 5 0 2", "D 7 0", "D3A 9 0 1",
                                        "D3A 9 0 0", "END"}));
    // With the factor 0 the 3D file is written in the 2D form.
    o.ZFactor = 0;
    EXPECT_EQ(
        Lines(SorTextOfRecords({R(OpTool8, 1, 0, 3), R(OpMove, 0, 0), R(OpLine3D, 5, 0, -2)}, o)),
        (std::vector<std::string>{"PR MAIN", "M 0 0", "D 5 0", "END"}));
}

TEST(SorWriter, WhatIsWrittenIsWhatTheInterpreterDraws) {
    std::vector<TVectorRecord> paths = {R(OpMove, 0, 0),   R(OpLine, 10, 0),     R(OpLine, 10, 10),
                                        R(OpMove, 20, 5),  R(OpArc, 5, 0, kPiF), R(OpLine, 20, 20),
                                        R(OpMove, 30, 30), R(OpLine, 30, 30)};
    TSorOptions o;
    const TShapeMacroRun run = RunShapeMacroText(SorTextOfRecords(paths, o), 26);
    ASSERT_EQ(run.Error, MacroOk);
    ASSERT_GE(run.Records.size(), 10u);
    const auto& v = run.Records;
    auto at = [](const TVectorRecord& r, uint8_t op, double x, double y) {
        return r.Op == op && std::fabs(r.X - x) < 1e-3 && std::fabs(r.Y - y) < 1e-3;
    };
    EXPECT_TRUE(at(v[0], OpMove, 0, 0) && at(v[1], OpLine, 10, 0) && at(v[2], OpLine, 10, 10));
    EXPECT_TRUE(at(v[3], OpMove, 20, 5));
    // The half circle around (15, 5) to (10, 5), then the line.
    size_t i = 4;
    for (; i < v.size() && !at(v[i], OpLine, 20, 20); ++i)
        EXPECT_NEAR(std::hypot(v[i].X - 15, v[i].Y - 5), 5, 2e-3) << i;
    ASSERT_LT(i, v.size());
    EXPECT_TRUE(at(v[i - 1], OpLine, 10, 5));
    EXPECT_TRUE(at(v[i + 1], OpMove, 30, 30) && at(v[i + 2], OpLine, 30, 30));
    EXPECT_EQ(i + 3, v.size());
}

TEST(SorFixture, TheHandMadeProgramDrawsItsPlate) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/exchange/fixtures/plate.sor",
                     std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const TShapeMacroRun run = RunShapeMacroText(text, 26);
    ASSERT_EQ(run.Error, MacroOk);
    EXPECT_EQ(run.Unrecognised, "");
    const auto& v = run.Records;
    auto find = [&](uint8_t op, float x, float y, size_t from = 0) {
        for (size_t i = from; i < v.size(); ++i)
            if (v[i].Op == op && std::fabs(v[i].X - x) < 1e-3 && std::fabs(v[i].Y - y) < 1e-3)
                return i;
        return v.size();
    };
    // The frame with its rounded corner at (40, 0): the fillet around (37, 3).
    const size_t t1 = find(OpLine, 37, 0), t2 = find(OpLine, 40, 30);
    ASSERT_LT(t1, t2);
    ASSERT_LT(t2, v.size());
    for (size_t i = t1 + 1; i < t2; ++i) EXPECT_NEAR(std::hypot(v[i].X - 37, v[i].Y - 3), 3, 1e-3);
    // Four ticks from (20, 15), each turned 90 degrees further and mirrored: a square.
    size_t at = find(OpMove, 20, 15);
    for (const auto& [x, y] :
         {std::pair{15.0f, 15.0f}, {15.0f, 20.0f}, {20.0f, 20.0f}, {20.0f, 15.0f}}) {
        at = find(OpLine, x, y, at);
        EXPECT_LT(at, v.size()) << x << " " << y;
    }
    // The circle of radius 4 around (30, 15) starts at its right.
    const size_t ring = find(OpMove, 34, 15);
    ASSERT_LT(ring, v.size());
    EXPECT_NEAR(std::hypot(v[ring + 5].X - 30, v[ring + 5].Y - 15), 4, 1e-3);
    // The point, the tool change and the 3D line at its depth.
    EXPECT_LT(find(OpLine, 35, 5), v.size());
    const size_t marker = find(OpLayer, 2, 0);
    ASSERT_LT(marker + 1, v.size());
    EXPECT_TRUE(v[marker + 1].Op == OpLine3D && v[marker + 1].Z == -0.2f);
}

class SorCommands : public MenuClicks<ImportTest> {};

TEST_F(SorCommands, ImportAppendsToTheLayersAndIsOneUndoStep) {
    LayerFiles.HighestLayer = 3;
    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, 0, -5)};
    PutLayer(0, before);
    PutLayer(3, before);
    // Layer 3 is the top layer: it is reached; layer 5 wraps to 1.
    WriteFile("PLATE.SOR", "PR SIDE\r\nD 4 0\r\nEND\r\nPR MAIN\r\nM 1 1\r\nCALL SIDE 1 1 0 90 X 1"
                           "\r\nWZ 3\r\nPIK 7 7\r\nWZ 5\r\nRQ 0 0 2 2\r\nEND\r\n");
    ASSERT_TRUE(RunImport(3022, "PLATE.SOR"));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {before[0], before[1], R(OpMove, 1, 1),
                                                    R(OpLine, -3, 1), R(OpLine, -3, 5)}));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(3)),
                            {before[0], before[1], R(OpMove, 7, 7), R(OpLine, 7, 7)}));
    EXPECT_TRUE(
        SameRecords(ReadRecords(Layer(1)), {R(OpMove, 0, 0), R(OpLine, 2, 0), R(OpLine, 2, 2),
                                            R(OpLine, 0, 2), R(OpLine, 0, 0)}));
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(3)), before));
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
}

TEST_F(SorCommands, ErrorsAreShownAndNothingIsAppended) {
    struct Case {
        const char* text;
        const char* box; // "" when no box
    };
    const Case cases[] = {
        {"PR main\r\nD 1 1\r\nEND\r\n", "Schl\x81sselwort MAIN nicht gefunden"},
        {"PR MAIN\r\nD 1\r\nEND\r\n", "keine Zahl"},
        {"PR MAIN\r\nM 0 0\r\nD 10 0\r\nR 20\r\nD 10 10\r\nEND\r\n", "Verrundungsfehler"},
    };
    for (const Case& c : cases) {
        WriteFile("BAD.SOR", c.text);
        ASSERT_TRUE(RunImport(3022, "BAD.SOR", 1));
        EXPECT_EQ(TakeBox(), c.box);
        EXPECT_TRUE(ReadRecords(Layer(0)).empty()) << c.text;
    }
    // A file that cannot be read is an error, not an empty success.
    std::string words;
    EXPECT_EQ(RunShapeMacro("MISSING.SOR", "OUT.TMP", 255, words), MacroUnreadable);
    EXPECT_FALSE(Exists("OUT.TMP"));
    AnswerBoxes(1);
    RunSorImport("MISSING.SOR", CurrentLayerFileName().view());
    EXPECT_EQ(TakeBox(), GetText(5200, -39).str());
    // Unknown words do not stop the import.
    WriteFile("WORDS.SOR", "PR MAIN\r\nFOO\r\nD 1 1\r\nEND\r\n");
    ASSERT_TRUE(RunImport(3022, "WORDS.SOR"));
    EXPECT_EQ(TakeBox(), "");
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), {R(OpLine, 1, 1)}));
}

TEST_F(SorCommands, ExportAsksTheOptionsAndWritesTheProgram) {
    auto general = ReadGroup<TGeneralSettings>();
    general.ArcTolerance = 0;
    WriteGroup(general);
    Str255 folder = Program.WorkFolder;
    WriteParamGroup(11, &folder, sizeof folder);
    WriteRecords(kVekAR1, {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10)});
    EXPECT_FALSE(PathFileHas3DData(kVekAR1));
    // The 2D dialog: RE/RA (yes) and the Z factor, both taken as they are.
    Type("FLAT"), Enter();
    Host().ScriptWait(40);
    Enter(), Enter();
    Program.CurrentCommand = 3118;
    ASSERT_TRUE(DispatchFileCommand(3118, kVekAR1, false));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(ReadFile("FLAT.SOR"), "PR MAIN\r\nRE\r\nM 0 0\r\nD 10 0\r\nD 10 10\r\nRA\r\nEND\r\n");

    // A path file with tools is 3D: one item, the Z factor; the answer is stored.
    WriteRecords(kVekAR1,
                 {R(OpTool7, 1, 2, 0), R(OpTool8, 1, 0, 4), R(OpMove, 0, 0), R(OpLine, 10, 0)});
    EXPECT_TRUE(PathFileHas3DData(kVekAR1));
    Type("DEEP"), Enter();
    Host().ScriptWait(40);
    Enter();
    ASSERT_TRUE(DispatchFileCommand(3118, kVekAR1, false));
    EXPECT_TRUE(Host().ScriptDone());
    const auto lines = Lines(ReadFile("DEEP.SOR"));
    const int16_t factor = ReadGroup<TOutputSettings>().SorZFactor;
    if (factor != 0) {
        EXPECT_EQ(lines, (std::vector<std::string>{"PR MAIN", "WZ 4", "M 0 0",
                                                   "D3A 0 0 " + FormatSorNumber(2.0 * factor),
                                                   "D 10 0", "D3A 10 0 0", "END"}));
    } else {
        EXPECT_EQ(lines, (std::vector<std::string>{"PR MAIN", "M 0 0", "D 10 0", "END"}));
    }
    // Cancelled in the file dialog or with nothing to write: no file.
    Host().ScriptKey(Key(host::VkEscape, 1));
    ASSERT_TRUE(DispatchFileCommand(3118, kVekAR1, false));
    WriteRecords("EMPTY.TMP", std::vector<TVectorRecord>{});
    ASSERT_TRUE(DispatchFileCommand(3118, "EMPTY.TMP", false));
    EXPECT_TRUE(Host().ScriptDone());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
