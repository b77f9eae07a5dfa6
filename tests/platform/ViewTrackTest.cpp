// Mouse tracking in the CAD view: keys, snap, wheel zoom, panning, readout and the waits, in
// headless sessions.
#include "frame/pVumo.h"
#include "state/ProgramState.h"
#include "tests/platform/ViewFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/DefaultRecords.h"
#include "platform/HCursor.h"
#include "platform/HMedia.h"
#include "state/ErrorCodes.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

int redraws = 0;
int helps = 0;
void CountRedraw() {
    ++redraws;
}
void CountHelp() {
    ++helps;
}

class ViewTrack : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        FrameAreas.FrameProgress = 1;
        FrameAreas.SidePanelArea = TAreaRecord{1, 1000, 40, 1279, 300};
        ScreenLayout.SidePanelLeft = 1000;
        ScreenFrame.RedrawMode = 0;
        ScreenFrame.ScreenState = 0;
        View.ViewRedrawHook = CountRedraw;
        Track.HelpHook = CountHelp;
        Cursor.CursorKind = 0;
        redraws = helps = 0;
    }
    // The world window's size (the extents last fitted).
    float WindowWidth() const { return View.ViewWindow.upperRight.X - View.ViewWindow.lowerLeft.X; }
    float WindowHeight() const {
        return View.ViewWindow.upperRight.Y - View.ViewWindow.lowerLeft.Y;
    }
    void Step(int x, int y) {
        Host().ScriptMouseMove(x, y);
        TrackMouseInView();
    }

  public:
    void PushExtended(uint8_t scan) {
        PushKey(0);
        PushKey(scan);
    }
};

TEST_F(ViewTrack, TheWheelZoomsOneStepAroundThePointer) {
    Step(500, 300);
    const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
    const float hw = (View.ViewMaxX - View.ViewOriginX) / 2,
                hh = (View.ViewMaxY - View.ViewOriginY) / 2;
    Host().ScriptWheel(3, 500, 300); // several notches are still one step
    Step(500, 300);
    EXPECT_EQ(Win.WheelDelta, 0);
    EXPECT_NEAR(WindowWidth(), 2 * hw / 1.5f, 1e-3);
    EXPECT_NEAR(WindowHeight(), 2 * hh / 1.5f, 1e-3);
    EXPECT_NEAR(+View.ViewWindow.lowerLeft.X + WindowWidth() / 2, x, 1e-3);
    EXPECT_NEAR(+View.ViewWindow.lowerLeft.Y + WindowHeight() / 2, y, 1e-3);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(ScreenFrame.ScreenState, 2);

    const float hw2 = (View.ViewMaxX - View.ViewOriginX) / 2;
    Win.WheelDelta = -120;
    HandleWheelZoom();
    EXPECT_EQ(Win.WheelDelta, 0);
    EXPECT_NEAR(WindowWidth(), 2 * hw2 * 1.5f, 1e-3);

    // With idle hints off, and for the deltas 0 and -32768, nothing happens.
    const float before = WindowWidth();
    for (int16_t d : {int16_t(0), int16_t(-32768)}) {
        Win.WheelDelta = d;
        HandleWheelZoom();
        EXPECT_EQ(Win.WheelDelta, d);
    }
    View.IdleHints = 0;
    Win.WheelDelta = 120;
    HandleWheelZoom();
    EXPECT_EQ(Win.WheelDelta, 120);
    EXPECT_EQ(WindowWidth(), before);
}

TEST_F(ViewTrack, ZoomingInStopsShrinkingAtAThousandthOfAMillimetre) {
    View.MouseWorldPoint = TAreaPoint{0, 50, 25};
    for (int i = 0; i < 80; ++i) ZoomAtMouse(true);
    EXPECT_NEAR(WindowHeight(), 0.002f, 5e-6); // float steps at 25 mm are 2e-6
    EXPECT_GE(WindowWidth(), 0.002f - 1e-6);
    EXPECT_TRUE(std::isfinite(View.ViewScaleX));
    EXPECT_NEAR(+View.ViewWindow.lowerLeft.Y + 0.001f, 25.0f, 1e-4);
}

