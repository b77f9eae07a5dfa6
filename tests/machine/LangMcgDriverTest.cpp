// The LANG MCG driver against a controller played on a pseudo-terminal. The controller reads the
// byte protocol as the real one does: it follows the absolute and relative moves to know where
// its axes stand, answers the status query, the inputs, the position and the measuring run, and
// writes what it understood as a readable transcript.
#include "machine/LANGMCG.h"
#include "machine/RunPanels.h"
#include "tests/machine/DriverPeer.h"
#include "tests/machine/LangMcgPeer.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Each test drives the driver through its public calls and compares the controller's transcript
// with the expected lines. Log() also empties the transcript, so a bare Log() after
// StartMachineJob drops the start-up lines and leaves those of the next action.
class LangMcgTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        s_.MachineType = MachineLangMcg;
        // A step of 0.01 mm makes 100 steps per millimetre, so the move numbers in the transcripts
        // are hundredths of a millimetre unless a test sets a finer resolution.
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.01f;
        s_.LangStartValue = 6;
        s_.LangSpindleOutput = 0;
        s_.SpindleRunUp = 1.0f;
        // One wait command carries 255 at most, so longer times show up as several: this 300 as
        // 255 + 45, and the run-up of 1.0 s as 255 + 255 + 255 + 235 = 1000.
        s_.ToolClampTime = 300.0f;
        Answer([this](std::string& u) { return mcg_(u); });
    }
    // What the controller understood since the last call.
    std::vector<std::string> Log() {
        // The raw bytes are dropped here; the tests compare what the controller made of them.
        Sent();
        std::vector<std::string> l = std::move(mcg_.log);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next action writes to it.
        mcg_.log.clear();
        return l;
    }
    using L = std::vector<std::string>;
    Controller mcg_;
};

// Three jobs run on one driver state, so their order matters: the first sets the zero point, the
// second must leave it out, and the third sets it again because the settings ask for it.
TEST_F(LangMcgTest, AJobOpensTheTransferSetsTheZeroPointOnceAndSwitchesOnlyWhatItUses) {
    s_.CoolantSpray = s_.DustExtraction = 'J';
    s_.LangSpindleOutput = 1;
    s_.SpindleSwitching = 'J';
    StartMachineJob(s_, job_);
    ASSERT_EQ(MachineError, 0);
    EXPECT_EQ(Log(), (L{"U", "a 1", "b 6", "speed 127", "channel 1", "zero", "wait 100", "on 0",
                        "on 8", "rpm 0", "wait 255"}));
    ASSERT_TRUE(LangMcgModule.State);
    EXPECT_TRUE(LangMcgModule.State->PanelOpen);
    EXPECT_EQ(LangMcgModule.State->Flags, LangTransfer | LangSpray | LangExtraction | 1);
    EndMachineJob(s_);
    EXPECT_EQ(Log(), (L{"off 0", "off 1", "off 8", "off 12", "off 13", "rpm 0", "T"}));
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
    EXPECT_EQ(SerCom.Open, 0);

    // The state outlives the job: the zero point is not set again, unless the settings ask.
    s_.CoolantSpray = s_.DustExtraction = 'N';
    s_.LangSpindleOutput = 0;
    StartMachineJob(s_, job_);
    EXPECT_EQ(Log(), (L{"U", "a 1", "b 6", "speed 127", "channel 1", "wait 100", "wait 255"}));
    EndMachineJob(s_);
    Log();
    s_.LangReferenceAtStart = 'J';
    StartMachineJob(s_, job_);
    // Entries 0 to 4 are the transfer, the two start values, the speed and the channel; the zero
    // point comes next, at the same place as in the first job.
    EXPECT_EQ(Log()[5], "zero");
    // The panel can be closed while the job runs, and the end of the job must then cope with a
    // panel that is already gone.
    CloseMachineStatusPanel(s_);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
    EndMachineJob(s_);
    FreeMachineDriverState();
    EXPECT_FALSE(LangMcgModule.State);
}

