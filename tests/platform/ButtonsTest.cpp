// Buttons: the painter's fills, frames, glyph labels, icons and markers; the scroll column;
// drop-down lists opened and closed, by keys and clicks.
#include "state/ProgramState.h"
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"

namespace vumo {
namespace VUMO_TEST_LOCAL {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// The icons get known colours, so probing one pixel tells which icon was drawn and where. SetUp's
// grey fill marks pixels that no button has painted.
class Buttons : public test::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        InstallIcons({{"MarkF2", 5, 5, kRed},
                      {"MarkSuch", 16, 16, kGreen},
                      {"GrafikZoomP", 16, 16, kBlue},
                      {"GrafikNorm", 16, 16, kBlue},
                      {"Ikon", 16, 16, kGreen}});
        Fill(0x101010);
    }
    // Scheme colours hold red in the low byte, the reverse of the frame buffer, so they need this
    // swap before a comparison with Pixel.
    uint32_t Screen(uint32_t platform) { return SwapRedBlue(platform); }
};

TEST_F(Buttons, AGlyphLabelDrawsItsIconCentredWithTheMarker) {
    // x2 and y2 are exclusive: the button covers columns 100 to 159 and rows 30 to 59. The centre
    // is therefore taken from 159 and 59, giving cx = 129 and cy = 44.
    const TButtonRect r{1, 100, 30, 160, 60};
    DrawButton(Str255("\x07"), Str255(), r, 260, 274, 0);
    const int cx = (100 + 159) / 2, cy = (30 + 59) / 2;
    EXPECT_EQ(kGreen, Pixel(cx - 14 + 6 + 5, cy)) << "the MarkSuch icon at x1 = cx - 14";
    // The 5 x 5 marker covers columns 118 to 122 and rows 42 to 46. Column 120 is its middle and
    // lies left of the icon, which starts at 115 + 6 = 121.
    EXPECT_EQ(kRed, Pixel(cx - 11 + 2, 44)) << "the marker at (cx - 11, 42)";
    EXPECT_EQ(0x101010u, Pixel(160, 45)) << "the right column stays free";
    EXPECT_EQ(Screen(static_cast<uint32_t>(Scheme.UiColorPanel)), Pixel(105, 55))
        << "fill 260 is the panel colour";
}

TEST_F(Buttons, MarkersFollowTheWorkspace) {
    struct Case {
        const char* label;
        uint8_t workspace;
        bool marker;
    };
    const Case cases[] = {
        {"\x0B", 0, true}, {"\x0B", 5, false}, {"\x0D", 1, true}, {"\x0D", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("code ") + std::to_string(static_cast<int>(c.label[0])) +
                     " workspace " + std::to_string(c.workspace));
        // Wipes the button of the previous case, whose marker could otherwise pass for this one's.
        Fill(0x101010);
        Program.Workspace = static_cast<TWorkspace>(c.workspace);
        DrawButton(Str255(c.label), Str255(), TButtonRect{1, 100, 30, 160, 60}, 260, 274, 0);
        // The marker would start at x1 + 3 = 103, so 105 is its middle column. Without a marker
        // the panel fill must show there.
        EXPECT_EQ(c.marker ? kRed : Screen(static_cast<uint32_t>(Scheme.UiColorPanel)),
                  Pixel(100 + 3 + 2, 44));
        EXPECT_EQ(kBlue, Pixel(100 + 6 + 5, 44)) << "the icon is not centred: at x1 + 6";
    }
}

TEST_F(Buttons, FillsFramesAndKeyedIcons) {
    // Fill 0: the background colour, and the icon's light grey pixels take it too.
    DrawButton(Str255("Go"), Str255("Ikon"), TButtonRect{1, 100, 100, 200, 130}, 0, 274, 0);
    const uint32_t back = Screen(static_cast<uint32_t>(Scheme.UiColorBack));
    const int cy = (100 + 129) / 2;
    // The icon begins at x1 + 6 = 106 with a light grey column; by 110 it is green.
    EXPECT_EQ(back, Pixel(106, cy)) << "the icon's grey column is keyed to the background";
    EXPECT_EQ(kGreen, Pixel(110, cy));
    // Fill 260 copies the icon unchanged.
    DrawButton(Str255("Go"), Str255("Ikon"), TButtonRect{1, 100, 200, 200, 230}, 260, 274, 0);
    EXPECT_EQ(0xC0C0C0u, Pixel(106, (200 + 229) / 2));
    // State 0 raised (dark right edge), 1 sunken (dark left edge), -1 no frame.
    const uint32_t dark = ColourCodeToRgb(8) == 0 ? 0 : SwapRedBlue(ColourCodeToRgb(8));
    DrawButton(Str255("A"), Str255(), TButtonRect{1, 300, 100, 360, 130}, 260, 274, 0);
    EXPECT_EQ(dark, Pixel(359, 115));
    DrawButton(Str255("A"), Str255(), TButtonRect{1, 300, 200, 360, 230}, 260, 274, 1);
    EXPECT_EQ(dark, Pixel(300, 215));
    DrawButton(Str255("A"), Str255(), TButtonRect{1, 300, 300, 360, 330}, 260, 274, -1);
    const uint32_t panel = Screen(static_cast<uint32_t>(Scheme.UiColorPanel));
    // With state -1 the fill runs out to columns 300 and 359, the very places where states 1 and 0
    // have their dark line.
    EXPECT_EQ(panel, Pixel(300, 315));
    EXPECT_EQ(panel, Pixel(359, 315));
    // An empty rectangle draws nothing; code 5 is text, not an icon.
    const auto before = Fb().pixels;
    // Three ways to be empty: x1 equal to x2, x2 left of x1, and y1 equal to y2. Comparing the
    // whole frame buffer also catches a stray line outside the rectangle.
    DrawButton(Str255("A"), Str255(), TButtonRect{1, 400, 100, 400, 130}, 260, 274, 0);
    DrawIconButton(Str255("Ikon"), TButtonRect{1, 400, 100, 390, 130}, 0, false);
    DrawPanelIconButton(Str255("Ikon"), TButtonRect{1, 400, 100, 450, 100}, 260, false);
    EXPECT_EQ(before, Fb().pixels);
}

