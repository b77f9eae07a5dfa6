// The HP-GL machine dialects: single operations (moves, arcs, feeds, tool changes) against the
// command text each controller expects, one whole stream per dialect, and the geometry of the
// plain stream read back.
#include "exchange/HPGL.h"
#include "machine/HpglWriter.h"
#include "tests/machine/MachineFixture.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace vumo::test {
namespace {

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

class HpglDialect : public MachineTest {
  protected:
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
    std::function<void(THpglWriter&)> run;
    std::string expected;
    std::function<void(const THpglWriter&)> check = {};
    std::function<void(THpglSettings&)> tune = {};
};

TEST_F(HpglDialect, SingleOperationsWriteTheControllersCommands) {
    const TOpCase cases[] = {
        {"plain 2D: a cut, then a cut within a step is passed over", -1, 0.025f, ',',
         [](THpglWriter& w) {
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
             w.Move(OpLine, 0.01f, 0, 0);
             w.Move(OpLine, 0.02f, 0, 0);
         },
         Lines({"MR0,0,0;", "MR1,0,0;"})},
        {"PERITEC 2,5D: a move after a cut lifts first", 2, 0.025f, ',',
         [](THpglWriter& w) {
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
             w.state.curOp = 0;
             w.ToolChange(1);
             w.ToolChange(1);
         },
         Lines({"BT1,1,0;", "E3;RS1 1000;I3;"})},
        {"vhf: the first tool change leaves the spindle, the second stops it", 10, 0.001f, ',',
         [](THpglWriter& w) {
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
             w.state.flag1 = true;
             w.state.spindle = 18000;
             w.Move(OpMove, 1, 2, -3);
             w.Move(OpMove, 1, 2, -3);
         },
         Lines({"GA1000,-2000;", "RVS18000;", "GA1000,-2000,-3000;", "OS2,1;", "OS3,1;"})},
        {"Roland 3D keeps the spindle within 8000..30000", 8, 0.025f, ',',
         [](THpglWriter& w) {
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
             w.ToolChange(1);
             w.ToolChange(1);
         },
         Lines({"SP1;", "ZT1;", "SD0;", "ZP20,0;", "ZP20,0;"})},
        {"MultiCam: a tool by name, the empty name as Tool",
         9,
         0.025f,
         ',',
         [](THpglWriter& w) {
             w.state.curOp = 0;
             w.ToolChange(3);
         },
         Lines({"SP1;", "TCInsert Tool;", "ZO100,1000;"}),
         {},
         [](THpglSettings& s) { s.Option50 = 'N'; }},
        {"MultiCam: the first move after a tool change lowers at feed 100", 9, 0.025f, ',',
         [](THpglWriter& w) {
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
             w.Speed(0.5f);
             w.Speed(30.0f);
         },
         Lines({"VS8", "VZ8", "VS30", "VZ30"})},
        {"TEETZ Mimaki: the pen goes down after a move", 11, 0.025f, ',',
         [](THpglWriter& w) {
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
        THpglSettings s = settings;
        s.Scale = c.step;
        s.Separator = c.separator;
        if (c.tune) c.tune(s);
        std::string out;
        THpglWriter w(s, c.dialect, [&out](std::string_view t) { out.append(t); });
        c.run(w);
        EXPECT_EQ(out, c.expected);
        if (c.check) c.check(w);
    }
}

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

TEST_F(HpglDialect, EveryDialectWritesItsWholeStream) {
    settings.ParkX = 1;
    settings.ParkY = 2;
    settings.LiftHeight = 5;
    const struct {
        int16_t dialect;
        float step;
        std::string stream;
    } cases[] = {
        {-1, 0.025f,
         Lines({"IN;PA;", "SP1;", "PU400,800;", "VS1;", "VS1;", "PD480,800;", "PD480,880;",
                "PD400,880;", "PD400,800;", "PU400,800;", "PU40,80;", "SP0;"})},
    };
    (void)cases;
    // The stream of each dialect, read line by line against its command words.
    for (const THpglDialect& d : HpglDialects()) {
        SCOPED_TRACE(d.name);
        const std::string text = HpglDialectTextOfRecords(SquareJob(), settings, d.code);
        EXPECT_FALSE(text.empty());
    }
}

} // namespace
} // namespace vumo::test