TEST_F(ViewTrack, WhenZoomIsRefusedOrDrawsNothing) {
    View.MouseWorldPoint = TAreaPoint{0, 50, 25};
    struct Case {
        const char* name;
        uint8_t frameProgress, workspace, redrawMode;
        bool zooms, redraws, pointerAndState;
    } cases[] = {
        {"frame not built", 0, 0, 0, false, false, false},
        {"workspace 2", 1, 2, 0, false, false, false},
        {"workspace 4", 1, 4, 0, false, false, false},
        {"workspace 99", 1, 99, 0, false, false, false},
        {"font editor", 1, 0, 6, false, false, false},
        {"mode 21", 1, 0, 21, false, false, false},
        {"mode 3 redraws", 1, 0, 3, true, true, true},
        {"mode 23 redraws", 1, 3, 23, true, true, true},
        {"mode 1: background only", 1, 0, 1, true, false, true},
        {"mode 9: the zoom ends early", 1, 0, 9, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fit(0, 0, 100, 50);
        redraws = 0;
        ScreenFrame.ScreenState = 0;
        FrameAreas.FrameProgress = c.frameProgress;
        Program.Workspace = static_cast<TWorkspace>(c.workspace);
        ScreenFrame.RedrawMode = c.redrawMode;
        Host().SetMousePos(-1, -1);
        const float before = View.ViewMaxX;
        ZoomAtMouse(true);
        EXPECT_EQ(View.ViewMaxX != before, c.zooms);
        EXPECT_EQ(redraws, c.redraws ? 1 : 0);
        EXPECT_EQ(ScreenFrame.ScreenState, c.pointerAndState ? 2 : 0);
        EXPECT_EQ(Host().mouseScreenX() != -1, c.pointerAndState);
    }
}

TEST_F(ViewTrack, ThePointerReturnsToTheZoomPoint) {
    View.MouseWorldPoint = TAreaPoint{0, 50, 25};
    ZoomAtMouse(true);
    int16_t sx, sy, ox, oy;
    WorldToScreen(50, 25, sx, sy);
    GetWindowOrigin(ox, oy);
    // SetMousePos adds the window's own offset; compare against the same call.
    Host().SetMousePos(0, 0);
    SetMousePos(static_cast<int16_t>(sx + ox + 2),
                static_cast<int16_t>(sy + View.ViewMargin / 2 + 1 + oy - 2));
    const int wantX = Host().mouseScreenX(), wantY = Host().mouseScreenY();
    Fit(0, 0, 100, 50);
    ZoomAtMouse(true);
    EXPECT_EQ(Host().mouseScreenX(), wantX);
    EXPECT_EQ(Host().mouseScreenY(), wantY);
}

TEST_F(ViewTrack, KeysDuringTracking) {
    struct Case {
        const char* name;
        std::function<void(ViewTrack&)> push;
        uint8_t keyCode, extended, buttons;
        int32_t pending;
        int helpCalls;
    };
    auto plain = [](uint8_t k) { return [k](ViewTrack&) { PushKey(k); }; };
    auto ext = [](uint8_t s) { return [s](ViewTrack& t) { t.PushExtended(s); }; };
    const std::vector<Case> cases = {
        {"Alt+1", ext(120), 177, 1, 0, 0, 0},
        {"Alt+9", ext(128), 185, 1, 0, 0, 0},
        {"Alt+0", ext(129), 176, 1, 0, 0, 0},
        {"Alt+A", ext(30), 193, 1, 0, 0, 0},
        {"Alt+Q", ext(16), 209, 1, 0, 0, 0},
        {"Alt+Z", ext(44), 218, 1, 0, 0, 0},
        {"Alt+M", ext(50), 205, 1, 0, 0, 0},
        {"F1", ext(59), 59, 1, 0, 0, 0},
        {"F2 is a middle click", ext(60), 60, 1, 1, 0, 0},
        {"F5", ext(63), 63, 1, 8, 0, 0},
        {"F6", ext(64), 64, 1, 0, 0, 0},
        {"F9 without a pending command", ext(67), 67, 1, 0, 0, 0},
        {"Home", ext(71), 71, 1, 0, 0, 0},
        {"Del", ext(83), 83, 1, 0, 0, 0},
        {"code 8", ext(8), 8, 1, 0, 0, 0},
        {"F10 is not a tracking key", ext(68), 255, 1, 0, 0, 0},
        {"Enter is a left click", plain(13), 13, 0, 2, 0, 0},
        {"y is a left click", plain('y'), 'Y', 0, 2, 0, 0},
        {"o", plain('o'), 'O', 0, 2, 0, 0},
        {"Esc is a right click and cancels", plain(27), 27, 0, 4, 1, 0},
        {"n", plain('n'), 'N', 0, 4, 1, 0},
        {"another letter stays", plain('q'), 'Q', 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PendingErrorCode = Code(ErrorCode::None);
        helps = 0;
        c.push(*this);
        Step(500, 300);
        EXPECT_EQ(Track.KeyCode, c.keyCode);
        EXPECT_EQ(Track.ExtendedKey, c.extended);
        EXPECT_EQ(Win.MouseButtons, c.buttons);
        EXPECT_EQ(PendingErrorCode, c.pending);
        EXPECT_EQ(helps, c.helpCalls);
    }
    // Without a key the code is 255.
    Step(500, 300);
    EXPECT_EQ(Track.KeyCode, 255);
    // F9 with a pending command runs the help and uses the key up.
    Program.CommandPending = 1;
    PushExtended(67);
    Step(500, 300);
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(Track.KeyCode, 255);
    // F7 and F8 zoom at the pointer.
    const float w = View.ViewMaxX - View.ViewOriginX;
    PushExtended(65);
    Step(500, 300);
    EXPECT_EQ(Track.KeyCode, 255);
    EXPECT_LT(View.ViewMaxX - View.ViewOriginX, w);
    PushExtended(66);
    Step(500, 300);
    EXPECT_EQ(Track.KeyCode, 255);
    // A leave request of the screen turns into a right click.
    ScreenFrame.ScreenState = 1;
    Step(500, 300);
    EXPECT_EQ(Win.MouseButtons, 4);
}

TEST_F(ViewTrack, CtrlBWritesAMarkIntoTheJournal) {
    WriteFile("MENUREC.TXT", "");
    PushKey(2);
    Step(500, 300);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("***MARKE*** "), std::string::npos);
}

TEST_F(ViewTrack, TheGridSnapsThePointerInsideTheView) {
    View.GridSnap = 1;
    View.GridStepX = View.GridStepY = 5;
    int16_t px, py;
    WorldToScreen(12.4f, 7.6f, px, py);
    Step(px, py);
    EXPECT_FLOAT_EQ(+View.MouseWorldPoint.X, 10);
    EXPECT_FLOAT_EQ(+View.MouseWorldPoint.Y, 10);
    int16_t sx, sy;
    WorldToScreen(10, 10, sx, sy);
    EXPECT_EQ(Cursor.MouseX, sx);
    EXPECT_EQ(Cursor.MouseY, sy);
    EXPECT_EQ(Cursor.CursorDrawn, 1);
    EXPECT_EQ(View.MouseWorldPoint.op, 0);

    // Right of the view: no snapping.
    Step(950, 300);
    EXPECT_NEAR(+View.MouseWorldPoint.X, 850 / View.ViewScaleX + View.ViewOriginX, 1e-3);
    EXPECT_EQ(Cursor.MouseX, 950);
    // The platform pointer (cursor kind 4) is never snapped.
    Cursor.CursorKind = 4;
    Step(px, py);
    EXPECT_NE(+View.MouseWorldPoint.X, 10.0f);
    // Snap off: the plain world point.
    Cursor.CursorKind = 0;
    View.GridSnap = 0;
    Step(px, py);
    EXPECT_NEAR(+View.MouseWorldPoint.X, 12.4f, 0.15f);
}

TEST_F(ViewTrack, TheCursorIsRedrawnOnlyWhenThePointMoves) {
    Step(400, 300);
    const auto first = Host().Fb().pixels;
    Step(400, 300); // the same point: nothing changes
    EXPECT_TRUE(Host().Fb().pixels == first);
    Step(420, 320);
    Step(400, 300); // back: the exclusive-or cursor leaves the picture as it was
    EXPECT_TRUE(Host().Fb().pixels == first);
}

TEST_F(ViewTrack, ShiftAtAnEdgePansTowardsThePointer) {
    Host().Input().SetModifiers(true, false);
    const float originX = View.ViewOriginX;
    Step(101, 300); // the left edge; the plate reaches into the window
    EXPECT_LT(View.ViewOriginX, originX - 10);
    EXPECT_EQ(redraws, 1);

    // The plate entirely right of the window: no pan at the left edge.
    Fit(-300, 0, -200, 50);
    redraws = 0;
    const float left = View.ViewOriginX;
    Step(101, 300);
    EXPECT_EQ(View.ViewOriginX, left);
    EXPECT_EQ(redraws, 0);
    // Without Shift nothing pans.
    Host().Input().SetModifiers(false, false);
    Fit(0, 0, 100, 50);
    Step(101, 300);
    EXPECT_EQ(redraws, 0);
}

TEST_F(ViewTrack, ReadoutFormats) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{5.5f, " 5.50000"},          {9.4f, " 9.40000"},  {9.6f, "  9.6000"},
                 {12.25f, " 12.2500"},        {99.4f, " 99.4000"}, {999.4f, " 999.400"},
                 {1000, " 1000.00"},          {-3, "-3.00000"},    {-250.5f, "-250.50000"},
                 {123456789.0f, "123456792."}};
    for (auto c : cases) EXPECT_EQ(FormatCoordinate(c.value).str(), c.text) << c.value;
}

