// The icon menu bar: how a tab's menu is built from menu groups, and sessions that click its
// slots.
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/host/HostPng.h"
#include "platform/host/HostText.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "tests/support/Paths.h"
#include "tests/support/Session.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- Building the bar from a menu text file of the test's own -------------------------------

struct Line {
    int group, line, command;
    char kind;
    const char* text;
};

class IconBarBuild : public SessionTest {
  protected:
    // Writes "Vumo.TXT" with the lines given (26 lines of 42 bytes a group) and opens it with
    // the message file; the bar's area is 500 pixels high in layout 2.
    void UseMenus(std::initializer_list<Line> lines, int lowerHeight = 500) {
        std::map<int, std::string> groups;
        int last = 0;
        for (const Line& l : lines) last = std::max(last, l.group);
        std::string file;
        for (int g = 0; g <= last; ++g)
            for (int k = 1; k <= kMenuGroupLines; ++k) {
                std::string rec(42, ' ');
                rec[40] = '\r';
                rec[41] = '\n';
                for (const Line& l : lines) {
                    if (l.group != g || l.line != k) continue;
                    rec.replace(0, std::strlen(l.text), l.text);
                    rec[28] = l.kind;
                    char num[8];
                    std::snprintf(num, sizeof num, "%4d", l.command);
                    rec.replace(36, 4, num);
                }
                file += rec;
            }
        WriteFile("Vumo.TXT", file);
        AssignMenuTextFile("Vumo.TXT");
        OpenMenuTextFile();
        OpenMessageFile();
        ScreenLayout.GraphicModeFlags = 4;
        View.SidePanelLayout = 2;
        FrameAreas.SidePanelLowerArea =
            TAreaRecord{1, 600, 100, 776, static_cast<int16_t>(100 + lowerHeight)};
    }
    const TMenuSlot& S(int n) { return Menus.MenuSlots[n - 1]; }
    // The slot's command, or a mark for an empty slot carrying the tab title.
    std::string Slots(int from, int to) {
        std::string out;
        for (int n = from; n <= to; ++n) {
            const TMenuSlot& s = S(n);
            out += s.command == 0 ? std::string(s.text.view() == Menus.TabTitle.view() ? "_" : "?")
                                  : std::to_string(s.command);
            out += n < to ? " " : "";
        }
        return out;
    }
};

TEST_F(IconBarBuild, GroupsFillTheSlotsWithGapsRowsSectionsAndFlags) {
    UseMenus({
        // File tab: group 2, 3 and 10.
        {2, 1, 3011, ' ', "Open"},
        {2, 2, 0, ' ', ""},
        {2, 3, 0, ' ', ""}, // a run of blank lines: one gap
        {2, 4, 3113, ' ', "Save"},
        {2, 5, 43, '2', "Select all"}, // starts a new row
        {2, 6, 69, '0', "Delete"},     // not in the bar
        {2, 7, 68, ' ', "Copy X/Y"},   // a flag row: negative in its slot
        {3, 1, 9925, ' ', "Import"},
        {10, 1, 1092, ' ', "Parameters"},
    });
    BuildMenuBar(3, false);
    EXPECT_EQ(Menus.ActiveTab, 1);
    EXPECT_EQ(Menus.MenuBarType, 3);
    EXPECT_EQ(std::string(Menus.TabTitle.view()), "[File]");
    EXPECT_EQ(std::string(S(1).key.view()), "_MenDatei1A");
    EXPECT_EQ(std::string(S(2).key.view()), "MenZeichnen3");
    EXPECT_EQ(int{S(4).command}, 45);
    EXPECT_EQ(int{S(6).command}, 0);

    // A tall bar (500 pixels in layout 2): each group under a header row.
    // A header row is left empty; its title is drawn above the section's first row.
    EXPECT_EQ(Slots(7, 12), "_ _ _ _ _ _");
    EXPECT_EQ(Menus.RowMarks[2], 4);
    EXPECT_EQ(std::string(Menus.RowTitles[2].view()), "File");
    EXPECT_EQ(Slots(13, 18), "3011 _ 3113 _ _ _"); // gap, then padding before "2"
    EXPECT_EQ(Slots(19, 24), "43 -68 _ _ _ _");    // "0" left out, the flag kept
    EXPECT_EQ(std::string(S(20).key.view()), "KOPIEREN");
    EXPECT_EQ(Menus.RowMarks[5], 4);
    EXPECT_EQ(std::string(Menus.RowTitles[5].view()), "File and output");
    EXPECT_EQ(int{S(31).command}, 9925);
    EXPECT_EQ(std::string(Menus.RowTitles[7].view()), "Extras");
    EXPECT_EQ(int{S(43).command}, 1092);
    EXPECT_EQ(Slots(44, 120).find_first_not_of("_ "), std::string::npos);
}

