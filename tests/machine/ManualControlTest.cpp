// Manual control: the jog arithmetic and keys as tables, and the window driving a Mimaki played
// on a pseudo-terminal: every jog step goes out as a rapid move, the idle window re-sends the
// position, and only an accepted window hands the taken values back.
#include "machine/ManualControl.h"
#include "machine/RunPanels.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_window.h"
#include "tests/machine/DriverPeer.h"
#include "tests/machine/ManualFixture.h"
#include "tests/support/Reference.h"

#include <regex>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The first two tests call the jog and key functions directly on a hand-filled TManualControl, one
// table row at a time. The others queue waits, keys and checks on Host() and only then call
// RunManualControl, which works through that script while its window runs, so all input has to be
// queued before the call. What comes back is judged by the x, y, z and a variables passed in,
// PendingErrorCode, the last message box and the text the machine received. Those tests share the
// settings s_ and the job job_ of the fixture, and a test changes s_ before the run it is meant
// for.
TEST(JogAxisPair, StepsStopAtZeroAndAtTheWorkAreaAndFollowTheAxisLetters) {
    TMachineSettings s{};
    s.WorkAreaX = 480, s.WorkAreaY = 300, s.WorkAreaZ = 60, s.FourthAxisRange = 360;
    std::memcpy(s.AxisLetters, "XYZA", 4);
    // A lower-case axis letter reverses that axis: Y+ by 1 mm from 10 gives 9 with "XyZA". Limits
    // clip the target and do not refuse the step, so 475 + 10 ends at 480 and 3 - 10 ends at 0.
    struct Case {
        const char* what;
        const char* letters;
        uint8_t stepIndex; // into the jog steps: 9 is 10 mm, 6 is 1 mm
        int button;
        float start[4];
        float expected[4];
    } cases[] = {
        {"X- from 3 by 10 stops at 0", "XYZA", 9, 7, {3, 5, 0, 0}, {0, 5, 0, 0}},
        {"X+ from 475 stops at work X", "XYZA", 9, 9, {475, 5, 0, 0}, {480, 5, 0, 0}},
        {"X+ Y+ moves both", "XYZA", 6, 6, {10, 10, 0, 0}, {11, 11, 0, 0}},
        {"X- Y- at 0 stays", "XYZA", 6, 10, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"Y+ with the letter y moves Y minus", "XyZA", 6, 5, {10, 10, 0, 0}, {10, 9, 0, 0}},
        {"x reverses X+", "xYZA", 6, 9, {10, 10, 0, 0}, {9, 10, 0, 0}},
        {"Z+ stops at work Z", "XYZA", 9, 20, {0, 0, 55, 0}, {0, 0, 60, 0}},
        {"Z- from 0 stays", "XYZA", 9, 16, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"A+ stops at the A limit", "XYZA", 12, 19, {0, 0, 0, 300}, {0, 0, 0, 360}},
        {"a reverses A-", "XYZa", 6, 17, {0, 0, 0, 5}, {0, 0, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly four letters are copied, without the terminating zero. The settings are shared
        // by all cases, so each one has to set its own letters again.
        std::memcpy(s.AxisLetters, c.letters, 4);
        TManualControl w;
        w.s = &s;
        // Both entries get the same step, so a case need not say which of them its button reads.
        w.stepIndex[0] = w.stepIndex[1] = c.stepIndex;
        std::copy(std::begin(c.start), std::end(c.start), w.cur);
        JogAxisPair(w, c.button);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(w.cur[k], c.expected[k]) << "axis " << k;
    }
}

TEST(ManualKeys, TheKeysActOnTheActivePadAndTheZAPadNeedsZOrA) {
    TManualControl w;
    // The same key gives different buttons on the two pads: '8' is 5 on pad 0 and 16 on pad 1. The
    // cursor keys come with extended set, the character keys without it.
    struct Case {
        uint8_t mask, pad;
        uint8_t key;
        bool extended;
        int button;
    } cases[] = {
        {ManualX | ManualY | ManualZ, 0, '8', false, 5},
        {ManualX | ManualY | ManualZ, 1, '8', false, 16},
        {ManualX | ManualY | ManualZ, 1, KeyDown, true, 20},
        {ManualX | ManualY | ManualZ, 1, '7', false, 0},
        {ManualX | ManualY | ManualZ, 0, KeyHome, true, 4},
        {ManualX | ManualY | ManualZ, 0, '+', false, 3},
        {ManualX | ManualY | ManualZ, 1, '-', false, 13},
        {ManualX | ManualY | ManualZ, 1, 'Y', false, 24},
        {ManualX | ManualY | ManualZ, 0, 'E', false, 22},
        // Without Z and A the XY pad stays active, whatever was chosen.
        {ManualX | ManualY, 1, '8', false, 5},
        {ManualX | ManualY, 1, KeyLeft, true, 7},
    };
    for (const Case& c : cases) {
        w.mask = c.mask;
        w.pad = c.pad;
        EXPECT_EQ(ManualKeyButton(w, c.key, c.extended), c.button)
            << int(c.key) << " on pad " << int(c.pad);
    }
    w.mask = ManualX | ManualY;
    EXPECT_FALSE(ManualPadAllowed(w, 1));
    // A without Z is enough to allow pad 1; the rows above cover Z without A.
    w.mask |= ManualA;
    EXPECT_TRUE(ManualPadAllowed(w, 1));
}

// X goes 10 + 2 = 12 and is taken by "X" only after Y has moved 20 + 5 = 25. "E" then accepts, so
// x returns 12 while y keeps its start value.
TEST_F(ManualControlTest, JogStepsGoOutAsRapidMovesAndTheTakenValuesComeBack) {
    float x = 10, y = 20, z = 0, a = 0;
    Host().ScriptWait(30);
    Host().ScriptText("6"); // X+ by the start step, 2 mm
    Host().ScriptText("+"); // 5 mm
    Host().ScriptText("8"); // Y+
    Host().ScriptText("X");
    Host().ScriptText("E");
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualY | ManualRun | ManualNoParkQuestion,
                     ProbeNone, x, y, z, a, s_, job_, false);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_FLOAT_EQ(x, 12) << "X was taken after the first step";
    EXPECT_FLOAT_EQ(y, 20) << "Y was never taken";
    EXPECT_EQ(PendingErrorCode, 0);
    const std::string sent = Sent();
    // At 0.025 mm per step: the start at Z 0, the two jogs, back to Z 0 at the end.
    const std::vector<std::string> moves = Moves(sent);
    // This has to stop the test on failure, because front() and back() on an empty list are
    // undefined.
    ASSERT_GE(moves.size(), 4u) << sent;
    // 10 mm / 0.025 = 400 steps and 20 mm / 0.025 = 800 steps.
    EXPECT_EQ(moves.front(), "ZM400,800,0;");
    // The jogs are searched for, not expected at a fixed index, because an idle window may repeat
    // a position in between.
    EXPECT_NE(std::find(moves.begin(), moves.end(), "ZM480,800,0;"), moves.end()) << sent;
    EXPECT_NE(std::find(moves.begin(), moves.end(), "ZM480,1000,0;"), moves.end()) << sent;
    EXPECT_EQ(moves.back(), "ZM480,1000,0;");
    // The last manual position is what the window handed back.
    EXPECT_FLOAT_EQ(s_.LastX, 12);
    EXPECT_FLOAT_EQ(s_.LastY, 20);
}

// X is taken at 12 before Esc, so the unchanged 10 shows that cancelling drops even a taken value.
// Cancelling is reported as error code 1, accepting as 0.
TEST_F(ManualControlTest, ACancelledWindowHandsNothingBack) {
    float x = 10, y = 20, z = 0, a = 0;
    Host().ScriptWait(30);
    Host().ScriptText("6");
    Host().ScriptText("X");
    Host().ScriptKey(Key(host::VkEscape, 1));
    // The question needs time to open, or the answer would reach the jog window.
    Host().ScriptWait(30);
    Host().ScriptText("J"); // yes, cancel
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualY | ManualRun | ManualNoParkQuestion,
                     ProbeNone, x, y, z, a, s_, job_, false);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(ManualControlTest, OkWithoutATakenValueAsksAndNoKeepsTheWindowOpen) {
    float x = 10, y = 20, z = 0, a = 0;
    // Emptied so that a box left from an earlier test cannot satisfy the check.
    Messages.LastBoxText.clear();
    Host().ScriptWait(30);
    Host().ScriptText("E");
    Host().ScriptWait(30);
    // Checked while the first question is open; after the run, the second "E" could have supplied
    // the same text.
    Host().ScriptCall(
        [] { EXPECT_NE(Messages.LastBoxText.find(GetText(855, -39).str()), std::string::npos); });
    Host().ScriptText("N"); // not without a value: the window stays
    Host().ScriptWait(30);
    Host().ScriptText("6");
    Host().ScriptText("E");
    Host().ScriptWait(30);
    Host().ScriptText("J");
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualY | ManualRun | ManualNoParkQuestion,
                     ProbeNone, x, y, z, a, s_, job_, false);
    EXPECT_TRUE(Host().ScriptDone());
    // Accepted with nothing taken: the start values come back.
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_NE(Sent().find("ZM480,800,0;"), std::string::npos) << "the window was still running";
}

