// The DATRON macro export: its numbers, the moves, circles, tool changes, feeds and speeds of
// the examples line for line, the start and end moves of each mode, the header, the cut paths
// read back from the moves, and the command with its settings dialog.
#include "frame/FileDispatcher.h"
#include "tests/support/PathRecords.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/ADATRON.h"
#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/GeneralSettings.h"
#include "state/HpglSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A tool block head for tool number n with cutting depth fet, offset off and speed.
std::vector<TVectorRecord> Block(uint16_t n, float fet, float off, float speed, float tip = 0.1f) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Name = std::string_view("V-CUTTER");
    // The expected lines below rest on these values: VXY 2 and EVZ 0.3 come back in "Vorschub 2,
    // 0.3, 2, 2;", a speed of 18000 as 18 in the Drehzahl line, and a tip of 0.1 doubled, as
    // "Fdurch 0.2".
    t.FEt = fet, t.Off = off, t.Spd = speed, t.WSt = n, t.FrS = tip, t.VXY = 2, t.EVZ = 0.3f;
    TToolBlock b{};
    FillToolBlock(n, t, b, 0);
    // Only the first kToolBlockHead records are handed out, so a test appends its own moves and,
    // where it wants the block closed, an OpToolEnd.
    return {b.Rec, b.Rec + kToolBlockHead};
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // After the loop the index stands just past the last CR LF. Text left over behind it would be
    // missing from the result, so this check is what reports it; empty text gives no lines and
    // passes.
    EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
    return lines;
}

class Datron : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        // The group is read, changed in one field and written back, so the other general settings
        // keep what the parameter file gave them.
        auto g = ReadGroup<TGeneralSettings>();
        g.ArcTolerance = 0; // the paths as they stand
        WriteGroup(g);
    }
    // The macro written from the records; the header (up to the "wdef" line) is kept apart.
    std::vector<std::string> Body(const std::vector<TVectorRecord>& records,
                                  std::optional<TVectorRecord> start = std::nullopt,
                                  bool toolNumbers = true,
                                  std::optional<TVectorRecord> end = std::nullopt) {
        WriteRecords("PATHS.TMP", records);
        EXPECT_TRUE(WriteDatron(Path("PATHS.TMP").string(), Path("OUT.MCR").string(), start,
                                toolNumbers, end));
        std::vector<std::string> lines = SplitLines(ReadFile("OUT.MCR"));
        // Some tests call Body several times; without the clearing, the header lines of the
        // earlier runs would pile up in front.
        header.clear();
        size_t i = 0;
        while (i < lines.size() && lines[i].rfind("wdef ", 0) != 0) header.push_back(lines[i++]);
        // The wdef line itself still belongs to the header. When there is none, the loop has
        // already moved every line there, the index is at the end, and the body comes back empty.
        if (i < lines.size()) header.push_back(lines[i++]);
        return {lines.begin() + static_cast<long>(i), lines.end()};
    }
    // Holds the header of the latest Body call only; a test that wants to look at it does so
    // before it calls Body again.
    std::vector<std::string> header;
};

TEST(DatronNumbers, FourDecimalsAtMostWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"},      {10, "10"},      {0.00004, "0"}, {-0.00004, "0"},
        {1.23456, "1.2346"}, {-3.10, "-3.1"}, {-1, "-1"},     {9999.999, "9999.999"},
    };
    // Rounding comes before trimming: 1.23456 becomes 1.2346, and -0.00004 becomes "0" without a
    // minus sign. Zeros are trimmed behind the decimal point only, so 10 stays "10".
    for (const auto& [value, text] : cases) EXPECT_EQ(DatronNumber(value), text) << value;
}

TEST_F(Datron, AToolChangeSpeedRapidPlungeAndCutAsTheExampleSays) {
    const auto body = Body(
        Join({Block(3, 1, 0.5f, 18000), {R(OpMove, 10, 10), R(OpLine, 20, 10), R(OpToolEnd)}}));
    // After the tool, tip and speed lines comes a rapid move (Axyz 1) to 10,10 at the offset 0.5,
    // then the feeds, the plunge (Axyz 0) to -1 for the cutting depth 1, and the cut to X 20 at
    // that depth. The lift goes to 15, and Park stands there because no end record was given.
    const std::vector<std::string> want = {
        "Werkzeug 3, 0, 0, 1;",  "Fdurch 0.2, 0.2, 1;",    "Drehzahl 3, 18, 0, 0;",
        "Axyz 1,10,10,0.5,0,0;", "Vorschub 2, 0.3, 2, 2;", "Axyz 0,10,10,-1,0,0;",
        "Axyz 0,20,10,-1,0,0;",  "Axyz 1,20,10,15,0,0;",   "Park",
        ";!Programmende!",
    };
    EXPECT_EQ(body, want);
}

