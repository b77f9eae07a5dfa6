// The Kuhlmann driver against a machine played on a pseudo-terminal: the initialisation
// dialogue with the machine's answers, the move and arc lines, the spindle codes, the tool
// length search on the sensor (and its failure without a contact), the axis position and the
// closing sequences of an end and an abort.
#include "machine/MKuhlman.h"
#include "machine/RunPanels.h"
#include "platform/Geometry.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "tests/machine/DriverPeer.h"

#include <cmath>
#include <regex>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct KuhlmannMachine {
    std::string osAnswer = "OS 0 A\r\n"; // not "B" before the line end: the OX step follows
    bool silent = false;
    double contactHeight = 1e9; // the sensor closes from this tool height on
    double height = 0;          // the tool height of the last "Z" line
    std::vector<std::string> positionReplies{"ERR\r\n", "OT X+1.5 Y-2.25 Z3\r\n"};

    std::string operator()(std::string& u) {
        std::string answer;
        for (;;) {
            if (silent || u.empty()) return answer;
            const auto starts = [&](const char* t) { return u.rfind(t, 0) == 0; };
            const auto take = [&](size_t n) { u.erase(0, n); };
            if (starts(" OS")) {
                take(3);
                answer += osAnswer;
            } else if (starts("OX ")) {
                take(3);
                answer += "OX +12.5 7\r\n";
            } else if (starts("OE")) {
                take(2);
                answer += "E\r\n";
            } else if (starts("LI 5 ")) {
                take(5);
                answer += height >= contactHeight - 1e-6 ? "0" : "1";
            } else if (starts("OT")) {
                take(2);
                if (!positionReplies.empty()) {
                    answer += positionReplies.front();
                    positionReplies.erase(positionReplies.begin());
                }
            } else if (starts("Z ")) {
                const size_t end = u.find("\r\n");
                if (end == std::string::npos) return answer;
                std::istringstream in(u.substr(2, end - 2));
                double x = 0, y = 0, z = 0;
                in >> x >> y >> z;
                height = -z;
                take(end + 2);
            } else {
                take(1);
            }
        }
    }
};

class KuhlmannTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        s_.MachineType = MachineKuhlmann;
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = s_.Resolution[3] = 0.01f;
        s_.WorkAreaX = 480, s_.WorkAreaY = 300, s_.WorkAreaZ = 60;
        s_.KuhlmannOptions = ShortString<15>("111111111111111");
        s_.KuhlmannStopAtEnd = 'J';
        s_.RapidFeed = 10.0f;
        SetArcTolerance(0);
        Answer([this](std::string& u) { return machine_(u); });
    }
    static void SetArcTolerance(float t) {
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ArcTolerance = t;
        WriteGroup(g);
    }
    void Start() {
        StartMachineJob(s_, job_);
        ASSERT_EQ(MachineError, 0);
        Sent();
    }
    KuhlmannMachine machine_;
};

const std::string kInitHead = std::string(30, '\x04') + " GN ZD " +
                              "100.00000 100.00000 100.00000 100.00000\r\n" +
                              "480.000 300.000 60.000 480.000\r\n\x03 OS";
const std::string kInitTail = "OEKD 100.00000 100.00000 100.00000 100.00000 3 1000\r\n"
                              "KS FK9A FK8A KB 0 0 R 0\r\nVV\r\n";

TEST_F(KuhlmannTest, TheInitialisationTellsTheMachineItsAxesAndReadsItsAnswers) {
    s_.CoolantSpray = s_.DustExtraction = 'J';
    StartMachineJob(s_, job_);
    EXPECT_EQ(MachineError, 0);
    // OX answers 12.5: a third of it goes back with two decimals, then the option text.
    EXPECT_EQ(Sent(), kInitHead + "OX 4.17\r\n111111111111111  1\r\n" + kInitTail + "FK8E FK9E ");
    EXPECT_EQ(SerCom.ComWaitMessageDelay, 2000);
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "FK8A FK9A STOP");
    EXPECT_EQ(SerCom.Open, 0);

    // A machine that answers OS with "B" skips the OX step; no STOP when the settings say no.
    machine_.osAnswer = "OS 1 B\r\n";
    s_.CoolantSpray = s_.DustExtraction = 'N';
    s_.KuhlmannStopAtEnd = 'N';
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), kInitHead + kInitTail);
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "FK8A FK9A ");
}

