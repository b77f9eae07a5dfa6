/*
 * Checks how the menu text file becomes texts, side panel rows and the top menu line, and how keys
 * and clicks on them become commands. A case builds the file from fixed-width lines, then writes,
 * assigns and opens it before anything is read. The reading functions fill the shared Menus
 * record, which the checks inspect. The key and click cases work on that same record together with
 * the mouse state in Win and Cursor, so they set this state anew for each run.
 */
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HTrack.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "tests/support/Session.h"

#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// One 42-byte line of the menu text file.
std::string MenuLine(const std::string& text, int command, char kind = ' ', char hotKey = ' ') {
    std::string l(40, ' ');
    // Replaces as many characters as it inserts, so the line keeps its 40 characters and the
    // fields behind the text stay in their columns.
    l.replace(0, std::min<size_t>(text.size(), 19), text.substr(0, 19));
    l[28] = kind;
    l[35] = hotKey;
    // Command 0 leaves the number field blank; the search for command 0 below relies on this.
    if (command != 0) {
        char n[8];
        // Right-aligned in columns 36 to 39, so 38 becomes two blanks and "38". A number above
        // 9999 would need five characters and lengthen the line, which shifts all lines after it.
        std::snprintf(n, sizeof n, "%4d", command);
        l.replace(36, 4, n);
    }
    return l + "\r\n";
}

// A menu file whose groups are given by line (1 .. 26); other lines are blank.
std::string MenuFileText(const std::map<int, std::map<int, std::string>>& groups) {
    int last = 0;
    for (const auto& [g, lines] : groups) last = std::max(last, g);
    std::string file;
    // Groups are found by their position, so the gaps are written too: a map with group 2 alone
    // still gives blank groups 0 and 1 before it. An empty map gives one blank group.
    for (int g = 0; g <= last; ++g)
        for (int k = 1; k <= kMenuGroupLines; ++k) {
            auto gi = groups.find(g);
            if (gi != groups.end() && gi->second.count(k))
                file += gi->second.at(k);
            else
                file += MenuLine("", 0);
        }
    return file;
}

class MenuText : public SessionTest {
  protected:
    // The file must exist under its name before it is assigned and opened; TearDown closes it
    // again before the session ends.
    void UseMenuFile(const std::string& bytes) {
        WriteFile("TEST.TXT", bytes);
        AssignMenuTextFile("TEST.TXT");
        OpenMenuTextFile();
    }
    void TearDown() override {
        CloseMenuTextFile();
        SessionTest::TearDown();
    }
};

// Command 3011 stands in group 0 and again in group 1, and the earlier line wins. The result keeps
// the padding of the 19-character text field, while an unknown number gives an empty text.
TEST_F(MenuText, FindMenuTextGivesTheFirstLineOfTheNumberUntrimmed) {
    UseMenuFile(MenuFileText(
        {{0, {{1, MenuLine("Open", 3011, ' ', 'O')}, {3, MenuLine("Nineteen characters", 3113)}}},
         {1, {{2, MenuLine("Open again", 3011)}}}}));
    EXPECT_EQ(FindMenuText(3011).view(), "Open               ");
    EXPECT_EQ(FindMenuText(3113).view(), "Nineteen characters");
    EXPECT_EQ(FindMenuText(4444).view(), "");
    // Command 0 finds the first blank number field.
    EXPECT_EQ(FindMenuText(0).view(), std::string(19, ' '));
}

TEST_F(MenuText, SidePanelRowsTakeTextHotKeyAndNumber) {
    UseMenuFile(MenuFileText({{2,
                               {{1, MenuLine("Nineteen characters", 114, '.', 'n')},
                                {26, MenuLine("Last", 9999, '.', 'L')}}}}));
    ReadSidePanelGroup(2);
    EXPECT_EQ(Program.MenuMode, 2);
    EXPECT_EQ(Menus.SidePanelRows[0].text.view(), "Nineteen character");
    EXPECT_EQ(Menus.SidePanelRows[0].hotKey, 'N');
    EXPECT_EQ(Menus.SidePanelRows[0].command, 114);
    EXPECT_EQ(Menus.SidePanelRows[0].available, 1);
    EXPECT_EQ(Menus.SidePanelRows[1].text.view(), "");
    EXPECT_EQ(Menus.SidePanelRows[25].command, 9999);
    // A group that the end of the file cuts short reads as blank lines.
    ReadSidePanelGroup(7);
    // Row 0 still held command 114 from group 2, so this also shows that a failed read leaves no
    // old row behind.
    EXPECT_EQ(Menus.SidePanelRows[0].command, 0);
    EXPECT_EQ(Menus.SidePanelRows[0].hotKey, ' ');
}

