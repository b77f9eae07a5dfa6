// The vhf cnc750 driver against a control played on a pseudo-terminal: the shortest move words,
// the speed lines, tool changes, the initialisation file without its comments, the file of a
// job without a port, and arcs made of the collected cuts, also at the end of a job.
#include "machine/Maschvhf.h"
#include "machine/RunPanels.h"
#include "platform/Geometry.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "tests/machine/DriverPeer.h"
#include "tests/support/Paths.h"

#include <array>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class VhfDriverTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        ApplyMachineTypeDefaults(s_, MachineVhf);
        s_.MachineType = MachineVhf;
        s_.LangReferenceAtStart = 'N';
        SetArcTolerance(0);
    }
    static void SetArcTolerance(float t) {
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ArcTolerance = t;
        WriteGroup(g);
    }
};

TEST_F(VhfDriverTest, EachMoveGoesOutInTheShortestWordThatCarriesItsChangedAxes) {
    StartMachineJob(s_, job_);
    ASSERT_EQ(MachineError, 0);
    EXPECT_EQ(Sent(), "") << "no outputs asked for, no initialisation";
    struct Step {
        std::function<void()> action;
        const char* expected;
    } steps[] = {
        {[&] { SetSpindleSpeed(s_, 12000); }, "RV12000;"},
        {[&] { SetSpindleSpeed(s_, 12000.2f); }, ""}, // the same whole speed again
        {[&] { SpindleOn(s_); }, "RM1;"},
        // Rapid: the maximum feed 6 m/min is 100000 µm/s, sent negative for a rapid move.
        {[&] { MoveMachineAxes(s_, true, 10, 20, 5); }, "VS-100000;A310000,20000,5000;"},
        {[&] { SetFeedXY(s_, 20); }, ""},
        {[&] { MoveMachineAxes(s_, false, 10, 20, -1); }, "VS20000;ZA-1000;"},
        {[&] { MoveMachineAxes(s_, false, 30, 20, -1); }, "XA30000;"},
        {[&] { MoveMachineAxes(s_, false, 30, 25, -1); }, "YA25000;"},
        {[&] { MoveMachineAxes(s_, false, 35, 30, -1); }, "PA35000,30000;"},
        // Less than the move tolerance (0.005 mm) after a line: left out.
        {[&] { MoveMachineAxes(s_, false, 35, 30.004f, -1); }, ""},
        {[&] { MoveMachineAxes(s_, false, 40, 30, -2); }, "A340000,30000,-2000;"},
        {[&] { MoveMachineAxes(s_, false, 40, 31, -3); }, "A340000,31000,-3000;"},
        {[&] { SelectMachineTool(3, s_); }, "RM0;SP2,1;!H0;!H0;RM1;RV12000;"},
        // After a tool change the position is unknown: every axis is sent.
        {[&] { MoveMachineAxes(s_, false, 40, 31, -3); }, "A340000,31000,-3000;"},
        {[&] { SelectMachineTool(0, s_); }, "RM0;SP;!H0;!H0;RM1;RV12000;"},
        {[&] { SpindleOff(s_); }, "RM0;"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].action();
        EXPECT_EQ(Sent(), steps[i].expected) << "step " << i;
    }
    EndMachineJob(s_);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(SerCom.Open, 0) << "the port is closed after the job";
}

TEST_F(VhfDriverTest, TheFirstFeedMoveSendsItsSpeedAndTheOutputsFollowTheJobOptions) {
    s_.DustExtraction = s_.CoolantSpray = 'J';
    s_.KeepPortOpen = 'J';
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "!O3,1;!O1,1;");
    MoveMachineAxes(s_, false, 1, 2, 3);
    EXPECT_EQ(Sent(), "VS16666;A31000,2000,3000;");
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "!O3,0;!O1,0;");
    EXPECT_EQ(SerCom.Open, 1) << "kept open as the settings ask";
}

