// The screen settings window (command 1092): its tabs, the colour scheme chooser with the screen
// following the chosen scheme, the view page's running values and the layer count page.
#include "frame/HMenue.h"
#include "frame/ScreenColours.h"
#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "machine/TabbedPanel.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/ParamFile.h"
#include "platform/host/Host.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ScreenSettings : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgram();
    }
    void StartProgram() {
        StartProgramWithoutLoop();
        RebuildScreenFrame();
    }
    TTabbedPanel Panel() {
        TTabbedPanel p;
        for (auto& c : p.captions) c = "x";
        PlaceTabbedPanel(p);
        return p;
    }
    void Click(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        Host().ScriptWait(40);
        ScriptClick(x, y, b);
    }
    void ClickTab(int i) {
        const TButtonRect t = Panel().tabs[i];
        Click((t.x1 + t.x2) / 2, (t.y1 + t.y2) / 2);
    }
    void Key(uint8_t vk, uint8_t scan) {
        Host().ScriptWait(40);
        Host().ScriptKey(test::Key(vk, scan));
    }
    void Text(const std::string& t) {
        Host().ScriptWait(40);
        Host().ScriptText(t);
    }
    void Esc() { Key(host::VkEscape, 1); }
    void Enter() { Key(host::VkReturn, 28); }
    void CloseWindow() { Click(Panel().close.x1 + 10, Panel().close.y1 + 10); }
    void Run1092() {
        Program.CurrentCommand = 1092;
        DispatchMainCommand();
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    // Pixels of the screen in a platform colour (red in the lowest byte).
    int Count(int32_t colour) {
        const uint32_t c = static_cast<uint32_t>(colour);
        const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        const auto& px = host::Current().Fb().pixels;
        return static_cast<int>(std::count(px.begin(), px.end(), rgb));
    }
};

TEST_F(ScreenSettings, TheSchemeChooserChangesTheSchemeAndTheScreenFollows) {
    SetSchemeColours(0);
    RedrawWorkspace();
    const int32_t oldBack = Scheme.UiColorBack;
    const int before = Count(oldBack);
    ASSERT_GT(before, 1000) << "the view shows the default scheme's background";
    SetSchemeColours(12);
    const int32_t newBack = Scheme.UiColorBack, newBar = Scheme.UiColorBar;
    SetSchemeColours(0);
    EXPECT_EQ(Count(newBack), 0);

    // The view page opens first: leave it; then the last tab, then the sample of scheme 12 (the
    // third row's last column).
    Esc();
    ClickTab(5);
    const TTabbedPanel p = Panel();
    Click(p.contentX1 + 3 + 3 * 137 + 60, p.contentY1 + 15 + 2 * 111 + 50);
    Run1092();

    EXPECT_EQ(GetGroupField<int16_t>(ReadParamGroupBytes(3), 124), 12);
    EXPECT_EQ(Scheme.UiColorBar, newBar);
    EXPECT_EQ(Count(oldBack), 0);
    EXPECT_GT(Count(newBack), before / 2);
    EXPECT_EQ(Program.CurrentCommand, 0);
    EXPECT_FALSE(TabbedPanels.Open);

    // The next start shows the same colours.
    LoadOrSaveParamImage(0);
    ResetProgramState();
    StartProgram();
    EXPECT_EQ(Scheme.UiColorBack, newBack);
}

TEST_F(ScreenSettings, SchemeSamplesByPoint) {
    struct Case {
        int x, y, scheme;
    };
    const Case cases[] = {
        {3, 15, 1},        {138, 15, 1},   {139, 15, 2},   {3, 124, 1},  {3, 125, 5},
        {552, 347 - 1, 0}, {420, 300, 12}, {553, 20, 0},   {554, 20, 0}, {2, 20, 0},
        {100, 14, 0},      {100, 348, 0},  {480, 237, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SchemeAtPoint(0, 0, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)),
                  c.scheme)
            << c.x << ", " << c.y;
}

TEST_F(ScreenSettings, AClickBesideThePictureChoosesNothing) {
    const int16_t scheme = GetGroupField<int16_t>(ReadParamGroupBytes(3), 124);
    Esc();
    ClickTab(5);
    const TTabbedPanel p = Panel();
    Click(p.contentX1 + 555, p.contentY1 + 100); // right of the picture
    CloseWindow();
    Run1092();
    EXPECT_EQ(GetGroupField<int16_t>(ReadParamGroupBytes(3), 124), scheme);
    EXPECT_FALSE(TabbedPanels.Open);
}