TEST_F(Buttons, ScrollColumnPlacesFourButtons) {
    TButtonRect top, second, third, bottom;
    // The column ends at x = 300 and spans y 100 to 300 with buttons of 17. Two are stacked down
    // from the top (100, 117) and two up from the bottom (300 - 17 = 283, 283 - 17 = 266), which
    // leaves 134 to 266 free.
    DrawScrollButtons(300, 100, 300, 17, top, second, third, bottom);
    auto same = [](const TButtonRect& a, const TButtonRect& b) {
        return a.flag == b.flag && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    };
    EXPECT_TRUE(same(TButtonRect{1, 283, 100, 300, 117}, top));
    EXPECT_TRUE(same(TButtonRect{1, 283, 117, 300, 134}, second));
    EXPECT_TRUE(same(TButtonRect{1, 283, 266, 300, 283}, third));
    EXPECT_TRUE(same(TButtonRect{1, 283, 283, 300, 300}, bottom));
    // The top arrow points up: its tip (one pixel pair) is in the glyph's top row.
    EXPECT_EQ(0u, Pixel(284 + 7, 101))
        << "turned by 180 degrees the single arrow's narrow end is on top";
    EXPECT_EQ(0xC0C0C0u, Pixel(284 + 0, 101));
    EXPECT_EQ(0u, Pixel(284 + 7, 284 + 15)) << "the bottom arrow points down";
}

// ---- Drop-down lists ------------------------------------------------------------------------

class DropDown : public test::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        NewDropDownList(list);
        // The tests below depend on these values: with three entries of 16 rows each, the box
        // takes columns 75 to 181 and rows 96 to 146.
        list->column = 10;
        list->row = 5;
        list->width = 12;
        list->entries[0] = ShortString<20>("First");
        list->entries[1] = ShortString<20>("Second");
        list->entries[2] = ShortString<20>("Third");
    }
    std::unique_ptr<TDropDownList> list;
};

TEST_F(DropDown, NewListsStartEmpty) {
    std::unique_ptr<TDropDownList> fresh;
    NewDropDownList(fresh);
    EXPECT_EQ(1, fresh->width);
    EXPECT_EQ(1, fresh->selected);
    EXPECT_EQ(0, fresh->result);
    for (const auto& e : fresh->entries) EXPECT_EQ(0, e.Length());
}

TEST_F(DropDown, TheOpenListCoversItsBoxAndComesBackOff) {
    // A pattern, unlike a flat fill, also shows a background that comes back shifted.
    FillPattern();
    const auto before = Fb().pixels;
    Host().ScriptWait(20); // the list comes up after the wait for released buttons
    // Input is queued before the call, because RunDropDownList returns only when an event ends it.
    // These checks run from inside that call, while the list is on the screen.
    Host().ScriptCall([&] {
        EXPECT_EQ(0u, Pixel(75, 120)) << "left outline";
        EXPECT_EQ(0u, Pixel(181, 120)) << "right outline";
        EXPECT_EQ(0u, Pixel(120, 96)) << "top outline";
        EXPECT_EQ(0u, Pixel(120, 146)) << "bottom outline";
        EXPECT_EQ(before[147 * Fb().width + 120], Pixel(120, 147)) << "nothing below the box";
    });
    Click(100, 112, host::MouseButton::Left);
    RunDropDownList(*list, true);
    EXPECT_EQ(1, list->result);
    EXPECT_EQ(1, list->selected) << "y = 112 is the boundary of entries 1 and 2: entry 1";
    EXPECT_EQ(before, Fb().pixels);
}