TEST_F(Datron, CirclesTurnEitherWayAndTheClosingLineIsLeftOut) {
    struct Case {
        float sweep;
        const char* circle;
        bool closingLineWritten;
    };
    // The first number is the diameter, 10 for the radius 5, and the sixth the sweep in degrees. A
    // clockwise arc from angle 0 has -360 as its fourth number instead of 0.
    const Case cases[] = {
        {kPiF / 2, "Kreis 10,0,0,0,0,90,0,0,2,1,0;", false},
        {-kPiF / 2, "Kreis 10,0,0,-360,0,-90,0,0,2,1,0;", false},
        {kPiF, "Kreis 10,0,0,0,0,180,0,0,2,1,0;", true}, // the line goes elsewhere: written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.circle);
        // From (5, 0) round the centre (0, 0), then a line to the quarter's end.
        const float endY = c.sweep > 0 ? 5.0f : -5.0f;
        const auto body =
            Body(Join({Block(1, 1, 0.5f, 18000),
                       {R(OpMove, 5, 0), R(OpArc, 5, 0, c.sweep), R(OpLine, 0, endY)}}));
        // The checks below index up to body[7], so a shorter result has to stop the test here.
        ASSERT_GE(body.size(), 8u);
        EXPECT_EQ(body[5], "Axyz 0,5,0,-1,0,0;") << "plunged at the arc's start";
        EXPECT_EQ(body[6], c.circle);
        const std::string closing = "Axyz 0,0," + DatronNumber(endY) + ",-1,0,0;";
        // Comparing two truth values checks both directions: the line must be there for the half
        // turn and must be absent for the quarters, where body[7] is already the lift.
        EXPECT_EQ(body[7] == closing, c.closingLineWritten) << body[7];
        // The lift at the end goes up where the arc (and the line) ended.
        EXPECT_EQ(body[body.size() - 3], "Axyz 1,0," + DatronNumber(endY) + ",15,0,0;");
    }
}

TEST_F(Datron, StartAndEndMovesOfEachMode) {
    const auto records = Join({Block(1, 1, 0.5f, 18000), {R(OpMove, 10, 10), R(OpLine, 20, 10)}});
    struct Case {
        std::optional<TVectorRecord> start, end;
        std::vector<std::string> first, last;
    };
    const TVectorRecord atStart = R(OpMove, 1, 2, 15), atData = R(OpMove, 10, 10, 15);
    // With -9999.999 as X and Y the end has no place to travel to: the expected result is just the
    // lift over the last point, 20,10, with neither a second move nor Park.
    const TVectorRecord atEnd = R(OpMove, 100, 50, 20),
                        liftOnly = R(OpMove, -9999.999f, -9999.999f, 20);
    const Case cases[] = {
        // The start move goes to the start height above the surface.
        {atStart,
         atEnd,
         {"Axyz 1,1,2,15,0,0;", "Werkzeug 1, 0, 0, 1;"},
         {"Axyz 1,20,10,15,0,0;", "Axyz 1,100,50,15,0,0;", ";!Programmende!"}},
        {atData,
         liftOnly,
         {"Axyz 1,10,10,15,0,0;", "Werkzeug 1, 0, 0, 1;"},
         {"Axyz 0,20,10,-1,0,0;", "Axyz 1,20,10,15,0,0;", ";!Programmende!"}},
        {std::nullopt,
         std::nullopt,
         {"Werkzeug 1, 0, 0, 1;"},
         {"Axyz 1,20,10,15,0,0;", "Park", ";!Programmende!"}},
    };
    for (const Case& c : cases) {
        const auto body = Body(records, c.start, true, c.end);
        // The slices below step forward from the start and back from the end; with fewer lines
        // they would leave the vector.
        ASSERT_GE(body.size(), c.first.size() + c.last.size());
        EXPECT_EQ(std::vector<std::string>(body.begin(),
                                           body.begin() + static_cast<long>(c.first.size())),
                  c.first);
        EXPECT_EQ(
            std::vector<std::string>(body.end() - static_cast<long>(c.last.size()), body.end()),
            c.last);
    }
    // The end height is that of the settings: the lifts of the end say 15 (the factory value)
    // whatever Z the end record carries.
    THpglSettings s{};
    ReadHpglSettings(s);
    // This element is the height of the lifts: the last one changes from 15 to 7.5 with it.
    s.Datron832[2] = 7.5f;
    WriteHpglSettings(s);
    // Third from the end, since Park and the end line follow the lift when no end record is given.
    EXPECT_EQ(Body(records).end()[-3], "Axyz 1,20,10,7.5,0,0;");
}

