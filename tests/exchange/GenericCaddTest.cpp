// Generic CADD macros: the lines the export writes (numbers, line pairs, layer lines), the
// elements the import reads (lines, points, circles and three-point arcs checked as circles),
// the round trip, and both commands through the file dispatcher.
#include "frame/FileDispatcher.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/H_MCR.h"
#include "platform/Geometry.h"
#include "tests/exchange/OutputChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The lines between the header and the closing lines.
std::vector<std::string> Body(const std::vector<TVectorRecord>& records) {
    auto lines = Lines(McrTextOfRecords(records));
    EXPECT_GE(lines.size(), 12u);
    return std::vector<std::string>(lines.begin() + 6, lines.end() - 6);
}

TEST(McrWriter, NumbersDropTheirZerosAndPoint) {
    const std::pair<float, const char*> cases[] = {
        {10.5f, "10.5"},   {10.0f, "10"}, {0.125f, "0.125"}, {0.0f, "0"},
        {-3.25f, "-3.25"}, {-0.0f, "0"},  {0.0004f, "0"},    {1234.5678f, "1234.568"},
        {100.0f, "100"},   {-7.0f, "-7"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatMcrNumber(value), text) << value;
}

TEST(McrWriter, WritesLinePairsLayerLinesAndTheFrame) {
    const auto all = Lines(McrTextOfRecords({R(OpMove, 0, 0), R(OpLine, 10, 0)}));
    const std::vector<std::string> frame = {"UN,M;",     "OD,--,RB,--,MO,OR,--,TS,J,L,!;",
                                            "YC,  0;",   "LC, 15;",
                                            "LT,  0;",   "LW,  0;",
                                            "LI, 0, 0;", "    10, 0;",
                                            "PU;",       "RB,++;",
                                            "OD,++;",    "OR,--;",
                                            "TS,J,L,!;", "UN,M;"};
    EXPECT_EQ(all, frame);

    struct Case {
        std::vector<TVectorRecord> records;
        std::vector<std::string> body;
    };
    const Case cases[] = {
        {{R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 5.5f)},
         {"LI, 0, 0;", "    10, 0;", "LI, 10, 0;", "    10, 5.5;"}},
        // Lines with depth are lines; moves only move; other kinds are left out.
        {{R(OpMove, 1, 2), R(OpLine3D, 3, 4, 1), R(OpArc, 5, 0, 1), R(OpTool7, 1, 1)},
         {"LI, 1, 2;", "    3, 4;"}},
        // Layer markers: a new layer once, kept between 0 and 199.
        {{R(OpLayer, 3), R(OpLayer, 3), R(OpLayer, 250), R(OpLayer, 0), R(OpLayer, -4)},
         {"YC,  3;", "YC,  199;", "YC,  0;"}},
        {{R(OpLayer, 0), R(OpLayer, 2.4f)}, {"YC,  2;"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Body(c.records), c.body);
}

::testing::AssertionResult SameRecsExactZ(const std::vector<TVectorRecord>& got,
                                          const std::vector<TVectorRecord>& want,
                                          double tol = 1e-4) {
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = got[i].Op == want[i].Op && std::fabs(got[i].X - want[i].X) < tol &&
               std::fabs(got[i].Y - want[i].Y) < tol && got[i].Z == want[i].Z;
    if (same) return ::testing::AssertionSuccess();
    auto show = [](const std::vector<TVectorRecord>& v) {
        std::string s;
        for (const auto& r : v)
            s += "{" + std::to_string(r.Op) + ", " + std::to_string(r.X) + ", " +
                 std::to_string(r.Y) + "} ";
        return s;
    };
    return ::testing::AssertionFailure() << "got " << show(got) << "\nwant " << show(want);
}

TEST(McrReader, ReadsLinesAndPointsAndPassesOverTheRest) {
    struct Case {
        const char* text;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        // The first element starts with a move; a line that starts where the last one ended
        // goes on from it.
        {"LI, 0, 0;\r\n    10, 0;\r\nLI, 10, 0;\r\n    10, 5.5;\r\n",
         {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 5.5f)}},
        {"LI,1,1;\n2,2;\nli, 5, 5;\n6, 6;\n",
         {R(OpMove, 1, 1), R(OpLine, 2, 2), R(OpMove, 5, 5), R(OpLine, 6, 6)}},
        // A point is a move and a line to the same place.
        {"PO, 3, 4;\n", {R(OpMove, 3, 4), R(OpLine, 3, 4)}},
        // Layer, colour and the other commands change nothing.
        {"UN,M;\nYC,  7;\nLC, 3;\nLT,  0;\nEP;\nCV,1;\nLI, 0, 0;\n 1, 0;",
         {R(OpMove, 0, 0), R(OpLine, 1, 0)}},
        // Line ends of any kind; the last line counts without one.
        {"LI, 0, 0;\r    1, 1;\n\rPO, 2, 2;",
         {R(OpMove, 0, 0), R(OpLine, 1, 1), R(OpMove, 2, 2), R(OpLine, 2, 2)}},
        // A missing number ends the reading; what came before stays.
        {"PO, 1, 1;\nLI, 5, 5;\n;\nPO, 9, 9;\n", {R(OpMove, 1, 1), R(OpLine, 1, 1)}},
        {"PO, 1, 1;\nYC;\nPO, 9, 9;\n", {R(OpMove, 1, 1), R(OpLine, 1, 1)}},
        {"LI, 1, 1;\n", {}},
        {"PO, 1-2, 3;\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRecsExactZ(ReadMcrText(c.text, 26), c.want)) << c.text;
}

TEST(McrReader, ACircleOfTwoPointsHasItsStepsByTheArcResolution) {
    // With 2 steps per radian: 12 points between the start and the end of the full circle.
    const auto got = ReadMcrText("C2, 0, 0;\n 20, 0;\n", 2);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_TRUE(SameRecsExactZ({got.front()}, {R(OpMove, 20, 0)}));
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_EQ(+got[i].Op, OpLine);
        EXPECT_NEAR(std::hypot(got[i].X - 10.0, +got[i].Y), 10.0, 1e-4) << i;
    }
    // Counter-clockwise, half a radian a step.
    EXPECT_NEAR(std::atan2(+got[1].Y, got[1].X - 10.0), 0.5, 1e-5);
    EXPECT_NEAR(+got.back().X, 20, 1e-4);
    EXPECT_NEAR(+got.back().Y, 0, 1e-4);
    // Short arcs get one middle point: with resolution 0 a circle is its middle and its end.
    EXPECT_TRUE(SameRecsExactZ(ReadMcrText("C2, 0, 0;\n 20, 0;\n", 0),
                               {R(OpMove, 20, 0), R(OpLine, 0, 0), R(OpLine, 20, 0)}));
}

TEST(McrReader, ThreePointArcsPassThroughTheirPointsInTheirTurn) {
    struct Case {
        double p[3][2];
        double cx, cy, r;
        bool counterClockwise;
    };
    const Case cases[] = {
        {{{10, 0}, {0, 10}, {-10, 0}}, 0, 0, 10, true},
        {{{-10, 0}, {0, 10}, {10, 0}}, 0, 0, 10, false},
        {{{5, 3}, {3, 5}, {1, 3}}, 3, 3, 2, true},
        {{{0, -25}, {25, 0}, {0, 25}}, 0, 0, 25, true},
        // Three quarters: through the far side.
        {{{100, 50}, {50, 100}, {50, 0}}, 50, 50, 50, true},
    };
    for (const Case& c : cases) {
        char text[200];
        std::snprintf(text, sizeof text, "A3, %g, %g;\n%g, %g;\n%g, %g;\n", c.p[0][0], c.p[0][1],
                      c.p[1][0], c.p[1][1], c.p[2][0], c.p[2][1]);
        SCOPED_TRACE(text);
        const auto got = ReadMcrText(text, 26);
        ASSERT_GE(got.size(), 3u);
        EXPECT_TRUE(
            SameRecsExactZ({got.front()}, {R(OpMove, float(c.p[0][0]), float(c.p[0][1]))}, 2e-3))
            << "from P1 (raised by 0.001 when P2 or P3 lies level with it)";
        double passP2 = 1e9, turned = 0;
        for (size_t i = 1; i < got.size(); ++i) {
            EXPECT_EQ(+got[i].Op, OpLine);
            EXPECT_NEAR(std::hypot(got[i].X - c.cx, got[i].Y - c.cy), c.r, 1e-3) << i;
            passP2 = std::min(passP2, std::hypot(got[i].X - c.p[1][0], got[i].Y - c.p[1][1]));
            const double a0 = std::atan2(got[i - 1].Y - c.cy, got[i - 1].X - c.cx);
            const double a1 = std::atan2(got[i].Y - c.cy, got[i].X - c.cx);
            turned += std::remainder(a1 - a0, 2 * M_PI);
        }
        EXPECT_NEAR(+got.back().X, c.p[2][0], 1e-3);
        EXPECT_NEAR(+got.back().Y, c.p[2][1], 1e-3);
        EXPECT_LT(passP2, c.r * 0.2) << "the arc goes by P2";
        EXPECT_EQ(turned > 0, c.counterClockwise) << turned;
    }
}

TEST(McrReader, CollinearArcPointsWriteNothingUnlessTheyLieOnAHorizontal) {
    EXPECT_TRUE(SameRecsExactZ(
        ReadMcrText("LI, 0, 0;\n7, 7;\nA3, 0, 0;\n1, 3;\n2, 6;\nLI, 7, 7;\n8, 8;\n", 26),
        {R(OpMove, 0, 0), R(OpLine, 7, 7), R(OpLine, 8, 8)}))
        << "nothing, and the last point stays";
    // On one horizontal line: P1 raised by 0.001 makes a very flat arc from P1 to P3.
    const auto flat = ReadMcrText("A3, 0, 0;\n5, 0;\n10, 0;\n", 26);
    ASSERT_GE(flat.size(), 3u);
    EXPECT_NEAR(+flat.front().X, 0, 1e-6);
    EXPECT_NEAR(+flat.front().Y, 0.001, 1e-6);
    EXPECT_NEAR(+flat.back().X, 10, 1e-3);
    EXPECT_NEAR(+flat.back().Y, 0, 1e-3);
    for (const TVectorRecord& r : flat) EXPECT_NEAR(+r.Y, 0, 0.002);
}

TEST(McrRoundTrip, LinesComeBackAsTheyWere) {
    const std::vector<TVectorRecord> drawing = {
        R(OpMove, 0, 0),        R(OpLine, 10, 0),     R(OpLine, 10, 5.5f),   R(OpLine, 0, 0),
        R(OpMove, 20.125f, -3), R(OpLine, 30, -3.5f), R(OpLine, 20.125f, -3)};
    EXPECT_TRUE(SameRecsExactZ(ReadMcrText(McrTextOfRecords(drawing), 26), drawing));
}

class GenericCaddCommands : public ImportTest {};

TEST_F(GenericCaddCommands, ExportAndImportThroughTheDispatcher) {
    const std::vector<TVectorRecord> drawing = {R(OpMove, 0, 0),     R(OpLine, 10, 0),
                                                R(OpLine, 10, 5.5f), R(OpLayer, 4),
                                                R(OpMove, 2, 2),     R(OpLine, 3, 3)};
    WriteRecords("PATH.TMP", drawing);
    Host().ScriptWait(20);
    Host().ScriptText("DRAWING");
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Program.CurrentCommand = 3124;
    ASSERT_TRUE(DispatchFileCommand(3124, "PATH.TMP", false));
    EXPECT_EQ(ReadFile("DRAWING.MCR"), McrTextOfRecords(drawing));

    // Every element goes into the target layer, whatever the file's layer lines say; the
    // layer's line before it stays, and the first element starts with its own move.
    const std::vector<TVectorRecord> before = {R(OpMove, -5, -5), R(OpLine, 0, 0)};
    PutLayer(0, before);
    PutLayer(1, {});
    ASSERT_TRUE(RunImport(3017, "DRAWING.MCR"));
    std::vector<TVectorRecord> want = before;
    for (const TVectorRecord& r : drawing)
        if (r.Op != OpLayer) want.push_back(r);
    EXPECT_TRUE(SameRecsExactZ(ReadRecords(Layer(0)), want));
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