TEST_F(LangMcgTest, FeedMovesAreSplitIntoPacketsThatTheControllerAddsUpToTheTarget) {
    StartMachineJob(s_, job_);
    Log();
    // The cases build on each other, as each starts where the last one ended. From 511 to 66046 is
    // 65535 steps, which still fits one long packet; from 511 to 66047 is 65536, which is halved.
    // The way back of -66047 is odd, so the second packet takes the extra step: -33023 - 33024.
    // The last case repeats its target and sends nothing.
    const struct {
        float x, y, z; // mm, 100 steps each
        L packets;
    } cases[] = {
        {2.55f, 0, 0, {"short 255 0 0"}},
        {5.11f, 0, 0, {"long 256 0 0"}},
        {660.46f, 0, 0, {"long 65535 0 0"}},
        {5.11f, 0, 0, {"long -65535 0 0"}},
        {660.47f, 0, 0, {"long 32768 0 0", "long 32768 0 0"}},
        {0, -1, 0.5f, {"long -33023 -50 25", "long -33024 -50 25"}},
        {0, -1, 0.5f, {}},
    };
    for (const auto& c : cases) {
        MoveMachineAxes(s_, false, c.x, c.y, c.z);
        EXPECT_EQ(Log(), c.packets) << c.x;
        // Where the controller stands is the target.
        EXPECT_EQ(mcg_.x, std::lround(c.x / 0.01f)) << c.x;
        EXPECT_EQ(mcg_.y, std::lround(c.y / 0.01f));
        EXPECT_EQ(mcg_.z, std::lround(c.z / 0.01f));
    }
    EndMachineJob(s_);
}

// 100000 mm would be 10000000 steps, but the driver stops at 8388607 (2^23 - 1) and must remember
// that clamped place. The next target is 8388000, so the difference is -607; counted from the
// requested place it would be -1612000 and the axes would end up elsewhere.
TEST_F(LangMcgTest, ARapidMoveBeyondTheWireRangeIsClampedAndTheNextFeedMoveStartsThere) {
    StartMachineJob(s_, job_);
    Log();
    MoveMachineAxes(s_, true, 100000, -100000, 5);
    EXPECT_EQ(Log(), (L{"goto 8388607 -8388607 500"}));
    MoveMachineAxes(s_, false, 83880, -83880, 5);
    EXPECT_EQ(Log(), (L{"long -607 607 0"}));
    EXPECT_EQ(mcg_.x, 8388000);
    EXPECT_EQ(mcg_.y, -8388000);
    EndMachineJob(s_);
}

TEST_F(LangMcgTest, ChannelAndSpeedGoOutOnlyWhenTheyChange) {
    StartMachineJob(s_, job_);
    Log();
    SetFeedXY(s_, 28);
    SetFeedXY(s_, 28);
    EXPECT_EQ(Log(), (L{"channel 2", "speed 13"})) << "28 of 280 mm/s: 12.7 of 127";
    // The Z feed has its own channel but gives the same speed byte, 13, so the channel goes out
    // alone.
    SetFeedZ(s_, 28);
    EXPECT_EQ(Log(), (L{"channel 0"}));
    SetFeedZ(s_, 1000);
    EXPECT_EQ(Log(), (L{"speed 127"}));
    // The rapid move needs speed 127, which is already in force from the Z feed before it, so
    // again the channel alone is sent.
    MoveMachineAxes(s_, true, 1, 1, 1);
    EXPECT_EQ(Log(), (L{"channel 1", "goto 100 100 100"}));
    // The byte follows steps per second, not millimetres: at 0.005 mm full speed is 140 mm/s, so
    // 14 mm/s gives 12.7, rounded to 13. The result stays within 1 to 127, so even a tiny feed
    // does not become 0.
    const struct {
        float feed, resolution;
        int byte;
    } speeds[] = {{280, 0.01f, 127}, {1e6f, 0.01f, 127}, {0.001f, 0.01f, 1}, {14, 0.005f, 13}};
    for (const auto& c : speeds) EXPECT_EQ(LangSpeedByte(c.feed, c.resolution), c.byte) << c.feed;
    EndMachineJob(s_);
}

