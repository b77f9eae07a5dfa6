// The mode menu of command 803 as it shows in the program: its picture and one entry per placing
// mode, each with its icon; Esc chooses none.
#include "construct/Rhinestones.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"

#include "platform/H3SYS_window.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class RhinestoneMenu : public SessionTest {};

TEST_F(RhinestoneMenu, ShowsThePlacingModesWithTheirPictures) {
    StartProgramWithoutLoop();
    host::Framebuffer shown;
    std::string texts;
    Host().ScriptWait(300);
    Host().ScriptCall([&] {
        // The menu at the right edge of the screen, below the top of the graphic area.
        const int top = ScreenLayout.GraphicArea.top;
        shown = CutPicture(Host().Fb(), Win.ScreenMaxX - 560, top, Win.ScreenMaxX, top + 460);
        texts = OpenIconMenuTexts();
    });
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_EQ(ChooseRhinestoneMode(), 0);
    std::string expected = GetText(4026, -39).str();
    for (int16_t n : {3963, 3969, 3972, 3979, 3981, 3982, 1154})
        expected += "|" + GetText(n, -39).str();
    EXPECT_EQ(texts, expected);
    ASSERT_GT(shown.width, 0);
    if (!MatchReferencePicture(shown, "tests/construct/data/RhinestoneMenu.png"))
        GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