TEST_F(KuhlmannTest, ASilentMachineEndsTheInitialisationWithAMessage) {
    machine_.silent = true;
    StartMachineJob(s_, job_);
    EXPECT_EQ(MachineError, PortErrorWord(ComTimeout));
    EXPECT_EQ(SerCom.ComWaitMessageDelay, 2000) << "the wait message delay is back";
    EXPECT_EQ(Sent(), kInitHead) << "nothing after the unanswered question";
    bool info = true;
    EXPECT_NE(MachineErrorText(MachineError, info).find(GetText(4762, -39).str()),
              std::string::npos);
    MoveMachineAxes(s_, true, 1, 1, 1);
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "");
}

TEST_F(KuhlmannTest, MovesAreLinesWithTheirSpeedAndSmallerThanAStepAreLeftOut) {
    Start();
    const struct {
        std::function<void()> action;
        const char* expected;
    } steps[] = {
        {[&] { MoveMachineAxes(s_, true, 10, 20, 0); }, "V 10\r\nZ 10 20 0\r\n"},
        {[&] { SetFeedXY(s_, 20); }, ""}, // 1.2 m/min
        {[&] { MoveMachineAxes(s_, false, 10, 20, 2.5f); }, "V 1.2\r\nZ 10 20 -2.5\r\n"},
        {[&] { MoveMachineAxes(s_, false, 10.005f, 20.005f, 2.5f); }, ""},
        {[&] { MoveMachineAxes(s_, false, 12.125f, 20, 2.5f); }, "Z 12.125 20 -2.5\r\n"},
        {[&] { SetSpindleSpeed(s_, 18000); }, "FD 85\r\n"},
        {[&] { SpindleOn(s_); }, "FKT 11 E 3.00 0.00 FKSE\r\n"},
        {[&] { SelectMachineTool(3, s_); }, "WZ 3\n"},
        {[&] { PauseMachine(s_); }, "FKSA\r\nFK8A FK9A FK7E FT 1.00 "},
        {[&] { ResumeMachine(s_); }, "FKT 11 E 3.00 0.00 FKSE\r\nFK7A FT 1.00 "},
        {[&] { ReleaseToolClamp(s_); }, "FKSA\r\nFK6E FT 1.00 "},
        {[&] { ClampTool(s_); }, "FK6A FT 1.00 "},
    };
    for (const auto& st : steps) {
        st.action();
        EXPECT_EQ(Sent(), st.expected);
    }
    s_.ToolChanger = 'J';
    SelectMachineTool(4, s_);
    EXPECT_EQ(Sent(), "") << "the magazine changes tools by itself";
    EndMachineJob(s_);
}

TEST(KuhlmannSpindleCodes, EachSpeedHasTheCodeOfTheFirstThresholdItDoesNotExceed) {
    const struct {
        float speed;
        int code;
    } cases[] = {{0, 0},       {100, 100},   {127, 127},   {128, 0},     {7200, 0},
                 {7201, 1},    {18000, 85},  {44700, 121}, {44701, 122}, {46600, 122},
                 {46601, 123}, {48700, 123}, {58500, 126}, {58501, 127}, {60000, 127}};
    for (const auto& c : cases) EXPECT_EQ(KuhlmannSpindleCode(c.speed), c.code) << c.speed;
    // Every code from 0 to 127 belongs to some speed: the thresholds rise.
    int last = -1;
    for (int v = 128; v <= 60000; ++v) {
        const int code = KuhlmannSpindleCode(static_cast<float>(v));
        ASSERT_GE(code, last) << v;
        ASSERT_LE(code, last + 1) << v;
        last = code;
    }
    EXPECT_EQ(last, 127);
}

