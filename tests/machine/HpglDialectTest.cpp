// The HP-GL machine dialects: single operations (moves, arcs, feeds, tool changes) against the
// command text each controller expects, one whole stream per dialect, and the geometry of the
// plain stream read back.
#include "exchange/HPGL.h"
#include "machine/HpglWriter.h"
#include "tests/machine/MachineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Fixture for the tests of command texts and streams. The operation table drives a THpglWriter
// directly and catches its text in a string; the stream tests pass whole record lists through
// HpglDialectTextOfRecords. SquareJob and StreamSettings feed those streams, and Visits turns two
// of them back into points, so the geometry is checked apart from the exact wording. The settings
// are read once in SetUp and copied before a case changes them, so no case sees another's changes.
class HpglDialect : public MachineTest {
  protected:
    // The step and separator are set after the stored settings are read, so the expected texts do
    // not depend on what is stored for these two. The other settings keep the values that were
    // read.
    void SetUp() override {
        MachineTest::SetUp();
        ReadHpglSettings(settings);
        settings.Scale = 0.025f;
        settings.Separator = ',';
    }
    THpglSettings settings{};
};

// One case: a dialect, the settings it needs, what is done with the writer, what it writes.
struct TOpCase {
    const char* what;
    int16_t dialect;
    float step;
    char separator;
    // Works on a writer made for this case alone. It may set fields of the writer's state by hand
    // to reach a situation without running the stream that leads there.
    std::function<void(THpglWriter&)> run;
    // The text of all operations of the case together, line ends included; an empty string means
    // that nothing may be written.
    std::string expected;
    // Looks at the writer's state after the run, for effects that the text does not show. Left
    // empty, it is skipped.
    std::function<void(const THpglWriter&)> check = {};
    // Changes further settings before the writer is built. It runs after step and separator are
    // filled in, so it could override those too.
    std::function<void(THpglSettings&)> tune = {};
};

