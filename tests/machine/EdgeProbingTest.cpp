// Edge probing: the centre of the contacts of each cycle, the probe direction as the axis
// letters turn it, and probe moves against a LANG MCG whose probe touches a part on the table.
#include "machine/ClampingDevices.h"
#include "machine/LANGMCG.h"
#include "machine/MKantenT.h"
#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "tests/machine/DriverPeer.h"
#include "tests/machine/LangMcgPeer.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Table of an angle in the drawing, the letters of the machine's X and Y axes and the turned
// angle. A small letter marks an axis that runs reversed: with 'X' and 'y' an angle of 90 comes
// back as -90 while 180 stays 180. A letter outside X and Y gives the angle back unchanged and
// clears the flag.
TEST(EdgeProbingMaths, TheAxisLettersTurnTheProbeDirection) {
    const struct {
        float angle;
        char x, y;
        float turned;
        bool valid;
    } cases[] = {
        {0, 'X', 'Y', 0, true},     {90, 'X', 'Y', 90, true},  {270, 'X', 'Y', -90, true},
        {0, 'Y', 'x', -180, true},  {90, 'x', 'Y', 90, true},  {0, 'x', 'Y', 180, true},
        {180, 'X', 'y', 180, true}, {90, 'X', 'y', -90, true}, {0, 'y', 'X', 180, true},
        {45, 'Q', 'Y', 45, false},  {0, 'X', '?', 0, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag unwritten
        // fails the case.
        bool valid = !c.valid;
        const float turned = MachineProbeAngle(c.angle, c.x, c.y, valid);
        EXPECT_EQ(valid, c.valid) << c.angle << c.x << c.y;
        // -180 and 180 are one direction.
        EXPECT_NEAR(std::remainder(turned - c.turned, 360.0f), 0, 1e-4)
            << c.angle << " " << c.x << c.y << " gave " << turned;
        // The remainder above accepts an angle that is off by whole turns, so the range needs its
        // own check: 270 has to come back as -90.
        EXPECT_LE(turned, 180);
        EXPECT_GE(turned, -180);
    }
}

// Directions count from 1: +X, +Y, -X, -Y. A cycle keeps the contact of direction d at index d -
// 1.
struct TContact {
    int direction;
    float x, y;
};

// A centre coordinate is the mean of the two opposite contacts: (30 + 10) / 2 = 20 and (44 + 4) /
// 2 = 24. The axes are independent, so one can be found while the other still holds
// EdgeCycleNotFound, and the same direction twice doesn't make a pair.
TEST(EdgeProbingMaths, TheRectangleCentreNeedsBothContactsOfAnAxis) {
    TMachineSettings s{};
    s.AxisLetters[0] = 'X', s.AxisLetters[1] = 'Y';
    const struct {
        const char* what;
        std::vector<TContact> contacts;
        float centreX, centreY;
    } cases[] = {
        {"nothing", {}, EdgeCycleNotFound, EdgeCycleNotFound},
        {"+X and -X", {{1, 30, 5}, {3, 10, 5}}, 20, EdgeCycleNotFound},
        {"+X twice", {{1, 30, 5}, {1, 32, 5}}, EdgeCycleNotFound, EdgeCycleNotFound},
        {"all four", {{1, 30, 0}, {2, 0, 44}, {3, 10, 0}, {4, 0, 4}}, 20, 24},
        {"-Y, +Y", {{4, 7, -6}, {2, 7, 2}}, EdgeCycleNotFound, -2},
    };
    for (const auto& c : cases) {
        TEdgeCycle cycle;
        // The last case stores -Y before +Y, so the result must not depend on the order of the
        // probes.
        for (const TContact& k : c.contacts) StoreEdgeContact(cycle, s, k.direction, k.x, k.y);
        EXPECT_FLOAT_EQ(cycle.CentreX, c.centreX) << c.what;
        EXPECT_FLOAT_EQ(cycle.CentreY, c.centreY) << c.what;
    }
}

// This kind takes its Y from the single +Y contact: 40 + 2.5 = 42.5 when the letter is a capital,
// 40 - 2.5 = 37.5 when it is small. With any other letter the sign is unknown and Y stays not
// found, while X is still the mean of its two contacts.
TEST(EdgeProbingMaths, TheSpecialRectangleShiftsThePlusYContactAsTheYAxisRuns) {
    TMachineSettings s{};
    s.SpecialRectangleOffsetY = 2.5f;
    const struct {
        char yLetter;
        float zeroY;
    } cases[] = {{'Y', 42.5f}, {'X', 42.5f}, {'y', 37.5f}, {'x', 37.5f}, {'Z', EdgeCycleNotFound}};
    for (const auto& c : cases) {
        s.AxisLetters[1] = c.yLetter;
        TEdgeCycle cycle;
        cycle.Kind = EdgeCycleKind::Special;
        StoreEdgeContact(cycle, s, 2, 11, 40);
        StoreEdgeContact(cycle, s, 1, 30, 0);
        StoreEdgeContact(cycle, s, 3, 10, 0);
        EXPECT_FLOAT_EQ(cycle.CentreY, c.zeroY) << c.yLetter;
        EXPECT_FLOAT_EQ(cycle.CentreX, 20);
        // Direction d has the bit 1 << (d - 1): 1 for +X plus 4 for -X.
        EXPECT_EQ(cycle.Done, 5) << "the +Y probe sets no done bit";
    }
}

TEST(EdgeProbingMaths, ThreeCircleContactsGiveCentreAndRadiusButThreeOnALineGiveNothing) {
    TMachineSettings s{};
    s.ProbeBallDiameter = 2;
    const double cx = 30, cy = -12, r = 25;
    TEdgeCycle cycle;
    cycle.Kind = EdgeCycleKind::Circle;
    for (int d = 1; d <= 3; ++d) {
        // Checked before the store, so the last pass still sees a cycle with two contacts.
        EXPECT_EQ(cycle.CentreX, EdgeCycleNotFound) << "not before the third contact";
        // Angles of 110, 210 and 310 degrees: three distinct points, well spread round the circle.
        const double a = (d * 100 + 10) * M_PI / 180;
        StoreEdgeContact(cycle, s, d, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
    EXPECT_NEAR(cycle.CentreX, cx, 1e-3);
    EXPECT_NEAR(cycle.CentreY, cy, 1e-3);
    EXPECT_NEAR(cycle.Radius, r - 1, 1e-3) << "less half the ball";

    // A radius below half the ball shows 0.
    s.ProbeBallDiameter = 60;
    // Another point of the same circle, so its radius stays 25. Less half the ball, 30, that would
    // be -5.
    StoreEdgeContact(cycle, s, 1, float(cx + r), float(cy));
    EXPECT_EQ(cycle.Radius, 0);

    TEdgeCycle line;
    line.Kind = EdgeCycleKind::InnerCircle;
    StoreEdgeContact(line, s, 1, 0, 0);
    StoreEdgeContact(line, s, 2, 5, 5);
    StoreEdgeContact(line, s, 3, 10, 10);
    EXPECT_TRUE(line.Collinear);
    EXPECT_EQ(line.CentreX, EdgeCycleNotFound) << "never the centre (0, 0)";
    EXPECT_EQ(line.CentreY, EdgeCycleNotFound);
    // A negative radius tells "no circle" apart from the 0 of a circle smaller than the ball.
    EXPECT_LT(line.Radius, 0);
}

// Devices run from 1 to 20. Buttons 3 and 6 step by one and beep when the device is already at the
// end; buttons 4 and 5 step by five and beep as soon as they reach the end, so 15 to 20 beeps and
// 19 to 20 by one does not.
TEST(EdgeProbingMaths, TheDeviceStepButtonsStopAtTheEndsWithABeep) {
    const struct {
        uint8_t from;
        int button;
        uint8_t to;
        bool beep;
    } cases[] = {{15, 5, 20, true}, {14, 5, 19, false}, {6, 4, 1, true},   {7, 4, 2, false},
                 {1, 3, 1, true},   {2, 3, 1, false},   {20, 6, 20, true}, {19, 6, 20, false}};
    for (const auto& c : cases) {
        bool beep = !c.beep;
        EXPECT_EQ(StepClampingDevice(c.from, c.button, beep), c.to) << int(c.from) << c.button;
        EXPECT_EQ(beep, c.beep) << int(c.from) << c.button;
    }
    TMachineSettings s{};
    s.ProbeRectangleStart[0][1] = 5; // X 0 and Y 5 is set
    s.ProbeRectangleStart[1][0] = s.ProbeRectangleStart[2][0] = 1;
    // The special rectangle has no -Y probe, so the fourth start point may stay at 0, 0.
    EXPECT_FALSE(EdgeCycleStartUnset(s, EdgeCycleKind::Special));
    EXPECT_TRUE(EdgeCycleStartUnset(s, EdgeCycleKind::Rectangle)) << "-Y is at 0, 0";
    s.ProbeRectangleStart[3][2] = 7;
    SetEdgeCycleStarts(s, EdgeCycleKind::Rectangle, 40, 50);
    EXPECT_FALSE(EdgeCycleStartUnset(s, EdgeCycleKind::Rectangle));
    EXPECT_EQ(float{s.ProbeRectangleStart[3][0]}, 40);
    EXPECT_EQ(float{s.ProbeRectangleStart[3][2]}, 7) << "Z is kept";
}

class EdgeProbingTest : public DriverTest {
  protected:
    void SetUp() override {
        // The base fills s_ from the stored settings, so the changes below have to come after it.
        DriverTest::SetUp();
        s_.MachineType = MachineLangMcg;
        s_.AutomaticProbe = 'J';
        s_.AxisLetters[0] = 'X', s_.AxisLetters[1] = 'Y', s_.AxisLetters[2] = 'Z';
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.001f;
        s_.MaxProbeTravel = 30;
        Answer([this](std::string& u) { return mcg_(u); });
    }
    // The probe touches the wall of a round pocket of radius r around (cx, cy).
    void RoundPocket(double cx, double cy, double r) {
        // The controller counts in steps of 0.001 mm, hence the factor. The centre and radius are
        // captured by value because the function is called long after this one has returned.
        mcg_.contactAt = [=](int64_t x, int64_t y, int64_t) {
            return std::hypot(x * 0.001 - cx, y * 0.001 - cy) >= r;
        };
    }
    Controller mcg_;
};

TEST_F(EdgeProbingTest, TheRectangleCycleFindsThePocketCentreFromItsFourWalls) {
    // A pocket from X 12.5 to 31.5 and Y 14 to 26.
    mcg_.contactAt = [](int64_t x, int64_t y, int64_t) {
        return !(x > 12500 && x < 31500 && y > 14000 && y < 26000);
    };
    // All four probes start at X 20, which is off the pocket's centre of 22, so a start point
    // can't pass for the result.
    for (int d = 1; d <= 4; ++d) SetEdgeStartPoint(s_, EdgeCycleKind::Rectangle, d, {20, 20, 3});
    TEdgeCycle cycle;
    for (int d = 1; d <= 4; ++d) {
        cycle.Direction = d;
        EXPECT_TRUE(ProbeEdgeDirection(cycle, s_)) << d;
        EXPECT_EQ(MachineError, 0);
    }
    EXPECT_NEAR(cycle.Contact[0][0], 31.5, 0.002);
    EXPECT_NEAR(cycle.Contact[2][0], 12.5, 0.002);
    EXPECT_NEAR(cycle.CentreX, 22, 0.002);
    EXPECT_NEAR(cycle.CentreY, 20, 0.002);
    // Lets the peer take in what is still on its way; until then its Z may lag behind the program.
    Sent();
    EXPECT_EQ(mcg_.z, 0) << "lifted after the probe";
}

TEST_F(EdgeProbingTest, AProbeWithoutContactIsReportedAndNeverTakenAsAContact) {
    mcg_.contactAt = [](int64_t, int64_t, int64_t) { return false; };
    for (int d = 1; d <= 4; ++d) SetEdgeStartPoint(s_, EdgeCycleKind::Rectangle, d, {20, 20, 3});
    // Too short to matter to a peer that never reports contact, but if the end points were stored,
    // 22 and 18 would give a believable centre of 20.
    s_.MaxProbeTravel = 2;
    TEdgeCycle cycle;
    cycle.Direction = 1;
    EXPECT_FALSE(ProbeEdgeDirection(cycle, s_));
    cycle.Direction = 3;
    EXPECT_FALSE(ProbeEdgeDirection(cycle, s_));
    EXPECT_EQ(cycle.Done, 0);
    EXPECT_EQ(cycle.CentreX, EdgeCycleNotFound) << "the start points are no centre";

    // Finishing without a centre says so and hands nothing back.
    float x = 1, y = 1;
    // Queued before the call, which shows a message box and waits for a key.
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_FALSE(FinishEdgeCycle(cycle, x, y));
    EXPECT_EQ(x, EdgeCycleNotFound);
    EXPECT_EQ(y, EdgeCycleNotFound);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3040, -40).str()), std::string::npos);
}