// Items are cut to 15 characters and joined by two blanks. "File" takes columns 0 to 3, so
// "Drawing" starts in column 6, and its x is the pixel width of "File  ".
TEST_F(MenuText, TopMenuLineItemsAndIndicatorsFollowTheWidth) {
    OpenWindow();
    ScreenLayout.GraphicModeFlags = 1;
    UseMenuFile(MenuFileText({{0,
                               {{1, MenuLine("File", 9903, '.', 'F')},
                                {2, MenuLine("Drawing", 9904, '.', 'D')},
                                {3, MenuLine("A very long item", 9907, '.', 'Q')}}}}));
    BuildTopMenuLine(0);
    EXPECT_EQ(Menus.TopMenuText.view(), "File  Drawing  A very long ite");
    EXPECT_EQ(Menus.TopItemTexts[2].view(), "A very long ite");
    EXPECT_EQ(Menus.TopMenuItems[0].startColumn, 0);
    EXPECT_EQ(Menus.TopMenuItems[1].startColumn, 6);
    EXPECT_EQ(Menus.TopMenuItems[1].x, TextWidthNarrow("File  "));
    EXPECT_EQ(Menus.TopMenuItems[1].command, 9904);
    EXPECT_EQ(Menus.TopMenuItems[1].hotKey, 'D');
    EXPECT_EQ(Menus.TopBarIndicators & 0x1E, 0x1E);
    // A window so narrow that the line leaves room for none of the indicators, then for some.
    const int16_t w = static_cast<int16_t>(TextWidthNarrow("File  Drawing  A very long ite") + 8);
    // The indicators appear one by one as the window widens: flag 4 needs 34 pixels beyond w, and
    // one pixel less shows none. Flags 2, 8 and 16 have joined at 59, 84 and 109, in steps of 25.
    struct Case {
        int16_t maxX;
        uint8_t flags;
    } cases[] = {{static_cast<int16_t>(w + 33), 0},
                 {static_cast<int16_t>(w + 34), 4},
                 {static_cast<int16_t>(w + 59), 4 | 2},
                 {static_cast<int16_t>(w + 84), 4 | 2 | 8},
                 {static_cast<int16_t>(w + 109), 0x1E}};
    const int16_t savedMax = Win.ScreenMaxX;
    for (const Case& c : cases) {
        Win.ScreenMaxX = c.maxX;
        BuildTopMenuLine(0);
        EXPECT_EQ(Menus.TopBarIndicators & 0x1E, c.flags) << c.maxX;
    }
    Win.ScreenMaxX = savedMax;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Fills the rows and items directly, without a menu file, with easily traced positions: the panel
// starts at x 1000, y 100, and top item 2 at x 60.
class HotKeys : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        Menus.SidePanelRows[0].hotKey = 'K';
        Menus.SidePanelRows[3].hotKey = 'H';
        Menus.SidePanelLastRow = 5;
        Menus.TopMenuItems[2].hotKey = 'D';
        Menus.TopMenuItems[2].x = 60;
        ScreenLayout.SidePanelLeft = 1000;
        FrameAreas.SidePanelArea.top = 100;
    }
};

