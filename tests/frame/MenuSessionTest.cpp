#include "frame/FrameAreas.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/HScreenLayout.h"
#include "tests/support/Session.h"

#include <cstring>

namespace vumo::test {
namespace {

class MenuSession : public SessionTest {
  public:
    using SessionTest::WriteParamFile;

  protected:
    void ScriptQuit() {
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(30);
        Host().ScriptText("J");
        Host().ScriptWait(30);
    }
    // The journal lines of one command number.
    int JournalLines(int command) {
        const std::string j = ReadFile("MENUREC.TXT");
        char head[16];
        std::snprintf(head, sizeof head, "#%04d : ", command);
        int n = 0;
        size_t at = 0;
        while ((at = j.find(head, at)) != std::string::npos) {
            ++n;
            at += std::strlen(head);
        }
        return n;
    }
};

// The side-panel text menu takes the mouse and the hot keys in the layouts that show it: 1 (text
// menu only) and 3 (text menu above the icon menu bar). Layout 2 shows the icon menu bar alone.
void UseSidePanelLayout(MenuSession& s, uint8_t layout) {
    s.WriteParamFile([layout](std::vector<uint8_t>& g3) { g3[63] = layout; });
}

TEST_F(MenuSession, AHotKeyRunsTheCommandOfItsSidePanelRow) {
    UseSidePanelLayout(*this, 3);
    Host().ScriptWait(3000); // the start wait
    Host().ScriptCall([] { EXPECT_EQ(Menus.MenuMode, 2); });
    Host().ScriptText("u"); // "Undo" in the start group
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28)); // "nothing to work on"
    Host().ScriptWait(100);

    Host().ScriptKey(Key(host::VkUp, 72, true));
    Host().ScriptWait(100);
    ScriptQuit();
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(JournalLines(632), 1) << ReadFile("MENUREC.TXT");
    EXPECT_EQ(JournalLines(1092), 0) << ReadFile("MENUREC.TXT");
}

TEST_F(MenuSession, AClickOnASidePanelRowRunsItsCommand) {
    UseSidePanelLayout(*this, 1);
    Host().ScriptWait(3000);
    // The rows lie where the layout put the side panel: the click is scripted once it is known.
    Host().ScriptCall([this] {
        const int x = ScreenLayout.SidePanelLeft + 40;
        const int y = FrameAreas.SidePanelArea.top + 17 * (12 + 1) + 8; // row 12, "Undo"
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkReturn, 28)); // "nothing to work on"
        Host().ScriptWait(100);
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(JournalLines(632), 1) << ReadFile("MENUREC.TXT");
}

TEST_F(MenuSession, AltAndALetterOpensTheGroupOfItsTopMenuItem) {
    Host().ScriptWait(3000);
    host::KeyEvent altF = Key('F', 33);
    altF.alt = true;
    altF.layoutChar = 'f';
    Host().ScriptKey(altF); // "File" on the top menu line
    Host().ScriptWait(100);
    Host().ScriptCall([] {
        EXPECT_EQ(Menus.MenuMode, 3);
        EXPECT_EQ(Menus.TopHiItem, 2);
    });
    // The list of the group pops up under the item: a click on its entry 16, "Exit", and the
    // question is answered yes.
    const int y = 20 + 4 + 15 * 17 + 8;
    Host().ScriptMouseMove(80, y);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, true, 80, y);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, false, 80, y);
    Host().ScriptWait(30);
    Host().ScriptText("J");
    Host().ScriptWait(30);
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(JournalLines(9999), 1) << ReadFile("MENUREC.TXT");
}

} // namespace
} // namespace vumo::test