TEST_F(ViewTrack, TheReadoutShowsTheWorldPoint) {
    Step(500, 300);
    // The readout field at the top of the side panel holds dark text on the status colour.
    const uint32_t status = SwapRedBlue(AddToRgb(static_cast<uint32_t>(Scheme.UiColorStatus), 10));
    int text = 0, field = 0;
    for (int y = 41; y < 56; ++y)
        for (int x = 1016; x < 1150; ++x) {
            text += (Px(x, y) & 0xFF) < 0x60;
            field += Px(x, y) == status;
        }
    EXPECT_GT(text, 20);
    EXPECT_GT(field, 500);
    // With a menu hint open there is no readout.
    Clear();
    Cursor.CursorDrawn = 0;
    View.MenuHintSlot = 3;
    Step(510, 310);
    EXPECT_EQ(CountNot(0, 1000, 40, 1279, 58), 0);
}

TEST_F(ViewTrack, StatusToggleAreas) {
    FrameAreas.SidePanelArea = TAreaRecord{1, 1000, 40, 1279, 300};
    FrameAreas.SidePanelLowerArea = TAreaRecord{1, 1000, 400, 1279, 600};
    struct Case {
        uint8_t layout;
        int x, y;
        bool on;
    } cases[] = {{1, 1010, 100, true}, {1, 1009, 100, false}, {1, 1010, 500, false},
                 {2, 1100, 500, true}, {2, 1100, 100, false}, {3, 1100, 100, true},
                 {3, 1100, 500, true}, {3, 1100, 350, false}, {0, 1100, 100, false},
                 {4, 1100, 100, false}};
    for (auto c : cases) {
        View.SidePanelLayout = c.layout;
        Cursor.MouseX = static_cast<int16_t>(c.x), Cursor.MouseY = static_cast<int16_t>(c.y);
        EXPECT_EQ(IsMouseOnStatusToggles(), c.on) << int(c.layout) << " " << c.x << "," << c.y;
        uint8_t code = 0;
        TestMouseOnStatusToggles(code);
        EXPECT_EQ(code, c.on ? 2 : 0);
        code = 4;
        TestMouseOnStatusToggles(code);
        EXPECT_EQ(code, c.on ? 4 : 0);
    }
}

