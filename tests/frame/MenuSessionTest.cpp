// Sessions of the main input loop: hot keys, side-panel rows and the top menu line run their
// commands and journal them; Esc, the right button and F9 do what they should; the frame
// follows the window's size and a repaint redraws what the redraw mode names.
#include "frame/HMenue.h"
#include "frame/Languages.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/LanguageWords.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"
#include "text/HelpTopics.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class MenuSession : public SessionTest {
  protected:
    // The journal lines of one command number.
    std::vector<std::string> JournalLines(int command) {
        const std::string j = ReadFile("MENUREC.TXT");
        char head[16];
        std::snprintf(head, sizeof head, "#%04d : ", command);
        std::vector<std::string> out;
        for (size_t at = 0; (at = j.find(head, at)) != std::string::npos; ++at)
            out.push_back(j.substr(at, j.find("\r\n", at) - at));
        return out;
    }
    // Once the main menu waits: the side panel in the given layout, then the rest of the script.
    void WhenReady(int layout, std::function<void()> rest) {
        Host().ScriptWait(3000); // the start wait
        Host().ScriptCall([this, layout, rest] {
            auto g3 = ReadParamGroupBytes(3);
            g3[63] = static_cast<uint8_t>(layout);
            WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
            Params.SidePanelLayout = View.SidePanelLayout = static_cast<uint8_t>(layout);
            Host().ScriptResize(Host().Fb().width, Host().Fb().height); // a repaint
            Host().ScriptWait(50);
            Host().ScriptCall(rest);
        });
    }
    void Click(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        ScriptClick(x, y, b);
    }
    void Enter() {
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(100);
    }
    // The side-panel row of a command in the group shown, -1 when none.
    static int RowOf(int command) {
        for (int r = 0; r <= Menus.SidePanelLastRow; ++r)
            if (Menus.SidePanelRows[r].command == command) return r;
        return -1;
    }
    static bool EndsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    // The top menu line's item of a group command, null when there is none.
    static const TTopMenuItem* TopItem(int command) {
        for (const TTopMenuItem& it : Menus.TopMenuItems)
            if (it.command == command) return &it;
        return nullptr;
    }
    // The icon menu bar's slot of a command, 0 when the bar has none.
    static int SlotOf(int command) {
        for (int n = 7; n <= kMenuSlotCount; ++n)
            if (std::abs(Menus.MenuSlots[n - 1].command) == command) return n;
        return 0;
    }
    static TLargeArray<uint32_t> Pixels(int x1, int y1, int x2, int y2) {
        const host::Framebuffer& fb = host::Current().Fb();
        TLargeArray<uint32_t> out;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) out.push_back(fb.At(x, y));
        return out;
    }
    // Whether the info line of the icon menu bar shows the bar's title and nothing else: drawn
    // again with it, not a pixel changes.
    static bool InfoLineShowsTheTitle() {
        const TAreaRecord& a = FrameAreas.SidePanelLowerArea;
        const auto shown = Pixels(a.left + 4, a.top + 4, a.right - 3, a.top + 24);
        DrawIconInfoLine(Str255(Menus.TabTitle.view()), false, true);
        return Pixels(a.left + 4, a.top + 4, a.right - 3, a.top + 24) == shown;
    }
};

