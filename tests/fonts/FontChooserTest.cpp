// The font chooser in a headless session: where it starts, the keys, clicks, double clicks,
// wheel and scroll buttons, the result, and the preview of the selected font.
#include "fonts/FontChooser.h"
#include "fonts/HZE.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "tests/platform/WidgetFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Drives the modal font chooser by queueing input first and then calling it, so the script plays
// while the dialog is open. Run does this for one session and returns the name the chooser leaves
// behind; Check queues a look at the dialog's state or pixels between two inputs. Each script must
// close the dialog itself, by a choice or a cancel. Most list tests use a made-up index, while the
// preview tests rebuild it from real fonts and count pixels. The font index menu is driven the
// same way, but without Run.
class FontChooserTest : public WidgetTest {
  public:
    // An index of n fonts "F01.HZE" .. with the display names "Font 1" ..; the font files
    // themselves are not needed by the list.
    void WriteIndex(int n) {
        // The index starts with a 16-bit count that is one more than the number of fonts, so 10
        // fonts store 11. All file names follow, then all display names in the same order, each as
        // the raw bytes of its string type.
        std::string out(2, '\0');
        const int16_t count = static_cast<int16_t>(n + 1);
        std::memcpy(out.data(), &count, 2);
        for (int i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.HZE", i);
            TFontFileName f(name);
            out.append(reinterpret_cast<const char*>(&f), sizeof f);
        }
        for (int i = 1; i <= n; ++i) {
            TFontDisplayName d("Font " + std::to_string(i));
            out.append(reinterpret_cast<const char*>(&d), sizeof d);
        }
        WriteFile(kFontIndexFile, out);
    }
    // Runs the chooser on the given name with the script set up by steps; the name it returns.
    std::string Run(const std::string& given, const std::function<void()>& steps,
                    std::string_view sample = {}) {
        // The wait comes before the steps so that the dialog can open before the first input
        // reaches it.
        Host().ScriptWait(20);
        steps();
        // The chooser takes the name by reference: it goes in as the font to select and comes out
        // as the choice, or empty after a cancel.
        Str255 name(given);
        FontChooser(name, sample);
        return std::string(name.view());
    }
    // The check runs in its place in the queue, after the inputs before it. What it captures by
    // reference must live until the chooser returns, which holds for locals of Run's caller.
    void Check(const std::function<void()>& check) {
        Host().ScriptCall(check);
        Host().ScriptWait(20);
    }
    // Rows count from 0 at the top of the shown page and are 16 pixels high; the 8 aims at the
    // middle. With the top row at font 1, row 4 is font 5.
    void RowClick(int row) {
        const TFontChooserLayout g = FontChooserGeometry();
        Click(g.listX1 + 60, g.rowTop + 16 * row + 8);
    }
    void ButtonClick(const TButtonRect& b) { Click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2); }
    void Esc() { Plain(host::VkEscape, 1); }
    void Enter() { Plain(host::VkReturn, 28); }
    // Pixels of the preview's inside that differ from its background.
    int PreviewInk() {
        const TFontChooserLayout g = FontChooserGeometry();
        // One pixel near the corner stands for the background, so a sample must not reach it. The
        // loops leave out the frame on all four sides.
        const uint32_t back = Pixel(g.previewX1 + 2, g.previewY1 + 2);
        int ink = 0;
        for (int y = g.previewY1 + 1; y < g.previewY2; ++y)
            for (int x = g.previewX1 + 1; x < g.previewX2; ++x) ink += Pixel(x, y) != back;
        return ink;
    }
};