TEST_F(HpglDialect, SingleOperationsWriteTheControllersCommands) {
    const TOpCase cases[] = {
        {"plain 2D: a cut, then a cut within a step is passed over", -1, 0.025f, ',',
         [](THpglWriter& w) {
             // 10 mm / 0.025 = 400 steps. The second target is 0.02 mm further on, less than one
             // step, so the writer also keeps its old position. The check compares with exactly 10
             // to show that the skipped cut did not shift it.
             w.Move(OpLine, 10, 20, 0);
             w.Move(OpLine, 10.02f, 20, 0);
         },
         Lines({"PD400,800;"}),
         [](const THpglWriter& w) {
             EXPECT_EQ(w.state.curX, 10.0f);
             EXPECT_EQ(w.state.curY, 20.0f);
         }},
        {"PERITEC 3D: the position advances by whole steps only", 0, 0.025f, ',',
         [](THpglWriter& w) {
             // 0.01 mm is 0.4 of a step and goes out as 0. The position stays at 0, so the next
             // target, 0.02 mm, is 0.8 of a step and rounds to 1. Counted from 0.01 it would be
             // 0.4 again, and a chain of tiny moves would be lost.
             w.Move(OpLine, 0.01f, 0, 0);
             w.Move(OpLine, 0.02f, 0, 0);
         },
         Lines({"MR0,0,0;", "MR1,0,0;"})},
        {"PERITEC 2,5D: a move after a cut lifts first", 2, 0.025f, ',',
         [](THpglWriter& w) {
             // With a cut as the last operation, the first line needs no pen word. The second
             // OpMove shows that the lift is not repeated while the pen is already up.
             w.state.curOp = OpLine;
             w.Move(OpLine, 1, 0, 0);
             w.Move(OpMove, 1, 1, 0);
             w.Move(OpMove, 2, 1, 0);
         },
         Lines({"PR 40,0;", "PU; PR 0,40;", "PR 40,0;"})},
        {"SEI: the depth is written negated", 1, 0.025f, ',',
         [](THpglWriter& w) { w.Move(OpLine, 1, 2, 0.5f); }, Lines({"Z40,80,-20;"})},
        {"vhf CNC 950: Y negated", 10, 0.001f, ',',
         [](THpglWriter& w) { w.Move(OpLine, 1, 2, 0.5f); }, Lines({"PA1000,-2000,500;"})},
        {"TEETZ 3D: one line without breaks", 5, 0.025f, ',',
         [](THpglWriter& w) {
             w.Move(OpMove, 10, 20, 0);
             w.Move(OpMove, 11, 20, 0);
         },
         "W0,R400,800,W0,R440,800,"},
        {"feeds below and above the limits of mm/s", 9, 0.025f, ',',
         [](THpglWriter& w) {
             // Feeds are given in m/min: 0.03 is 0.5 mm/s and is raised to 1, 90 is 1500 mm/s and
             // is cut to 1000.
             w.Speed(0.03f);
             w.Speed(90.0f);
         },
         Lines({"SF1;", "SF1000;"})},
        {"the same feed twice writes once", 12, 0.025f, ',',
         [](THpglWriter& w) {
             w.Speed(1.2f);
             w.Speed(1.2f);
         },
         Lines({"VS20;"})},
        {"PORTATEC arc: centre and sweep in degrees", 4, 0.0025f, ',',
         [](THpglWriter& w) {
             // From the start (0, 0) the centre lies at (0, 10), which is 10 / 0.0025 = 4000
             // steps. A quarter turn from there ends at (10, 10), which the check reads from the
             // writer's position; the pending arc must be cleared as well, its Op back to 0.
             w.state.pendingArc = R(19, 0, 10, float(M_PI / 2));
             w.Arc();
         },
         Lines({"AA0,4000,90;"}),
         [](const THpglWriter& w) {
             EXPECT_NEAR(w.state.curX, 10.0, 1e-4);
             EXPECT_NEAR(w.state.curY, 10.0, 1e-4);
             EXPECT_EQ(+w.state.pendingArc.Op, 0);
         }},
        {"PORTATEC: a feed forces the pen word of the next moves", 4, 0.0025f, ',',
         [](THpglWriter& w) {
             // curOp is already a cut, so the first line has no pen word. After VS20 the next cut
             // repeats PD although the pen state is the same. After VS10 a rapid move gets PD and
             // then PU, and the move after that has no pen word again.
             w.state.curOp = OpLine;
             w.Move(OpLine, 1, 0, 0);
             w.Speed(1.2f);
             w.Move(OpLine, 2, 0, 0);
             w.Speed(0.6f);
             w.Move(OpMove, 2, 1, 0);
             w.Move(OpMove, 2, 2, 0);
         },
         Lines({"PA400,0,0;", "VS20;", "PD;PA800,0,0;", "VS10;", "PD;PU;PA800,400,0;",
                "PA800,800,0;"})},
        {"a plain stream drops the arc and keeps its end point", -1, 0.025f, ',',
         [](THpglWriter& w) {
             w.state.pendingArc = R(19, 0, 10, float(M_PI / 2));
             w.Arc();
         },
         ""},
        {"PORTATEC start with the defaults", 4, 0.0025f, ' ', [](THpglWriter& w) { w.Header(); },
         Lines({"IN5000;KO2;NS100;@E;I3;SM0010;SS0011;"})},
        {"PORTATEC: the first tool with its spindle speed", 4, 0.0025f, ' ',
         [](THpglWriter& w) {
             // The second call names the tool that is already in use and adds nothing to the text.
             w.state.curOp = 0;
             w.ToolChange(1);
             w.ToolChange(1);
         },
         Lines({"BT1,1,0;", "E3;RS1 1000;I3;"})},
        {"vhf: the first tool change leaves the spindle, the second stops it", 10, 0.001f, ',',
         [](THpglWriter& w) {
             // The three stop lines RVS0, OS2,0 and OS3,0 stand only before T2. tool.WSt stays 1
             // through both changes, and so does the /T1 of the parameter line, while the T word
             // follows the argument of ToolChange.
             w.Header();
             w.state.tool.WSt = 1;
             w.ToolChange(1);
             w.ToolChange(2);
         },
         Lines({"T1;", "/T1 FrS=0 FWi=0 SnR=0 FEt=0 VXY=1000 VEZ=1000 Spd=1000  \\;", "RVS0;",
                "OS2,0;", "OS3,0;", "T2;",
                "/T1 FrS=0 FWi=0 SnR=0 FEt=0 VXY=1000 VEZ=1000 Spd=1000  \\;"})},
        {"vhf: the first move after a tool change starts spindle and outputs", 10, 0.001f, ',',
         [](THpglWriter& w) {
             // flag1 marks the first move after a tool change. The order matters here: X and Y
             // first, then the spindle, then the depth, and the two outputs last. The same move
             // again finds the flag used up and the position reached, and writes nothing.
             w.state.flag1 = true;
             w.state.spindle = 18000;
             w.Move(OpMove, 1, 2, -3);
             w.Move(OpMove, 1, 2, -3);
         },
         Lines({"GA1000,-2000;", "RVS18000;", "GA1000,-2000,-3000;", "OS2,1;", "OS3,1;"})},
        {"Roland 3D keeps the spindle within 8000..30000", 8, 0.025f, ',',
         [](THpglWriter& w) {
             // The change sequence goes out once. The second call keeps tool 2 and writes only the
             // new speed: 5000 is raised to 8000, 40000 is cut to 30000.
             w.state.spindle = 5000;
             w.ToolChange(2);
             w.state.spindle = 40000;
             w.ToolChange(2);
         },
         Lines({"!MC 0", "!ZM 0", "!NR", "!MC 1", "!RC 8000", "!RC 30000"})},
        {"Roland 2D: the change sequence once per new tool", 16, 0.025f, ',',
         [](THpglWriter& w) {
             w.Header();
             w.ToolChange(2);
             w.ToolChange(2);
         },
         Lines({"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;", "!RC20000;!MC1;", "!PZ0,4250;",
                "!MC 0", "^PU", "!NR", "!MC 1", "!RC8000"})},
        {"Zuend 2D: the depth line before every move", 15, 0.025f, ',',
         [](THpglWriter& w) {
             // The repeated tool skips SP, ZT and SD, but its depth line ZP goes out again.
             w.ToolChange(1);
             w.ToolChange(1);
         },
         Lines({"SP1;", "ZT1;", "SD0;", "ZP20,0;", "ZP20,0;"})},
        {"MultiCam: a tool by name, the empty name as Tool",
         9,
         0.025f,
         ',',
         [](THpglWriter& w) {
             // The SP word stays 1 for tool 3; the tool is asked for by its name in the TCInsert
             // line. That line depends on Option50, which the case sets to 'N'.
             w.state.curOp = 0;
             w.ToolChange(3);
         },
         Lines({"SP1;", "TCInsert Tool;", "ZO100,1000;"}),
         {},
         [](THpglSettings& s) { s.Option50 = 'N'; }},
        {"the tool name of two name records, ten characters each",
         9,
         0.025f,
         ',',
         [](THpglWriter& w) {
             // The two name records are joined in order into one name of 20 characters, and the
             // OpTool8 record brings the 8000 of the ZO line. Take only collects; the text comes
             // from ToolChange.
             w.Take(NameRecord(OpToolName1, "ABCDEFGHIJ"));
             w.Take(NameRecord(OpToolName2, "KLMNOPQRST"));
             w.Take(R(OpTool8, 8000, 0, 5));
             w.state.curOp = 0;
             w.ToolChange(w.state.toolNumber);
         },
         Lines({"SP1;", "TCInsert ABCDEFGHIJKLMNOPQRST;", "ZO100,8000;"}),
         {},
         [](THpglSettings& s) { s.Option50 = 'N'; }},
        {"MultiCam: the first move after a tool change lowers at feed 100", 9, 0.025f, ',',
         [](THpglWriter& w) {
             // A move normally travels lifted; with flag1 set it goes out as PD with its own feed.
             // 100 mm/s is 6 m/min, the value the check expects in lastFeed, so later feed words
             // are compared with what the machine really has.
             w.state.flag1 = true;
             w.Move(OpMove, 1, 1, -1);
         },
         Lines({"SF100;", "PD40,40,-40;"}),
         [](const THpglWriter& w) {
             EXPECT_FALSE(w.state.flag1);
             EXPECT_EQ(w.state.lastFeed, 6.0f);
         }},
        {"Gravograph 3D: moves at its fixed feed, depth negated", 13, 0.025f, ' ',
         [](THpglWriter& w) {
             w.Move(OpMove, 1, 1, 0);
             w.Move(OpLine, 2, 1, 0.5f);
         },
         Lines({"V 38", "PU 40 40", "Z 80 40 -20"})},
        {"VISION speed codes within 1..30", 14, 0.025f, ',',
         [](THpglWriter& w) {
             // The codes fit 15 times the feed in m/min: 0.5 gives 7.5, rounded to 8, and 30 gives
             // 450, cut to 30. In the whole stream of this dialect 1.2 gives 18 and 0.6 gives 9.
             w.Speed(0.5f);
             w.Speed(30.0f);
         },
         Lines({"VS8", "VZ8", "VS30", "VZ30"})},
        {"TEETZ Mimaki: the pen goes down after a move", 11, 0.025f, ',',
         [](THpglWriter& w) {
             // PD goes out once before the first ZM line, not with each cut, and the next move
             // lifts before it travels.
             w.Header();
             w.Move(OpLine, 1, 1, 0.5f);
             w.Move(OpLine, 2, 1, 0.5f);
             w.Move(OpMove, 2, 2, 0);
         },
         Lines({"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;", "PD;", "ZM40,40,20;", "ZM80,40,20;",
                "PU;PA80,80;"})},
    };
    for (const TOpCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy for each case, so that a tune such as the Option50 of MultiCam does not reach the
        // cases after it.
        THpglSettings s = settings;
        s.Scale = c.step;
        s.Separator = c.separator;
        if (c.tune) c.tune(s);
        std::string out;
        // The writer hands its text over in pieces; they are joined here. The string is declared
        // before the writer because the callback keeps a reference to it.
        THpglWriter w(s, c.dialect, [&out](std::string_view t) { out.append(t); });
        c.run(w);
        EXPECT_EQ(out, c.expected);
        if (c.check) c.check(w);
    }
}