TEST_F(EdgeProbingTest, TheInnerCircleCycleProbesThreeWaysFromOneStartWithTheProbeDown) {
    RoundPocket(30, 40, 10);
    s_.ProbeBallDiameter = 2;
    s_.ProbeInnerCircleStart[0] = 28, s_.ProbeInnerCircleStart[1] = 41;
    s_.ProbeInnerCircleStart[2] = 4;
    s_.ProbeCircle[0][3] = 30, s_.ProbeCircle[1][3] = 150, s_.ProbeCircle[2][3] = -90;
    TEdgeCycle cycle;
    cycle.Kind = EdgeCycleKind::InnerCircle;
    // One call makes all three probes for this kind, without a direction being set; Done is then 1
    // + 2 + 4 = 7.
    EXPECT_TRUE(ProbeEdgeDirection(cycle, s_));
    EXPECT_EQ(cycle.Done, 7);
    for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(std::hypot(cycle.Contact[d][0] - 30, cycle.Contact[d][1] - 40), 10, 0.003)
            << "contact " << d + 1 << " on the wall";
    EXPECT_NEAR(cycle.CentreX, 30, 0.01);
    EXPECT_NEAR(cycle.CentreY, 40, 0.01);
    // The wall's radius of 10 less half the ball of 2.
    EXPECT_NEAR(cycle.Radius, 9, 0.01);

    Host().ScriptKey(Key(host::VkReturn, 28));
    float x = 0, y = 0;
    EXPECT_TRUE(FinishEdgeCycle(cycle, x, y));
    EXPECT_NEAR(x, 30, 0.01);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3039, -40).str()), std::string::npos);
}

