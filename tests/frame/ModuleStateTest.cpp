// The cases of a test program share one process: what a case leaves in the modules' state must
// not reach the next case (the session's end and the test main reset it).
#include "tests/support/Session.h"

#include "frame/ModuleState.h"
#include "platform/DefaultRecords.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/TextPlaces.h"
#include "platform/host/Host.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A whole session as a case runs it: set up, the body, torn down.
class SessionThatDraws : public SessionTest {
  public:
    void TestBody() override {
        OpenWindow();
        ProgressEnabled = 1;
        StartProgress(100);
    }
    void RunWhole() {
        SetUp();
        TestBody();
        TearDown();
    }
};

TEST(ModuleState, ACaseThatDrewLeavesNoScreenToTheNext) {
    SessionThatDraws().RunWhole();
    EXPECT_FALSE(host::Installed());
    EXPECT_EQ(ProgressEnabled, 0);
    // A plain case after it draws a progress bar and a box (font building does): nothing of the
    // former screen may be reached.
    StartProgress(100);
    FillRectangleRgb(0, 0, 10, 10, 0);
}

void NoteOverflow(const TTextOverflow&) {}

TEST(ModuleState, EachLifetimeIsResetAlone) {
    PendingErrorCode = Code(ErrorCode::OffsetDiskError); // of the command that runs
    Program.WorkFolder = "W\\";                          // of the process
    ResetStates(StateLifetime::Command);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(Program.WorkFolder.view(), "W\\");
    ResetStates(StateLifetime::Drawing);
    EXPECT_EQ(Program.WorkFolder.view(), "W\\");
    ResetStates(StateLifetime::Program);
    EXPECT_EQ(Program.WorkFolder.view(), "");
}

TEST(ModuleState, TheRegistryHoldsEachModuleWithItsLifetime) {
    std::map<std::string, StateLifetime> lifetimes;
    for (const TStateEntry* e = FirstStateEntry(); e; e = e->Next) lifetimes[e->Name] = e->Lifetime;
    const std::pair<const char*, StateLifetime> expected[] = {
        {"Win", StateLifetime::Program},       {"Params", StateLifetime::Program},
        {"Drawing", StateLifetime::Drawing},   {"Undo", StateLifetime::Drawing},
        {"TextStore", StateLifetime::Drawing}, {"PendingErrorCode", StateLifetime::Command},
        {"Popups", StateLifetime::Command},    {"FrameServices", StateLifetime::Program},
    };
    for (const auto& [name, lifetime] : expected) {
        ASSERT_TRUE(lifetimes.count(name)) << name;
        EXPECT_EQ(lifetimes[name], lifetime) << name;
    }
}

// Hooks that a case installs are module state too: the reset takes them away, as a new process
// starts without them.
TEST(ModuleState, TheResetTakesInstalledHooksAway) {
    TextOverflowCheck = NoteOverflow;
    FrameServices.ClearSidePanel = nullptr;
    ResetModuleState();
    EXPECT_EQ(TextOverflowCheck, nullptr);
    EXPECT_NE(FrameServices.ClearSidePanel, nullptr); // its start value does nothing
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