TEST_F(VhfDriverTest, TheInitialisationFileGoesOutWithoutCommentsAndBlanks) {
    // The comment of the second block runs over the block border of 1000 bytes.
    const std::string file = "{ the control's setup } IN;\r\nVS 1000 ; {speed\r\nPA0,0;\n"
                             "{ } }\r\n  SP1;{" +
                             std::string(1200, 'c') + "}END;{no end";
    WriteFile(kVhfInitFile, file);
    RequestVhfInit();
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "IN;VS1000;PA0,0;SP1;END;");
    EndMachineJob(s_);
    // Sent once; the settings byte asks for it at every start.
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "");
    EndMachineJob(s_);
    s_.LangReferenceAtStart = 'J';
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "IN;VS1000;PA0,0;SP1;END;");
    EndMachineJob(s_);

    bool inComment = false;
    EXPECT_EQ(StripVhfInit("A {x\nB;", inComment), "AB;") << "a comment ends at the line end";
    EXPECT_EQ(StripVhfInit("{x", inComment), "");
    EXPECT_EQ(StripVhfInit("y}C ;", inComment), "C;") << "and may go on in the next block";
}

TEST_F(VhfDriverTest, AnInitialisationFileWrittenByAwkGoesOutAsItsCommandsAlone) {
    // tests/machine/fixtures/make_vhf_dev.sh: comments, blanks, CR LF lines and a comment that
    // runs over the border of two blocks.
    std::ifstream in(std::string(::vumo::test::SourceDir()) +
                         "/tests/machine/fixtures/vhf_init.dev",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream file;
    file << in.rdbuf();
    ASSERT_GT(file.str().size(), 1000u);
    WriteFile(kVhfInitFile, file.str());
    RequestVhfInit();
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "IN;VS20000;VZ5000;RV18000;!H0;SP0,1;");
    EXPECT_EQ(MachineError, 0);
    EndMachineJob(s_);
}

TEST_F(VhfDriverTest, AMissingInitialisationFileIsReportedAndAskedForAgain) {
    RequestVhfInit();
    Host().ScriptKey(Key(host::VkReturn, 28));
    StartMachineJob(s_, job_);
    EXPECT_NE(Messages.LastBoxText.find(GetText(4867, -39).str()), std::string::npos);
    EXPECT_EQ(MachineError, 0) << "the job goes on without it";
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(VhfModule.InitNeeded);
    WriteFile(kVhfInitFile, "IN;");
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "IN;");
    EXPECT_FALSE(VhfModule.InitNeeded);
    EndMachineJob(s_);
}

TEST_F(VhfDriverTest, WithoutAPortTheJobIsALineFileAndTheInitialisationOneLine) {
    s_.Serial.Port = 0;
    WriteFile(kVhfInitFile, "IN;");
    RequestVhfInit();
    StartMachineJob(s_, job_);
    SetFeedXY(s_, 5);
    MoveMachineAxes(s_, false, 1, 0, 0);
    MoveMachineAxes(s_, false, 2, 0, 0);
    EndMachineJob(s_);
    EXPECT_EQ(MachineError, 0);
    EXPECT_EQ(ReadFile(kVhfOutputFile),
              "Steuerungs-Initialisierung\r\nVS5000;\r\nA31000,0,0;\r\nXA2000;\r\n");
    EXPECT_EQ(Sent(), "") << "nothing reached the port";
    EXPECT_FALSE(VhfModule.InitNeeded);
    // Each job writes a new file.
    StartMachineJob(s_, job_);
    EndMachineJob(s_);
    EXPECT_EQ(ReadFile(kVhfOutputFile), "");
}

// The points of an arc about (50, 50) of radius 20 from 0 to the given sweep.
std::vector<std::array<float, 2>> ArcPoints(double sweep, int n) {
    std::vector<std::array<float, 2>> p;
    for (int i = 0; i <= n; ++i) {
        const double a = sweep * i / n;
        p.push_back(
            {static_cast<float>(50 + 20 * std::cos(a)), static_cast<float>(50 + 20 * std::sin(a))});
    }
    return p;
}

