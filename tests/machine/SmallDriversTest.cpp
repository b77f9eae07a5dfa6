// The PC-NC, Mimaki and isel drivers against a machine on a pseudo-terminal: the PC-NC start
// with its homing answer, its moves in the shortest words (relative where shorter) with a
// position that follows what was sent, the Mimaki texts, and the isel type that sends nothing.
#include "machine/SmallDrivers.h"
#include "machine/RunPanels.h"
#include "tests/machine/DriverPeer.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A PC-NC control: it answers the homing command once the axes are at home.
std::string PcncControl(std::string& unread) {
    // Returns nothing and leaves the text untouched until the whole homing command is in it, so a
    // command received in pieces is still found once it is complete. The 6 is the length of
    // "$Hzxy\r": the command and all text before it are removed, so one homing gets one answer.
    const size_t at = unread.find("$Hzxy\r");
    if (at == std::string::npos) return {};
    unread.erase(0, at + 6);
    return "H0 OK\r";
}

// The fixture plays a control that answers the homing, so a job start succeeds unless a test
// replaces the answer.
class PcncTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        s_.MachineType = MachinePcNc;
        s_.RapidFeed = 10.0f;
        // The answer has to be in place before a test starts a job, because the start itself waits
        // for it.
        Answer(PcncControl);
    }
};

TEST_F(PcncTest, TheStartHomesTheAxesAndWaitsForTheControlsAnswer) {
    StartMachineJob(s_, job_);
    EXPECT_EQ(MachineError, 0);
    // 10 m/min is 166.7 mm/s.
    EXPECT_EQ(Sent(), "@M0\r#G0,167\r#G9,17\r#C7,1\r@M1\r$Hzxy\r@M2\r");
    // Sent() hands over only what has arrived since its last call, so the expected text here is
    // that of the end alone.
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "@M0\r");
    EXPECT_EQ(SerCom.Open, 0);
    // The driver's state exists only between start and end of a job; the move test reads it in
    // between.
    EXPECT_FALSE(PcncModule.State);
}

TEST_F(PcncTest, AControlThatDoesNotAnswerTheHomingStopsTheJobWithAMessage) {
    // Takes away the control set by SetUp, so the homing command goes out but the wait for its
    // answer runs into the timeout.
    Answer(nullptr);
    StartMachineJob(s_, job_);
    EXPECT_EQ(MachineError, PortErrorWord(ComTimeout));
    EXPECT_EQ(SerCom.ComStatus, 0) << "the port layer starts clean; the error word stops the job";
    EXPECT_EQ(Sent(), "@M0\r#G0,167\r#G9,17\r#C7,1\r@M1\r$Hzxy\r") << "no @M2";
    // With the error word set, a move sends nothing, so the machine is not driven from an unknown
    // position.
    MoveMachineAxes(s_, true, 1, 1, 1);
    EXPECT_EQ(Sent(), "");
    bool info = true;
    const std::string text = MachineErrorText(MachineError, info);
    EXPECT_NE(text.find(GetText(4762, -39).str()), std::string::npos) << text;
    EndMachineJob(s_);
}

// Positions go out as whole micrometres. For each axis the driver compares the absolute word
// (capital letter) with the relative one (small letter) and leaves out an axis that does not
// change. From X 10 to 10.5 that is "x500" against "X10500".
TEST_F(PcncTest, FeedMovesGoOutInTheShorterOfTheRelativeAndTheAbsoluteWord) {
    StartMachineJob(s_, job_);
    Sent();
    // The steps build on each other: each expected text depends on the position and the prefix
    // left by the steps before it, so they cannot be reordered. Y 0.002 goes out as "Y2" because
    // "y2" would not be shorter, while Z from -1 to -1.25 goes out as "z-250" instead of "Z-1250".
    struct Step {
        bool rapid;
        float x, y, z;
        const char* expected;
    } steps[] = {
        {true, 0, 0, 5, "V0,X0Y0Z5000\r"},
        {false, 10, 0, -1, "V9,X10000Y0Z-1000\r"}, // the first feed move is absolute
        {false, 10.5f, 0, -1, "x500\r"},           // 500 is shorter than 10500
        {false, 10.5f, 0.0004f, -1, ""},           // nothing rounds to a micrometre
        {false, 10.5f, 0.002f, -1.25f, "Y2z-250\r"},
        {true, 0, 0, -1, "V0,X0Y0Z-1000\r"},
        {false, 100, 0, -1, "V9,X100000\r"}, // 100000 is not shorter than 100000
        {false, 99.9996f, 0, -1, ""},
        {false, 99.9994f, 0, -1, "x-1\r"},
    };
    for (const Step& st : steps) {
        MoveMachineAxes(s_, st.rapid, st.x, st.y, st.z);
        EXPECT_EQ(Sent(), st.expected) << st.x << " " << st.y << " " << st.z;
        // The driver's position is where the machine stands: within half a micrometre.
        const TPcncState& p = *PcncModule.State;
        // The limit lies just above half a micrometre. A target of Y 0.0004 sends nothing, so the
        // position stays at 0 and differs from the target by 0.0004.
        EXPECT_NEAR(p.X, st.x, 0.0006) << st.x;
        EXPECT_NEAR(p.Y, st.y, 0.0006) << st.y;
        EXPECT_NEAR(p.Z, st.z, 0.0006) << st.z;
    }
    // Every other operation makes the next relative move restate its prefix.
    const std::function<void()> others[] = {[&] { SpindleOn(s_); },
                                            [&] { SpindleOff(s_); },
                                            [&] { PauseMachine(s_); },
                                            [&] { ResumeMachine(s_); },
                                            [&] { SetSpindleSpeed(s_, 9000); },
                                            [&] { SelectMachineTool(2, s_); },
                                            [&] { ReleaseToolClamp(s_); },
                                            [&] { ClampTool(s_); },
                                            [&] { JoystickOn(s_); },
                                            [&] { JoystickOff(s_); },
                                            [&] { SwitchMachineOutput(s_, 1, 2); }};
    // The last step left X at 99999 micrometres, so 100 mm is one micrometre further. The move
    // before was a feed move too, so no prefix is needed.
    MoveMachineAxes(s_, false, 100, 0, -1);
    EXPECT_EQ(Sent(), "x1\r");
    // X grows by 1 mm with each operation, so each move is the same relative "x1000", which is
    // shorter than "X101000", and only the prefix is under test.
    float x = 100;
    for (const auto& op : others) {
        op();
        EXPECT_EQ(Sent(), "") << "sends nothing";
        x += 1;
        MoveMachineAxes(s_, false, x, 0, -1);
        EXPECT_EQ(Sent(), "V9,x1000\r");
    }
    // Unlike the operations above, the feed sends a text of its own, with the value times 1000.
    // The following move has to restate its prefix here as well.
    SetFeedXY(s_, 12.5f);
    EXPECT_EQ(Sent(), "G9,12500\r");
    MoveMachineAxes(s_, false, x + 1, 0, -1);
    EXPECT_EQ(Sent(), "V9,x1000\r");
    EXPECT_TRUE(MachineSupports(s_, MachineMeasuresTools));
    EXPECT_FALSE(MachineSupports(s_, MachineProbing));
    EndMachineJob(s_);
    // Discards the text of the job's end, so that it does not mix with that of the second start.
    Sent();

    // A second job starts from a fresh state: position 0 and an absolute first feed move.
    StartMachineJob(s_, job_);
    Sent();
    // Y and Z are named although they stay at 0: the first feed move of a job gives all three
    // axes.
    MoveMachineAxes(s_, false, 0.5f, 0, 0);
    EXPECT_EQ(Sent(), "V9,X500Y0Z0\r");
    EndMachineJob(s_);
}

class MimakiTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        s_.MachineType = MachineMimaki;
        // Coordinates go out in units of this resolution: 10 mm / 0.025 mm = 400, and -0.5 mm
        // gives -20.
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.025f;
    }
};

TEST_F(MimakiTest, EachOperationIsOneTextEndedByCR) {
    StartMachineJob(s_, job_);
    EXPECT_EQ(Sent(), "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r");
    // Rapid and feed moves share the word ZM. Pause and resume send the same texts as spindle off
    // and on, and the feed 12.4 goes out as the whole number 12. Selecting a tool sends nothing.
    const struct {
        std::function<void()> action;
        const char* expected;
    } steps[] = {
        {[&] { MoveMachineAxes(s_, true, 10, 5, 2.5f); }, "ZM400,200,100;\r"},
        {[&] { MoveMachineAxes(s_, false, -1, 0, -0.5f); }, "ZM-40,0,-20;\r"},
        {[&] { SetFeedXY(s_, 12.4f); }, "VS12;\r"},
        {[&] { SetFeedZ(s_, 2.5f); }, "!VZ2.50;\r"},
        {[&] { SpindleOn(s_); }, "!MC1;\r"},
        {[&] { PauseMachine(s_); }, "!MC0;\r"},
        {[&] { ResumeMachine(s_); }, "!MC1;\r"},
        {[&] { SpindleOff(s_); }, "!MC0;\r"},
        {[&] { SelectMachineTool(2, s_); }, ""},
    };
    for (const auto& st : steps) {
        st.action();
        EXPECT_EQ(Sent(), st.expected);
    }
    // A negative length stands for a failed measurement; the isel test below expects 0 instead.
    EXPECT_LT(MeasureToolLength(s_), 0.0f) << "no measurement on this machine";
    EndMachineJob(s_);
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_EQ(MachineError, 0);
}

TEST_F(MimakiTest, APortThatCannotBeOpenedIsAPortMessage) {
    // The port map is read when the port is opened, so it has to be written before the job starts.
    WriteFile(kComPortMapFile, "COM2=/dev/no-such-device\n");
    StartMachineJob(s_, job_);
    EXPECT_EQ(MachineError, PortErrorWord(ComNotOpen));
    bool info = true;
    EXPECT_EQ(MachineErrorText(MachineError, info), GetText(835, -39).str() + " 8");
    // Neither the move nor the end may send anything after the failed opening; the one check at
    // the end covers the whole job.
    MoveMachineAxes(s_, true, 1, 1, 1);
    EndMachineJob(s_);
    EXPECT_EQ(Sent(), "");
}

// Runs on the plain DriverTest fixture with no answering control, since no operation here waits
// for one.
TEST_F(DriverTest, TheIselTypeOpensNoPortAndSendsNothing) {
    s_.MachineType = MachineIsel;
    StartMachineJob(s_, job_);
    MoveMachineAxes(s_, true, 1, 2, 3);
    SpindleOn(s_);
    SetFeedXY(s_, 10);
    EXPECT_EQ(MeasureToolLength(s_), 0.0f) << "an empty routine, not a failed measurement";
    float x = 5, y = 5;
    int16_t failures = 0;
    // Reading the joystick returns false, so a caller gets no position from this machine type.
    EXPECT_FALSE(ReadJoystickPosition(s_, x, y, failures));
    EXPECT_FALSE(MachineSupports(s_, MachineMeasuresTools));
    EndMachineJob(s_);
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(MachineError, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
