// The main screen after start, as the user first sees it, compared pixel for pixel with the
// reference tests/frame/data/MainScreen.png. The real window under a virtual X server is compared
// with the same picture by tests/app/window_smoke.sh.
#include "tests/support/Reference.h"
#include "tests/support/Session.h"

namespace vumo {
namespace VUMO_TEST_LOCAL {

using MainScreenTest = test::SessionTest;

TEST_F(MainScreenTest, MatchesTheReferencePicture) {
    bool wrote = false;
    // The screen of the virtual X server that the real window is compared on.
    ResetProgramState(800, 600);
    Host().ScriptWait(3000);
    // The pointer rests over the view, where the window test places it too.
    Host().ScriptMouseMove(300, 300);
    Host().ScriptWait(500);
    Host().ScriptCall([&] {
        wrote = !test::MatchReferencePicture(Host().Fb(), "tests/frame/data/MainScreen.png");
    });
    ScriptQuit();
    EXPECT_EQ(RunVumo(), 0);
    if (wrote) GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