TEST_F(ScreenSettings, TheViewPageSetsTheRunningValuesAndWritesOnlyOnOk) {
    // Arc resolution, curve quality, the background list, then grid X = 0 and OK by F1.
    Enter();
    Enter();
    Enter();
    Text("0");
    Enter();
    Key(host::VkF1, 59);
    Click(Panel().close.x1 + 10, Panel().close.y1 + 10, host::MouseButton::Right);
    Run1092();
    EXPECT_EQ(GetGroupField<float>(ReadParamGroupBytes(3), 0), 0.0f);
    EXPECT_FLOAT_EQ(View.GridStepX, 0.0001f);

    // Cancel stores nothing.
    const uint8_t arcs = GetGroupField<uint8_t>(ReadParamGroupBytes(3), 8);
    ASSERT_NE(arcs, 9);
    Text("9");
    Enter();
    Esc();
    CloseWindow();
    Run1092();
    EXPECT_EQ(GetGroupField<uint8_t>(ReadParamGroupBytes(3), 8), arcs);
}

// The grid typed on the view page is drawn as dots over the view and the pointer snaps to it.
TEST_F(ScreenSettings, TheGridOfTheViewPageIsDrawnAndTakesThePointer) {
    // Arc resolution, curve quality, the background list, then grid X and Y of 5 mm and OK.
    Enter();
    Enter();
    Enter();
    Text("5");
    Enter();
    Text("5");
    Enter();
    Key(host::VkF1, 59);
    CloseWindow();
    Run1092();
    ASSERT_FLOAT_EQ(View.GridStepX, 5.0f);
    ASSERT_GT(5.0f * View.ViewScaleX, 4.0f) << "the grid is coarse enough to be drawn";
    RedrawViewKind(2); // the drawing, as the main loop shows it next
    EXPECT_EQ(View.GridSnap, 1);
    const auto& fb = host::Current().Fb();
    const auto at = [&](float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return fb.At(sx, sy);
    };
    EXPECT_EQ(at(10, 10), 0x080808u) << "a dot at a grid point";
    EXPECT_EQ(at(25, 40), 0x080808u);
    EXPECT_NE(at(12, 12), 0x080808u) << "none between them";
    // The pointer near (12.4, 7.6) lands on the grid point (10, 10): with the view's own cursor,
    // as a construction shows it (the platform's pointer is never snapped).
    Cursor.CursorKind = 0;
    int16_t px = 0, py = 0;
    WorldToScreen(12.4f, 7.6f, px, py);
    Host().ScriptMouseMove(px, py);
    TrackMouseInView();
    EXPECT_FLOAT_EQ(+View.MouseWorldPoint.X, 10);
    EXPECT_FLOAT_EQ(+View.MouseWorldPoint.Y, 10);
}

TEST_F(ScreenSettings, FewerLayersDeleteEmptyFilesAndKeepLayersThatHoldData) {
    ASSERT_GT(LayerFiles.HighestLayer, 20);
    const int highest = LayerFiles.HighestLayer;
    WriteFile(DrawingLayerFileName(18), std::string(26, '\x0B'));
    Esc();
    ClickTab(2);
    Text("16");
    Key(host::VkF1, 59);
    Enter(); // the message that layer 18 holds data
    CloseWindow();
    Run1092();
    EXPECT_EQ(LayerFiles.HighestLayer, highest);
    EXPECT_TRUE(std::filesystem::exists(Path(DrawingLayerFileName(20))));

    WriteFile(DrawingLayerFileName(18), "");
    SetActiveLayer(17);
    Esc();
    ClickTab(2);
    Text("16");
    Key(host::VkF1, 59);
    CloseWindow();
    Run1092();
    EXPECT_EQ(LayerFiles.HighestLayer, 15);
    EXPECT_EQ(GetGroupField<int16_t>(ReadParamGroupBytes(3), 60), 16);
    EXPECT_FALSE(std::filesystem::exists(Path(DrawingLayerFileName(18))));
    EXPECT_TRUE(std::filesystem::exists(Path(DrawingLayerFileName(15))));
    EXPECT_EQ(LayerFiles.ActiveLayer, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
