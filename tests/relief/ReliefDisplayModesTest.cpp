// The relief display menus run headless from the workspace's table: each display mode chosen is
// stored in parameter group 58 and drawn at once (the view then shows what the relief drawing
// makes of that mode), and the settings menu sets the grey picture, the slope contrast and the
// rendering, switches the overlays, journals what it did and tells whether anything ran.
#include "tests/relief/ReliefCommandFixture.h"

#include "relief/core/ReliefDisplay.h"
#include "relief/workspace/ReliefDisplayModes.h"
#include "state/HScreenLayout.h"
#include "state/ReliefSettings.h"
#include "tests/support/Reference.h"

#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefDisplayModes : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        Store(1, 4);
    }
    void Store(uint8_t mode, uint8_t subMode) {
        TReliefSettings s = ReadGroup<TReliefSettings>();
        s.DisplayMode = mode, s.SlopeContrastStep = subMode;
        WriteGroup(s);
    }
    // The pixels of the view port.
    std::vector<uint32_t> ViewPixels() {
        std::vector<uint32_t> v;
        const host::Framebuffer& fb = Host().Fb();
        for (int y = 121; y < 500; ++y)
            for (int x = 101; x < 900; ++x) v.push_back(fb.At(x, y) & 0xFFFFFF);
        return v;
    }
};

TEST_F(ReliefDisplayModes, EachModeIsStoredAndDrawnAtOnce) {
    struct TCase {
        int entry;
        uint8_t mode, subMode;
    };
    // The sub-mode stays 4 for the rendered and grey modes.
    const TCase cases[] = {{1, 3, 4}, {2, 30, 4}, {3, 31, 4}, {4, 1, 4},  {5, 10, 4}, {6, 11, 4},
                           {7, 2, 1}, {8, 2, 2},  {9, 2, 3},  {10, 2, 4}, {11, 2, 5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.entry);
        Store(1, 4);
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        const std::vector<uint32_t> grey = ViewPixels();
        Menu(c.entry);
        Menu(0);
        Run(1116);
        const TReliefSettings s = ReadGroup<TReliefSettings>();
        EXPECT_EQ(s.DisplayMode, c.mode);
        EXPECT_EQ(s.SlopeContrastStep, c.subMode);
        const std::vector<uint32_t> shown = ViewPixels();
        // What the command left is the relief drawn in that mode.
        RedrawFile(Str255(""), 7);
        EXPECT_EQ(shown, ViewPixels());
        if (c.mode != 1) EXPECT_NE(shown, grey);
    }
}

TEST_F(ReliefDisplayModes, SeveralChoicesInOneRunTheLastStays) {
    Menu(2);
    Menu(9);
    Menu(0);
    Run(1116);
    const TReliefSettings s = ReadGroup<TReliefSettings>();
    EXPECT_EQ(s.DisplayMode, 2);
    EXPECT_EQ(s.SlopeContrastStep, 3);
}

TEST_F(ReliefDisplayModes, TheSettingsMenuSetsSwitchesAndJournals) {
    const size_t journalAtStart = ReadFile("MENUREC.TXT").size();
    Params.ReliefVectorLayer = 3;
    ScreenLayout.LayerReliefFlags[3] = 0;
    ReliefDisplay.ReliefVecShown = 0, ReliefDisplay.ReliefVec2Shown = 0;
    host::Framebuffer menu;
    Menu(3); // rendered
    Menu(4); // the relief objects shown
    Menu(5); // the parked contours shown
    Host().ScriptWait(100);
    Host().ScriptCall([this, &menu] { menu = Host().Fb(); });
    Menu(2); // the slope contrast
    Type({"2"});
    Menu(7); // OK
    Program.CurrentCommand = 1115;
    Run(1115);
    const TReliefSettings s = ReadGroup<TReliefSettings>();
    EXPECT_EQ(s.DisplayMode, 2);
    EXPECT_EQ(s.SlopeContrastStep, 2);
    EXPECT_EQ(ReliefDisplay.ReliefVecShown, 1);
    EXPECT_EQ(ScreenLayout.LayerReliefFlags[3], 1);
    EXPECT_EQ(ReliefDisplay.ReliefVec2Shown, 1);
    const std::string journal = ReadFile("MENUREC.TXT").substr(journalAtStart);
    size_t at = 0;
    for (const char* line : {"Render", "Relief objects", "Clipboard", "Contrast dz graphics"}) {
        at = journal.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order in " << journal;
    }
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ReliefDisplaySettingsMenu.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ReliefDisplayModes, TheSettingsMenuTellsWhetherAnythingRan) {
    Menu(7);
    EXPECT_FALSE(EditRenderSettings());
    Host().ClearScript();
    Menu(1);
    Menu(0);
    Store(3, 4);
    EXPECT_TRUE(EditRenderSettings());
    Host().ClearScript();
    EXPECT_EQ(ReadGroup<TReliefSettings>().DisplayMode, 1);
    // A second toggle puts the overlay back.
    ReliefDisplay.ReliefVec2Shown = 0;
    Menu(5);
    Menu(5);
    Menu(0);
    EXPECT_TRUE(EditRenderSettings());
    Host().ClearScript();
    EXPECT_EQ(ReliefDisplay.ReliefVec2Shown, 0);
}

TEST_F(ReliefDisplayModes, TheModesMenuAsShown) {
    host::Framebuffer menu;
    Host().ScriptWait(100);
    Host().ScriptCall([this, &menu] { menu = Host().Fb(); });
    Menu(0);
    Run(1116);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/ReliefDisplayModesMenu.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