// A plain letter looks for a side panel row: row 3 gives y = 100 + 17 * 4 + 2 = 170, one 17-pixel
// step lying above row 0. An extended code of 128 plus the letter looks for a top menu item and
// clicks 8 pixels right of its x, here 68. 'K' belongs to a row, so its extended code finds
// nothing.
TEST_F(HotKeys, KeysBecomeClicksOnTheirRowOrItem) {
    struct Case {
        uint8_t code;
        uint8_t extended;
        bool click;
        int16_t x, y;
    } cases[] = {
        {'H', 0, true, 1002, 100 + 17 * 4 + 2},
        {'K', 0, true, 1002, 100 + 17 + 2},
        {'Q', 0, false, 0, 0},
        {128 + 'D', 1, true, 68, 14},
        {128 + 'K', 1, false, 0, 0},
        // The arrow keys up (72 = "H") and left (75 = "K") are no letters.
        {72, 1, false, 0, 0},
        {75, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts from zero so that a key without a match shows up as an untouched mouse.
        Win.MouseButtons = 0;
        Cursor.MouseX = Cursor.MouseY = 0;
        Track.KeyCode = c.code;
        Track.ExtendedKey = c.extended;
        HotKeyToClick();
        EXPECT_EQ(Win.MouseButtons, c.click ? 2 : 0) << int(c.code);
        EXPECT_EQ(Cursor.MouseX, c.x) << int(c.code);
        EXPECT_EQ(Cursor.MouseY, c.y) << int(c.code);
    }
}

// Many numbers are chosen as neighbours across a boundary, such as 68 and 69, 101 and 102, or 114,
// 115 and 116, so a range that is one too wide or too narrow fails here.
TEST_F(HotKeys, OnlyDrawingCommandsRepeatOnAClickIntoTheView) {
    for (uint16_t c : {69, 84, 93, 101, 105, 107, 114, 116, 121, 611, 613, 618, 633, 635, 651, 653,
                       1112, 1115}) {
        Program.CurrentCommand = c;
        EXPECT_TRUE(RepeatableCommand()) << c;
    }
    for (uint16_t c : {0, 68, 92, 102, 104, 115, 122, 612, 619, 636, 650, 654, 1111, 9999}) {
        Program.CurrentCommand = c;
        EXPECT_FALSE(RepeatableCommand()) << c;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The middle button gives the row's command plus one where such a variant exists: 38 becomes 39,
// but 20 has none and the click is not taken. An unavailable row takes the click yet sets no
// command; rows without a command refuse it.
TEST_F(MenuText, ASidePanelRowClickGivesItsCommandOrItsMiddleVariant) {
    OpenWindow();
    UseMenuFile(MenuFileText({{3,
                               {{1, MenuLine("Lines", 0)},
                                {2, MenuLine("New drawing", 38, '.', 'N')},
                                {4, MenuLine("Box", 118, '.', 'B')},
                                {5, MenuLine("Frame", 20, '.', 'F')}}}}));
    FrameAreas.SidePanelArea = TAreaRecord{1, 1000, 100, 1270, 700};
    ScreenLayout.SidePanelLeft = 1000;
    SetSidePanelGroup(3);
    // The last filled line is the fifth, hence row 4; the blank third line in between still counts
    // as row 2.
    EXPECT_EQ(Menus.SidePanelLastRow, 4);
    DrawSidePanel();
    struct Case {
        int row;
        uint8_t buttons; // 2 left, 1 middle
        bool available;
        bool taken;
        uint16_t command;
    } cases[] = {
        {1, 2, true, true, 38},  {1, 1, true, true, 39}, {4, 1, true, false, 0},
        {3, 2, true, true, 118}, {3, 2, false, true, 0}, {0, 2, true, false, 0},
        {2, 2, true, false, 0},
    };
    for (const Case& c : cases) {
        Menus.SidePanelRows[c.row].available = c.available ? 1 : 0;
        Cursor.MouseX = 1010;
        // Aims 5 pixels into the row: row 1 gives 100 + 17 * 2 + 5 = 139.
        Cursor.MouseY = static_cast<int16_t>(100 + 17 * (c.row + 1) + 5);
        // Must run before the click, which gets no row argument: the hover turns the mouse
        // position into SidePanelRow.
        SidePanelHover();
        EXPECT_EQ(Menus.SidePanelRow, c.row);
        Win.MouseButtons = c.buttons;
        // Cleared so that an expected command of 0 cannot be confused with one left by the
        // previous case.
        Program.CurrentCommand = 0;
        Program.CommandPending = 0;
        EXPECT_EQ(SidePanelRowClick(), c.taken) << c.row;
        EXPECT_EQ(Program.CurrentCommand, c.command) << c.row;
        Menus.SidePanelRows[c.row].available = 1;
        Win.MouseButtons = 0;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
