// The Trotec laser output: the parameter sets as commands, pens and points in laser units, arcs,
// the move into laser coordinates checked against the work area in millimetres, and whole runs
// to a file and to a laser played by a pseudo-terminal.
#include "exchange/HPGL.h"
#include "machine/HLaser.h"
#include "platform/HGRAF.h"
#include "tests/machine/MachineFixture.h"

#include <cmath>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Checks the laser output at three levels: a TLaserWriter fed single records, the coordinate move
// applied to record lists, and WriteLaserFile run from a stored path file. At the first level the
// writer hands its text to a callback that collects it in a string, and the CR LF lines are
// compared one by one. The writer keeps the pen, the position and the selected set between
// records, so the order of the records decides what is written. Whole runs read their settings and
// work area from the session, which a test must prepare beforehand.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every command ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

class LaserOutput : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        OpenWindow();
        OpenMessageFile();
        // Needs the default parameters that the base SetUp puts in place. The tests change this
        // copy only; a run started by WriteLaserFile sees a change once WriteHpglSettings has
        // stored it.
        ReadHpglSettings(settings);
    }
    // Builds a new writer for each call, so no pen, position or set carries over from an earlier
    // Run in the same test.
    std::vector<std::string> Run(int16_t type, const std::function<void(TLaserWriter&)>& f) {
        std::string text;
        TLaserWriter w(settings, type, [&text](std::string_view t) { text.append(t); });
        f(w);
        return SplitLines(text);
    }
    THpglSettings settings{};
};

// Speeds become laser units per second: 1 m/s is 1000 mm/s, and at 0.005 mm per unit that gives
// 200000. Type 2 has a unit of 0.001047 mm, which would give about 955110, hence the cap.
TEST_F(LaserOutput, AParameterSetBecomesTheCommandsOfTheModel) {
    const std::vector<std::string> speedy = {
        "VL200000", "VS200000", "AX9",    "AY4",   "AV1",    "AC1",  "CA1500", "CM",
        "LC0",      "LF3000",   "LP5000", "TA100", "TB5000", "TC50", "ED3",    "ED4"};
    EXPECT_EQ(Run(1, [](TLaserWriter& w) { w.WriteParameters(1); }), speedy);
    // 1 m/s on the Professional is beyond its limit of 955000 units per second.
    std::vector<std::string> pro = speedy;
    pro[0] = "VL955000", pro[1] = "VS955000", pro[2] = "AX3", pro[3] = "AY3";
    pro.push_back("EO13");
    pro.push_back("EO14");
    EXPECT_EQ(Run(2, [](TLaserWriter& w) { w.WriteParameters(1); }), pro);
    // A slow set below the limit, other switches.
    TLaserParameterSet& p = settings.LaserSets[4];
    p.VL = 0.1f;
    p.CM = 0;
    p.ED4 = 0;
    p.ED14 = 1;
    // Sets are numbered from 1, so set 5 is LaserSets[4]. The indices below count commands in the
    // order of the list above: 7 is the CM/CO switch, 15 is switch 4 and 17 is switch 14, which
    // only type 2 has.
    const auto five = Run(2, [](TLaserWriter& w) { w.WriteParameters(5); });
    EXPECT_EQ(five[0], "VL95511") << "0.1 * 1000 / 0.001047";
    EXPECT_EQ(five[7], "CO");
    EXPECT_EQ(five[15], "EO4");
    EXPECT_EQ(five[17], "ED14");
}

// A station number is the set number, held within 1 to 16, while a layer counts from 0: layer 0
// takes set 1 and layer 2.4 takes set 3.
TEST_F(LaserOutput, ToolsAndLayersSelectTheirSetOnce) {
    settings.LaserSets[15].LP = 80;
    settings.LaserSets[0].LP = 20;
    const struct {
        TVectorRecord record;
        int16_t selected;
        bool writes;
    } cases[] = {
        {R(OpTool8, 12000, 0, 20), 16, true}, // station 20: the last set
        {R(OpTool8, 12000, 0, 16), 16, false}, {R(OpLayer, 0), 1, true}, {R(OpLayer, 0), 1, false},
        {R(OpTool8, 12000, 0, 0), 1, false}, // below 1: the first set
        {R(OpLayer, 2.4f), 3, true},
    };
    TLaserWriter* writer = nullptr;
    std::string text;
    TLaserWriter w(settings, 1, [&text](std::string_view t) { text.append(t); });
    writer = &w;
    w.currentSet = 1;
    // The cases share one writer and depend on their order: station 16 writes nothing because
    // station 20 has already selected set 16.
    for (const auto& c : cases) {
        text.clear();
        writer->Take(c.record);
        EXPECT_EQ(w.currentSet, c.selected);
        EXPECT_EQ(!text.empty(), c.writes) << text;
    }
    text.clear();
    w.SelectSet(16);
    // LP is written times 100, so the 80 of the last set becomes 8000.
    EXPECT_NE(text.find("LP8000\r\n"), std::string::npos);
}

