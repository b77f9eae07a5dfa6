// The help popup that opens when the mouse rests on a menu entry: it stands whole on the screen
// wherever the mouse is, shows every word of its topic, and goes before a group's list opens.
#include "frame/HMenue.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "state/HScreenLayout.h"
#include "tests/support/Session.h"
#include "text/TextServices.h"

#include <cstring>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A topic with a line of more than 60 characters.
const std::string kLongLine = "Each word of the top line opens a menu group: click it or press";
const std::string kTopic = "#7907 Top menu line\r\n" + kLongLine + "\r\nAlt and its letter.\r\n";

using HelpPopup = SessionTest;

TEST_F(HelpPopup, StandsWholeOnTheScreenWhereverTheMouseIs) {
    ResetProgramState(640, 480);
    OpenWindow();
    WriteFile("H4HELP.TXT", kTopic);
    ScreenLayout.GraphicArea.bottom = static_cast<int16_t>(Win.ScreenMaxY - 20);
    // Every word of the long line is shown: the popup is at least as wide as the whole line and
    // holds both lines of the topic.
    const int width = TextWidthSmall(Str255(kLongLine));
    for (int x : {3, 150, 300, 400, 500, 636}) {
        SCOPED_TRACE(x);
        Cursor.MouseX = static_cast<int16_t>(x);
        Cursor.MouseY = 12;
        THelpPopup help;
        OpenHelpPopup(7907, help, 0);
        ASSERT_EQ(help.open, 1);
        const TPopupWindow& p = help.popup;
        EXPECT_GE(p.x1, 0);
        EXPECT_LE(p.x2, Win.ScreenMaxX);
        EXPECT_GE(p.x2 - p.x1, width + 8);
        EXPECT_GE(p.y2 - p.y1, 16 * 2);
        // Below or above the mouse: the entry under it stays in sight.
        EXPECT_TRUE(p.y1 > Cursor.MouseY || p.y2 < Cursor.MouseY);
        CloseHelpPopup(help);
    }
}

// A topic without a row opens no popup; one whose first line is empty shows only the note that
// more follows; near the bottom of the graphic area the popup goes above the mouse, else below.
TEST_F(HelpPopup, OpensOnlyWithRowsAndKeepsTheMouseInSight) {
    ResetProgramState(640, 480);
    OpenWindow();
    WriteFile("H4HELP.TXT", "#0001 Empty\r\n\r\n#0002 Only more\r\n\r\nhidden line\r\n"
                            "#0003 Short\r\none line\r\n");
    ScreenLayout.GraphicArea.bottom = static_cast<int16_t>(Win.ScreenMaxY - 20);
    Cursor.MouseX = 300;
    Cursor.MouseY = 440;
    THelpPopup help;
    OpenHelpPopup(1, help, 0);
    EXPECT_EQ(help.open, 0);
    OpenHelpPopup(9, help, 0); // no such topic
    EXPECT_EQ(help.open, 0);
    EXPECT_EQ(GetHelpTopicText(9), "no data");

    OpenHelpPopup(2, help, 0);
    ASSERT_EQ(help.open, 1);
    EXPECT_EQ(help.popup.y2 - help.popup.y1 + 1, 14 + 13); // one row: the note
    CloseHelpPopup(help);
    EXPECT_EQ(help.open, 0);

    OpenHelpPopup(3, help, 0);
    ASSERT_EQ(help.open, 1);
    EXPECT_LT(help.popup.y2, Cursor.MouseY - 30); // above the mouse
    CloseHelpPopup(help);
    Cursor.MouseY = 100;
    OpenHelpPopup(3, help, 0);
    EXPECT_EQ(help.popup.y1, 132);      // 32 pixels below it
    EXPECT_EQ(help.popup.x2, 300 + 15); // left of the mouse by the text width
    CloseHelpPopup(help);
    OpenHelpPopup(3, help, 1); // at the top right
    EXPECT_EQ(help.popup.y1, 64);
    EXPECT_GE(help.popup.x2, Win.ScreenMaxX - 16);
    CloseHelpPopup(help);
}

TEST_F(HelpPopup, GoesBeforeTheListOfAGroupOpens) {
    // A hover delay of 3 tenths of a second.
    WriteParamFile([](std::vector<uint8_t>& g3) {
        const int16_t delay = 3;
        std::memcpy(&g3[100], &delay, 2);
    });
    WriteFile("H4HELP.TXT", kTopic);
    auto openInList = std::make_shared<int>(-1);
    auto shownBefore = std::make_shared<int>(-1);
    Host().ScriptWait(3000);
    Host().ScriptCall([this, openInList, shownBefore] {
        const TTopMenuItem& item = Menus.TopMenuItems[0];
        const int x = item.x + 8, y = 8;
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(600);
        Host().ScriptCall([shownBefore] { *shownBefore = Menus.HoverHelp.popup.open; });
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(200);
        // The group's list is open now.
        Host().ScriptCall([openInList] { *openInList = Menus.HoverHelp.popup.open; });
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(200);
        Host().ScriptCall([this] { ScriptQuit(); });
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(*shownBefore, 1);
    EXPECT_EQ(*openInList, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