// Undo (632) chosen in each way the menus offer, in the side-panel layout that offers it; its
// command runs once and writes its journal line.
TEST_F(MenuSession, EachWayOfChoosingACommandRunsItOnce) {
    struct Way {
        const char* name;
        int layout;
        std::function<void()> choose;
    };
    const Way ways[] = {
        {"a hot key of a side-panel row (arrow keys choose nothing)", 1,
         [this] {
             EXPECT_EQ(Program.MenuMode, 2);
             const int row = RowOf(632);
             ASSERT_GE(row, 0);
             const char key = Menus.SidePanelRows[row].hotKey;
             // The arrow keys' scan codes are the codes of letters ("H" is Up).
             for (uint8_t scan : {72, 75, 77, 80}) Host().ScriptKey(Key(host::VkUp, scan, true));
             Host().ScriptWait(100);
             Host().ScriptText(std::string(1, static_cast<char>(std::tolower(key))));
             Host().ScriptWait(100);
         }},
        {"a click on a side-panel row", 3,
         [this] {
             const int row = RowOf(632);
             ASSERT_GE(row, 0);
             Click(ScreenLayout.SidePanelLeft + 40,
                   FrameAreas.SidePanelArea.top + 17 * (row + 1) + 8);
         }},
        {"Alt and the letter of a top menu item, then its entry", 2,
         [this] {
             // The Edit item of the top line and the line of "Undo" in its group.
             const TTopMenuItem* edit = nullptr;
             int item = 0;
             for (int k = 1; k <= kTopMenuItems; ++k)
                 if (Menus.TopMenuItems[k - 1].command == 9905)
                     edit = &Menus.TopMenuItems[k - 1], item = k;
             ASSERT_NE(edit, nullptr);
             int line = 0;
             for (int16_t k = 1; k <= kMenuGroupLines && line == 0; ++k)
                 if (ReadMenuEntry(5, k).command == 632) line = k;
             ASSERT_GT(line, 0);
             Host().ScriptKey(AltKey(edit->hotKey));
             Host().ScriptWait(100);
             Host().ScriptCall([item] {
                 EXPECT_EQ(Program.MenuMode, 5);
                 EXPECT_EQ(Menus.TopHiItem, item);
             });
             Click(edit->x + 40, 20 + 4 + (line - 1) * 17 + 8);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ResetProgramState();
        std::filesystem::remove(Path("MENUREC.TXT"));
        WhenReady(way.layout, [this, &way] {
            way.choose();
            Enter(); // "nothing to take back"
            ScriptQuit();
        });
        ASSERT_EQ(RunVumo(), 0);
        const auto lines = JournalLines(632);
        ASSERT_EQ(lines.size(), 1u) << ReadFile("MENUREC.TXT");
        EXPECT_TRUE(EndsWith(lines[0], " UnDo")) << lines[0];
    }
}

TEST_F(MenuSession, EscEndsTheSelectionAndTheRightButtonOpensTheMarkMenuOnlyOverData) {
    WriteSquareLayer();
    WhenReady(2, [this] {
        const TAreaRecord g = ScreenLayout.GraphicArea;
        const int x = (g.left + g.right) / 2, y = (g.top + g.bottom) / 2;
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptText("\x01"); // Ctrl+A marks the whole layer
        Host().ScriptWait(100);
        Host().ScriptCall([] { EXPECT_EQ(Drawing.MarkActive, 1); });
        Host().ScriptKey(Key(host::VkEscape, 1)); // Esc: the selection goes back, nothing runs
        Host().ScriptWait(100);
        Host().ScriptCall([] {
            EXPECT_EQ(Drawing.MarkActive, 0);
            EXPECT_EQ(Program.CommandPending, 0);
        });
        Click(x, y, host::MouseButton::Right); // records in the layers: the mark menu
        Host().ScriptWait(150);
        Host().ScriptKey(Key(host::VkEscape, 1)); // closed without a choice
        Host().ScriptWait(50);
        Host().ScriptKey(Key(host::VkEscape, 1)); // and the marking it leaves pending
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    const std::string j = ReadFile("MENUREC.TXT");
    EXPECT_EQ(JournalLines(9999).size(), 1u) << j;
    const auto mark = JournalLines(45);
    ASSERT_GE(mark.size(), 1u) << j;
    EXPECT_TRUE(EndsWith(mark[0], " " + LanguageWord(kWordMarkSecMenu).str())) << mark[0];
    EXPECT_TRUE(JournalLines(27).empty());
}

TEST_F(MenuSession, TheRightButtonOverAnEmptyDrawingChoosesNothing) {
    WhenReady(2, [this] {
        const TAreaRecord g = ScreenLayout.GraphicArea;
        Click((g.left + g.right) / 2, (g.top + g.bottom) / 2, host::MouseButton::Right);
        Host().ScriptCall([] { EXPECT_EQ(Program.CommandPending, 0); });
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_TRUE(JournalLines(45).empty()) << ReadFile("MENUREC.TXT");
}

// Alt+O opens the list of the Output group, also when the window system types the "O" as text
// after the system key (with the pointer resting where an entry of the list comes to lie, the
// "O" would choose it); Esc closes the list and runs nothing; the bar's title is the title of
// the group it shows, never empty brackets.
TEST_F(MenuSession, AltAndALetterOpenTheGroupsListAndEscThereRunsNothing) {
    WriteSquareLayer();
    WhenReady(2, [this] {
        const TTopMenuItem* output = TopItem(9918);
        ASSERT_NE(output, nullptr);
        ASSERT_EQ(output->hotKey, 'O');
        const int group = 18;
        int line = 0; // the third entry with a command
        for (int16_t k = 1, n = 0; k <= kMenuGroupLines && line == 0; ++k)
            if (ReadMenuEntry(group, k).command > 0 && ++n == 3) line = k;
        ASSERT_GT(line, 0);
        const int x = output->x + 40, y = 20 + 4 + (line - 1) * 17 + 8;
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(50);
        auto before = std::make_shared<TLargeArray<uint32_t>>();
        Host().ScriptCall([before] { *before = host::Current().Fb().pixels; });
        Host().ScriptKey(AltKey('O'));
        Host().ScriptText("o");
        Host().ScriptWait(100);
        Host().ScriptCall([before, output, group] {
            EXPECT_EQ(Program.MenuMode, group);
            // The list lies below its item, its first entry at the top.
            const TButtonRect first = IconMenuEntryRect(1);
            const int x1 = first.x1, y1 = first.y1, nextY1 = IconMenuEntryRect(2).y1;
            EXPECT_NEAR(x1, output->x, 12);
            EXPECT_NEAR(y1, 24, 6);
            EXPECT_GT(nextY1, y1);
            // Its entries are drawn where the list lies.
            const host::Framebuffer& fb = host::Current().Fb();
            int drawn = 0;
            for (int e = 1; e <= 3; ++e) {
                const TButtonRect r = IconMenuEntryRect(e);
                for (int py = r.y1; py <= r.y2; ++py)
                    for (int px = r.x1; px <= r.x2; ++px)
                        drawn += fb.At(px, py) != (*before)[size_t(py) * fb.width + px];
            }
            EXPECT_GT(drawn, 300);
        });
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(100);
        Host().ScriptCall([] {
            EXPECT_EQ(Program.CommandPending, 0);
            const std::string title(ReadMenuEntry(2, 1).text.view());
            EXPECT_EQ(std::string(Menus.TabTitle.view()), "[" + title + "]");
        });
        const TAreaRecord g = ScreenLayout.GraphicArea;
        Host().ScriptMouseMove((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        Host().ScriptWait(100);
        Host().ScriptCall([] { EXPECT_TRUE(InfoLineShowsTheTitle()); });
        ScriptQuit(true);
    });
    ASSERT_EQ(RunVumo(), 0);
    const std::string j = ReadFile("MENUREC.TXT");
    for (int16_t k = 1; k <= kMenuGroupLines; ++k) {
        const int c = ReadMenuEntry(18, k).command;
        if (c > 0) {
            EXPECT_TRUE(JournalLines(c).empty()) << c << "\n" << j;
        }
    }
    EXPECT_TRUE(JournalLines(38).empty()) << j;
}

// Esc and "N" arrive as the right button, F5 as button 8: with the pointer resting on an icon
// of the bar none of them starts its command, and the drawing stays.
TEST_F(MenuSession, KeysWithThePointerOnAnIconStartNoCommand) {
    WriteSquareLayer();
    WhenReady(2, [this] {
        const int slot = SlotOf(38);
        ASSERT_GT(slot, 0);
        const TButtonRect r = Menus.SlotRects[slot - 1];
        Host().ScriptMouseMove((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptWait(100);
        Host().ScriptText("n");
        Host().ScriptWait(100);
        Host().ScriptKey(Key(host::VkF1 + 4, 63));
        Host().ScriptWait(100);
        Host().ScriptCall([this] {
            EXPECT_EQ(Program.CommandPending, 0);
            EXPECT_EQ(std::filesystem::file_size(Path(DrawingLayerFileName(0))), 65u)
                << "the drawing";
        });
        const TAreaRecord g = ScreenLayout.GraphicArea;
        Host().ScriptMouseMove((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        Host().ScriptWait(100);
        ScriptQuit(true);
    });
    ASSERT_EQ(RunVumo(), 0);
    const std::string j = ReadFile("MENUREC.TXT");
    EXPECT_TRUE(JournalLines(38).empty()) << j;
    EXPECT_TRUE(JournalLines(39).empty()) << j;
}

TEST_F(MenuSession, F9ThenAButtonShowsTheButtonsHelpAndRunsNothing) {
    WhenReady(2, [this] {
        const TButtonRect b = ToolBar.ButtonGrafikNeu;
        const int x1 = b.x1, x2 = b.x2;
        ASSERT_GT(x2, x1);
        Host().ScriptKey(Key(host::VkF9, 67)); // F9
        Host().ScriptWait(100);
        Click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
        // The button's topic opens in the help window, which a right click closes.
        Host().ScriptCall([] {
            ASSERT_NE(Fenster.ListWindowModel, nullptr);
            const TListWindow& w = *Fenster.ListWindowModel;
            ASSERT_GT(w.lineCount, 0);
            EXPECT_EQ(w.lines[0].str().rfind("Redraws the view.", 0), 0u) << w.lines[0].str();
        });
        Click(200, 200, host::MouseButton::Right);
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_TRUE(JournalLines(1102).empty()) << ReadFile("MENUREC.TXT");
}

// F9 while a menu group's list is open (here Machining, opened with its hot key) closes the list
// and shows the help of the group, the topic of its top-line item.
TEST_F(MenuSession, F9InAMenuGroupsListShowsTheGroupsHelp) {
    WhenReady(2, [this] {
        Host().ScriptKey(AltKey('A')); // Machining
        Host().ScriptWait(150);
        Host().ScriptKey(Key(host::VkF9, 67));
        Host().ScriptWait(100);
        Host().ScriptCall([] {
            ASSERT_NE(Fenster.ListWindowModel, nullptr) << "no help window";
            const TListWindow& w = *Fenster.ListWindowModel;
            ASSERT_GT(w.lineCount, 0);
            const std::string topic = GetHelpTopicText(9908);
            EXPECT_NE(w.lines[0].str(), "Help not found!");
            EXPECT_EQ(w.lines[0].str(), topic.substr(0, topic.find("\r\n")));
        });
        Click(600, 600, host::MouseButton::Right); // closes the help window
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
}

// A click on the help window's close button ends there: it opens no menu below the button (the
// window lies over the top menu line) and runs no command.
TEST_F(MenuSession, TheHelpWindowsCloseClickReachesNothingBelow) {
    WhenReady(2, [this] {
        Host().ScriptKey(AltKey('A'));
        Host().ScriptWait(150);
        Host().ScriptKey(Key(host::VkF9, 67));
        Host().ScriptWait(100);
        // The close button at the right end of the window's title bar (26 pixels high, the
        // window's frame 4 pixels wide).
        static int x = 0, y = 0;
        for (bool down : {true, false}) {
            Host().ScriptCall([this, down] {
                ASSERT_NE(Fenster.ListWindowModel, nullptr) << "no help window";
                if (down) {
                    int16_t height = 0, width = 0, left = 0, top = 0;
                    int32_t range = 0, icon = 0;
                    Str255 caption;
                    ListWindowGeometry(height, width, left, top, range, caption, icon);
                    const int right = std::min<int>(left + width + 2 * 4 - 1, Win.ScreenMaxX);
                    x = right - 15, y = top + 13;
                    EXPECT_LT(y, 17) << "the button lies over the top menu line";
                }
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
        Host().ScriptWait(200);
        Host().ScriptCall([] {
            EXPECT_NE(Cursor.CursorKind, 132) << "a menu list is open";
            EXPECT_EQ(Program.CommandPending, 0);
        });
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    // Only the quit ran: no group's list gave a command.
    const std::string j = ReadFile("MENUREC.TXT");
    for (int c : {9902, 9903, 9904, 38, 3011, 3113, 50, 855})
        EXPECT_TRUE(JournalLines(c).empty()) << c << "\n" << j;
}

TEST_F(MenuSession, AClickIntoTheViewWithNoCommandMarksObjects) {
    WhenReady(2, [this] {
        const TAreaRecord g = ScreenLayout.GraphicArea;
        Click((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        Enter();
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    const auto lines = JournalLines(41);
    ASSERT_GE(lines.size(), 1u) << ReadFile("MENUREC.TXT");
    EXPECT_TRUE(EndsWith(lines[0], " " + LanguageWord(kWordMark).str())) << lines[0];
}

// Only drawing commands repeat on a click into the view; after any other command the click
// marks objects, as with no command.
TEST_F(MenuSession, AClickIntoTheViewRepeatsOnlyADrawingCommand) {
    WhenReady(2, [this] {
        const TAreaRecord g = ScreenLayout.GraphicArea;
        const int x = (g.left + g.right) / 2, y = (g.top + g.bottom) / 2;
        // Delete (69) repeats; its box says that deleting the layer's contents is missing.
        ScriptMenuCommand(9902, 69, [this, x, y] {
            Enter();
            Click(x, y);
            Enter();
            // The mark menu (45) is no drawing command.
            ScriptMenuCommand(9922, 45, [this, x, y] {
                Host().ScriptWait(150);
                Host().ScriptKey(Key(host::VkEscape, 1)); // the mark menu closed
                Host().ScriptWait(50);
                Host().ScriptKey(Key(host::VkEscape, 1)); // and the marking it leaves pending
                Click(x, y);
                Enter();
                ScriptQuit();
            });
        });
    });
    ASSERT_EQ(RunVumo(), 0);
    auto chosen = [this](int command) {
        int n = 0;
        for (const std::string& l : JournalLines(command))
            n += l.find(LanguageWord(kWordNotAvailable).str()) == std::string::npos;
        return n;
    };
    EXPECT_EQ(chosen(69), 2) << ReadFile("MENUREC.TXT");
    EXPECT_EQ(chosen(45), 1) << ReadFile("MENUREC.TXT");
    EXPECT_EQ(chosen(41), 1) << ReadFile("MENUREC.TXT");
}

// After a switch of the language the program still ends from its File group.
TEST_F(MenuSession, FileExitIsReachedInTheNewLanguage) {
    WhenReady(2, [this] {
        SwitchLanguage("DE");
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
    EXPECT_EQ(ReadFile("Vumo.TXT"), ReadFile("Vumo7_DE.TXT"));
}

TEST_F(MenuSession, TheFrameFollowsTheWindowSize) {
    struct Size {
        int width, height;
    };
    std::vector<Size> sizes = {{1024, 700}, {1600, 1000}};
    WhenReady(2, [this, sizes] {
        for (const Size s : sizes) {
            Host().ScriptResize(s.width, s.height);
            Host().ScriptWait(100);
            Host().ScriptCall([this, s] {
                SCOPED_TRACE(s.width);
                const int maxX = s.width - 1, maxY = s.height - 1;
                EXPECT_EQ(Win.ScreenMaxX, maxX);
                EXPECT_EQ(Win.ScreenMaxY, maxY);
                EXPECT_EQ(ScreenLayout.SidePanelLeft, maxX - 176);
                EXPECT_EQ(int{ScreenLayout.GraphicArea.right}, maxX - 177);
                EXPECT_EQ(int{ScreenLayout.GraphicArea.bottom}, maxY);
                EXPECT_EQ(int{FrameAreas.SidePanelArea.right}, maxX);
                EXPECT_EQ(int{FrameAreas.SidePanelArea.bottom}, std::min(51 + 478, maxY));
                // The top bar ends where its indicators begin.
                EXPECT_EQ(int{ScreenFrame.TopBarArea.right}, maxX - 102);
                // In the icon-menu layout the side panel's lower area starts just below its top.
                EXPECT_EQ(int{FrameAreas.SidePanelLowerArea.top}, 51 + 16);
                EXPECT_EQ(int{FrameAreas.SidePanelLowerArea.bottom}, maxY);
                EXPECT_EQ(ScreenFrame.ScreenState, 0); // the loop took the repaint
                // The top line and the indicators are drawn at the new right edge: the busy
                // indicator differs from the plain bar beside the menu words.
                EXPECT_NE(Host().Fb().At(maxX - 12, 12), Host().Fb().At(maxX - 250, 20));
            });
        }
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
}

TEST_F(MenuSession, ARepaintRedrawsWhatTheRedrawModeNames) {
    // A module's view redraw (mode 25): a red block in the view's corner.
    static const THook block = [] {
        const TAreaRecord g = ScreenLayout.GraphicArea;
        FillRectangleRgb(static_cast<int16_t>(g.left + 10), static_cast<int16_t>(g.top + 10),
                         static_cast<int16_t>(g.left + 40), static_cast<int16_t>(g.top + 40),
                         0x0000FF);
    };
    WhenReady(2, [this] {
        auto corner = [this] {
            const TAreaRecord g = ScreenLayout.GraphicArea;
            return Host().Fb().At(g.left + 25, g.top + 25);
        };
        auto plain = std::make_shared<uint32_t>();
        auto red = std::make_shared<uint32_t>();
        Host().ScriptCall([] {
            View.ViewRedrawHook = block;
            ScreenFrame.RedrawMode = 25;
        });
        Host().ScriptResize(Host().Fb().width, Host().Fb().height);
        Host().ScriptWait(50);
        Host().ScriptCall([corner, red] {
            *red = corner();
            EXPECT_EQ(Program.CurrentCommand, 0);
            ScreenFrame.RedrawMode = 0; // nothing in the view
        });
        Host().ScriptResize(Host().Fb().width, Host().Fb().height);
        Host().ScriptWait(50);
        Host().ScriptCall([corner, red, plain] {
            *plain = corner();
            EXPECT_NE(*plain, *red);
            ScreenFrame.RedrawMode = 25;
        });
        Host().ScriptResize(Host().Fb().width, Host().Fb().height);
        Host().ScriptWait(50);
        Host().ScriptCall([corner, red] {
            EXPECT_EQ(corner(), *red);
            ScreenFrame.RedrawMode = 2;
        });
        ScriptQuit();
    });
    ASSERT_EQ(RunVumo(), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