TEST_F(IconBarBuild, ALowBarSeparatesGroupsByLinesAndDrawingNeedsMoreHeight) {
    const std::initializer_list<Line> lines = {
        {4, 1, 114, ' ', "Line"},   {9, 1, 98, ' ', "Circle"}, {5, 1, 67, ' ', "Move"},
        {6, 1, 630, ' ', "Fillet"}, {2, 1, 3011, ' ', "Open"}, {3, 1, 9925, ' ', "Import"}};
    UseMenus(lines, 500);
    // The drawing tab needs 665 pixels for headers: at 500 it gets lines between its groups.
    BuildMenuBar(4, false);
    EXPECT_EQ(Menus.ActiveTab, 2);
    EXPECT_EQ(Slots(7, 25), "114 _ _ _ _ _ 98 _ _ _ _ _ -67 _ _ _ _ _ 630");
    EXPECT_EQ(Menus.RowMarks[1], 0);
    EXPECT_EQ(Menus.RowMarks[2], 1);
    EXPECT_EQ(Menus.RowMarks[3], 1);
    EXPECT_EQ(Menus.RowMarks[4], 1);

    // The side panel's group chooses the type; group 3 is the file tab.
    FrameAreas.SidePanelLowerArea.bottom = 400;
    BuildMenuBarForMode(3);
    EXPECT_EQ(Menus.ActiveTab, 1);
    EXPECT_EQ(Slots(7, 13), "3011 _ _ _ _ _ 9925");
    EXPECT_EQ(Menus.RowMarks[2], 1);
    for (int r : {1, 4}) EXPECT_EQ(Menus.RowMarks[r], 0) << r;

    // Without the icon menu in the frame nothing is built.
    ScreenLayout.GraphicModeFlags = 3;
    Menus.MenuSlots[6].command = 777;
    BuildMenuBar(7, false);
    EXPECT_EQ(int{Menus.MenuSlots[6].command}, 777);
}

TEST_F(IconBarBuild, TheReliefTabsStartTheirWorkspaces) {
    UseMenus({{45, 1, 1741, ' ', "Filter"}, {48, 1, 1811, ' ', "Ball"}});
    Program.CommandPending = 0;
    BuildMenuBar(45, false);
    EXPECT_EQ(Menus.ActiveTab, 4);
    EXPECT_EQ(Program.CurrentCommand, 9944);
    EXPECT_EQ(Program.CommandPending, 1);
    EXPECT_EQ(ScreenLayout.FrameMode, 2);
    EXPECT_EQ(int{S(13).command}, 1741);

    BuildMenuBar(50, false);
    EXPECT_EQ(Menus.ActiveTab, 5);
    EXPECT_EQ(Program.CurrentCommand, 9948);
    EXPECT_EQ(std::string(Menus.RowTitles[2].view()), "Relief vectors");
}

// ---- Drawing: flag slots, values in side-panel rows ----------------------------------------

class IconBarDrawing : public IconBarBuild {
  protected:
    void SetUp() override {
        IconBarBuild::SetUp();
        OpenWindow();
        Program.MainFrameActive = 1;
        FrameAreas.SidePanelArea =
            TAreaRecord{1, static_cast<int16_t>(Win.ScreenMaxX - 176), 51, Win.ScreenMaxX, 529};
    }
    uint32_t Pixel(int x, int y) { return Host().Fb().At(x, y); }
    // The 16 x 16 icon of a slot as drawn on the screen.
    TLargeArray<uint32_t> SlotIcon(int n) {
        const TButtonRect& r = Menus.SlotRects[n - 1];
        TLargeArray<uint32_t> out;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                out.push_back(Pixel(r.x1 + 5 + x, r.y1 + 5 + y) & 0xFFFFFF);
        return out;
    }
    static TLargeArray<uint32_t> Picture(const char* key) {
        TBitmap b = LoadNamedBitmap(Str255(key));
        TLargeArray<uint32_t> out;
        if (host::Framebuffer* fb = BitmapSurface(b))
            for (uint32_t p : fb->pixels) out.push_back(p & 0xFFFFFF);
        DeleteBitmap(b);
        return out;
    }
};

