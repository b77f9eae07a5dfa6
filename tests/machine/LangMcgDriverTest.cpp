// The LANG MCG driver against a controller played on a pseudo-terminal. The controller reads the
// byte protocol as the real one does: it follows the absolute and relative moves to know where
// its axes stand, answers the status query, the inputs, the position and the measuring run, and
// writes what it understood as a readable transcript.
#include "machine/LANGMCG.h"
#include "machine/RunPanels.h"
#include "tests/machine/DriverPeer.h"

#include <cmath>

namespace vumo::test {
namespace {

struct Controller {
    int64_t x = 0, y = 0, z = 0; // steps
    std::vector<std::string> log;
    std::string busyAnswers;       // answers to "l" before the ready "$"
    int32_t contactZ = 1 << 30;    // the probe input E5 closes from this Z (steps) on
    int32_t measuredTravel = 1234; // the answer to "7"
    bool silentMeasure = false;    // "7" gets no answer
    bool silentPosition = false;   // "5" gets no answer

    static int32_t S24(const std::string& u, size_t at) {
        const uint32_t v = (uint8_t(u[at]) << 16) | (uint8_t(u[at + 1]) << 8) | uint8_t(u[at + 2]);
        return static_cast<int32_t>(v << 8) >> 8;
    }
    static std::string P24(int64_t v) {
        const uint32_t u = static_cast<uint32_t>(v) & 0xFFFFFF;
        return {char(u >> 16), char(u >> 8), char(u)};
    }

    // Takes complete commands from the front of the bytes; returns the answers.
    std::string operator()(std::string& u) {
        std::string answer;
        for (;;) {
            if (u.empty()) return answer;
            const uint8_t c = uint8_t(u[0]);
            size_t args = 0;
            if (std::string("Aab`fhg{t").find(char(c)) != std::string::npos) args = 1;
            if (c == 128) args = 2;
            if (c == '0') args = 9;
            if (c >= 24 && c <= 31) args = 3;
            if (c >= 40 && c <= 47) args = 6;
            if (u.size() < 1 + args) return answer;
            const std::string a = u.substr(1, args);
            u.erase(0, 1 + args);
            const auto arg = [&](size_t i) { return int(uint8_t(a[i])); };
            switch (c) {
            case 'h':
                log.push_back("on " + std::to_string(arg(0) - 48));
                break;
            case 'g':
                log.push_back("off " + std::to_string(arg(0) - 48));
                break;
            case '{':
                log.push_back("third " + std::to_string(arg(0)));
                break;
            case 'f':
                log.push_back("channel " + std::string(1, a[0]));
                break;
            case '`':
                log.push_back("speed " + std::to_string(arg(0)));
                break;
            case 't':
                log.push_back("wait " + std::to_string(arg(0)));
                break;
            case 'a':
            case 'b':
                log.push_back(std::string(1, char(c)) + " " + std::to_string(arg(0)));
                break;
            case 'A':
                log.push_back("zero");
                x = y = z = 0;
                break;
            case 128:
                log.push_back("rpm " + std::to_string(arg(0) * 256 + arg(1)));
                break;
            case '0':
                x = S24(a, 0), y = S24(a, 3), z = S24(a, 6);
                log.push_back("goto " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(z));
                break;
            case 'l':
                log.push_back("status");
                if (!busyAnswers.empty()) {
                    answer += busyAnswers[0];
                    busyAnswers.erase(0, 1);
                } else {
                    answer += '$';
                }
                break;
            case 142:
                answer += char(z >= contactZ ? 0x20 : 0);
                break;
            case '5':
                log.push_back("position");
                if (!silentPosition) answer += P24(x) + P24(y) + P24(z);
                break;
            case '7':
                log.push_back("measure");
                if (!silentMeasure)
                    answer += std::string{char(measuredTravel >> 8), char(measuredTravel & 255)};
                break;
            default:
                if ((c >= 24 && c <= 31) || (c >= 40 && c <= 47)) {
                    const bool isLong = c >= 40;
                    const int dir = c - (isLong ? 32 : 16) - 8;
                    int64_t d[3];
                    for (int i = 0; i < 3; ++i)
                        d[i] = isLong ? arg(2 * i) * 256 + arg(2 * i + 1) : arg(i);
                    if (dir & 4) d[0] = -d[0];
                    if (dir & 2) d[1] = -d[1];
                    if (dir & 1) d[2] = -d[2];
                    x += d[0], y += d[1], z += d[2];
                    log.push_back(std::string(isLong ? "long " : "short ") + std::to_string(d[0]) +
                                  " " + std::to_string(d[1]) + " " + std::to_string(d[2]));
                } else {
                    log.push_back(std::string(1, char(c)));
                }
            }
        }
    }
};

class LangMcgTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        s_.MachineType = MachineLangMcg;
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.01f;
        s_.LangStartValue = 6;
        s_.LangSpindleOutput = 0;
        s_.SpindleRunUp = 1.0f;
        s_.ToolClampTime = 300.0f;
        Answer([this](std::string& u) { return mcg_(u); });
    }
    // What the controller understood since the last call.
    std::vector<std::string> Log() {
        Sent();
        std::vector<std::string> l = std::move(mcg_.log);
        mcg_.log.clear();
        return l;
    }
    using L = std::vector<std::string>;
    Controller mcg_;
};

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
    EXPECT_EQ(Log()[5], "zero");
    CloseMachineStatusPanel(s_);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
    EndMachineJob(s_);
    FreeMachineDriverState();
    EXPECT_FALSE(LangMcgModule.State);
}