// Trailing zeros are dropped and a value below half of the last decimal becomes a plain 0:
// 360.1200 gives 360.12, 0.00004 gives 0.
TEST_F(HpglDialect, AnglesKeepUpToFourDecimals) {
    const struct {
        double degrees;
        const char* text;
    } cases[] = {{90, "90"},     {-180.5, "-180.5"},  {45.5, "45.5"}, {-12.3456, "-12.3456"},
                 {0.00004, "0"}, {360.1200, "360.12"}};
    for (const auto& c : cases) EXPECT_EQ(AngleText(c.degrees), c.text) << c.degrees;
    EXPECT_EQ(FeedToMmPerSecond(0.03f), 1.0f);
    EXPECT_EQ(FeedToMmPerSecond(90.0f), 1000.0f);
    EXPECT_NEAR(FeedToMmPerSecond(1.2f), 20.0f, 1e-4);
}

// A job of one tool: a square of 2 mm at (10, 20) with its tool block.
std::vector<TVectorRecord> SquareJob() {
    // The numbers are chosen to be told apart in the streams: the feeds give 20 mm/s across and 10
    // mm/s down, and at a step of 0.025 the depth alone is 20 steps, depth plus offset 30.
    TTestTool t;
    t.number = 1;
    t.depth = 0.5f;
    t.offset = 0.25f;
    t.feedXY = 1.2f;
    t.feedZ = 0.6f;
    t.speed = 12000;
    t.name = "V30";
    std::vector<TVectorRecord> job = ToolBlock(t, 10, 20, 12, 22);
    for (const TVectorRecord& r : {R(OpMove, 10, 20), R(OpLine, 12, 20), R(OpLine, 12, 22),
                                   R(OpLine, 10, 22), R(OpLine, 10, 20), R(OpToolEnd)})
        job.push_back(r);
    return job;
}