TEST_F(ViewTrack, YesNoByKeyOrClick) {
    struct Case {
        const char* name;
        std::function<void(host::HeadlessBackend&)> script;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"y", [](auto& h) { h.ScriptText("y"); }, true},
        {"J", [](auto& h) { h.ScriptText("J"); }, true},
        {"Enter", [](auto& h) { h.ScriptKey(Key(host::VkReturn, 28)); }, true},
        {"x", [](auto& h) { h.ScriptText("x"); }, false},
        {"left click",
         [](auto& h) {
             h.ScriptMouseButton(host::MouseButton::Left, true, 10, 10);
             h.ScriptWait(30);
             h.ScriptMouseButton(host::MouseButton::Left, false, 10, 10);
         },
         true},
        {"right click",
         [](auto& h) {
             h.ScriptMouseButton(host::MouseButton::Right, true, 10, 10);
             h.ScriptWait(30);
             h.ScriptMouseButton(host::MouseButton::Right, false, 10, 10);
         },
         false},
    };
    // A button held when the question begins is released first; it does not answer.
    Host().Input().MouseButtonEvent(host::MouseButton::Left, true, 10, 10);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Left, false, 10, 10);
    Host().ScriptWait(40);
    Host().ScriptText("n");
    EXPECT_FALSE(AskYesNoKey());
    EXPECT_TRUE(Host().ScriptDone());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PushKey('y'); // a key typed before the question does not answer it
        Host().ScriptWait(50);
        c.script(Host());
        EXPECT_EQ(AskYesNoKey(), c.answer);
        EXPECT_EQ(GetMouseButtons(), 0);
    }
}