TEST_F(LangMcgTest, OutputsFromThePathFileSwitchOnlyOutputsThatHaveACharacter) {
    StartMachineJob(s_, job_);
    Log();
    // The output on the wire is the number plus 2, so number 13 reaches output 15 and 14 is
    // ignored. Mode 1 switches on and 2 off; mode 3 takes 5 but not 6. Negative numbers and the
    // unknown mode 4 send nothing.
    const struct {
        int16_t mode, number;
        L expected;
    } cases[] = {
        {1, 0, {"on 2"}}, {2, 5, {"off 7"}}, {3, 5, {"third 7"}}, {3, 6, {}}, {1, 13, {"on 15"}},
        {1, 14, {}},      {1, 17, {}},       {1, -1, {}},         {4, 3, {}},
    };
    for (const auto& c : cases) {
        SwitchMachineOutput(s_, c.mode, c.number);
        EXPECT_EQ(Log(), c.expected) << c.mode << " " << c.number;
    }
    EndMachineJob(s_);
}

TEST_F(LangMcgTest, SpindleClampAndPauseFollowTheirFlagsAndWaits) {
    s_.LangSpindleOutput = 1;
    s_.SpindleSwitching = 'J';
    s_.SpindleMax = 60000;
    s_.SpindleMin = 5000;
    s_.CoolantSpray = 'J';
    s_.LangFlapOnPause = 'J';
    StartMachineJob(s_, job_);
    Log();
    SetSpindleSpeed(s_, 70000);
    // 60000 at most, and the controller takes at most 50000 (as 500 hundreds); then a second.
    EXPECT_EQ(Log(), (L{"rpm 500", "wait 255", "wait 255", "wait 255", "wait 235"}));
    // Below the minimum the speed is raised to 5000, sent as 50 hundreds.
    SetSpindleSpeed(s_, 1000);
    EXPECT_EQ(Log()[0], "rpm 50");
    SpindleOn(s_);
    EXPECT_EQ(Log(), (L{"on 12", "on 13"}));
    // The spindle stops and gets its full second to run down before the spray goes off and the
    // flap opens; the flap then has waits of 255 + 245 = 500.
    PauseMachine(s_);
    EXPECT_EQ(Log(), (L{"status", "off 12", "off 13", "wait 255", "wait 255", "wait 255",
                        "wait 235", "off 0", "on 2", "on 7", "wait 255", "wait 245"}));
    EXPECT_EQ(LangMcgModule.State->Flags & (LangSpindle | LangSpray | LangFlapOpen), LangFlapOpen);
    ResumeMachine(s_);
    EXPECT_EQ(Log(), (L{"on 12", "on 13", "off 2", "off 7", "on 0"}));
    // The order matters: the clamp output comes on after the spindle is off and its run-down
    // second has passed.
    ReleaseToolClamp(s_);
    EXPECT_EQ(Log(), (L{"off 12", "off 13", "wait 255", "wait 255", "wait 255", "wait 235", "on 1",
                        "wait 255", "wait 45"}));
    SpindleOn(s_);
    EXPECT_EQ(Log(), L{}) << "not while the tool is released";
    // A pause with the tool released is an error the operator must see (the key comes once the
    // box waits for it).
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkReturn, 28));
    PauseMachine(s_);
    EXPECT_NE(Messages.LastBoxText.find(GetText(58, -39).str()), std::string::npos);
    Log();
    // Clamping does not bring the spindle back; it stays off until it is switched on again.
    ClampTool(s_);
    EXPECT_EQ(Log(), (L{"off 1", "wait 255", "wait 45"}));
    EndMachineJob(s_);
}

// Two busy answers mean three status queries before the measuring run starts. The feed of 10 mm/s
// gives 10 / 280 * 127 = 4.5, so speed byte 5, and the travel of 1234 steps is 12.34 mm.
// Afterwards the rapid channel and speed are restored and the tool goes back up.
TEST_F(LangMcgTest, TheToolLengthIsTheControllersTravelAfterItIsReady) {
    s_.SensorX = 10, s_.SensorY = 20, s_.SensorStartZ = 5;
    s_.MeasureFeed = 0.6f; // 10 mm/s
    mcg_.busyAnswers = "BB";
    mcg_.measuredTravel = 1234;
    StartMachineJob(s_, job_);
    Log();
    EXPECT_TRUE(MachineSupports(s_, MachineMeasuresTools));
    EXPECT_TRUE(MachineSupports(s_, MachineProbing));
    EXPECT_FLOAT_EQ(MeasureToolLength(s_), 12.34f);
    EXPECT_EQ(Log(),
              (L{"goto 1000 2000 0", "long 0 0 500", "channel 3", "speed 5", "status", "status",
                 "status", "measure", "3", "channel 1", "speed 127", "goto 1000 2000 0"}));
    EXPECT_FLOAT_EQ(ProbeHeightAt(s_, 1, 2, 3), 12.34f);
    EndMachineJob(s_);
    EXPECT_EQ(MachineError, 0);
}