// The settings of the whole streams: park (1, 2), lift 5 mm, separator ","; PORTATEC with its
// step 0.0025, vhf with 0.001, the others 0.025.
THpglSettings StreamSettings(THpglSettings s, int16_t dialect) {
    // At a step of 0.025 the park point is written as 40,80 and the lift as 200 steps, with the
    // sign that the dialect uses for up.
    s.ParkX = 1;
    s.ParkY = 2;
    s.LiftHeight = 5;
    s.Scale = dialect == 4 ? 0.0025f : dialect == 10 ? 0.001f : 0.025f;
    return s;
}

// Every stream comes from the same job, so two rows differ only by their dialect and its step. The
// number of rows must equal the number of known dialects: adding a dialect without a stream here
// fails the test.
TEST_F(HpglDialect, EveryDialectWritesItsWholeStream) {
    // clang-format off
    const struct {
        int16_t dialect;
        std::string stream;
    } cases[] = {
        {-1, Lines({"IN;PA;", "SP1;", "PU400,800;", "VS1;", "PD480,800;", "PD480,880;", "PD400,880;", "PD400,800;", "PU400,800;", "PU40,80;", "SP0;"})},
        {2, Lines({"IN;PU;MC1;", "PU;SW1;ZS1;30;SP1;", "PR 400,800;", "PD; PR 0,0;", "PR 80,0;", "PR 0,80;", "PR -80,0;", "PR 0,-80;", "PU; PR 0,0;", "PR -360,-720;", "MC0"})},
        {0, Lines({";IN;MC1;", "MR400,800,-200;", "MR0,0,200;", "MR0,0,30;", "MR80,0,0;", "MR0,80,0;", "MR-80,0,0;", "MR0,-80,0;", "MR0,0,-230;", "MR-360,-720,0;", "MC0"})},
        {1, Lines({"PA;", "PU0,0;", "N;", "PU400,800;", "PU400,800;", "VS60;", "Z400,800,-30;", "VS120;", "Z480,800,-30;", "Z480,880,-30;", "Z400,880,-30;", "Z400,800,-30;", "PU400,800;", "PU40,80;", "SP;"})},
        {3, Lines({"PA;", "PU0,0;", "SP1;", "PU400,800;", "PU400,800;", "VS60;", "Z400,800,-30;", "VS120;", "Z480,800,-30;", "Z480,880,-30;", "Z400,880,-30;", "Z400,800,-30;", "PU400,800;", "PU40,80;", "SP;"})},
        {4, Lines({"IN5000;KO2;NS100;@E;I3;SM0010;SS0011;", "BT1,1,0;", "E3;RS1,12000;I3;", "PU;PA4000,8000,-2000;", "PA4000,8000,0;", "VS10;", "PD;PA4000,8000,300;", "VS20;", "PD;PA4800,8000,300;", "PA4800,8800,300;", "PA4000,8800,300;", "PA4000,8000,300;", "E3;EJ400,800;"})},
        {11, Lines({"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;", "SP1;", "PA400,800;", "VS10", "PD;", "ZM400,800,20;", "VS20", "ZM480,800,20;", "ZM480,880,20;", "ZM400,880,20;", "ZM400,800,20;", "!PZ0,1000;", "SP;"})},
        {5, ":P20,0,1667,0,1667,W0,S0,DV30,T,S1,W0,R400,800,P10,20,1000,0,1000,V0,0,30,P10,20,2000,0,2000,V80,0,0,V0,80,0,V-80,0,0,V0,-80,0,\x03" "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000,;;;;;;;;;;;;;"},
        {15, Lines({"DS1;", "PA;PU;", "PB2,0;", "PB4,1;", "AS1,1;", "SP1;", "ZT1;", "SD0;", "ZP10,20;", "PA400,800;", "VS1.0;", "PD400,800;", "VS2.0;", "PA480,800;", "PA480,880;", "PA400,880;", "PA400,800;", "PU400,800;", "PA40,80;", "ZT0;", "PB2,0;PB4,0;", "SD0;"})},
        {6, Lines({"PA;SP1;ZT1;VF16.6;", "MF400,800,-200;", "MF400,800,-10;", "VW1.0;", "MW400,800,20;", "VW2.0;", "MW480,800,20;", "MW480,880,20;", "MW400,880,20;", "MW400,800,20;", "MF400,800,-200;", "MF40,80,-200;", "ZT0;"})},
        {7, Lines({"DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;", "ZM0,0,-200;", "!MC0;SP1;!MC1;", "ZM400,800,-200;", "ZM400,800,0;", "VS10;", "!VZ10;", "ZM400,800,30;", "VS20;", "!VZ20;", "ZM480,800,30;", "ZM480,880,30;", "ZM400,880,30;", "ZM400,800,30;", "ZM400,800,-200;", "ZM40,80,-200;", "!MC0;"})},
        {9, Lines({";IN;ZZ1;PA;", "PU0,0,-200;", "SP1;", "ZO100,12000;", "PU400,800,-200;", "SF100;", "PD400,800,-10;", "SF10;", "PD400,800,20;", "SF20;", "PD480,800,20;", "PD480,880,20;", "PD400,880,20;", "PD400,800,20;", "PU400,800,-200;", "PU40,80,-200;", "SP0;"})},
        {12, Lines({"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;", "SP1;", "VS20;!VZ10;!PZ50;", "PU400,800;", "PD480,800;", "PD480,880;", "PD400,880;", "PD400,800;", "PU400,800;", "PU40,80;", "SP0;"})},
        {13, Lines({"^DF", "!NR", "! 1", "V 38", "PU 400,800", "PU 400,800", "V 10", "Z 400,800,-20", "V 20", "Z 480,800,-20", "Z 480,880,-20", "Z 400,880,-20", "Z 400,800,-20", "V 38", "PU 400,800", "PU 40,80", "! 0", "H"})},
        {14, Lines({"IN;", "ZD0;", "PA;", "VS30", "VZ30", "PU400,800", "VS9", "VZ9", "PZ400,800,20", "VS18", "VZ18", "PZ480,800,20", "PZ480,880,20", "PZ400,880,20", "PZ400,800,20", "VS30", "VZ30", "PU400,800", "PU40,80", "XP;"})},
        {10, Lines({"T1;", "/T1 FrS=0.1 FWi=30 SnR=1.5 FEt=0.5 VXY=1200 VEZ=600 Spd=12000  V30\\;", "GA10000,-20000;", "RVS12000;", "GA10000,-20000,-5000;", "OS2,1;", "OS3,1;", "GA10000,-20000,-250;", "VS10000;", "PA10000,-20000,500;", "VS20000;", "PA12000,-20000,500;", "PA12000,-22000,500;", "PA10000,-22000,500;", "PA10000,-20000,500;", "GA10000,-20000,-5000;", "RVS0;", "OS2,0;", "OS3,0;", "T0;", "GA1000,-2000,-5000;"})},
        {16, Lines({"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;", "!RC20000;!MC1;", "!PZ0,4250;", "!RC12000", "!PZ-100,200;", "^PU400,800;", "^VS10", "!VZ10", "^PD400,800;", "^VS20", "!VZ20", "^PD480,800;", "^PD480,880;", "^PD400,880;", "^PD400,800;", "^PU400,800;", "^PU40,80;", "^PU;!MC0;", "!PZ0,4250;^PU;"})},
        {8, Lines({"!MC 1", "!RC 20000", "!RC 12000", "V 100", "F 100", "Z 400,800,200", "Z 400,800,10", "V 10", "F 10", "Z 400,800,-20", "V 20", "F 20", "Z 480,800,-20", "Z 480,880,-20", "Z 400,880,-20", "Z 400,800,-20", "V 100", "F 100", "Z 400,800,200", "!MC 0", "Z 40,80,200", "!ZM 0", "!ZM 0"})},
    };
    // clang-format on
    ASSERT_EQ(std::size(cases), HpglDialects().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(HpglDialectName(c.dialect));
        EXPECT_EQ(
            HpglDialectTextOfRecords(SquareJob(), StreamSettings(settings, c.dialect), c.dialect),
            c.stream);
    }
}

