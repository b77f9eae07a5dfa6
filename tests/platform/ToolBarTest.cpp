// The graphics tool bar: its geometry by frame mode for two screen widths, the parked buttons,
// the layer field, the status toggles, the view side menu and the rotation pad.
#include "tests/platform/WidgetFixture.h"

#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/HCommandBar.h"
#include "platform/HToolBar.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"

namespace vumo {
namespace VUMO_TEST_LOCAL {

using ToolBarGeometry = test::WidgetTest;

// Compares the flag, both x edges and the fixed band from y 25 to 50 in one go, so a button counts
// as placed only when all of them match.
bool Is(const TButtonRect& b, int flag, int x1, int x2) {
    return b.flag == flag && b.x1 == x1 && b.x2 == x2 && b.y1 == 25 && b.y2 == 50;
}

// Positions are counted in slots of 25 pixels from the right edge, so the same expectations must
// hold for both widths. Neighbours share an edge: Help runs from slot 4 to slot 4 + 25, which is
// slot 3, where the layer field begins.
TEST_F(ToolBarGeometry, FrameModeOneForTwoScreenWidths) {
    for (int maxX : {1279, 1023}) {
        SCOPED_TRACE(maxX);
        Win.ScreenMaxX = static_cast<int16_t>(maxX);
        ScreenLayout.FrameMode = 1;
        BuildGraphicsToolbar();
        const auto& t = ToolBar;
        auto slot = [&](int n) { return maxX - 25 * n; };
        EXPECT_EQ(slot(3), ToolbarSlotX(3));
        EXPECT_TRUE(Is(t.FrameButtons[0], 1, slot(3), maxX)) << "the layer field";
        EXPECT_TRUE(Is(t.ButtonHelp, 1, slot(4), slot(4) + 25));
        EXPECT_TRUE(Is(t.ButtonParameter, 1, slot(5), slot(5) + 25));
        EXPECT_TRUE(Is(t.ButtonGrafikNeu, 1, slot(11), slot(10)));
        EXPECT_TRUE(Is(t.FrameButtons[2], 1, slot(12), slot(11)));
        EXPECT_TRUE(Is(t.FrameButtons[4], 1, slot(14), slot(13)));
        EXPECT_TRUE(Is(t.FrameButtons[7], 1, slot(16), slot(15)));
        EXPECT_TRUE(Is(t.FrameButtons[6], 1, slot(18), slot(17)));
        EXPECT_TRUE(Is(t.ButtonUndo, 1, slot(24), slot(23)));
        // This button and the next take two slots each, 50 pixels: at 1279 they cover 604 to 654
        // and 554 to 604.
        EXPECT_TRUE(Is(t.FrameButtons[8], 1, slot(27), slot(25)));
        EXPECT_TRUE(Is(t.FrameButtons[9], 1, slot(29), slot(27)));
        EXPECT_EQ(slot(10) - 1, t.PromptLineWidth);
    }
    // The values the screen of 1280 pixels gives.
    Win.ScreenMaxX = 1279;
    // The loop ended at width 1023, so the bar has to be built again. The figures below are
    // literals, independent of the slot formula: 1279 - 75 = 1204, 1279 - 600 = 679, 1279 - 575 =
    // 704 and 1279 - 250 - 1 = 1028.
    BuildGraphicsToolbar();
    EXPECT_EQ(1204, int{ToolBar.FrameButtons[0].x1});
    EXPECT_EQ(679, int{ToolBar.ButtonUndo.x1});
    EXPECT_EQ(704, int{ToolBar.ButtonUndo.x2});
    EXPECT_EQ(1028, ToolBar.PromptLineWidth);
}

TEST_F(ToolBarGeometry, OtherFrameModesParkOrClearWhatTheyDoNotShow) {
    struct Case {
        uint8_t mode;
        int maxX;
        int prompt;
    };
    // The prompt's end is not always a fixed distance from the right edge: in mode 6 it lies 500
    // pixels left of it at 1279 (779) but only 250 at 1100 (850).
    const Case cases[] = {{2, 1279, 1028}, {3, 1279, 953}, {4, 1279, 1054},
                          {5, 1279, 928},  {6, 1279, 779}, {6, 1100, 850}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.maxX));
        Win.ScreenMaxX = static_cast<int16_t>(c.maxX);
        ScreenLayout.FrameMode = c.mode;
        // Each case starts from a fresh state, so no rectangle of the previous mode can reach the
        // checks.
        ToolBar = TToolBarState{};
        BuildGraphicsToolbar();
        EXPECT_EQ(c.prompt, ToolBar.PromptLineWidth);
        if (c.mode == 2) {
            EXPECT_EQ(0, int{ToolBar.ButtonUndo.flag});
            EXPECT_EQ(c.maxX, int{ToolBar.ButtonUndo.x1}) << "parked outside the visible bar";
            EXPECT_EQ(int{ToolBar.FrameButtons[7].x1}, int{ToolBar.FrameButtons[7].x2})
                << "a toggle of no width";
        }
        if (c.mode == 6) {
            EXPECT_TRUE(Is(ToolBar.FrameButtons[2], 1, c.maxX - 25 * 11, c.maxX - 25 * 10))
                << "an icon button";
            EXPECT_EQ(0, int{ToolBar.ButtonPrint.x2}) << "cleared";
            EXPECT_EQ(0, int{ToolBar.FrameButtons[7].x2});
        }
    }
    // Any other frame mode draws nothing and keeps the command bar's end.
    ScreenLayout.FrameMode = 9;
    // 500 is none of the widths expected above, so a recalculated value would show.
    ToolBar.PromptLineWidth = 500;
    const auto before = Fb().pixels;
    BuildGraphicsToolbar();
    EXPECT_EQ(500, ToolBar.PromptLineWidth);
    EXPECT_EQ(before, Fb().pixels);
}