TEST_F(ManualControlTest, AnIdleWindowOnAMimakiResendsThePositionEveryInterval) {
    s_.PositionResendMs = 500;
    float x = 10, y = 20, z = 0, a = 0;
    Host().ScriptWait(2600);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(30);
    Host().ScriptText("J");
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualY | ManualRun | ManualNoParkQuestion,
                     ProbeNone, x, y, z, a, s_, job_, false);
    const std::vector<std::string> moves = Moves(Sent());
    // Nothing is jogged, so start, repeats and end all send the same text. 2600 / 500 gives 5
    // repeats, about 7 moves in all; the bounds leave room for timing, yet a window that never
    // repeats would stay near 2.
    const auto same = std::count(moves.begin(), moves.end(), "ZM400,800,0;");
    // The start move, then one about every 500 ms of 2.6 s, and the move back at the end.
    EXPECT_GE(same, 5);
    EXPECT_LE(same, 8);
}

TEST_F(ManualControlTest, TheReferenceToolMustBeInTheSpindleWhenAsked) {
    // The fixture sets both tool numbers to 1, so the mismatch has to be made here.
    s_.ReferenceTool = 1;
    s_.ToolInSpindle = 4;
    float x = 10, y = 20, z = 0, a = 0;
    Messages.LastBoxText.clear();
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28));
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualY | ManualRun | ManualReferenceTool,
                     ProbeNone, x, y, z, a, s_, job_, false);
    EXPECT_NE(Messages.LastBoxText.find(GetText(1517, -39).str()), std::string::npos);
    EXPECT_EQ(Sent(), "") << "the machine was not opened";
}