TEST_F(DropDown, OpenListResults) {
    struct Case {
        const char* name;
        std::function<void(DropDown&)> script;
        int selectedBefore;
        int result, selected;
    };
    auto ext = [](uint8_t vk, uint8_t scan) { return [=](DropDown& t) { t.Extended(vk, scan); }; };
    // A move past either end leaves the selection alone and ends the list, with 4 at the top and 5
    // at the bottom. Function keys give 7 plus their number, so F2 gives 9.
    const Case cases[] = {
        {"a click on entry 3", [](DropDown& t) { t.Click(120, 16 * 8 + 5); }, 1, 1, 3},
        {"a click outside the entries", [](DropDown& t) { t.Click(400, 400); }, 2, 2, 2},
        {"the right button", [](DropDown& t) { t.Click(400, 400, host::MouseButton::Right); }, 2, 3,
         2},
        {"Esc arrives as the right button", [](DropDown& t) { t.Plain(host::VkEscape, 1); }, 2, 3,
         2},
        {"Up on the first entry", ext(host::VkUp, 72), 1, 4, 1},
        {"Down on the last entry", ext(host::VkDown, 80), 3, 5, 3},
        {"Down moves, then Esc",
         [](DropDown& t) {
             // Down moves the selection from 1 to 2 and the list stays open. Esc then reports 3
             // but does not bring the old selection back.
             t.Extended(host::VkDown, 80);
             t.Plain(host::VkEscape, 1);
         },
         1, 3, 2},
        {"Up moves, then Enter",
         [](DropDown& t) {
             t.Extended(host::VkUp, 72);
             t.Plain(host::VkReturn, 28);
         },
         3, 2, 2},
        {"Tab", [](DropDown& t) { t.Plain(host::VkTab, 15); }, 1, 5, 1},
        {"PgDn", ext(host::VkNext, 81), 1, 6, 1},
        {"PgUp", ext(host::VkPrior, 73), 1, 7, 1},
        {"F1", [](DropDown& t) { t.Plain(host::VkF1, 59); }, 1, 8, 1},
        {"F2", [](DropDown& t) { t.Plain(host::VkF1 + 1, 60); }, 1, 9, 1},
        {"the letter H is not Up, P is not Down",
         [](DropDown& t) {
             // The character codes of H and P are 72 and 80, the same numbers as the scan codes of
             // Up and Down, so the list must tell typed characters from extended keys.
             t.Text("HP");
             t.Plain(host::VkEscape, 1);
         },
         2, 3, 2},
        {"a repaint ends the list with 0",
         [](DropDown& t) {
             t.Script().ScriptCall([] { ScreenFrame.ScreenState = 2; });
             t.Script().ScriptWait(20);
         },
         2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The repaint case sets this to 2, which ends a list with 0, so each case has to start
        // from 0.
        ScreenFrame.ScreenState = 0;
        list->selected = static_cast<int16_t>(c.selectedBefore);
        Host().ScriptWait(20);
        c.script(*this);
        RunDropDownList(*list, true);
        EXPECT_EQ(c.result, list->result);
        EXPECT_EQ(c.selected, list->selected);
        while (!Host().ScriptDone()) PumpAndUpdateButtons(); // a release the list did not wait for
    }
}

TEST_F(DropDown, ClosedListResults) {
    struct Case {
        const char* name;
        std::function<void(DropDown&)> script;
        int result;
    };
    // A closed list does not move its selection: the first key or click ends it. Down gives 5
    // here, while the open list on entry 1 would go on to entry 2. F3 gives 7 + 3 = 10.
    const Case cases[] = {
        {"a left click", [](DropDown& t) { t.Click(120, 112); }, 5},
        {"a middle click", [](DropDown& t) { t.Click(120, 112, host::MouseButton::Middle); }, 5},
        {"the right button", [](DropDown& t) { t.Click(120, 112, host::MouseButton::Right); }, 3},
        {"Up", [](DropDown& t) { t.Extended(host::VkUp, 72); }, 4},
        {"Down", [](DropDown& t) { t.Extended(host::VkDown, 80); }, 5},
        {"Tab", [](DropDown& t) { t.Plain(host::VkTab, 15); }, 5},
        {"F3", [](DropDown& t) { t.Plain(host::VkF1 + 2, 61); }, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().ScriptWait(20);
        c.script(*this);
        RunDropDownList(*list, false);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
        EXPECT_EQ(c.result, list->result);
        EXPECT_EQ(1, list->selected);
    }
}

TEST_F(DropDown, EntriesAreCutToTheWidthAndAnEmptyListReturnsAtOnce) {
    list->width = 4;
    Host().ScriptWait(20);
    Plain(host::VkEscape, 1);
    // The run shortens the stored entries themselves, not just their display: with width 4,
    // "First" becomes "Firs".
    RunDropDownList(*list, true);
    EXPECT_EQ("Firs", std::string(list->entries[0].view()));
    EXPECT_EQ("Seco", std::string(list->entries[1].view()));
    std::unique_ptr<TDropDownList> empty;
    NewDropDownList(empty);
    // Finding 7 again afterwards shows that an empty list leaves the result untouched. No input is
    // queued for it, so the call has to return by itself.
    empty->result = 7;
    RunDropDownList(*empty, true);
    EXPECT_EQ(7, empty->result);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