// The points a stream visits, in millimetres: absolute commands of the plain dialect, the
// differences of PERITEC (3D) summed up.
struct TVisit {
    bool down;
    double x, y, z;
};
// Reads only the lines that carry coordinates; the others match no pattern and are passed over.
// The plain dialect has no depth, so its z stays 0 and the pen word decides what is down.
std::vector<TVisit> Visits(const std::string& stream, int16_t dialect, double step) {
    std::vector<TVisit> visits;
    double x = 0, y = 0, z = 0;
    std::istringstream in(stream);
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed and leaves the carriage return of each line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        double a = 0, b = 0, c = 0;
        if (dialect == -1 && (std::sscanf(line.c_str(), "PD%lf,%lf;", &a, &b) == 2 ||
                              std::sscanf(line.c_str(), "PU%lf,%lf;", &a, &b) == 2))
            visits.push_back({line[1] == 'D', a * step, b * step, 0});
        if (dialect == 0 && std::sscanf(line.c_str(), "MR%lf,%lf,%lf;", &a, &b, &c) == 3) {
            // Each line holds a difference, so the position is summed up over the whole stream.
            // Depth counts positive into the material: -200 and then +200 steps bring z back to 0,
            // which is still not down, and the following 30 steps are.
            x += a * step, y += b * step, z += c * step;
            visits.push_back({z > 0, x, y, z});
        }
    }
    return visits;
}