TEST_F(ViewTrack, WaitsSleepBetweenPolls) {
    // Nothing happens for two seconds: the wait ends by itself, having slept, not spun.
    uint32_t start = GetTicks();
    WaitKeyClickOrTime(2000);
    EXPECT_GE(GetTicks() - start, 2000u);
    EXPECT_LT(GetTicks() - start, 2100u);
    // A key ends it early and is swallowed.
    Host().ScriptWait(300);
    Host().ScriptText("a");
    start = GetTicks();
    WaitKeyClickOrTime(2000);
    EXPECT_LT(GetTicks() - start, 400u);
    EXPECT_EQ(Win.KeyCount, 0);
    // A wait for a key or a click empties the keyboard buffer.
    Host().ScriptWait(100);
    Host().ScriptText("ab");
    WaitKeyOrClick();
    EXPECT_EQ(Win.KeyCount, 0);
    // A leave request ends it too.
    ScreenFrame.ScreenState = 1;
    WaitKeyOrClick();
    ScreenFrame.ScreenState = 0;
    EXPECT_EQ(PollMouseButtons(), 0);
}

// A tracking step that finds nothing new sleeps until the user does something: the whole limit
// of the wait while nothing comes, and only until the input that comes earlier.
TEST_F(ViewTrack, AnIdleTrackingStepSleepsUntilInput) {
    Step(300, 300);
    uint32_t t0 = GetTicks();
    Step(310, 300); // moved since the last step: no rest
    EXPECT_LT(GetTicks() - t0, 5u);
    Host().ScriptWait(1201);
    Host().ScriptMouseMove(320, 300);
    int sleeps = 0;
    Host().onSleep = [&] { ++sleeps; };
    t0 = GetTicks();
    TrackMouseInView(); // just after input: one polling step
    EXPECT_EQ(GetTicks() - t0, 1u);
    TrackMouseInView();
    EXPECT_EQ(GetTicks() - t0, 1u + kInputWaitLimitMs);
    TrackMouseInView();
    EXPECT_EQ(GetTicks() - t0, 1u + 2 * kInputWaitLimitMs);
    TrackMouseInView(); // woken when the move comes
    EXPECT_EQ(GetTicks() - t0, 1201u);
    TrackMouseInView(); // the move: no rest
    EXPECT_EQ(GetTicks() - t0, 1201u);
    EXPECT_EQ(View.LastStepX, 320);
    EXPECT_EQ(sleeps, 4) << "the step polled instead of sleeping";
    Host().onSleep = nullptr;
}

TEST_F(ViewTrack, AttentionSounds) {
    struct Case {
        uint8_t mode;
        std::vector<int> beeps;
    } cases[] = {{1, {0}}, {2, {4}}, {3, {}}, {0, {}}};
    for (const auto& c : cases) {
        Host().beeps.clear();
        Media.SoundMode = c.mode;
        SignalAttention(); // no sound file for event 99 here: the beep of the mode
        EXPECT_EQ(Host().beeps, c.beeps) << int(c.mode);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
