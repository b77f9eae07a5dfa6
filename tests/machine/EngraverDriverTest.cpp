// The Roland 3D, Roland 2D and Gravograph drivers against an engraver on a pseudo-terminal:
// the command texts of each, the speed lines that go out only with the move that needs them,
// moves shorter than the tolerance left out until they add up, the tool sequences, and the
// line file of a job without a port with the question to open it.
#include "machine/EngraverDrivers.h"
#include "machine/RunPanels.h"
#include "tests/machine/DriverPeer.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct Step {
    std::function<void()> action;
    const char* expected;
};

class EngraverTest : public DriverTest {
  protected:
    void Use(uint8_t type) {
        ApplyMachineTypeDefaults(s_, type);
        s_.MachineType = type;
        s_.Serial.Port = 2;
        s_.AskBeforeRepetition = 'N';
        s_.SendToolSelection = 'J';
        s_.SpindleSwitching = 'J';
        s_.MoveTolerance = 0.005f;
    }
    void Run(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i].action();
            EXPECT_EQ(Sent(), steps[i].expected) << "step " << i;
        }
    }
};

TEST_F(EngraverTest, Roland3DSendsItsSpeedsWithTheMovesThatNeedThem) {
    Use(MachineRoland3D); // 6 m/min: 100 mm/s; spindle 8000 .. 30000
    StartMachineJob(s_, job_);
    ASSERT_EQ(MachineError, 0);
    ASSERT_EQ(SerCom.Open, 1);
    EXPECT_EQ(Sent(), "V 100F 100");
    Run({
        {[&] { SetSpindleSpeed(s_, 50000); }, "!RC 30000"},
        {[&] { SetSpindleSpeed(s_, 5000); }, "!RC 8000"},
        {[&] { SpindleOn(s_); }, "!MC 1"},
        {[&] { MoveMachineAxes(s_, true, 10, 20, 0); }, "Z 1000 2000 0"},
        {[&] { SetFeedXY(s_, 20); }, ""},
        {[&] { MoveMachineAxes(s_, false, 10, 20, 2.5f); }, "V 20F 20Z 1000 2000 -250"},
        // 0.004 mm is less than the tolerance; the next 0.004 mm make 0.008 from the last move.
        {[&] { MoveMachineAxes(s_, false, 10.004f, 20, 2.5f); }, ""},
        {[&] { MoveMachineAxes(s_, false, 10.008f, 20, 2.5f); }, "Z 1001 2000 -250"},
        {[&] { SetFeedZ(s_, 80); }, ""},
        {[&] { MoveMachineAxes(s_, false, 10.008f, 20, 3); }, "V 50F 50Z 1001 2000 -300"},
        // Back to the speed last sent after another was asked for: that speed holds.
        {[&] { SetFeedXY(s_, 30); }, ""},
        {[&] { SetFeedXY(s_, 50); }, ""},
        {[&] { MoveMachineAxes(s_, false, 20, 20, 3); }, "Z 2000 2000 -300"},
        {[&] { MoveMachineAxes(s_, true, 20, 20, 0); }, "V 100F 100Z 2000 2000 0"},
        {[&] { SelectMachineTool(2, s_); }, "!MC 0!NR"},
        // The tool change forgets the position: the same point is sent again.
        {[&] { MoveMachineAxes(s_, true, 20, 20, 0); }, "Z 2000 2000 0"},
        {[&] { SpindleOff(s_); }, "!MC 0"},
        {[&] { PauseMachine(s_); }, ""},
    });
    EXPECT_EQ(MeasureToolLength(s_), 0.0f);
    EXPECT_FALSE(MachineSupports(s_, MachineMeasuresTools));
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "!ZM 0!ZM 0");
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_EQ(MachineError, 0);
}