TEST_F(LaserOutput, PenAndPointsFollowTheLaserUnits) {
    const auto lines = Run(1, [](TLaserWriter& w) {
        // Starting with the pen up keeps a PU from being written before the first move.
        w.pen = OpMove;
        w.Take(R(OpMove, 1, 1));
        w.Take(R(OpLine, 2, 1));
        w.Take(R(OpLine, 2.004f, 1.004f)); // within one step of 0.005 mm: nothing
        // The depth leaves no trace in the output: the 3D line is written as a plain PA. One
        // millimetre is 200 units, so Y 3 becomes 600.
        w.Take(R(OpLine3D, 2, 3, -1));
        w.Take(R(OpMove, 5, 5));
        w.Take(R(OpMove, 5, 5));
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"PA200,200", "PD", "PA400,200", "PA400,600", "PU",
                                               "PA1000,1000"}));
}

TEST_F(LaserOutput, AnArcIsWrittenByCentreAndSweepAndFollowed) {
    std::string text;
    TLaserWriter w(settings, 1, [&text](std::string_view t) { text.append(t); });
    w.pen = OpMove;
    // The centre is (0, 10) and the sweep a quarter turn, written in hundredths of a degree as
    // 9000. From the start at (0, 0) it ends at (10, 10), so the line to that point adds no PA.
    w.Take(R(19, 0, 10, float(M_PI / 2)));
    w.Take(R(OpLine, 10, 10));
    EXPECT_EQ(text, "PD\r\nAA0,2000,9000\r\n");
    EXPECT_NEAR(w.curX, 10, 1e-3);
    EXPECT_NEAR(w.curY, 10, 1e-3);
    EXPECT_EQ(w.pen, OpLine);
    EXPECT_EQ(+w.pendingArc.Op, 0);
}

TEST_F(LaserOutput, PathsMoveIntoTheWorkAreaOfTheLaser) {
    const TAreaRect area{{0, 0, 0}, {0, 100, 100}};
    std::vector<TVectorRecord> recs = {R(OpMove, 10, 20), R(OpTool8, 1, 2, 3), R(OpLine, 0, 100)};
    ASSERT_TRUE(MoveIntoLaserCoordinates(recs, settings, area));
    EXPECT_EQ(+recs[0].X, 10.0f);
    // Y is mirrored at the upper edge of the area: 100 - 20 = 80, and a point at 100 lands on 0.
    EXPECT_EQ(+recs[0].Y, 80.0f);
    EXPECT_EQ(+recs[1].X, 1.0f) << "tool records stay";
    EXPECT_EQ(+recs[2].Y, 0.0f);
    EXPECT_EQ(Run(1, [&](TLaserWriter& w) { w.Take(recs[0]); })[0], "PA2000,16000");

    // The range is the work area in millimetres, shifted by the clamping offsets: a bed of two
    // metres holds points far beyond the screen's pixel count, a small one refuses them.
    settings.ClampOffsetX = 5;
    settings.ClampOffsetY = 7;
    const struct {
        TAreaRect area;
        TVectorRecord point;
        bool inside;
    } cases[] = {
        {{{0, 0, 0}, {0, 2000, 1500}}, R(OpLine, 1900, 100), true},
        {{{0, 0, 0}, {0, 2000, 1500}}, R(OpLine, 2000, 0), true},
        {{{0, 0, 0}, {0, 100, 100}}, R(OpLine, 150, 50), false},
        {{{0, 0, 0}, {0, 100, 100}}, R(OpLine, 50, 108), false},
        {{{0, 0, 0}, {0, 100, 100}}, R(OpLine, 50, 106), true}, // beside the area, on the bed
        {{{0, 50, 50}, {0, 150, 150}}, R(OpLine, 40, 100), false},
        {{{0, 50, 50}, {0, 150, 150}}, R(OpLine, 150, 50), true},
    };
    for (const auto& c : cases) {
        // The move changes the records in place, so each case gets a list of its own.
        std::vector<TVectorRecord> one = {c.point};
        EXPECT_EQ(MoveIntoLaserCoordinates(one, settings, c.area), c.inside) << +c.point.X;
        if (c.inside) {
            EXPECT_NEAR(one[0].X, c.point.X + 5 - c.area.lowerLeft.X, 1e-3);
            EXPECT_NEAR(one[0].Y, 7 + c.area.upperRight.Y - c.point.Y, 1e-3);
        }
    }
}