TEST_F(ManualControlTest, WithoutTheRunBitOrOnADinIsoMachineNothingMoves) {
    float x = 10, y = 20, z = 0, a = 0;
    // This run has no script: without ManualRun the call is expected to return without any input.
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualY, ProbeNone, x, y, z, a, s_, job_,
                     false);
    EXPECT_EQ(Sent(), "");
    s_.MachineType = MachineIso;
    Messages.LastBoxText.clear();
    // Queued for the second run only, where Return closes the error box.
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28));
    RunManualControl(Str255("Park"), Str255(), ManualX | ManualRun, ProbeNone, x, y, z, a, s_, job_,
                     false);
    EXPECT_NE(Messages.LastBoxText.find("Error MaschTyp!"), std::string::npos);
    EXPECT_FLOAT_EQ(x, 10);
}

TEST_F(ManualControlTest, ThePictureOfTheWindow) {
    float x = 12.5f, y = 20, z = 0, a = 0;
    Host().ScriptWait(30);
    // Pad 1 can become active here only because the mask passed below contains ManualZ.
    Host().ScriptText("R"); // the Z/A pad active
    Host().ScriptText("Z");
    Host().ScriptWait(50);
    bool wrote = false;
    // The screen has to be compared inside the script, while the window is still drawn and before
    // Esc. The flag is captured by reference and read after the run.
    Host().ScriptCall([&] {
        // The window: 352 pixels at the right screen edge, 68 pixels from the top.
        const host::Framebuffer& fb = host::Current().Fb();
        // Crop includes both corners, so 68 to 68 + 347 gives 348 rows.
        wrote = !MatchReferencePicture(Crop(fb, fb.width - 353, 68, fb.width - 1, 68 + 347),
                                       "tests/machine/data/ManualControl.png");
    });
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(30);
    Host().ScriptText("J");
    RunManualControl(Str255("Tool measuring point"), Str255(),
                     ManualX | ManualY | ManualZ | ManualRun | ManualNoParkQuestion, ProbeNone, x,
                     y, z, a, s_, job_, false);
    // A run that wrote the reference has compared nothing, so it counts as skipped and not as
    // passed.
    if (wrote) GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