TEST_F(KuhlmannTest, CutsOnACircleGoOutAsOneArcInTheirTurningDirection) {
    SetArcTolerance(0.01f);
    for (const double sweep : {kPi / 2, -kPi / 2}) {
        Start();
        SetFeedXY(s_, 20);
        // Fine enough that the fit keeps within the tolerance when its middle point is moved.
        const int n = 60;
        for (int i = 0; i <= n; ++i) {
            const double a = sweep * i / n;
            MoveMachineAxes(s_, false, static_cast<float>(50 + 20 * std::cos(a)),
                            static_cast<float>(50 + 20 * std::sin(a)), 1);
        }
        EXPECT_EQ(Sent(), "V 1.2\r\nZ 70 50 -1\r\n");
        EndMachineJob(s_);
        const std::string t = Sent();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(t, m, std::regex(R"(AB ([\d.]+) (-?[\d.]+) ([\d.]+)\r\n)")))
            << t;
        const double start = std::stod(m[1]), turn = std::stod(m[2]), r = std::stod(m[3]);
        EXPECT_NEAR(r, 20, 0.01);
        EXPECT_NEAR(std::fmod(start, 360.0), 0, 0.05);
        EXPECT_NEAR(turn, sweep * 180 / kPi, 0.05);
        // The arc's end is the last cut's point.
        const double e = (start + turn) * kPi / 180;
        EXPECT_NEAR(50 + r * std::cos(e), 50 + 20 * std::cos(sweep), 0.01);
        EXPECT_NEAR(50 + r * std::sin(e), 50 + 20 * std::sin(sweep), 0.01);
    }
}

TEST_F(KuhlmannTest, TheToolLengthIsTheHeightWhereTheSensorClosesAndNoContactIsAFailure) {
    s_.SensorX = 5, s_.SensorY = 6, s_.SensorStartZ = 10;
    s_.MeasureFeed = 0.3f;
    s_.MaxMeasureTravel = 30;
    machine_.contactHeight = 27.3456;
    s_.Resolution[2] = 0.001f; // fine enough for the search's finest step to move the tool
    Start();
    const float z = MeasureToolLength(s_);
    // The last height without contact plus the finest step: the contact lies in between.
    EXPECT_GT(z, 27.3456f - 1e-4f);
    EXPECT_LE(z - 0.005f, 27.3456f);
    EXPECT_EQ(MachineError, 0);
    const std::string t = Sent();
    EXPECT_EQ(t.rfind("V 10\r\nZ 5 6 0\r\n", 0), 0u) << t.substr(0, 40);
    EXPECT_NE(t.find("V 0.3\r\nZ 5 6 -10\r\n"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 20), "LI 5 V 10\r\nZ 5 6 0\r\n");

    // Out of travel without a contact: a failure, not a height.
    machine_.contactHeight = 1e9;
    EXPECT_LT(MeasureToolLength(s_), 0.0f);
    EXPECT_EQ(MachineError, 0) << "the port is well; the tool change reports the bad length";
    EXPECT_TRUE(MachineSupports(s_, MachineMeasuresTools));
    EndMachineJob(s_);
}

TEST_F(KuhlmannTest, TheAxisPositionIsTheFirstReplyThatAnswersTheQuestion) {
    Start();
    TVectorRecord p{0, 0, 0, 0};
    ReadAxisPosition(p, s_);
    EXPECT_EQ(Sent(), "OTOT");
    EXPECT_EQ(p.Op, OpLine);
    EXPECT_FLOAT_EQ(p.X, 1.5f);
    EXPECT_FLOAT_EQ(p.Y, -2.25f);
    EXPECT_FLOAT_EQ(p.Z, 3.0f);
    // No reply: the question ends after the input limit with a message.
    ReadAxisPosition(p, s_);
    EXPECT_EQ(MachineError, PortErrorWord(ComTimeout));
    EXPECT_FLOAT_EQ(p.X, 1.5f) << "untouched";
    EndMachineJob(s_);
}

TEST_F(KuhlmannTest, AnAbortSendsTheStopSequenceOnlyWhenThePortIsWell) {
    Start();
    AbortMachineJob(s_);
    EXPECT_EQ(Sent(), "\x1B O*H\nFK8A FK9A \x1B O*A\n");
    EXPECT_FALSE(KuhlmannModule.State);
    EndMachineJob(s_);
    EXPECT_EQ(SerCom.Open, 0);

    Start();
    MachineError = MachineErrorCancelled; // as the job run sets it before it aborts
    AbortMachineJob(s_);
    EXPECT_EQ(Sent(), "");
    EXPECT_FALSE(KuhlmannModule.State);
    EndMachineJob(s_);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