TEST_F(Datron, ToolNumbersSwitchedOffAndARepeatedSpeedWrittenOnce) {
    // Tools 4 and 6 share the speed 18000 and differ in their tips, 0.1 and 0.25; tool 7 has a new
    // speed and the first tip again. So repeated speeds and repeated tips can be told apart.
    const auto records = Join({Block(4, 1, 0.5f, 18000),
                               {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpToolEnd)},
                               Block(6, 2, 0.5f, 18000, 0.25f),
                               {R(OpMove, 0, 5), R(OpLine, 5, 5), R(OpToolEnd)},
                               Block(7, 2, 0.5f, 24000),
                               {R(OpMove, 0, 9), R(OpLine, 5, 9), R(OpToolEnd)}});
    for (bool numbers : {true, false}) {
        SCOPED_TRACE(numbers);
        const auto body = Body(records, std::nullopt, numbers);
        std::vector<std::string> changes, speeds, fdurch;
        for (const std::string& l : body) {
            if (l.rfind("Werkzeug ", 0) == 0) changes.push_back(l);
            if (l.rfind("Drehzahl ", 0) == 0) speeds.push_back(l);
            if (l.rfind("Fdurch ", 0) == 0) fdurch.push_back(l);
        }
        // Switching the numbers off does not drop the change lines: there are still three, each
        // with tool 0.
        if (numbers)
            EXPECT_EQ(changes,
                      (std::vector<std::string>{"Werkzeug 4, 0, 0, 1;", "Werkzeug 6, 0, 0, 1;",
                                                "Werkzeug 7, 0, 0, 1;"}));
        else
            EXPECT_EQ(changes, std::vector<std::string>(3, "Werkzeug 0, 0, 0, 1;"));
        EXPECT_EQ(speeds,
                  (std::vector<std::string>{"Drehzahl 3, 18, 0, 0;", "Drehzahl 3, 24, 0, 0;"}));
        // Unlike the speed, this line comes with every tool, even where a value returns: tips of
        // 0.1, 0.25 and 0.1 give 0.2, 0.5 and 0.2.
        EXPECT_EQ(fdurch, (std::vector<std::string>{"Fdurch 0.2, 0.2, 1;", "Fdurch 0.5, 0.2, 1;",
                                                    "Fdurch 0.2, 0.2, 1;"}));
    }
}

TEST_F(Datron, TheHeaderListsTheToolsAndTheWorkpiece) {
    Body(Join({Block(2, 3, 0.5f, 18000), {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpToolEnd)}}));
    // One title line, five fixed lines, one line for the single tool, a blank one and wdef make
    // nine; each further tool would shift the indices below.
    ASSERT_EQ(header.size(), 9u);
    EXPECT_EQ(header[0].rfind("!Vumo ", 0), 0u);
    EXPECT_EQ(header[0].back(), '!');
    // The literal is split after \xe4 because a hex escape takes in every hex digit that follows,
    // and the c of "che" is one.
    const std::vector<std::string> fixed = {"!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xe4"
                                            "che!",
                                            " ", "_sprache 0;", "Dimension 1;", " "};
    EXPECT_EQ(std::vector<std::string>(header.begin() + 1, header.begin() + 6), fixed);
    EXPECT_EQ(header[6].rfind(";!(T2 FrS=0.100", 0), 0u) << header[6];
    EXPECT_NE(header[6].find(" FEt= 3.000  V-CUTTER)!"), std::string::npos) << header[6];
    EXPECT_EQ(header[7], " ");
    // The work area, as high as the deepest tool plus a hundredth.
    const TAreaRect& a = Params.WorkArea;
    // The height 3.03 is the depth 3 times 1.01: the hundredth is a share of the depth, not 0.01
    // mm.
    EXPECT_EQ(header[8], "wdef " + DatronNumber(double(a.upperRight.X) - a.lowerLeft.X) + ", " +
                             DatronNumber(double(a.upperRight.Y) - a.lowerLeft.Y) + ", 3.03, " +
                             DatronNumber(a.lowerLeft.X) + ", " + DatronNumber(a.lowerLeft.Y) +
                             ", 1, 0");
}

