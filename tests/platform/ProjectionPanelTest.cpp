// The projection view panel: pad steps with their limits and auto-repeat, OK, Esc and the right
// button, the projection mode, the preview kinds, and the docked layout that returns after each
// step and keeps its popup open for the next call.
#include "tests/platform/WidgetFixture.h"

#include "platform/D_Fenster.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"

namespace vumo {
namespace VUMO_TEST_LOCAL {

class ProjectionPanelTest : public test::WidgetTest {
  public:
    float a = 0, b = 0;
    int16_t kind = 0;
    uint8_t result = 255, mode = 0;

    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        Params.Image = std::make_unique<TParamImage>();
        ScreenLayout.SidePanelLeft = 1000;
        View.ViewPort[1] = 60;
        Stored(0, 0, 1, 0);
    }
    void Stored(float storedA, float storedB, int16_t layout, uint8_t storedMode) {
        auto g5 = ReadParamGroupBytes(5);
        PutGroupField<float>(g5, 87, storedB);
        PutGroupField<float>(g5, 91, storedA);
        PutGroupField<int16_t>(g5, 115, layout);
        PutGroupField<uint8_t>(g5, 120, storedMode);
        WriteParamGroup(5, g5.data(), static_cast<uint16_t>(g5.size()));
    }
    template <class T> T Setting(size_t offset) {
        return GetGroupField<T>(ReadParamGroupBytes(5), offset);
    }

    // The centre of button i of the centred (or docked) layout, as the panel places it.
    struct Point {
        int x, y;
    };
    Point Button(int i, bool centred = true, bool kinds = false) {
        int px, py, x1 = 0, y1 = 0, x2 = 0;
        if (centred) {
            int16_t cx = 0, cy = 0;
            GetScreenCentreCell(cx, cy);
            x1 = (cx - 169) / 8 * 8;
            x2 = x1 + 338;
            y1 = cy - 146 - (kinds ? 62 : 0);
            px = x2 - 123;
            py = y1 + (kinds ? 102 : 40);
        } else {
            x1 = 1000, x2 = Win.ScreenMaxX, y1 = 60 + 160;
            px = (x1 + x2) / 2 - 62;
            py = y1 + 44;
        }
        if (i == 1 || i == 2) return {px + 30 + 60 * (i - 1), py + 20};
        if (i >= 3 && i <= 11) return {px + 20 + 40 * ((i - 3) % 3), py + 60 + 40 * ((i - 3) / 3)};
        if (i == 12 || i == 13) return {px + 30 + 60 * (i - 12), py + 180};
        const int w = (x2 - x1 - 30) / 4;
        return {x1 + 6 + (i - 14) * (w + 6) + w / 2, y1 + 30};
    }
    void Hold(Point p, int ms, host::MouseButton button = host::MouseButton::Left) {
        Script().ScriptWait(20);
        Script().ScriptMouseMove(p.x, p.y);
        Script().ScriptMouseButton(button, true, p.x, p.y);
        for (int t = 0; t < ms; t += 10) Script().ScriptWait(10);
        Script().ScriptMouseButton(button, false, p.x, p.y);
        Script().ScriptWait(20);
    }
    void Tap(Point p, host::MouseButton button = host::MouseButton::Left) { Hold(p, 20, button); }
    void Run() {
        RunProjectionViewPanel(a, b, kind, result, mode);
        while (!Script().ScriptDone()) PumpAndUpdateButtons();
    }
};

TEST_F(ProjectionPanelTest, PadStepsThenOkSavesAndRestoresTheScreen) {
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    Tap(Button(8));  // A + 5
    Tap(Button(4));  // B + 5
    Tap(Button(3));  // A - 5, B + 5
    Tap(Button(12)); // OK
    Run();
    EXPECT_EQ(result, 2);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 10.0f);
    EXPECT_FLOAT_EQ(Setting<float>(87), 10.0f);
    EXPECT_FALSE(Projection.State);
    EXPECT_EQ(Fb().pixels, before);
}