TEST_F(IconBarDrawing, AFlagSlotIsDrawnInvertedUntilASelectionIsMarked) {
    UseMenus({{2, 1, 3011, ' ', "Open"}, {2, 2, 68, ' ', "Copy X/Y"}});
    LayoutMenuSlots();
    BuildMenuBar(3, false);
    ASSERT_EQ(int{Menus.MenuSlots[13].command}, -68);
    DrawIconMenu();
    EXPECT_EQ(Menus.IconMenuShown, 1);
    EXPECT_EQ(Menus.FlagSlotsMarkState, 1);
    TLargeArray<uint32_t> picture = Picture("KOPIEREN"), inverted;
    ASSERT_EQ(picture.size(), 256u);
    for (uint32_t p : picture) inverted.push_back(~p & 0xFFFFFF);
    EXPECT_EQ(SlotIcon(14), inverted);
    // A slot of a plain command shows its picture with the silver replaced by the bar colour.
    TLargeArray<uint32_t> open = Picture("OEFFNEN");
    for (uint32_t& p : open)
        if (p == 0xC0C0C0) p = static_cast<uint32_t>(Scheme.UiColorBarBgr) & 0xFFFFFF;
    EXPECT_EQ(SlotIcon(13), open);

    // Marking: the refresh redraws the flag slots in their normal look.
    Drawing.MarkActive = 1;
    RefreshFlagSlots();
    EXPECT_EQ(Menus.FlagSlotsMarkState, 0);
    TLargeArray<uint32_t> normal = Picture("KOPIEREN");
    for (uint32_t& p : normal)
        if (p == 0xC0C0C0) p = static_cast<uint32_t>(Scheme.UiColorBarBgr) & 0xFFFFFF;
    EXPECT_EQ(SlotIcon(14), normal);
    Drawing.MarkActive = 0;
}

// A click on a slot as the input loop hands it over: the mouse on the slot with the left button
// down, and its release waiting in the script.
void ClickSlot(host::HeadlessBackend& host, TPanelLoopState& loop, int n) {
    const TButtonRect& r = Menus.SlotRects[n - 1];
    Cursor.MouseX = static_cast<int16_t>((r.x1 + r.x2) / 2);
    Cursor.MouseY = static_cast<int16_t>((r.y1 + r.y2) / 2);
    Win.MouseButtons = 2;
    host.ScriptMouseButton(host::MouseButton::Left, false, Cursor.MouseX, Cursor.MouseY);
    IconAreaInteraction(loop);
}

TEST_F(IconBarDrawing, TabClicksBuildTheirMenuOrStartAndLeaveTheReliefWorkspace) {
    UseMenus({{2, 1, 3011, ' ', "Open"}, {4, 1, 114, ' ', "Line"}, {45, 1, 1741, ' ', "Filter"}});
    LayoutMenuSlots();
    BuildMenuBar(3, false);
    DrawIconMenu();
    TPanelLoopState loop;
    InitPanelLoopState(loop);

    ClickSlot(Host(), loop, 2); // the drawing tab: its menu, and marking is pressed
    EXPECT_EQ(Menus.ActiveTab, 2);
    EXPECT_EQ(int{Menus.MenuSlots[6].command}, 114); // a low bar: no header row
    EXPECT_EQ(Program.CurrentCommand, 41);
    EXPECT_EQ(Program.CommandPending, 0);

    ClickSlot(Host(), loop, 4); // the relief tab starts the relief workspace
    EXPECT_EQ(Menus.ActiveTab, 4);
    EXPECT_EQ(Program.CurrentCommand, 9944);
    EXPECT_EQ(Program.CommandPending, 1);

    // Inside the relief workspace the file tab ends it and is remembered for the way back.
    Program.ReliefWorkspaceActive = 1;
    Program.CommandPending = 0;
    ClickSlot(Host(), loop, 1);
    EXPECT_EQ(Menus.ActiveTab, 1);
    EXPECT_EQ(Program.CurrentCommand, 9998);
    EXPECT_EQ(Program.CommandPending, 1);
    EXPECT_EQ(Menus.SavedMenuMode, 2);

    // An ordinary slot: its command is pending.
    Program.ReliefWorkspaceActive = 0;
    Program.CommandPending = 0;
    ClickSlot(Host(), loop, 13);
    EXPECT_EQ(Program.CurrentCommand, 3011);
    EXPECT_EQ(Program.CommandPending, 1);
}