TEST_F(LaserOutput, ARunWritesHeaderBodyAndEnd) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    TTestTool t;
    t.number = 3;
    std::vector<TVectorRecord> job = ToolBlock(t);
    for (const TVectorRecord& r : {R(OpMove, 10, 20), R(OpLine, 20, 20), R(OpToolEnd)})
        job.push_back(r);
    WriteRecords("LASER.TMP", job);
    ASSERT_TRUE(WriteLaserFile("LASER.TMP", "LASER.PLT", 1));
    const std::vector<std::string> lines = SplitLines(ReadFile("LASER.PLT"));
    // Must hold before the tail is cut out at index 19: two opening commands, the 16 of set 1 and
    // a PU come first.
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[0], "IN");
    EXPECT_EQ(lines[1], "AP");
    EXPECT_EQ(lines[18], "PU");
    // Station 3 selects the third set (written again), then the path in laser units.
    const std::vector<std::string> tail(lines.begin() + 19, lines.end());
    ASSERT_EQ(tail.size(), 16u + 9u);
    // The two blocks are equal because sets 1 and 3 hold the same default values; a changed
    // default in one of them would break this.
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 16),
              std::vector<std::string>(lines.begin() + 2, lines.begin() + 18));
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 16, tail.end()),
              (std::vector<std::string>{"PA2000,16000", "PD", "PA4000,16000", "PU", "VS200000",
                                        "PA0,0", "EO3", "EO4", "EC"}));
    // Read back from storage, since the run itself records the laser type it was given.
    THpglSettings stored{};
    ReadHpglSettings(stored);
    EXPECT_EQ(stored.LaserType, 1);
}

TEST_F(LaserOutput, AnUnknownTypeCreatesAnEmptyFile) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    WriteRecords("LASER.TMP", {R(OpMove, 10, 20), R(OpLine, 20, 20)});
    // Type 0 counts as success although no command is written, not even the header.
    EXPECT_TRUE(WriteLaserFile("LASER.TMP", "EMPTY.PLT", 0));
    EXPECT_EQ(ReadFile("EMPTY.PLT"), "");
    EXPECT_EQ(LaserTypeName(0), "unbekannt");
    EXPECT_EQ(LaserTypeName(2), "Trotec Professional");
}

TEST_F(LaserOutput, APointOutsideTheBedOpensNoOutput) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    WriteRecords("LASER.TMP", {R(OpMove, 10, 20), R(OpLine, 120, 20)});
    // The key is queued before the call because the message box waits for it inside
    // WriteLaserFile; ScriptDone below confirms that it was used.
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_FALSE(WriteLaserFile("LASER.TMP", "OUTSIDE.PLT", 1));
    EXPECT_FALSE(std::filesystem::exists(Path("OUTSIDE.PLT")));
    EXPECT_NE(Messages.LastBoxText.find(GetText(4820, -39).str()), std::string::npos);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(LaserOutput, TheLaserOnThePortReceivesTheStream) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 100, 100}};
    ConnectPeer();
    settings.OutputMode = 'N';
    settings.Serial.Handshake = 4;
    // WriteLaserFile takes no settings argument, so the output mode and handshake reach it through
    // the stored ones.
    WriteHpglSettings(settings);
    WriteRecords("LASER.TMP", {R(OpMove, 10, 20), R(OpLine, 20, 20)});
    // With the empty file name and this output mode the stream goes to the port.
    ASSERT_TRUE(WriteLaserFile("LASER.TMP", "", 2));
    // The expected text is built from points already in laser coordinates, Y 100 - 20 = 80,
    // because LaserTextOfRecords is given no work area to move them by.
    std::vector<TVectorRecord> moved = {R(OpMove, 10, 80), R(OpLine, 20, 80)};
    EXPECT_EQ(Peer().ReadAvailable(), LaserTextOfRecords(moved, settings, 2));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