TEST_F(Datron, TheFeedMovesTraceTheCutPathsAtTheirDepth) {
    // Two squares of different tools: every feed move lies on its square, at its depth.
    const auto records = Join({Block(1, 1, 0.5f, 18000),
                               {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10),
                                R(OpLine, 0, 10), R(OpLine, 0, 0), R(OpToolEnd)},
                               Block(2, 2.5f, 1, 18000),
                               {R(OpMove, 20, 20), R(OpLine, 30, 20), R(OpLine, 30, 30),
                                R(OpLine, 20, 30), R(OpLine, 20, 20), R(OpToolEnd)}});
    struct Seen {
        double x, y, z;
    };
    std::vector<Seen> cuts, rapids;
    for (const std::string& l : Body(records)) {
        char kind = 0;
        Seen p{};
        // Lines of other kinds fill fewer than four fields and are skipped. The character read
        // first tells feed moves ('0') from rapid ones.
        if (std::sscanf(l.c_str(), "Axyz %c,%lf,%lf,%lf,0,0;", &kind, &p.x, &p.y, &p.z) != 4)
            continue;
        (kind == '0' ? cuts : rapids).push_back(p);
    }
    // Each square gives five feed moves, the plunge and four sides, so the first five belong to
    // tool 1 and the rest to tool 2.
    ASSERT_EQ(cuts.size(), 10u);
    for (size_t i = 0; i < cuts.size(); ++i) {
        const double lo = i < 5 ? 0 : 20, hi = lo + 10, depth = i < 5 ? -1 : -2.5;
        EXPECT_DOUBLE_EQ(cuts[i].z, depth);
        const bool onEdge =
            ((cuts[i].x == lo || cuts[i].x == hi) && cuts[i].y >= lo && cuts[i].y <= hi) ||
            ((cuts[i].y == lo || cuts[i].y == hi) && cuts[i].x >= lo && cuts[i].x <= hi);
        EXPECT_TRUE(onEdge) << cuts[i].x << ", " << cuts[i].y;
    }
    // Every rapid move travels above the surface.
    for (const Seen& r : rapids) EXPECT_GT(r.z, 0) << r.x << ", " << r.y;
}

TEST_F(Datron, TheCommandAsksForTheFileAndTheSettingsAndKeepsThemOnlyWhenConfirmed) {
    Program.CurrentCommand = 3117;
    WriteRecords(kVekAR1, Join({Block(1, 1, 0.5f, 18000), {R(OpMove, 10, 10), R(OpLine, 20, 10)}}));
    // The file dialog gets a bare name, and the test looks for the file in the work folder, so
    // that folder is stored before the command runs.
    Str255 folder = Program.WorkFolder;
    WriteParamGroup(11, &folder, sizeof folder);
    THpglSettings before{};
    ReadHpglSettings(before);
    // The cancelled round has to come first: it expects that no JOB.MCR exists, and the confirmed
    // round writes one.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // The keys are queued before the command starts, and its dialogs use them up while
        // DispatchFileCommand runs below.
        Host().ScriptWait(20);
        Host().ScriptText("JOB.MCR");
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(40);
        if (!confirm) {
            Host().ScriptKey(Key(host::VkEscape, 1));
        } else {
            // Every value as it is, but tool numbers off.
            for (int i = 0; i < 9; ++i) {
                // The ninth field is the switch for tool numbers; the eight before it are passed
                // with Enter alone.
                if (i == 8) {
                    Host().ScriptText("n");
                    Host().ScriptWait(20);
                }
                Host().ScriptKey(Key(host::VkReturn, 28));
                Host().ScriptWait(20);
            }
        }
        EXPECT_TRUE(DispatchFileCommand(3117, kVekAR1, false));
        THpglSettings after{};
        ReadHpglSettings(after);
        if (!confirm) {
            EXPECT_FALSE(std::filesystem::exists(Path("JOB.MCR")));
            EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
            continue;
        }
        EXPECT_EQ(after.Option50, 'N');
        // With the one intended change put back, comparing the whole record shows that no other
        // setting moved.
        after.Option50 = before.Option50;
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "the rest as it was";
        const auto lines = SplitLines(ReadFile("JOB.MCR"));
        ASSERT_GT(lines.size(), 12u);
        EXPECT_EQ(lines[9], "Axyz 1,0,0,15,0,0;") << "the start position of the factory settings";
        // The block carries tool 1; the 0 shows that the answer typed in the dialog already holds
        // for this export.
        EXPECT_EQ(lines[10], "Werkzeug 0, 0, 0, 1;");
        EXPECT_EQ(lines.back(), ";!Programmende!");
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