TEST_F(IconBarDrawing, InLayout3TheFocusFollowsTheMouseBetweenTextMenuAndBar) {
    UseMenus({{2, 1, 3011, ' ', "Open"}, {2, 2, 3113, ' ', "Save"}});
    View.SidePanelLayout = 3;
    FrameAreas.SidePanelLowerArea =
        TAreaRecord{1, FrameAreas.SidePanelArea.left, 400, Win.ScreenMaxX, Win.ScreenMaxY};
    LayoutMenuSlots();
    RestoreMainScreen(2);
    EXPECT_EQ(Menus.IconMenuShown, 0); // the text menu was drawn last
    TPanelLoopState loop;
    InitPanelLoopState(loop);
    EXPECT_FALSE(loop.overlap);
    // Over the bar: it takes the focus; its slot shows its text in the info line.
    const TButtonRect& r = Menus.SlotRects[12];
    Cursor.MouseX = static_cast<int16_t>((r.x1 + r.x2) / 2);
    Cursor.MouseY = static_cast<int16_t>((r.y1 + r.y2) / 2);
    Win.MouseButtons = 0;
    EXPECT_TRUE(PanelsInteraction(loop));
    EXPECT_EQ(Menus.IconMenuShown, 1);
    EXPECT_EQ(loop.hoveredSlot, 13);
    // Over the text menu's second row: the focus goes back and the row is highlighted.
    Cursor.MouseX = static_cast<int16_t>(FrameAreas.SidePanelArea.left + 40);
    Cursor.MouseY = static_cast<int16_t>(FrameAreas.SidePanelArea.top + 17 * 2 + 8);
    EXPECT_TRUE(PanelsInteraction(loop));
    EXPECT_EQ(Menus.IconMenuShown, 0);
    EXPECT_EQ(loop.hoveredSlot, 0);
    EXPECT_EQ(Menus.SidePanelHiRow, 1);
    // In layout 2 the text menu is not in use while the main frame is shown.
    View.SidePanelLayout = 2;
    EXPECT_FALSE(PanelsInteraction(loop));
}

TEST_F(IconBarDrawing, SidePanelRowsShowValuesBesideTheirLabels) {
    struct Case {
        const char* text;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        {"Depth: 2.0", "5.5", "Depth:5.5"},
        {"Tool number", "12", "Tool numb12"},                       // no colon: nine characters
        {"Cutting depth: 1", "3", "Cutting d3"},                    // the colon lies beyond nine
        {"Feed:", "0.123456789012345678", "Feed:0.12345678901234"}, // 21 at most
    };
    for (const Case& c : cases) {
        Menus.SidePanelRows[3].text = c.text;
        SetSidePanelValue(3, Str255(c.value));
        EXPECT_EQ(std::string(Menus.SidePanelRows[3].text.view()), c.shown) << c.text;
    }
    // A coloured value: the label keeps the row's right part free, the value is drawn there.
    Menus.SidePanelRows[4].text = "Layer: 1";
    Menus.SidePanelRows[4].command = 7927;
    SetSidePanelColouredValue(4, Str255("88"), 4);
    EXPECT_EQ(std::string(Menus.SidePanelRows[4].text.view()), std::string("Layer:") + '\0');
    const int right = FrameAreas.SidePanelArea.right - 8,
              y = FrameAreas.SidePanelArea.top + 17 * 5 + 1;
    const uint32_t colour = ColourCodeToRgb(4) & 0xFFFFFF;
    int inColour = 0;
    for (int yy = y + 3; yy <= y + 17; ++yy)
        for (int x = right - 20; x <= right; ++x)
            inColour += (Pixel(x, yy) & 0xFFFFFF) == SwapRedBlue(colour);
    EXPECT_GT(inColour, 0);
    // The row itself ends 52 pixels before the screen's edge.
    EXPECT_NE(Pixel(Win.ScreenMaxX - 53, y + 1) & 0xFFFFFF,
              Pixel(Win.ScreenMaxX - 50, y + 1) & 0xFFFFFF);

    SetSidePanelAvailable(4, false);
    EXPECT_EQ(Menus.SidePanelRows[4].available, 0);
}