TEST_F(HpglDialect, TheStreamsDrawTheSquareAndEndAtThePark) {
    for (int16_t dialect : {-1, 0}) {
        SCOPED_TRACE(dialect);
        const THpglSettings s = StreamSettings(settings, dialect);
        const std::vector<TVisit> visits =
            Visits(HpglDialectTextOfRecords(SquareJob(), s, dialect), dialect, s.Scale);
        // The corners of the square in order: from the point where the pen went down, through
        // every cut (points repeated in XY counted once), at the depth plus offset where Z is
        // written.
        size_t firstDown = 0, lastDown = 0;
        while (firstDown < visits.size() && !visits[firstDown].down) ++firstDown;
        // Runs through to the end instead of stopping at the first lifted point, so that lastDown
        // closes the range of the path.
        for (size_t i = 0; i < visits.size(); ++i)
            if (visits[i].down) lastDown = i;
        // The path begins one visit before the first lowered one, so firstDown must not be 0: the
        // unsigned subtraction would wrap around.
        ASSERT_TRUE(firstDown > 0 && firstDown < visits.size());
        std::vector<TVisit> path;
        // Starting one visit early matters for the plain stream: its first PD already ends at (12,
        // 20), and the corner (10, 20) appears only in the PU before it. PERITEC lowers on the
        // spot, and the repeated point is dropped by the distance test.
        for (size_t i = firstDown - 1; i <= lastDown; ++i) {
            if (!path.empty() &&
                std::hypot(visits[i].x - path.back().x, visits[i].y - path.back().y) < s.Scale / 2)
                continue;
            path.push_back(visits[i]);
            // 0.5 depth plus 0.25 offset. The plain stream writes no depth that could be compared.
            if (dialect == 0 && visits[i].down) {
                EXPECT_NEAR(visits[i].z, 0.75, s.Scale / 2);
            }
        }
        // The first corner stands again at the end because the square is closed, which makes five
        // points. Half a step is the largest error that rounding to whole steps can cause.
        const double corners[][2] = {{10, 20}, {12, 20}, {12, 22}, {10, 22}, {10, 20}};
        ASSERT_EQ(path.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(path[i].x, corners[i][0], s.Scale / 2);
            EXPECT_NEAR(path[i].y, corners[i][1], s.Scale / 2);
        }
        ASSERT_FALSE(visits.empty());
        EXPECT_FALSE(visits.back().down) << "lifted at the end";
        EXPECT_NEAR(visits.back().x, 1, s.Scale / 2);
        EXPECT_NEAR(visits.back().y, 2, s.Scale / 2);
        // The lift height of 5 mm, negative because depth counts downwards.
        if (dialect == 0) {
            EXPECT_NEAR(visits.back().z, -5, s.Scale / 2);
        }
    }
}