TEST_F(EdgeProbingTest, TheCircleCycleProbesEachPointFromItsOwnStartAlongTheTurnedAxes) {
    // The machine's X runs reversed: a drawing angle of 0 probes towards machine -X.
    s_.AxisLetters[0] = 'x';
    RoundPocket(-50, 20, 8);
    s_.ProbeCircle[0][0] = -50, s_.ProbeCircle[0][1] = 20, s_.ProbeCircle[0][3] = 180;
    TEdgeCycle cycle;
    cycle.Kind = EdgeCycleKind::Circle;
    cycle.Direction = 1;
    EXPECT_TRUE(ProbeEdgeDirection(cycle, s_));
    // From the centre at -50 the probe runs 8 mm towards +X.
    EXPECT_NEAR(cycle.Contact[0][0], -42, 0.002) << "drawing 180 is machine +X here";
    EXPECT_NEAR(cycle.Contact[0][1], 20, 0.002);
    EXPECT_EQ(cycle.Done, 1);
}

TEST_F(EdgeProbingTest, TheRectangleDialogProbesEachDirectionAndHandsTheCentreBack) {
    OpenWindow();
    mcg_.contactAt = [](int64_t x, int64_t y, int64_t) {
        return !(x > 12500 && x < 31500 && y > 14000 && y < 26000);
    };
    for (int d = 1; d <= 4; ++d) SetEdgeStartPoint(s_, EdgeCycleKind::Rectangle, d, {20, 20, 3});
    // Where the dialog stands: centred, on the 8 x 16 grid.
    const int x1 = (Win.ScreenMaxX - 384) / 2 / 8 * 8, y1 = (Win.ScreenMaxY - 320) / 2 / 16 * 16;
    const int pictureX = x1 + 8, pictureY = y1 + 24;
    // Offsets of the direction fields within the picture; the 4 added below puts the click inside
    // the field.
    const int selectors[4][2] = {{3, 36}, {46, 69}, {88, 36}, {46, 2}};
    for (int d = 0; d < 4; ++d) {
        // The probe button acts on the direction chosen last, so the two clicks go in pairs. The
        // whole script is queued before the dialog runs.
        ScriptClick(pictureX + selectors[d][0] + 4, pictureY + selectors[d][1] + 4);
        ScriptClick(x1 + 200, pictureY + 28 + 12); // the probe button
    }
    ScriptClick(x1 + 384 - 34, y1 + 10); // OK
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkReturn, 28)); // what was found
    float x = 0, y = 0;
    RunRectangleEdgeCycle(s_, x, y);
    EXPECT_NEAR(x, 22, 0.002);
    EXPECT_NEAR(y, 20, 0.002);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3039, -40).str()), std::string::npos)
        << Messages.LastBoxText;
}