TEST_F(IconBarDrawing, TheActiveLayerIsCountedAndItsDepthIndicated) {
    auto layerWith = [this](std::initializer_list<uint8_t> ops) {
        std::string bytes;
        for (uint8_t op : ops) {
            std::string rec(13, '\0');
            rec[0] = static_cast<char>(op);
            bytes += rec;
        }
        WriteFile(std::string(CurrentLayerFileName().view()).substr(Program.WorkFolder.len), bytes);
    };
    layerWith({1, 5, 11, 10, 10});
    MeasureActiveLayer();
    EXPECT_EQ(Drawing.LayerRecordCount[LayerFiles.ActiveLayer], 5);
    EXPECT_EQ(Menus.TopBarIndicators & 1, 0);
    layerWith({1, 5, 11, 12});
    MeasureActiveLayer();
    EXPECT_EQ(Drawing.LayerRecordCount[LayerFiles.ActiveLayer], 4);
    EXPECT_EQ(Menus.TopBarIndicators & 1, 1);
    layerWith({1, 5, 150, 151, 11, 10, 9});
    MeasureActiveLayer();
    EXPECT_EQ(Menus.TopBarIndicators & 1, 1);
    // Without the file nothing changes.
    std::filesystem::remove(
        Path(std::string(CurrentLayerFileName().view()).substr(Program.WorkFolder.len)));
    MeasureActiveLayer();
    EXPECT_EQ(Drawing.LayerRecordCount[LayerFiles.ActiveLayer], 7);
    EXPECT_EQ(Menus.TopBarIndicators & 1, 1);
}

// ---- Sessions: the real program with its own menus -----------------------------------------

class IconBarSession : public SessionTest {
  protected:
    int JournalLines(int command) {
        const std::string j = ReadFile("MENUREC.TXT");
        char head[16];
        std::snprintf(head, sizeof head, "#%04d : ", command);
        int n = 0;
        for (size_t at = 0; (at = j.find(head, at)) != std::string::npos; at += std::strlen(head))
            ++n;
        return n;
    }
    static int SlotOf(int16_t command) {
        for (int n = 7; n <= kMenuSlotCount; ++n)
            if (Menus.MenuSlots[n - 1].command == command) return n;
        return 0;
    }
    // A move onto the slot, then a left click in its middle.
    void ScriptClickSlot(int n) {
        const TButtonRect& r = Menus.SlotRects[n - 1];
        const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(100);
    }
};