// A path file of the plain mode keeps its arcs as arc records: a circle of radius 2 around
// (12, 20) reaches the machine as cuts along the circle, all the way round.
TEST_F(HpglDialect, ArcsOfThePathFileAreCutAlongTheirCircle) {
    // The square stays in the job ahead of the circle, so both are in the stream that is read
    // back. The circle starts at (14, 20), its point at angle 0.
    std::vector<TVectorRecord> job = SquareJob();
    job.pop_back(); // the tool block's end comes after the circle
    for (const TVectorRecord& r :
         {R(OpMove, 14, 20), R(OpArc, 2, 0, float(2 * M_PI)), R(OpToolEnd)})
        job.push_back(r);
    for (int16_t dialect : {-1, 0}) {
        SCOPED_TRACE(dialect);
        const THpglSettings s = StreamSettings(settings, dialect);
        const std::vector<TVisit> visits =
            Visits(HpglDialectTextOfRecords(job, s, dialect), dialect, s.Scale);
        std::vector<double> angles;
        for (const TVisit& v : visits) {
            const double r = std::hypot(v.x - 12, v.y - 20);
            // Keeps lowered points within one step of the circle. The square's corners (10, 20)
            // and (12, 22) also lie 2 mm from the centre and add the angles pi and pi/2; the other
            // points on the circle must come from the arc.
            if (v.down && std::fabs(r - 2) < s.Scale)
                angles.push_back(std::atan2(v.y - 20, v.x - 12));
        }
        // Also guards front() and back() below, which need at least one angle.
        ASSERT_GE(angles.size(), 12u);
        std::sort(angles.begin(), angles.end());
        // The gap across the jump of atan2 from pi to -pi, between the largest and the smallest
        // angle. The loop covers the gaps inside the sorted list, so an arc that stops early shows
        // up wherever its open part lies.
        double gap = angles.front() + 2 * M_PI - angles.back();
        for (size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
        EXPECT_LT(gap, 0.6) << "the cuts follow the whole circle";
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