TEST_F(VhfDriverTest, CutsOnACircleGoOutAsOneArcAlsoWhenTheJobEndsBehindThem) {
    SetArcTolerance(0.01f);
    for (const double sweep : {kPi / 2, -kPi / 2}) {
        StartMachineJob(s_, job_);
        SetFeedXY(s_, 20);
        const auto p = ArcPoints(sweep, 30);
        MoveMachineAxes(s_, true, p[0][0], p[0][1], 2);
        MoveMachineAxes(s_, false, p[0][0], p[0][1], -1);
        for (size_t i = 1; i < p.size(); ++i) MoveMachineAxes(s_, false, p[i][0], p[i][1], -1);
        const std::string beforeEnd = Sent();
        EXPECT_EQ(beforeEnd.find("AA"), std::string::npos) << "the cuts are still collected";
        EndMachineJob(s_);
        const std::string atEnd = Sent();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(atEnd, m, std::regex(R"(AA(-?\d+),(-?\d+),(-?[\d.]+);)")))
            << atEnd;
        const double cx = std::stod(m[1]) * 0.001, cy = std::stod(m[2]) * 0.001;
        const double angle = -std::stod(m[3]) * kPi / 180; // the control counts clockwise
        EXPECT_NEAR(cx, 50, 0.01);
        EXPECT_NEAR(cy, 50, 0.01);
        // The arc from the first cut's point about the centre ends at the last cut's point.
        const double r = std::hypot(p[0][0] - cx, p[0][1] - cy);
        const double a0 = std::atan2(p[0][1] - cy, p[0][0] - cx);
        EXPECT_NEAR(cx + r * std::cos(a0 + angle), p.back()[0], 0.01) << sweep;
        EXPECT_NEAR(cy + r * std::sin(a0 + angle), p.back()[1], 0.01) << sweep;
    }
}

TEST_F(VhfDriverTest, ACornerEndsTheArcAndTheCutsAfterItFollow) {
    SetArcTolerance(0.01f);
    StartMachineJob(s_, job_);
    SetFeedXY(s_, 20);
    const auto p = ArcPoints(kPi / 2, 30);
    MoveMachineAxes(s_, false, p[0][0], p[0][1], -1);
    for (size_t i = 1; i < p.size(); ++i) MoveMachineAxes(s_, false, p[i][0], p[i][1], -1);
    // A sharp turn back towards the start: the arc is sent up to the corner.
    MoveMachineAxes(s_, false, 60, 60, -1);
    const std::string t = Sent();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        t, m, std::regex(R"(VS20000;A370000,50000,-1000;AA(-?\d+),(-?\d+),(-?[\d.]+);)")))
        << t;
    EXPECT_NEAR(std::stod(m[1]), 50000, 5);
    EXPECT_NEAR(std::stod(m[2]), 50000, 5);
    EXPECT_NEAR(std::stod(m[3]), -90, 0.05);
    // A rapid move sends the line to the corner's next point first, then goes up.
    MoveMachineAxes(s_, true, 60, 60, 5);
    EXPECT_EQ(Sent(), "PA60000,60000;VS-100000;ZA5000;");
    EndMachineJob(s_);
}

TEST(VhfArcAllowance, GrowsWithTheRadius) {
    const struct {
        float r, allowance;
    } cases[] = {{0.5f, 1.2f}, {4.9f, 1.2f}, {5, 1.5f}, {49.9f, 1.5f}, {50, 2},   {249, 2},
                 {250, 4},     {999.9f, 4},  {1000, 6}, {4999, 6},     {5000, 8}, {1e6f, 8}};
    for (const auto& c : cases) EXPECT_EQ(VhfArcAllowance(c.r), c.allowance) << c.r;
}

TEST_F(VhfDriverTest, AMachineThatGoesAwayStopsTheJobWithAPortMessage) {
    StartMachineJob(s_, job_);
    MoveMachineAxes(s_, false, 1, 1, 1);
    Sent();
    Unplug();
    MoveMachineAxes(s_, false, 2, 2, 2);
    EXPECT_EQ(MachineError & 0xFF, MachineErrorPort);
    bool info = true;
    const std::string text = MachineErrorText(MachineError, info);
    EXPECT_FALSE(info);
    EXPECT_NE(text.find(GetText(835, -39).str()), std::string::npos) << text;
    EXPECT_NE(text.find(GetText(4760, -39).str()), std::string::npos) << text;
    SpindleOn(s_); // does nothing now
    EndMachineJob(s_);
    EXPECT_EQ(MachineError & 0xFF, MachineErrorPort);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