TEST_F(IconBarSession, AClickOnASlotRunsItsCommandAndJournalsIt) {
    Host().ScriptWait(3000);
    Host().ScriptCall([this] {
        // Layout 2 by default: the bar shows the file tab's menu.
        EXPECT_EQ(Menus.ActiveTab, 1);
        EXPECT_EQ(Menus.IconMenuShown, 1);
        const int n = SlotOf(632); // "Undo"
        ASSERT_GT(n, 0);
        ScriptClickSlot(n);
        Host().ScriptKey(Key(host::VkReturn, 28)); // "nothing to work on"
        Host().ScriptWait(100);
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(JournalLines(632), 1) << ReadFile("MENUREC.TXT");
}

TEST_F(IconBarSession, AFlagSlotTakesClicksOnlyWhileASelectionIsMarked) {
    Host().ScriptWait(3000);
    Host().ScriptCall([this] {
        ScriptClickSlot(2); // the drawing tab
        Host().ScriptCall([this] {
            EXPECT_EQ(Menus.ActiveTab, 2);
            EXPECT_EQ(Menus.MenuBarType, 4);
            const int n = SlotOf(-68); // "Copy and move" works on the selection
            ASSERT_GT(n, 0);
            EXPECT_FALSE(MenuSlotActive(static_cast<int16_t>(n)));
            ScriptClickSlot(n); // ignored
            Host().ScriptCall([this, n] {
                EXPECT_EQ(JournalLines(68), 0);
                EXPECT_EQ(Program.CommandPending, 0);
                Drawing.MarkActive = 1; // as after marking objects
                EXPECT_TRUE(MenuSlotActive(static_cast<int16_t>(n)));
                ScriptClickSlot(n);
                Host().ScriptKey(Key(host::VkReturn, 28)); // the command's box
                Host().ScriptWait(100);
                Host().ScriptCall([] { Drawing.MarkActive = 0; });
                ScriptQuit();
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    // The command's line with its menu text (the command itself then reports what it lacks).
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find(" h  Copy and move"), std::string::npos) << journal;
}

TEST_F(IconBarSession, RestingOnASlotOpensItsHelpAndMovingOnClosesIt) {
    // A hover delay of 5 tenths of a second, and a help topic for "Undo".
    WriteParamFile([](std::vector<uint8_t>& g3) {
        const int16_t delay = 5;
        std::memcpy(&g3[100], &delay, 2);
    });
    WriteFile("H4HELP.TXT", "#0632 Undo\r\nTakes back the last change.\r\n");
    struct Region {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        TLargeArray<uint32_t> pixels;
    };
    auto region = std::make_shared<Region>();
    auto grab = [this](const Region& r) {
        TLargeArray<uint32_t> out;
        const host::Framebuffer& fb = Host().Fb();
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                out.push_back(fb.pixels[static_cast<size_t>(y * fb.width + x)]);
        return out;
    };
    Host().ScriptWait(3000);
    Host().ScriptCall([this, region, grab] {
        const int n = SlotOf(632);
        ASSERT_GT(n, 0);
        const TButtonRect& r = Menus.SlotRects[n - 1];
        const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
        // The popup opens left of the mouse: remember the screen there
        // (the cursor's cross runs through the mouse's row and column).
        *region = Region{x - 200, y + 2, x - 45, y + 40, {}};
        region->pixels = grab(*region);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(400);
        Host().ScriptCall([] { EXPECT_EQ(Menus.HoverHelp.shown, 0); });
        Host().ScriptWait(300);
        Host().ScriptCall([region, grab] {
            EXPECT_EQ(Menus.HoverHelp.topic, 632);
            EXPECT_EQ(Menus.HoverHelp.source, 3);
            EXPECT_EQ(Menus.HoverHelp.shown, 1);
            EXPECT_EQ(Menus.HoverHelp.popup.open, 1);
            EXPECT_NE(grab(*region), region->pixels);
        });
        Host().ScriptMouseMove((n - 1) % 6 < 5 ? x + 26 : x - 26, y); // a neighbouring slot
        Host().ScriptWait(50);
        Host().ScriptCall([region, grab] {
            EXPECT_EQ(Menus.HoverHelp.popup.open, 0);
            EXPECT_EQ(Menus.HoverHelp.shown, 0);
            EXPECT_EQ(grab(*region), region->pixels);
        });
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
}

// ---- The pictures of the command keys in the built program folder ----------------------------

using CommandKeyPictures = SessionTest;

host::Framebuffer Loaded(const std::string& key, int16_t size) {
    TBitmap b = LoadNamedBitmap(Str255(key), size);
    host::Framebuffer copy;
    if (host::Framebuffer* fb = BitmapSurface(b)) copy = *fb;
    DeleteBitmap(b);
    return copy;
}

TEST_F(CommandKeyPictures, EveryKeyHasAPictureAt16And32Pixels) {
    OpenWindow();
    std::vector<TCommandKeyRow> rows(kCommandKeyRowCount);
    FillCommandKeyTable(rows.data());
    std::vector<std::string> keys;
    for (const TCommandKeyRow& r : rows)
        if (!r.key.Empty()) keys.emplace_back(r.key.view());
    ASSERT_EQ(keys.size(), 715u);
    // The tabs of the icon menu bar, too.
    for (const char* k : {"MenDatei1", "_MenDatei1A", "MenZeichnen3", "_MenZeichnen3A", "MenWBahn1",
                          "_MenWBahn1A", "MenRelief", "_MenReliefA", "MenRelVTR", "_MenRelVTRA"})
        keys.emplace_back(k);
    for (const std::string& key : keys) {
        const host::Framebuffer small = Loaded(key, 16), large = Loaded(key, 32);
        EXPECT_EQ(small.width, 16) << key;
        EXPECT_EQ(small.height, 16) << key;
        EXPECT_EQ(large.width, 32) << key;
        EXPECT_EQ(large.height, 32) << key;
    }
    for (int tab = 1; tab <= 5; ++tab) {
        const host::Framebuffer strip = Loaded("_KReiter" + std::to_string(tab) + "_8", 16);
        EXPECT_EQ(strip.width, 172) << tab;
        EXPECT_EQ(strip.height, 30) << tab;
    }
    EXPECT_TRUE(Areas.MissingJournaled.empty()) << *Areas.MissingJournaled.begin();
}

// Every key a menu, dialog or panel shows, drawn at both sizes with its name into one sheet that
// a person can look at ("icon-sheet.png" beside the program folder), and below them every
// picture shown at a size of its own at that size; each picture must be a picture, not a blank
// area.
TEST_F(CommandKeyPictures, TheIconSheetShowsEveryShownKeyAtBothSizes) {
    OpenWindow();
    std::vector<TCommandKeyRow> rows(kCommandKeyRowCount);
    FillCommandKeyTable(rows.data());
    std::vector<std::string> keys;
    std::set<std::string> seen;
    auto add = [&](const std::string& key) {
        std::string upper = key;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!key.empty() && seen.insert(upper).second) keys.push_back(key);
    };
    struct Sized {
        std::string key;
        int width, height;
    };
    std::vector<Sized> sized;
    for (const TCommandKeyRow& r : rows) add(std::string(r.key.view()));
    std::ifstream shown(std::string(::vumo::test::SourceDir()) +
                        "/data/pictures/icons/shown-keys.txt");
    ASSERT_TRUE(shown.good());
    for (std::string line; std::getline(shown, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key, size;
        int command = 0;
        words >> key >> command >> size;
        int w = 0, h = 0;
        if (size.empty())
            add(key);
        else if (std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2)
            sized.push_back({key, w, h});
        else
            ADD_FAILURE() << line;
    }
    ASSERT_GE(keys.size(), 590u);
    ASSERT_GE(sized.size(), 25u);

    constexpr int kCellW = 170, kCellH = 40, kColumns = 8, kSheetW = kCellW * kColumns;
    const int iconRows = static_cast<int>((keys.size() + kColumns - 1) / kColumns);
    // The sized pictures flow in lines below the icons, each above its name.
    struct Placed {
        int x, y;
    };
    std::vector<Placed> places;
    int x = 4, y = kCellH * iconRows + 8, lineHeight = 0;
    for (const Sized& s : sized) {
        const int w = std::max(s.width, 150) + 12;
        if (x + w > kSheetW) x = 4, y += lineHeight, lineHeight = 0;
        places.push_back({x, y});
        x += w;
        lineHeight = std::max(lineHeight, s.height + 24);
    }
    host::Framebuffer sheet;
    sheet.Resize(kSheetW, y + lineHeight + 4, 0xFFFFFF);
    host::RasterTarget t;
    t.fb = &sheet;
    t.clip = host::Rect{0, 0, sheet.width, sheet.height};
    host::FontRequest font;
    font.face = "Arial";
    font.height = 12;
    font.width = 0;
    auto paste = [&](const host::Framebuffer& pic, int x0, int y0) {
        for (int py = 0; py < pic.height; ++py)
            for (int px = 0; px < pic.width; ++px) sheet.Row(y0 + py)[x0 + px] = pic.At(px, py);
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        const int x0 = static_cast<int>(i % kColumns) * kCellW,
                  y0 = static_cast<int>(i / kColumns) * kCellH;
        const host::Framebuffer small = Loaded(keys[i], 16), large = Loaded(keys[i], 32);
        ASSERT_EQ(small.width, 16) << keys[i];
        ASSERT_EQ(large.width, 32) << keys[i];
        std::set<uint32_t> colours(large.pixels.begin(), large.pixels.end());
        EXPECT_GE(colours.size(), 2u) << keys[i] << " is blank";
        paste(large, x0 + 22, y0 + 4);
        paste(small, x0 + 2, y0 + 12);
        host::DrawText(t, font, x0 + 58, y0 + kCellH / 2, keys[i], 0x000000, host::TextAlignH::Left,
                       host::TextAlignV::Baseline, host::Background{});
    }
    for (size_t i = 0; i < sized.size(); ++i) {
        const Sized& s = sized[i];
        TBitmap b = LoadNamedBitmapFor(Str255(s.key), static_cast<int16_t>(s.width),
                                       static_cast<int16_t>(s.height));
        host::Framebuffer pic;
        if (host::Framebuffer* fb = BitmapSurface(b)) pic = *fb;
        DeleteBitmap(b);
        const std::string name =
            s.key + " " + std::to_string(s.width) + "x" + std::to_string(s.height);
        ASSERT_EQ(pic.width, s.width) << name;
        ASSERT_EQ(pic.height, s.height) << name;
        std::set<uint32_t> colours(pic.pixels.begin(), pic.pixels.end());
        EXPECT_GE(colours.size(), 2u) << name << " is blank";
        paste(pic, places[i].x, places[i].y);
        host::DrawText(t, font, places[i].x, places[i].y + s.height + 14, name, 0x000000,
                       host::TextAlignH::Left, host::TextAlignV::Baseline, host::Background{});
    }
    EXPECT_TRUE(Areas.MissingJournaled.empty()) << *Areas.MissingJournaled.begin();
    EXPECT_TRUE(
        host::WritePng(sheet, std::string(::vumo::test::ProgramDir()) + "/../icon-sheet.png"));
}

// The contour merge chooser shows its pictures at 80 x 64 in its buttons: each is there at that
// size, and the five operations show five different pictures.
TEST_F(CommandKeyPictures, TheMergeChooserHasAPictureOfItsSizeForEachOperation) {
    OpenWindow();
    std::set<TLargeArray<uint32_t>> seen;
    for (const char* key : {"Verschmelzen", "VerschmAusstanz", "VerschmSumme", "VerschmGemeins",
                            "VerschmDiff1", "VerschmDiff2"}) {
        const host::Framebuffer pic = Loaded(key, 16);
        EXPECT_EQ(pic.width, 80) << key;
        EXPECT_EQ(pic.height, 64) << key;
        EXPECT_GE(std::set<uint32_t>(pic.pixels.begin(), pic.pixels.end()).size(), 3u) << key;
        EXPECT_TRUE(seen.insert(pic.pixels).second) << key << " repeats another picture";
    }
    EXPECT_TRUE(Areas.MissingJournaled.empty()) << *Areas.MissingJournaled.begin();
}

TEST_F(CommandKeyPictures, HandDrawnPicturesWinAndTheirLargeDrawingIsDoubled) {
    OpenWindow();
    const std::string bytes = [] {
        std::ifstream in(std::filesystem::path(::vumo::test::SourceDir()) /
                             "data/pictures/Resourc1/SPEICHE.bmp",
                         std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    host::Framebuffer drawn;
    ASSERT_TRUE(
        host::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), drawn));
    const host::Framebuffer small = Loaded("SPEICHE", 16), large = Loaded("SPEICHE", 32);
    EXPECT_EQ(small.pixels, drawn.pixels);
    ASSERT_EQ(large.width, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(large.pixels[static_cast<size_t>(y * 32 + x)],
                      drawn.pixels[static_cast<size_t>(y / 2 * 16 + x / 2)])
                << x << "," << y;
    // Generated icons differ from key to key.
    EXPECT_NE(Loaded("KOPIEREN", 16).pixels, Loaded("LOESCHEN", 16).pixels);
    EXPECT_NE(Loaded("GRENZEN", 16).pixels, Loaded("BAHNCHEC", 16).pixels);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