TEST_F(LangMcgTest, AControllerThatDoesNotAnswerTheMeasurementFailsItWithAMessage) {
    mcg_.silentMeasure = true;
    StartMachineJob(s_, job_);
    // A negative length is the sign of failure, and here the port error is set as well. The job
    // must still be ended, which closes the panel and the port.
    EXPECT_LT(MeasureToolLength(s_), 0.0f);
    EXPECT_EQ(MachineError, PortErrorWord(ComTimeout));
    bool info = true;
    EXPECT_NE(MachineErrorText(MachineError, info).find(GetText(4762, -39).str()),
              std::string::npos);
    EndMachineJob(s_);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
    EXPECT_EQ(SerCom.Open, 0);
}

TEST_F(LangMcgTest, TheJoystickPositionIsReadInMillimetresAndASilentReadIsCounted) {
    JoystickOn(s_);
    EXPECT_EQ(MachineError, 0);
    EXPECT_TRUE(LangMcgModule.State->Flags & LangJoystick);
    mcg_.x = -1250, mcg_.y = 300;
    float x = 0, y = 0;
    // Starting at 2 shows that a good read takes one off the count and does not reset it; the
    // failed read below puts it back to 2.
    int16_t failures = 2;
    EXPECT_TRUE(ReadJoystickPosition(s_, x, y, failures));
    EXPECT_FLOAT_EQ(x, -12.5f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    EXPECT_EQ(failures, 1);
    mcg_.silentPosition = true;
    EXPECT_FALSE(ReadJoystickPosition(s_, x, y, failures));
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(MachineError, 0) << "a missed position is no port failure";
    JoystickOff(s_);
    EXPECT_FALSE(LangMcgModule.State->Flags & LangJoystick);
    EndMachineJob(s_);
}

TEST_F(LangMcgTest, TheProbeMoveFindsTheContactToAThousandthOrSaysWhyNot) {
    s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.001f;
    // The input closes 7.346 mm below the start at Z 2: found at the first 0.001 mm step there.
    mcg_.contactZ = 9346;
    float x = 0, y = 0, z = 0;
    // No job is started first: the probe move opens the transfer itself and closes the panel when
    // it is done.
    EXPECT_EQ(LangMcgProbeMove(1, 0, s_, 10, 20, 2, 0, 50, x, y, z), LangProbeResult::Found);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
    EXPECT_NEAR(z, 9.346f, 0.0002f);
    // Lifted before and after, and back at the start before the lift.
    const L log = Log();
    EXPECT_EQ(log.front(), "U");
    EXPECT_NE(std::find(log.begin(), log.end(), "goto 10000 20000 0"), log.end());
    EXPECT_EQ(mcg_.z, 0);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);

    // Along an angle in the plane; a maximum travel below the first step starts with 0.2 mm.
    mcg_.contactZ = 1 << 30;
    // The angle of 90 degrees points along Y. Steps of 0.2 mm fit twice into the travel of 0.5 mm,
    // as a third would reach 0.6, hence the two packets of 200 steps counted below.
    EXPECT_EQ(LangMcgProbeMove(0, 3, s_, 10, 20, 2, 90, 0.5f, x, y, z), LangProbeResult::Exceeded);
    EXPECT_FLOAT_EQ(x, 10) << "the start point";
    EXPECT_FLOAT_EQ(z, 2);
    const L l2 = Log();
    EXPECT_EQ(std::count(l2.begin(), l2.end(), "long 0 1000 0"), 0) << "no 1 mm step";
    EXPECT_EQ(std::count(l2.begin(), l2.end(), "short 0 200 0"), 2);
    EXPECT_EQ(mcg_.y, 20000) << "back at the start";

    // The contact is the bit worth 32, and it is low when closed: 0xDF is 255 with that bit
    // cleared. Both texts have the same width, the shorter one being padded.
    EXPECT_EQ(LangInputText(255), "(11111111)B kein Kontakt");
    EXPECT_EQ(LangInputText(0xDF), "(11011111)B Kontakt     ");
}