TEST_F(ProjectionPanelTest, AnglesKeepTheirLimits) {
    Stored(89, 0, 1, 0);
    Tap(Button(8));  // 89 + 5 stops at 89.99
    Tap(Button(10)); // 0 - 5 stays 0
    Tap(Button(12));
    Run();
    EXPECT_FLOAT_EQ(a, 89.99f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    Stored(-85, 88, 1, 0);
    Tap(Button(9)); // A - 5, B - 5
    Tap(Button(3)); // A - 5, B + 5
    Tap(Button(12));
    Run();
    EXPECT_FLOAT_EQ(a, -89.99f);
    EXPECT_FLOAT_EQ(b, 88.0f);
}

TEST_F(ProjectionPanelTest, HoldingAPadButtonRepeatsAfterHalfASecondThenEvery70Ms) {
    struct Case {
        int ms;
        float a;
    };
    // Steps at 0 ms, then once more than 500 ms have passed, then every 70 ms and a bit.
    const Case cases[] = {{100, 5}, {450, 5}, {550, 10}, {700, 20}};
    for (const auto& c : cases) {
        Stored(0, 0, 1, 0);
        Hold(Button(8), c.ms);
        Tap(Button(12));
        Run();
        EXPECT_FLOAT_EQ(a, c.a) << c.ms << " ms";
    }
}

TEST_F(ProjectionPanelTest, EscAndTheRightButtonCancel) {
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    Tap(Button(13));
    Run();
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(Projection.State);
    Tap({10, 10}, host::MouseButton::Right);
    Run();
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(Projection.State);
    EXPECT_EQ(Fb().pixels, before);
}

TEST_F(ProjectionPanelTest, TheModeButtonStepsRoundAndKindsAreChosen) {
    Stored(0, 0, 1, 3);
    Tap(Button(7));
    Tap(Button(12));
    Run();
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(Setting<uint8_t>(120), 0);

    // Without kinds the kind row is no button; with them the fourth is chosen.
    kind = 0;
    Tap(Button(17, true, true));
    Tap(Button(12));
    Run();
    EXPECT_EQ(kind, 0);
    kind = 2;
    Tap(Button(17, true, true));
    Tap(Button(12, true, true));
    Run();
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(result, 2);
}

TEST_F(ProjectionPanelTest, DockedStepsReturnAndKeepThePopupOpen) {
    FillPattern();
    const TLargeArray<uint32_t> before = Fb().pixels;
    Stored(10, 20, 0, 0);
    Tap(Button(6, false)); // A - 5
    Run();
    EXPECT_EQ(result, 97);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(Setting<float>(91), 5.0f);
    ASSERT_TRUE(Projection.State);
    const uint32_t background = Projection.State->popup.background;
    // The next call reuses the popup: its saved background stays the first one.
    Tap(Button(12, false));
    Run();
    EXPECT_EQ(result, 92);
    EXPECT_FALSE(Projection.State);
    EXPECT_NE(background, 0u);
    EXPECT_EQ(Fb().pixels, before);

    // Switching a centred panel to the docked layout asks for a redraw.
    Stored(0, 0, 1, 0);
    Tap(Button(1));
    Run();
    EXPECT_EQ(result, 98);
    EXPECT_EQ(Setting<int16_t>(115), 0);
    Tap(Button(13, false));
    Run();
    EXPECT_EQ(result, 3);
}

// The centred panel with its kinds of surface picture: the pad's arrows, the angle readout with
// its icons and the kind buttons.
TEST_F(ProjectionPanelTest, WithKindsLooksLikeItsReference) {
    Stored(30, 15, 1, 2);
    kind = 2;
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    const int x1 = (cx - 169) / 8 * 8, y1 = cy - 146 - 62;
    Script().ScriptWait(50);
    Script().ScriptCall(
        [this, x1, y1] { ExpectMatchesReference("ProjectionPanel", x1, y1, x1 + 338, y1 + 330); });
    Tap(Button(13, true, true));
    Run();
    EXPECT_EQ(result, 3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