TEST_F(EdgeProbingTest, ProbingIsRefusedOnOtherMachinesAndWithBadLettersWhenNotConfirmed) {
    s_.MachineType = MachineIso;
    float x = 0, y = 0;
    EXPECT_FALSE(ProbeEdge(0, s_, 1, 2, 3, 0, 10, x, y));
    // A refused probe hands back the start point it was given.
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(AutoProbeAvailable(s_));
    s_.MachineType = MachineLangMcg;
    s_.AxisLetters[1] = 'Q';
    // Answers no to the question about the bad axis letter.
    Host().ScriptText("N");
    EXPECT_FALSE(ProbeEdge(0, s_, 1, 2, 3, 0, 10, x, y));
    EXPECT_EQ(Sent(), "") << "nothing reached the machine";
}

class ClampingDialogTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        OpenWindow();
        s_ = Settings();
        s_.ClampingDevice = 1;
        // Device 3, as the array counts from 0.
        s_.Devices[2].X = 7;
    }
    void PageDown() { Host().ScriptKey(Key(host::VkNext, 81, true)); }
    TMachineSettings s_{};
    TMachineJob job_{};
};

TEST_F(ClampingDialogTest, PagingSelectsADeviceAndAClickOutsideKeepsIt) {
    PageDown();
    PageDown();
    ScriptClick(3, 3);
    RunClampingDeviceDialog(s_, job_);
    EXPECT_EQ(s_.ClampingDevice, 3);
    // Read back from the store, not from s_, which the dialog changed in memory.
    EXPECT_EQ(Settings().ClampingDevice, 3) << "written as parameter group 22";
    EXPECT_EQ(float{CurrentClampingDevice(s_).X}, 7);
}

TEST_F(ClampingDialogTest, CancelUndoesEveryChangeOfTheDialog) {
    // Gives the store a known state, so the last check can tell that the dialog left it alone.
    WriteMachineSettings(s_);
    PageDown();
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(50);
    // Confirms the question that Escape brings up.
    Host().ScriptText("J");
    RunClampingDeviceDialog(s_, job_);
    // With input left over, the question would not have been asked and the checks below would
    // prove little.
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(s_.ClampingDevice, 1);
    EXPECT_EQ(float{s_.Devices[2].X}, 7);
    EXPECT_EQ(Settings().ClampingDevice, 1) << "nothing written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