TEST_F(ToolBarGeometry, TheLayerFieldShowsWhetherTheLayerIsInUse) {
    Win.ScreenMaxX = 1279;
    Params.ActiveLayer = 3;
    BuildGraphicsToolbar();
    // The field's middle is (1241, 37); the checks sample 30 pixels to its left, at x 1211, still
    // inside the field that starts at 1204.
    const int cx = (1204 + 1278) / 2, cy = (25 + 49) / 2;
    EXPECT_EQ(SwapRedBlue(ColourCodeToRgb(15)), Pixel(cx - 30, cy)) << "not in use: colour 15";
    // The flag's index must equal ActiveLayer. The colour is chosen while drawing, so the bar is
    // built again before the second sample.
    ScreenLayout.LayerReliefFlags[3] = 1;
    BuildGraphicsToolbar();
    EXPECT_EQ(SwapRedBlue(ColourCodeToRgb(LayerColour(3))), Pixel(cx - 30, cy))
        << "in use: the layer's colour";
}

TEST_F(ToolBarGeometry, NarrowTogglesAreNotDrawnAndTheMarkButtonIsPressed) {
    Win.ScreenMaxX = 1279;
    // Makes toggle 3 ten pixels wide. Both drawing calls must then leave the whole frame buffer as
    // it was.
    SetFrameButtonRect(100, 110, 3);
    const auto before = Fb().pixels;
    DrawFrameToggle(3, true);
    DrawStatusToggle(3, true, 1);
    EXPECT_EQ(before, Fb().pixels);
    BuildGraphicsToolbar();
    PressMarkButton();
    EXPECT_EQ(41, Program.CurrentCommand);
    EXPECT_EQ(1, int{ToolBar.FrameButtons[6].flag});
    // Only this bit is compared; the other view options may have any value.
    EXPECT_EQ(0x10, Params.ViewOptionFlags & 0x10);
}

TEST_F(ToolBarGeometry, ShadedFieldPalesTowardsItsBorder) {
    DrawShadedField(Str255(), TButtonRect{1, 100, 100, 160, 126}, 274, 261, false);
    EXPECT_EQ(0x000000u, Pixel(130, 112)) << "the middle in the colour";
    // 255 x 0.4 is 102, and 255 - 102 = 153 = 0x99. Both expected colours have equal red and blue,
    // so they need no SwapRedBlue.
    EXPECT_EQ(0x999999u, Pixel(101, 112)) << "the outer step: 255 - 255 x 0.4";
}

TEST_F(ToolBarGeometry, LooksLikeItsReference) {
    Win.ScreenMaxX = 1279;
    // Stand-in icons of one colour each show where every button lands.
    std::vector<Icon> icons;
    const char* names[] = {"KHilfe1",     "Parameter", "GrafikHintG", "GRAFIKAUSW",  "HANDVERSCH",
                           "GRAFIKALLES", "GRAFIKNEU", "EXPORTFR",    "Printer16",   "SPEICHE",
                           "ReDo",        "UnDo",      "GrafikNorm",  "GrafikZoomM", "GrafikZoomP",
                           "MarkStPkt",   "MarkSuch",  "FRSpur"};
    uint32_t colour = 0x2040A0;
    // The colour grows before each use, so the first icon gets 0x2B53A7. The order of the names
    // therefore decides the colours, and changing it changes the picture compared with the
    // reference.
    for (const char* n : names) icons.push_back({n, 16, 16, colour += 0x0B1307});
    icons.push_back({"MarkF2", 5, 5, 0xFF0000});
    InstallIcons(icons);
    // A known background keeps whatever the bar does not paint the same in every run.
    Fill(0x808080);
    ScreenLayout.GraphicModeFlags = 1;
    RedrawGraphicsToolbar();
    ExpectMatchesReference("ToolBar", 500, 14, 1279, 52);
}

// ---- Panels ---------------------------------------------------------------------------------

using Panels = test::WidgetTest;

