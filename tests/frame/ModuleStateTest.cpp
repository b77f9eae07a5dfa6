// The cases of a test program share one process: what a case leaves in the modules' state must
// not reach the next case (the session's end and the test main reset it).
#include "tests/support/Session.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/host/Host.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace {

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

} // namespace
} // namespace vumo::test
