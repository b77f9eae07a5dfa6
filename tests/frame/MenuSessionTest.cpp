#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "tests/support/Session.h"

#include <cstring>

namespace vumo::test {
namespace {

class MenuSession : public SessionTest {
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

TEST_F(MenuSession, AHotKeyRunsTheCommandOfItsSidePanelRow) {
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

} // namespace
} // namespace vumo::test