// A page has 15 rows, so the last top row is the number of fonts - 15 + 1, and never below 1. The
// selected font opens at the top of the page unless that passes the limit: of 40 fonts, font 12
// gives top 12, but font 30 gives 26.
TEST_F(FontChooserTest, TheGivenFontIsSelectedAndTheTopRowKeepsAFullPage) {
    // A folder in front of the given name does not matter, while a name that is not in the list,
    // or an empty one, selects the first font.
    struct Case {
        int fonts;
        const char* given;
        int selected, top;
    } cases[] = {
        {10, "F04.HZE", 4, 1},  {40, "F30.HZE", 30, 26}, {40, "C:\\PROG\\F12.HZE", 12, 12},
        {40, "NOPE.HZE", 1, 1}, {40, "", 1, 1},          {40, "f30.hze", 1, 1}, // compared exactly
        {16, "F16.HZE", 16, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        WriteIndex(c.fonts);
        int selected = 0, top = 0;
        const std::string result = Run(c.given, [&] {
            Check([&] { selected = FontChooserDialog.Selected, top = FontChooserDialog.Top; });
            Esc();
        });
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(result, ""); // cancelled
    }
    EXPECT_EQ(FontChooserTopRow(40, 30), 26);
    EXPECT_EQ(FontChooserTopRow(10, 10), 1);
}

TEST_F(FontChooserTest, KeysMoveTheSelectionWithinTheListAndEnterChoosesIt) {
    struct Case {
        const char* what;
        std::function<void(FontChooserTest&)> keys;
        std::string result;
        int top;
    } cases[] = {
        {"Down twice",
         [](FontChooserTest& t) { t.Extended(host::VkDown, 80), t.Extended(host::VkDown, 80); },
         "F03.HZE", 1},
        {"Up at the first stays", [](FontChooserTest& t) { t.Extended(host::VkUp, 72); }, "F01.HZE",
         1},
        {"PgDn by 15, the top row follows",
         [](FontChooserTest& t) { t.Extended(host::VkNext, 81); }, "F16.HZE", 2},
        {"PgDn three times stops at the last",
         [](FontChooserTest& t) {
             // The selection goes 1, 16, 31 and then stops at 40 instead of 46, which puts the top
             // row at 40 - 15 + 1 = 26.
             for (int i = 0; i < 3; ++i) t.Extended(host::VkNext, 81);
         },
         "F40.HZE", 26},
        {"the letter P acts as Down", [](FontChooserTest& t) { t.Text("p"); }, "F02.HZE", 1},
        {"the letter Q acts as PgDn, I as PgUp",
         [](FontChooserTest& t) { t.Text("q"), t.Text("q"), t.Text("i"); }, "F16.HZE", 16},
    };
    WriteIndex(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int top = 0;
        const std::string result = Run("F01.HZE", [&] {
            c.keys(*this);
            Check([&] { top = FontChooserDialog.Top; });
            Enter();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(top, c.top);
    }
}

TEST_F(FontChooserTest, ClicksSelectScrollChooseAndCancel) {
    WriteIndex(40);
    const TFontChooserLayout g = FontChooserGeometry();
    // A click selects, OK chooses.
    EXPECT_EQ(Run("",
                  [&] {
                      RowClick(4);
                      // Longer than the double click time, so the click on OK cannot pair with the
                      // one on the row.
                      Host().ScriptWait(600);
                      ButtonClick(g.ok);
                  }),
              "F05.HZE");
    // Two clicks within 0.4 s choose; Cancel and the right button give nothing.
    EXPECT_EQ(Run("",
                  [&] {
                      RowClick(2);
                      Host().ScriptWait(250);
                      RowClick(2);
                  }),
              "F03.HZE");
    EXPECT_EQ(Run("F07.HZE", [&] { ButtonClick(g.cancel); }), "");
    EXPECT_EQ(Run("F07.HZE", [&] { Click(g.x1 + 100, g.y1 + 200, host::MouseButton::Right); }), "");
    // "J" acts as the left button at the mouse, "N" cancels.
    EXPECT_EQ(Run("",
                  [&] {
                      // The key carries no position, so the mouse must be over the row first; row
                      // 6 is font 7.
                      Move(g.listX1 + 60, g.rowTop + 16 * 6 + 8);
                      Text("j");
                      Host().ScriptWait(600);
                      Enter();
                  }),
              "F07.HZE");
    EXPECT_EQ(Run("F07.HZE", [&] { Text("n"); }), "");

    // Scrolling moves the rows, not the selection.
    struct Case {
        const char* what;
        std::function<void()> steps;
        int top;
    } cases[] = {
        {"wheel towards the user",
         [&] { Host().ScriptWheel(-1, g.x1 + 100, g.rowTop + 20), Host().ScriptWait(20); }, 2},
        {"wheel away at the top",
         [&] { Host().ScriptWheel(1, g.x1 + 100, g.rowTop + 20), Host().ScriptWait(20); }, 1},
        {"one row down", [&] { ButtonClick(g.rowDown); }, 2},
        {"one page down", [&] { ButtonClick(g.pageDown); }, 16},
        {"two pages down show the last page",
         [&] { ButtonClick(g.pageDown), ButtonClick(g.pageDown); }, 26},
        {"held: once, again after 0.4 s, then every 0.05 s",
         [&] {
             // Press and release are queued apart to hold the button for 640 ms. Steps at 0, 0.4,
             // 0.45, 0.5, 0.55 and 0.6 s take the top row from 1 to 7, and a slightly longer hold
             // adds another.
             const int x = (g.rowDown.x1 + g.rowDown.x2) / 2, y = (g.rowDown.y1 + g.rowDown.y2) / 2;
             Press(host::MouseButton::Left, x, y);
             Host().ScriptWait(640);
             Release(host::MouseButton::Left, x, y);
         },
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int top = 0, selected = 0;
        const std::string result = Run("F01.HZE", [&] {
            c.steps();
            Check([&] { top = FontChooserDialog.Top, selected = FontChooserDialog.Selected; });
            Esc();
        });
        // Only the held button, with its expected top of 8, falls into this range and may be one
        // row off, since its steps depend on timing. The other cases must match exactly.
        EXPECT_NEAR(top, c.top, c.top > 5 && c.top < 16 ? 1 : 0);
        EXPECT_EQ(selected, 1);
        EXPECT_EQ(result, "");
    }
    // With 10 fonts nothing scrolls.
    WriteIndex(10);
    int top = 0;
    Run("", [&] {
        // Ten fonts fit on a page of 15, so the wheel, the page button and the row button all
        // leave the top row at 1.
        Host().ScriptWheel(-3, g.x1 + 100, g.rowTop + 20);
        ButtonClick(g.pageDown);
        ButtonClick(g.rowDown);
        Check([&] { top = FontChooserDialog.Top; });
        Esc();
    });
    EXPECT_EQ(top, 1);
}

TEST_F(FontChooserTest, ThePreviewSetsTheSampleInTheSelectedFontAndShowsNothingForAMissingOne) {
    RebuildFontIndex(true); // the shipped fonts of the program folder
    std::vector<TFontFileName> files;
    std::vector<TFontDisplayName> names;
    ASSERT_TRUE(ReadFontIndex(files, names));
    ASSERT_GE(files.size(), 2u);
    int inkOwn = 0, inkShort = 0;
    // Without a sample the preview falls back on its own 16 characters; the second run passes the
    // single letter "I".
    Run(kDefaultFontFile, [&] {
        Check([&] { inkOwn = PreviewInk(); });
        Esc();
    });
    Run(
        kDefaultFontFile,
        [&] {
            Check([&] { inkShort = PreviewInk(); });
            Esc();
        },
        "I");
    EXPECT_GT(inkOwn, 300);
    EXPECT_GT(inkShort, 10);
    // The ratio shows that the given sample replaces the built-in one instead of being added to
    // it.
    EXPECT_LT(inkShort * 8, inkOwn);
    // The engine keeps the font previewed last.
    EXPECT_EQ(GetCurrentFontName().view(), kDefaultFontFile);

    // A font of the index whose file is gone: an empty preview, and no file made in its place.
    const std::string gone(files.back().view());
    // The file goes only after the index was read, so the font is still listed and can be
    // selected.
    std::filesystem::remove(Path(gone));
    // Starting at -1 tells a preview without ink, which gives 0, from a check that never ran.
    int inkMissing = -1;
    const std::string chosen = Run(gone, [&] {
        Check([&] { inkMissing = PreviewInk(); });
        Enter();
    });
    EXPECT_EQ(inkMissing, 0);
    EXPECT_EQ(chosen, gone);
    EXPECT_FALSE(std::filesystem::exists(Path(gone)));

    // The picture of the dialog, to look at.
    SetProgramFolder();
    AssignMenuTextFile((Program.ProgramFolder + "Vumo.TXT").view());
    Run(kDefaultFontFile, [&] {
        Check([&] {
            // Nothing is asserted about the picture; it is left in the temporary folder.
            host::WritePng(Fb(),
                           (std::filesystem::temp_directory_path() / "FontChooser.png").string());
        });
        Esc();
    });
}

// The widest run of blank columns between the first and the last inked column of the preview.
TEST_F(FontChooserTest, ThePreviewLeavesTheGapOfASpace) {
    RebuildFontIndex(true);
    const TFontChooserLayout g = FontChooserGeometry();
    auto widestGap = [&](std::string_view sample) {
        int widest = -1;
        Run(
            kDefaultFontFile,
            [&] {
                Check([&] {
                    const uint32_t back = Pixel(g.previewX1 + 2, g.previewY1 + 2);
                    int first = -1, last = -1, run = 0;
                    // One entry for each column inside the frame, true if at least one of its
                    // pixels differs from the background.
                    std::vector<bool> ink;
                    for (int x = g.previewX1 + 1; x < g.previewX2; ++x) {
                        bool any = false;
                        for (int y = g.previewY1 + 1; y < g.previewY2; ++y)
                            any = any || Pixel(x, y) != back;
                        ink.push_back(any);
                    }
                    for (size_t i = 0; i < ink.size(); ++i)
                        if (ink[i]) first = first < 0 ? int(i) : first, last = int(i);
                    // Blank columns before the first and after the last ink do not count. The
                    // columns ink, blank, blank, ink give runs of 0, 1, 2, 0 and so a widest gap
                    // of 2. Without ink, first stays -1, the loop is skipped and the result stays
                    // -1, which the assertion on joined catches.
                    for (int i = first; i >= 0 && i <= last; ++i) {
                        run = ink[size_t(i)] ? 0 : run + 1;
                        widest = std::max(widest, run);
                    }
                });
                Esc();
            },
            sample);
        return widest;
    };
    const int joined = widestGap("Sign42"), spaced = widestGap("Sign 42");
    // Pixels per glyph unit: the preview's inside is 18 units high.
    const double unit = (g.previewY2 - g.previewY1 - 1) / 18.0;
    ASSERT_GT(joined, 0);
    // The space's width and one more letter spacing of 2.5 units.
    EXPECT_GT(spaced, joined + 5 * unit) << "joined " << joined << ", spaced " << spaced;
}

// With the view's crosshair the cursor kind, the pointer over the chooser draws no lines into it.
TEST_F(FontChooserTest, TheViewsCrosshairIsNotDrawnOverTheChooser) {
    RebuildFontIndex(true);
    const TFontChooserLayout g = FontChooserGeometry();
    // The view is set as left, top, right and bottom, wide enough for the pointer to start in it
    // beside the chooser.
    Gfx.GraphView[0] = 30, Gfx.GraphView[1] = 60;
    Gfx.GraphView[2] = Win.ScreenMaxX - 180, Gfx.GraphView[3] = Win.ScreenMaxY - 10;
    Cursor.CursorKind = 128; // a solid crosshair
    std::vector<uint32_t> shown;
    auto chooser = [&] {
        std::vector<uint32_t> px;
        for (int y = g.y1; y <= g.y2; ++y)
            for (int x = g.x1; x <= g.x2; ++x) px.push_back(Pixel(x, y));
        return px;
    };
    // The value stays -1 if the comparison is never reached, so the final test for 0 fails then
    // too.
    int differing = -1;
    Run(kDefaultFontFile, [&] {
        Move(g.x1 - 40, g.y1 - 30); // in the view, outside the chooser
        Host().ScriptWait(30);
        Check([&] { shown = chooser(); });
        // The pointer stops at three places inside the chooser, each 50 pixels further right and
        // 40 further down, with time to redraw after each.
        for (int step = 0; step < 3; ++step) {
            Move(g.x1 + 60 + 50 * step, g.y1 + 120 + 40 * step);
            Host().ScriptWait(30);
        }
        Check([&] {
            const auto now = chooser();
            differing = 0;
            for (size_t i = 0; i < now.size(); ++i) differing += now[i] != shown[i];
        });
        Esc();
    });
    EXPECT_EQ(differing, 0);
    // The cursor record outlives this test, so the crosshair must not stay on for the next one.
    Cursor.CursorKind = 4;
}

TEST_F(FontChooserTest, TheSampleAndTheDoubleClickTimeFollowTheirRules) {
    // The literal is split after the hexadecimal codes because "abc" and "123" are hexadecimal
    // digits too and would otherwise be read as part of the escape.
    EXPECT_EQ(FontPreviewSample(""), "ABC\x8E"
                                     "abc\x94"
                                     "123\x81!&?\xE1");
    EXPECT_EQ(FontPreviewSample(std::string(40, 'x')), std::string(30, 'x'));
    EXPECT_EQ(FontPreviewSample("Oak"), "Oak");
    // The hundredths start again at 0 after 99, so a smaller second value means a wrap: from 90 to
    // 20 is 20 - 90 + 100 = 30. Whole seconds do not show, as 50 to 50 gives 0.
    struct Case {
        int first, now, since;
    } cases[] = {{10, 40, 30}, {90, 20, 30}, {50, 50, 0}, {99, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(HundredthsSince(c.first, c.now), c.since) << c.first << " " << c.now;
}

TEST_F(FontChooserTest, TheFontIndexMenuRebuildsTheIndexInTheChosenOrder) {
    auto order = [] {
        std::vector<TFontFileName> files;
        std::vector<TFontDisplayName> names;
        ReadFontIndex(files, names);
        std::string list;
        for (const auto& f : files) list += std::string(f.view()) + " ";
        return list;
    };
    const std::string byFile = "DUPLEX.HZE G1500010.HZE GOTHIC.HZE GREEK.HZE ITALIC.HZE LG1052.HZE "
                               "SCRIPT.HZE TRIPLEX.HZE ";
    const std::string byName = "DUPLEX.HZE GOTHIC.HZE GREEK.HZE ITALIC.HZE SCRIPT.HZE G1500010.HZE "
                               "LG1052.HZE TRIPLEX.HZE ";
    // The click heights follow from the menu's place: 368 + 28 + 12 = 408 is inside the first
    // entry, and 21 pixels lower, at 429, is the second.
    struct Case {
        const char* what;
        std::function<void(FontChooserTest&)> keys;
        std::string order;
    } cases[] = {
        // The menu opens 32 pixels above the mouse at (400, 400); its entries are 21 pixels high
        // below a title of 24.
        {"the first entry sorts by file name",
         [](FontChooserTest& t) { t.Click(480, 368 + 28 + 12); }, byFile},
        {"the second entry sorts by display name",
         [](FontChooserTest& t) { t.Click(480, 368 + 28 + 33); }, byName},
        {"Esc leaves the index as it was", [](FontChooserTest& t) { t.Esc(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without an index, so a list can only come from this call of the menu.
        // After Esc the list must be empty, which shows that none was built.
        std::filesystem::remove(Path(kFontIndexFile));
        // The menu takes its place from the mouse position, which is set directly here as no mouse
        // event comes before the call.
        Win.RawMouseX = Win.RawMouseY = 400; // the mouse at the menu's call
        Host().ScriptWait(20);
        c.keys(*this);
        FontIndexMenu();
        EXPECT_EQ(order(), c.order);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
