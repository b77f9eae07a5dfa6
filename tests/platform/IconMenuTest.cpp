// Icon menus: layout sizes and places, the results by keys and clicks in every click mode,
// the entry colours, dragging by the title bar, and the look of one menu.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/HIconMenu.h"
#include "state/HScreenLayout.h"

#include <functional>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Runs icon menus by queuing scripted input first and then making the blocking menu call, whose
// loop takes the script in. Checks that need the open box sit in scripted calls, after a pause for
// drawing and before the input that closes it; results and stored fields are read once the call
// has returned. A script without closing input would leave the menu waiting. The edge helpers
// measure the drawn box by looking for the background colour 0x336699, so tests that use them
// depend on that fill.
class IconMenu : public test::WidgetTest {
  public:
    // Initialising comes first because it resets the position and the texts and sets dim to 1;
    // fields set before it would be lost.
    void SetUp() override {
        WidgetTest::SetUp();
        InitIconMenuBox(menu);
        menu.x = 100;
        menu.y = 100;
        menu.dim = 0;
        menu.texts[0] = ShortString<49>("Open");
        menu.texts[1] = ShortString<49>("Save");
        menu.texts[2] = ShortString<49>("Close");
    }
    // The first row below the box whose pixels are the untouched background, from row y on.
    int BottomOf(int x, int from) {
        // Gives the last row before the background, one above the row where the loop stops:
        // stopping at 172 gives 171. A start already on background gives from - 1, and a column
        // without background gives the frame buffer's last row.
        int y = from;
        while (y < Fb().height && Pixel(x, y) != 0x336699) ++y;
        return y - 1;
    }
    int RightOf(int from, int y) {
        int x = from;
        while (x < Fb().width && Pixel(x, y) != 0x336699) ++x;
        return x - 1;
    }
    // The close box of a titled menu at x = 100: (x2 - 26, y1 + 4) .. (x2 - 3, y1 + 26).
    void Host_ClickCloseBox() {
        // The right edge is measured on the drawn menu. Fourteen pixels in from it is about the
        // middle of the close box, which spans 26 to 3 pixels from that edge.
        Script().ScriptCall([this] { closeX = RightOf(101, 110) - 14; });
        Script().ScriptMouseMove(0, 0);
        // The click is sent from inside a call because closeX is not yet measured while the script
        // is being queued; a queued move would take its old value.
        Script().ScriptCall([this] {
            Script().Input().MouseMove(closeX, 112);
            Script().Input().MouseButtonEvent(host::MouseButton::Left, true, closeX, 112);
        });
        Script().ScriptWait(20);
        Release(host::MouseButton::Left, 0, 0);
    }
    TIconMenu menu;
    int closeX = 0;
};

TEST_F(IconMenu, InitialisesToItsDefaults) {
    TIconMenu m;
    m.x = 5;
    m.texts[3] = ShortString<49>("x");
    InitIconMenuBox(m);
    EXPECT_EQ(0, m.x);
    EXPECT_EQ(0, m.texts[3].Length());
    EXPECT_EQ(1, m.states[25]);
    EXPECT_EQ(-1, m.result);
    EXPECT_EQ(1, m.options);
    EXPECT_EQ(8, m.titleStyle);
    EXPECT_EQ(16, m.iconSize);
    EXPECT_EQ(1, m.dim);
    SetIconMenuStates(m, 35);
    EXPECT_EQ(35, m.states[0]);
}

TEST_F(IconMenu, ThreeEntriesAreThreeRowsHighWithAndWithoutTitle) {
    struct Case {
        const char* title;
        int height;
    };
    // Three rows of 21 pixels with 4 above and 4 below make 71, and a title bar adds 24, which
    // makes 95.
    for (const Case c : {Case{"", 71}, Case{"Files", 95}}) {
        SCOPED_TRACE(c.height);
        Fill(0x336699);
        menu.title = ShortString<49>(c.title);
        Host().ScriptWait(20);
        Host().ScriptCall([&] { EXPECT_EQ(100 + c.height, BottomOf(101, 100)); });
        Click(50, 50, host::MouseButton::Right);
        ShowIconMenu(menu);
        EXPECT_EQ(0, menu.result);
        EXPECT_EQ(0x336699u, Pixel(101, 101)) << "the box is gone again";
    }
}