TEST_F(LangMcgTest, TheStatusPanelLightsTheLampsOfWhatIsOn) {
    OpenWindow();
    StartMachineJob(s_, job_);
    ASSERT_TRUE(LangMcgModule.State->PanelOpen);
    const TPopupWindow& p = LangMcgModule.State->Panel;
    EXPECT_EQ(p.x2 - p.x1, 176);
    EXPECT_EQ(p.y2 - p.y1, 194);
    // The middle of a row's lamp: rows 16 pixels apart, transfer first, spindle second.
    const auto lamp = [&](int row) {
        return Host().Fb().At(p.x1 + 13, p.y1 + 30 + row * 16 + 7) & 0xFFFFFF;
    };
    // Green must lead red and blue by more than 40, so a white or grey lamp does not count as lit.
    const auto green = [](uint32_t c) {
        const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        return g > 120 && g > r + 40 && g > b + 40;
    };
    EXPECT_TRUE(green(lamp(0))) << std::hex << lamp(0) << ": the transfer is on";
    EXPECT_FALSE(green(lamp(1))) << std::hex << lamp(1) << ": the spindle is off";
    // The unlit colour is kept so that the lamp can be compared with it exactly after the spindle
    // has been on and off.
    const uint32_t off = lamp(1);
    SpindleOn(s_);
    EXPECT_TRUE(green(lamp(1))) << std::hex << lamp(1);
    SpindleOff(s_);
    EXPECT_EQ(lamp(1), off);
    EXPECT_TRUE(green(lamp(0))) << "the row beside it is whole";
    EndMachineJob(s_);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
}

TEST_F(LangMcgTest, AControllerThatStaysBusyIsGivenUpWhenTheOperatorSaysSo) {
    StartMachineJob(s_, job_);
    Log();
    mcg_.busyAnswers = std::string(100000, 'B');
    // Ten minutes of busy answers pass at the third one; the operator then stops the wait.
    int statusQueries = 0;
    // This replaces the answer function from SetUp but still passes the bytes to the same
    // controller. The count goes up on busy answers alone, and the clock jumps once, at the third.
    Answer([this, &statusQueries](std::string& u) {
        const std::string answer = mcg_(u);
        if (!answer.empty() && answer.back() == 'B' && ++statusQueries == 3)
            Host().AdvanceClock(kComReadyQuestionMs + 1);
        return answer;
    });
    // The script looks for the question's text in the last message box and, until it is there,
    // puts itself back in the queue after a short wait. A key sent too early would not meet the
    // question.
    std::function<void()> answerQuestion = [&] {
        if (Messages.LastBoxText.find(GetText(759, -39).str()) != std::string::npos)
            Host().ScriptText("J");
        else {
            Host().ScriptWait(1);
            Host().ScriptCall(answerQuestion);
        }
    };
    // Without this, a box left from before could match and the answer would be typed too soon.
    Messages.LastBoxText.clear();
    Host().ScriptCall(answerQuestion);
    EXPECT_FALSE(LangMcgWaitReady());
    EXPECT_EQ(MachineError, PortErrorWord(ComNotReady));
    bool info = true;
    EXPECT_EQ(MachineErrorText(MachineError, info), GetText(835, -39).str() + " 6");
    EndMachineJob(s_);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
}

TEST_F(LangMcgTest, AMachineThatGoesAwayAtTheStartClosesThePanelAndThePort) {
    Unplug();
    StartMachineJob(s_, job_);
    // The low byte holds the kind of error; the rest of the word is left out of the comparison.
    EXPECT_EQ(MachineError & 0xFF, MachineErrorPort);
    EXPECT_EQ(Log(), L{});
    EndMachineJob(s_);
    // The driver state exists even after a failed start, so the panel and the flags can still be
    // checked.
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_EQ(LangMcgModule.State->Flags, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