TEST_F(Panels, ViewSideMenuChoices) {
    Win.ScreenMaxX = 1279;
    BuildGraphicsToolbar();
    struct Case {
        int x, y;
        host::MouseButton b;
        int16_t choice;
    };
    const int mx = 1279;
    // Choices 1 and 9 lie 80 pixels apart in both directions, two steps of 40 across and two down.
    // The first left click and the right click far from the menu both give 0.
    const Case cases[] = {{mx - 20, 90, host::MouseButton::Left, 0},
                          {mx - 136 + 5, 114 + 5, host::MouseButton::Left, 1},
                          {mx - 56 + 5, 194 + 5, host::MouseButton::Left, 9},
                          {mx - 100, 354 + 10, host::MouseButton::Left, 13},
                          {100, 500, host::MouseButton::Right, 0}};
    // A pattern, unlike a single colour, reveals a background that was put back in the wrong
    // place.
    FillPattern();
    const auto before = Fb().pixels;
    for (const auto& c : cases) {
        Host().ScriptWait(20);
        Click(c.x, c.y, c.b);
        // -5 is no expected choice, so the menu has to write its result even when that is 0.
        int16_t choice = -5;
        RunViewSideMenu(choice);
        EXPECT_EQ(c.choice, choice);
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    // After all five runs, seven points in column 1200, from y 80 to 380, must show the pattern
    // again.
    for (int y = 80; y <= 404; y += 50)
        EXPECT_EQ(before[static_cast<size_t>(y) * Fb().width + 1200], Pixel(1200, y));
}

class RotationPad : public test::WidgetTest {
  public:
    // Button n (1-9) of the pad on a 1280 x 1024 screen without projection buttons.
    std::pair<int, int> PadButton(int n) {
        // With ScreenMaxY 1023, x1 is 471 / 8 * 8 = 464 by integer division and t0 is 512 - 125 =
        // 387. The buttons are 40 pixels wide and numbered row by row, so button 1 has its centre
        // at (699, 447) and button 9 at (779, 527).
        const int x1 = (640 - 169) / 8 * 8, t0 = (Win.ScreenMaxY + 1) / 2 - 125;
        const int px = x1 + 338 - 123;
        return {px + 40 * ((n - 1) % 3) + 20, t0 + 40 + 40 * ((n - 1) / 3) + 20};
    }
};

// The clicks are queued before each run, because the pad handles them while it is open. One click
// on button 9 takes 87 and 2 to the limits 89.99 and 0, and the right click that ends the run with
// 3 keeps these angles.
TEST_F(RotationPad, AnglesAreRoundedAndLimited) {
    TRotationPad pad;
    pad.angleA = 87;
    pad.angleB = 2;
    Host().ScriptWait(20);
    auto [x9, y9] = PadButton(9);
    Click(x9, y9);
    Click(x9, y9 + 200, host::MouseButton::Right);
    RunViewRotationPad(pad);
    EXPECT_FLOAT_EQ(89.99f, pad.angleA);
    EXPECT_FLOAT_EQ(0.0f, pad.angleB);
    EXPECT_EQ(3, pad.result);

    // The second run reuses the pad. Starting at the upper limit, angleB must stay there after
    // button 2.
    pad.angleB = 89.99f;
    Host().ScriptWait(20);
    auto [x2, y2] = PadButton(2);
    Click(x2, y2);
    auto [x5, y5] = PadButton(5);
    for (int i = 0; i < 5; ++i) Click(x5, y5);
    // OK: button 10 below the pad.
    Click(x2 - 40 + 10, PadButton(7).second + 40 + 5);
    RunViewRotationPad(pad);
    EXPECT_FLOAT_EQ(89.99f, pad.angleB);
    EXPECT_EQ(1, pad.positionMode) << "0, 1, 2, 3, 0, 1";
    EXPECT_EQ(2, pad.result);
}

// With projection buttons: the four kinds of surface picture above the pad, the readout of both
// angles with their icons.
TEST_F(RotationPad, WithProjectionButtonsLooksLikeItsReference) {
    TRotationPad pad;
    pad.angleA = 30;
    pad.angleB = 15;
    pad.projection = 2;
    const int x1 = (640 - 169) / 8 * 8, t0 = (Win.ScreenMaxY + 1) / 2 - 125;
    Host().ScriptWait(50);
    // The comparison has to run from the script, between the wait and the closing click, because
    // the pad is only on the screen during the run. The area starts 62 pixels above t0 to take in
    // the projection buttons.
    Host().ScriptCall(
        [=, this] { ExpectMatchesReference("RotationPad", x1, t0 - 62, x1 + 338, t0 + 202); });
    // This right click lands inside the compared area, not beside the pad as in the test above,
    // and also ends the run with 3.
    Click(x1 + 40, t0 + 100, host::MouseButton::Right);
    RunViewRotationPad(pad);
    EXPECT_EQ(3, pad.result);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