TEST_F(IconMenu, ResultsByClicksAndKeys) {
    struct Case {
        const char* name;
        int16_t clickMode;
        bool title, closeOnArrows;
        std::function<void(IconMenu&)> script;
        int16_t result;
    };
    // Without a title entry j spans y 104 + 21(j - 1) .. + 21 from the box top 100.
    auto click = [](int x, int y, host::MouseButton b = host::MouseButton::Left) {
        return [=](IconMenu& t) { t.Click(x, y, b); };
    };
    // The press comes a moment after the pointer reached the entry, as in the real window: the
    // menu has looked at the buttons once in between.
    auto lateClick = [](int x, int y) {
        return [=](IconMenu& t) {
            t.Script().ScriptMouseMove(x, y);
            t.Script().ScriptMissPoll();
            t.Script().ScriptMouseButton(host::MouseButton::Left, true, x, y);
            t.Script().ScriptWait(60);
            t.Script().ScriptMouseButton(host::MouseButton::Left, false, x, y);
            t.Script().ScriptWait(20);
        };
    };
    // Clicks aim near the middle of a row: 104 + 21 + 10 = 135 lies in entry 2, which starts at
    // 125. The click mode decides the rest: a left click outside gives 0 in mode 1 but -3 in mode
    // -3, and a repaint ends mode -1 with -2 while mode 0 stays open.
    const Case cases[] = {
        {"entry 2", 0, false, false, click(130, 104 + 21 + 10), 2},
        {"a late press in click mode 0", 0, false, false, lateClick(130, 104 + 21 + 10), 2},
        {"a late press in click mode -1", -1, false, false, lateClick(130, 104 + 21 + 10), 2},
        {"a late press in click mode 22", 22, false, false, lateClick(130, 104 + 42 + 10), 3},
        {"entry 3 with the middle button", 0, false, false,
         click(130, 104 + 42 + 10, host::MouseButton::Middle), 3},
        {"entry 1 below a title", 0, true, false, click(130, 100 + 24 + 4 + 10), 1},
        {"the close box", 0, true, false, [](IconMenu& t) { t.Host_ClickCloseBox(); }, 0},
        {"the right button", 0, false, false, click(500, 500, host::MouseButton::Right), 0},
        {"Esc arrives as the right button", 0, false, false,
         [](IconMenu& t) { t.Plain(host::VkEscape, 1); }, 0},
        {"click mode 1: left outside cancels", 1, false, false, click(500, 500), 0},
        {"click mode -3: left outside", -3, false, false, click(500, 500), -3},
        {"click mode -3: on the title bar", -3, true, false, click(110, 105), -3},
        {"Down with closeOnArrows", 0, false, true,
         [](IconMenu& t) { t.Extended(host::VkDown, 80); }, -1},
        {"the letter P is not Down", 0, false, true,
         [](IconMenu& t) {
             // The character code of P is 80, the same number as the scan code of Down, so mixing
             // up the two would close the menu with -1. The click on entry 1 shows that it was
             // still open.
             t.Text("P");
             t.Click(130, 114);
         },
         1},
        {"a repaint in click mode -1", -1, false, false,
         [](IconMenu& t) {
             // Set from a scripted call so that the repaint request comes while the menu's loop is
             // running, not before it opens.
             t.Script().ScriptCall([] { ScreenFrame.ScreenState = 2; });
             t.Script().ScriptWait(20);
         },
         -2},
        {"a repaint in click mode 0 redraws and goes on", 0, false, false,
         [](IconMenu& t) {
             t.Script().ScriptCall([] { ScreenFrame.ScreenState = 2; });
             t.Script().ScriptWait(20);
             t.Click(130, 114);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InitIconMenuBox(menu);
        menu.x = 100;
        menu.y = 100;
        menu.dim = 0;
        menu.texts[0] = ShortString<49>("Open");
        menu.texts[1] = ShortString<49>("Save");
        menu.texts[2] = ShortString<49>("Close");
        menu.title = ShortString<49>(c.title ? "Files" : "");
        menu.closeOnArrows = c.closeOnArrows ? 1 : 0;
        // The repaint cases set this to 2, which must not carry over into the next case.
        ScreenFrame.ScreenState = 0;
        Host().ScriptWait(20);
        c.script(*this);
        RunIconMenuBox(menu, 21, c.clickMode, 0, 0);
        // The rest of the script is pumped after this check, so that a leftover button release
        // does not reach the next case's menu.
        EXPECT_EQ(c.result, menu.result);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
}

TEST_F(IconMenu, ABoxBeyondTheScreenMovesLeftButKeepsItsStoredPlace) {
    Win.ScreenMaxX = 799;
    menu.x = 900;
    Host().ScriptWait(20);
    Host().ScriptCall([&] {
        EXPECT_NE(0x336699u, Pixel(798, 120));
        EXPECT_EQ(0x336699u, Pixel(799, 120));
    });
    Click(1000, 500, host::MouseButton::Right);
    ShowIconMenu(menu);
    // The shift applies to the drawing alone, unlike a drag, which stores the new place.
    EXPECT_EQ(900, menu.x);
}

TEST_F(IconMenu, TheTopIsKeptBelowTheMenuLines) {
    menu.x = 0;
    menu.y = 0;
    ScreenLayout.SidePanelLeft = 900;
    Host().ScriptWait(20);
    Click(1000, 500, host::MouseButton::Right);
    ShowIconMenu(menu);
    EXPECT_EQ(16, menu.y) << "left of the side panel";
    // The box starts 5 pixels left of the panel edge at 900 and reaches over it. y goes back to 0
    // because the first run stored 16 there.
    menu.x = 895;
    menu.y = 0;
    Host().ScriptWait(20);
    Click(1000, 500, host::MouseButton::Right);
    ShowIconMenu(menu);
    EXPECT_EQ(66, menu.y) << "over the side panel";
}

TEST_F(IconMenu, EntryColoursByState) {
    EXPECT_EQ(RgbColour(160, 160, 170), IconMenuTextColour(35, 8));
    EXPECT_EQ(RgbColour(201, 228, 247), IconMenuBackground(35));
    EXPECT_EQ(RgbColour(240, 240, 245), IconMenuBackground(1));
    // The generator menus' entries lie on the panel colour, where their black text shows.
    EXPECT_EQ(uint32_t(Scheme.UiColorPanel), IconMenuBackground(257));
    EXPECT_NE(IconMenuBackground(257), IconMenuTextColour(257, 8));
    EXPECT_EQ(static_cast<uint32_t>(Scheme.UiColorHighlight), IconMenuTextColour(0, 5));
    EXPECT_EQ(static_cast<uint32_t>(Scheme.UiColorPanel), IconMenuTextColour(0, 8));
    EXPECT_EQ(RgbColour(155, 155, 155), IconMenuTextColour(12, 8));
}

TEST_F(IconMenu, TheIconColumnIsReservedForAnIconOnTheLastEntry) {
    Host().ScriptWait(20);
    int plain = 0, withIcon = 0;
    Host().ScriptCall([&] { plain = RightOf(101, 110); });
    Click(1000, 500, host::MouseButton::Right);
    ShowIconMenu(menu);
    // The test gives index 25 no text, so the icon name alone has to widen the box.
    menu.keys[25] = ShortString<20>("Ikon");
    Host().ScriptWait(20);
    Host().ScriptCall([&] { withIcon = RightOf(101, 110); });
    Click(1000, 500, host::MouseButton::Right);
    ShowIconMenu(menu);
    EXPECT_GE(withIcon - plain, 16 + 6 - 8) << plain << " " << withIcon;
}

TEST_F(IconMenu, DraggingTheTitleBarStoresTheNewPlace) {
    menu.title = ShortString<49>("Drag");
    Host().ScriptWait(20);
    // The pointer goes from (110, 105) to (210, 305), by 100 and 200, so the box moves from (100,
    // 100) to (200, 300).
    Press(host::MouseButton::Left, 110, 105);
    Move(210, 305);
    Host().ScriptWait(5);
    Release(host::MouseButton::Left, 210, 305);
    Click(230, 300 + 24 + 4 + 21 + 10); // entry 2 at its new place
    ShowIconMenu(menu);
    EXPECT_EQ(200, menu.x);
    EXPECT_EQ(300, menu.y);
    EXPECT_EQ(2, menu.result);
}

TEST_F(IconMenu, LooksLikeItsReference) {
    Fill(0x808080);
    menu.title = ShortString<49>("Choose");
    menu.texts[1] = ShortString<49>("Save:Ctrl+S");
    menu.texts[2] = ShortString<49>("\x01");
    menu.texts[3] = ShortString<49>("\x88Keep:whole");
    menu.states[0] = 35;
    menu.states[3] = 2 + 48;
    Host().ScriptWait(20);
    // Compared while the menu is open, since closing it restores the screen. The area starts 5
    // pixels outside the box's corner.
    Host().ScriptCall([&] { ExpectMatchesReference("IconMenu", 95, 95, 260, 250); });
    Click(1000, 500, host::MouseButton::Right);
    ShowIconMenu(menu);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