TEST_F(LangMcgTest, FeedMovesAreSplitIntoPacketsThatTheControllerAddsUpToTheTarget) {
    StartMachineJob(s_, job_);
    Log();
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
    SetFeedZ(s_, 28);
    EXPECT_EQ(Log(), (L{"channel 0"}));
    SetFeedZ(s_, 1000);
    EXPECT_EQ(Log(), (L{"speed 127"}));
    MoveMachineAxes(s_, true, 1, 1, 1);
    EXPECT_EQ(Log(), (L{"channel 1", "goto 100 100 100"}));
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
    SetSpindleSpeed(s_, 1000);
    EXPECT_EQ(Log()[0], "rpm 50");
    SpindleOn(s_);
    EXPECT_EQ(Log(), (L{"on 12", "on 13"}));
    PauseMachine(s_);
    EXPECT_EQ(Log(), (L{"status", "off 12", "off 13", "wait 255", "wait 255", "wait 255",
                        "wait 235", "off 0", "on 2", "on 7", "wait 255", "wait 245"}));
    EXPECT_EQ(LangMcgModule.State->Flags & (LangSpindle | LangSpray | LangFlapOpen), LangFlapOpen);
    ResumeMachine(s_);
    EXPECT_EQ(Log(), (L{"on 12", "on 13", "off 2", "off 7", "on 0"}));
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
    ClampTool(s_);
    EXPECT_EQ(Log(), (L{"off 1", "wait 255", "wait 45"}));
    EndMachineJob(s_);
}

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
    EXPECT_EQ(LangMcgProbeMove(0, 3, s_, 10, 20, 2, 90, 0.5f, x, y, z), LangProbeResult::Exceeded);
    EXPECT_FLOAT_EQ(x, 10) << "the start point";
    EXPECT_FLOAT_EQ(z, 2);
    const L l2 = Log();
    EXPECT_EQ(std::count(l2.begin(), l2.end(), "long 0 1000 0"), 0) << "no 1 mm step";
    EXPECT_EQ(std::count(l2.begin(), l2.end(), "short 0 200 0"), 2);
    EXPECT_EQ(mcg_.y, 20000) << "back at the start";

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
    const auto green = [](uint32_t c) {
        const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        return g > 120 && g > r + 40 && g > b + 40;
    };
    EXPECT_TRUE(green(lamp(0))) << std::hex << lamp(0) << ": the transfer is on";
    EXPECT_FALSE(green(lamp(1))) << std::hex << lamp(1) << ": the spindle is off";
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
    Answer([this, &statusQueries](std::string& u) {
        const std::string answer = mcg_(u);
        if (!answer.empty() && answer.back() == 'B' && ++statusQueries == 3)
            Host().AdvanceClock(kComReadyQuestionMs + 1);
        return answer;
    });
    std::function<void()> answerQuestion = [&] {
        if (Messages.LastBoxText.find(GetText(759, -39).str()) != std::string::npos)
            Host().ScriptText("J");
        else {
            Host().ScriptWait(1);
            Host().ScriptCall(answerQuestion);
        }
    };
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
    EXPECT_EQ(MachineError & 0xFF, MachineErrorPort);
    EXPECT_EQ(Log(), L{});
    EndMachineJob(s_);
    EXPECT_FALSE(LangMcgModule.State->PanelOpen);
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_EQ(LangMcgModule.State->Flags, 0);
}

} // namespace
} // namespace vumo::test