TEST_F(EngraverTest, Roland2DLiftsAndLowersThePenInXAndYOnly) {
    Use(MachineRoland2D); // 3 m/min: 50 mm/s; spindle 4000 .. 15000
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;!RC20000;!MC1;!PZ0,4250;"
                      "!PZ-100,200;^VS50!VZ50");
    Run({
        {[&] { MoveMachineAxes(s_, true, 1, 2, 5); }, "^PU100,200;"},
        {[&] { SetFeedZ(s_, 80); }, ""}, // no limit on this machine
        {[&] { MoveMachineAxes(s_, false, 3, 2, -1); }, "^VS80!VZ80^PD300,200;"},
        {[&] { MoveMachineAxes(s_, false, 3, 2, -5); }, ""},          // Z is not compared
        {[&] { MoveMachineAxes(s_, true, 4, 2, 5); }, "^PU400,200;"}, // no speed for a rapid
        {[&] { SetSpindleSpeed(s_, 20000); }, "!RC15000"},
        {[&] { SpindleOn(s_); }, "!MC1"},
        {[&] { SelectMachineTool(1, s_); }, "!MC0^PU!NR"},
    });
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "^PU;!MC0;!PZ0,4250;^PU;");
}

TEST_F(EngraverTest, GravographSwitchesItsSpindleOnlyWhenItChanges) {
    Use(MachineGravograph); // 3.6 m/min: 60 mm/s
    s_.AskBeforeRepetition = 'J';
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "^DF!NRV 60");
    Run({
        // "!NR" went out at the start: the first tool selection sends nothing.
        {[&] { SelectMachineTool(1, s_); }, ""},
        {[&] { SpindleOn(s_); }, "! 1"},
        {[&] { SpindleOn(s_); }, ""},
        {[&] { SetSpindleSpeed(s_, 20000); }, ""},
        {[&] { SelectMachineTool(2, s_); }, "! 0!NR! 1"},
        {[&] { SetFeedXY(s_, 10); }, ""},
        {[&] { MoveMachineAxes(s_, false, 1, 1, 1); }, "V 10Z 100 100 -100"},
        {[&] { SpindleOff(s_); }, "! 0"},
        {[&] { SpindleOff(s_); }, ""},
    });
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "H");
}

TEST_F(EngraverTest, WithoutAPortTheJobIsALineFileThatTheUserMayOpen) {
    const struct {
        uint8_t type;
        const char* file;
        const char* lines;
    } cases[] = {
        {MachineRoland3D, kRolandOutputFile, "V 100\r\nF 100\r\nZ 100 0 -50\r\n!ZM 0\r\n!ZM 0\r\n"},
        {MachineGravograph, kGravographOutputFile, "^DF\r\nV 60\r\nZ 100 0 -50\r\nH\r\n"},
    };
    for (const auto& c : cases) {
        Use(c.type);
        s_.Serial.Port = 0;
        StartMachineJob(s_, job_);
        MoveMachineAxes(s_, true, 1, 0, 0.5f);
        Host().ScriptText("N");
        EndMachineJob(s_);
        EXPECT_EQ(MachineError, 0);
        EXPECT_EQ(ReadFile(c.file), c.lines);
        EXPECT_NE(Messages.LastBoxText.find(std::string("\"") + c.file + "\""), std::string::npos)
            << Messages.LastBoxText;
    }
    EXPECT_EQ(Sent(), "") << "nothing reached the port";
}

TEST_F(EngraverTest, AMachineThatGoesAwayEndsTheStreamWithAPortMessage) {
    Use(MachineRoland3D);
    s_.KeepPortOpen = 'J';
    StartMachineJob(s_, job_);
    EndMachineJob(s_);
    EXPECT_EQ(SerCom.Open, 1) << "kept open as the settings ask";
    Sent();
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "V 100F 100");
    Unplug();
    MoveMachineAxes(s_, true, 1, 1, 1);
    EXPECT_EQ(MachineError, PortErrorWord(ComDeviceFailed));
    bool info = true;
    EXPECT_NE(MachineErrorText(MachineError, info).find(GetText(4760, -39).str()),
              std::string::npos);
    EndMachineJob(s_);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
