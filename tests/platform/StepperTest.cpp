// The stepper box: the wheel and step rules, the modal stepper dialog by buttons, typing and
// Esc, the side-panel stepper by wheel and held buttons, and a group of steppers.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/HCommandBar.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/TextPlaces.h"
#include "state/FrameAreas.h"

#include <functional>

namespace vumo {
namespace VUMO_TEST_LOCAL {

TEST(StepperRules, WheelStepsSnapToTheStepThenMoveOneStep) {
    struct Case {
        float value, step;
        int16_t wheel;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0.3f, 120, 0.9f}, // round(1.67) x 0.3 + 0.3
        {0.5f, 0.3f, -120, 0.3f},
        {2.25f, 0.5f, 240,
         2.5f}, // 4.5 rounds to 4 (halves to even), then one step, whatever the notches
        {2.75f, 0.5f, -120, 2.5f}, // 5.5 rounds to 6
        {-1.0f, 0.1f, 120, -0.9f},
    };
    for (const auto& c : cases) {
        Win.WheelDelta = c.wheel;
        float v = c.value;
        EXPECT_TRUE(ApplyWheelStep(v, c.step));
        EXPECT_NEAR(v, c.expected, 1e-5) << c.value << " " << c.wheel;
        EXPECT_EQ(Win.WheelDelta, 0);
    }
    float v = 3;
    EXPECT_FALSE(ApplyWheelStep(v, 1));
    EXPECT_FLOAT_EQ(v, 3);
}

TEST(StepperRules, StepForValue) {
    const std::pair<float, float> cases[] = {
        {0, 0.05f}, {1, 0.05f}, {-1.5f, 0.1f}, {10, 0.1f}, {-15, 0.2f}, {20, 0.2f}, {50, 0.5f},
        {51, 1},    {100, 1},   {150, 2},      {-200, 2},  {500, 5},    {501, 10},  {1000, 10}};
    for (const auto& [x, step] : cases) EXPECT_FLOAT_EQ(StepForValue(x), step) << x;
}

class StepperSession : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        ScreenLayout.GraphicArea = TAreaRecord{1, 0, 60, 1000, 1000};
        FrameAreas.SidePanelArea = TAreaRecord{1, 1040, 60, 1279, 600};
        ScreenLayout.SidePanelLeft = 1040;
        ScreenFrame.ScreenState = 0;
        Host().ScriptWait(20);
    }
    void Enter() { Plain(host::VkReturn, 28); }
    static int Mid(int a, int b) { return (a + b) / 2; }
    void Finish() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    // The box of a StepperDialog at column 10, row 5, not in the side panel: x1 = 80, y1 = 81,
    // number row 7.
    static constexpr int kX1 = 80, kY1 = 81, kX2 = 252, kRowY = 120;
    void ClickPlus() { Click(Mid(kX2 - 32, kX2 - 4), kRowY); }
    void ClickMinus() { Click(Mid(kX1 + 4, kX1 + 32), kRowY); }
    void ClickOk() { Click(kX2 - 37, kY1 + 15); }
    void ClickCancel() { Click(kX2 - 15, kY1 + 15); }
    uint8_t Dialog(float& value, float minimum, float maximum, float step, uint8_t decimals = 2) {
        uint8_t result = 99;
        StepperDialog(Str255("Depth"), 10, 5, false, value, minimum, maximum, step, decimals,
                      result);
        Finish();
        return result;
    }
};

TEST_F(StepperSession, TheDialogByButtonsTypingAndEsc) {
    struct Case {
        const char* name;
        std::function<void(StepperSession&)> script;
        float value;
        uint8_t result;
    };
    const Case cases[] = {
        // Without a release of the timing the dialog's steps are 0.4 s apart.
        {"plus twice, then OK",
         [](StepperSession& t) {
             t.ClickPlus(), t.Script().ScriptWait(450), t.ClickPlus(), t.ClickOk();
         },
         2.5f, 2},
        {"a second click within 0.4 s does not step",
         [](StepperSession& t) { t.ClickPlus(), t.ClickPlus(), t.ClickOk(); }, 2.25f, 2},
        {"minus to the minimum",
         [](StepperSession& t) {
             t.ClickMinus(), t.Script().ScriptWait(450), t.ClickMinus(), t.Script().ScriptWait(450),
                 t.ClickMinus();
             t.Script().ScriptWait(450), t.ClickMinus(), t.Script().ScriptWait(450), t.ClickMinus(),
                 t.ClickOk();
         },
         1.5f, 2},
        {"typed", [](StepperSession& t) { t.Text("3.75"), t.Enter(); }, 3.75f, 2},
        {"a typed formula", [](StepperSession& t) { t.Text("3*1.1"), t.Enter(); }, 3.3f, 2},
        {"F1 in the field", [](StepperSession& t) { t.Text("3"), t.Plain(host::VkF1, 59); }, 3.0f,
         8},
        {"Esc restores", [](StepperSession& t) { t.ClickPlus(), t.Plain(host::VkEscape, 1); }, 2.0f,
         3},
        {"Cancel restores", [](StepperSession& t) { t.ClickPlus(), t.ClickCancel(); }, 2.0f, 3},
        {"a right click restores",
         [](StepperSession& t) {
             t.ClickPlus(), t.Script().ScriptWait(450), t.Click(600, 600, host::MouseButton::Right);
         },
         2.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().ScriptWait(100); // the first step waits 0.05 s after the box opened
        c.script(*this);
        float value = 2.0f;
        EXPECT_EQ(Dialog(value, 1.5f, 4.0f, 0.25f), c.result);
        EXPECT_NEAR(value, c.value, 1e-5);
    }
}

TEST_F(StepperSession, IntegerDialogRoundsHalvesToEven) {
    const std::pair<const char*, int32_t> cases[] = {{"2.5", 2}, {"3.5", 4}, {"7.2", 7}};
    for (const auto& [typed, expected] : cases) {
        Host().ScriptWait(20);
        Text(typed), Enter();
        int32_t value = 1;
        uint8_t result = 0;
        StepperDialogInt(Str255("Count"), 4, value, 0, 100, 1, result);
        Finish();
        EXPECT_EQ(value, expected) << typed;
        EXPECT_EQ(result, 2);
    }
}

TEST_F(StepperSession, ADialogTitleWithABarHasNoButtonsAndTheBoxFitsTheView) {
    // Row 70 lies below the view (940 pixels high): it moves up so that five rows fit below.
    TStepperBox box;
    OpenStepperBox(10, 70, false, Str255("|Quiet"), false, box);
    EXPECT_EQ(box.okButton.flag, 0);
    EXPECT_EQ(box.cancelButton.flag, 0);
    EXPECT_EQ(box.popup.y1, 16 * ((1000 - 60 - 4) / 16 - 5) + 1);
    ClosePopup(box.popup);
    // In the side panel without buttons the rows are 17 pixels apart.
    OpenStepperBox(200, 2, true, Str255("|Quiet"), false, box);
    EXPECT_EQ(box.popup.y1, 60 + 17 * 4 + 1);
    EXPECT_EQ(box.popup.x1, Win.ScreenMaxX - 174) << "pushed against the right edge";
    ClosePopup(box.popup);
}

TEST_F(StepperSession, ALongTitleIsReadLeftOfTheButtonsAndLeavesNothingBehind) {
    // A question whose title is wider than the usual box: the box widens so that the whole
    // caption stands left of OK, and closing it gives back the screen as it was.
    static TTextOverflow overflow;
    overflow = TTextOverflow{};
    TextOverflowCheck = [](const TTextOverflow& o) { overflow = o; };
    const Str255 title("Angle: click or type the degrees");
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 200; ++y) Fb().Row(y)[x] = static_cast<uint32_t>(x * 31 + y * 7);
    const TLargeArray<uint32_t> before = Fb().pixels;
    const int captionEnd = 8 * 10 + 8 + TextWidthIn(TTextFont::Alt, title);
    static int okLeft = 0, boxRight = 0;
    Host().ScriptCall([] {
        const TStepperBox* box = OpenStepperDialogBox();
        ASSERT_NE(box, nullptr);
        okLeft = box->okButton.x1, boxRight = box->popup.x2;
    });
    Plain(host::VkEscape, 1);
    float value = 45;
    uint8_t result = 0;
    StepperDialog(title, 10, 5, false, value, -359.999f, 359.999f, 1, 3, result);
    Finish();
    TextOverflowCheck = nullptr;
    EXPECT_EQ(result, 3);
    EXPECT_LT(captionEnd, okLeft) << "the caption runs under the buttons";
    EXPECT_LE(okLeft + 48, boxRight + 4);
    EXPECT_TRUE(overflow.place.empty()) << overflow.place << ": " << overflow.text;
    EXPECT_TRUE(Fb().pixels == before) << "the title left paint beside the box";
}

class SidePanelStepper : public StepperSession {
  public:
    // Row 4: the outer popup from y 146 to 264, the box at row 10 (y1 = 161), number row 12.
    int OuterX2() const { return Win.ScreenMaxX; }
    int OuterY1() const { return 60 + 86; }
    int BoxX1() const { return Win.ScreenMaxX - 174; }
    int RowY() const { return 16 * 12 + 8; }
    void Ok() { Click(OuterX2() - 37, OuterY1() + 15); }
    void Cancel() { Click(OuterX2() - 15, OuterY1() + 15); }
    int PlusX() const { return BoxX1() + 172 - 18; }
    uint8_t Run(float& value) {
        uint8_t result = 99;
        SidePanelStepperDialog(Str255("Offset"), Str255("Distance of the copy"), Str255("mm"), 4,
                               value, -5, 5, 0.5f, result);
        Finish();
        return result;
    }
};

TEST_F(SidePanelStepper, WheelButtonsAndTyping) {
    // Two wheel notches move by two steps, not snapped to the raster.
    Host().ScriptWheel(2, 600, 600);
    Host().ScriptWait(20);
    Ok();
    float value = 0.3f;
    EXPECT_EQ(Run(value), 2);
    EXPECT_NEAR(value, 1.3f, 1e-5);

    // The wheel stops at the limit without complaint.
    Host().ScriptWait(20);
    Host().ScriptWheel(-30, 600, 600);
    Host().ScriptWait(20);
    Ok();
    EXPECT_EQ(Run(value), 2);
    EXPECT_FLOAT_EQ(value, -5);

    // Holding plus: once at once, again after 0.4 s, then every 0.05 s.
    Host().ScriptWait(100);
    Move(PlusX(), RowY());
    Host().ScriptMouseButton(host::MouseButton::Left, true, PlusX(), RowY());
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i) {
        Host().ScriptWait(50);
        Host().ScriptCall([&] { seen.push_back(value); });
    }
    Host().ScriptMouseButton(host::MouseButton::Left, false, PlusX(), RowY());
    Host().ScriptWait(20);
    Ok();
    value = 0;
    EXPECT_EQ(Run(value), 2);
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_FLOAT_EQ(seen[0], 0.5f) << "at once";
    EXPECT_FLOAT_EQ(seen[6], 0.5f) << "nothing more before 0.4 s";
    EXPECT_GE(seen[8], 1.0f) << "then one step every 0.05 s";
    EXPECT_GE(seen[11], 2.5f);
    EXPECT_LE(seen[11], 3.0f);
    EXPECT_FLOAT_EQ(value, seen[11]);

    // A click into the number field types a value; out of range it becomes the limit.
    Host().ScriptWait(20);
    Click(BoxX1() + 80, RowY());
    Text("99");
    Enter();
    Ok();
    EXPECT_EQ(Run(value), 2);
    EXPECT_FLOAT_EQ(value, 5);

    // Cancel keeps what was set on the way.
    Host().ScriptWait(20);
    Host().ScriptWheel(-1, 600, 600);
    Host().ScriptWait(20);
    Cancel();
    EXPECT_EQ(Run(value), 3);
    EXPECT_FLOAT_EQ(value, 4.5f);
}

TEST_F(StepperSession, AGroupRunsUntilAValueChangesOrOkOrCancel) {
    TStepperGroupEntry entries[2];
    entries[0].value = 1, entries[0].minimum = 0, entries[0].maximum = 2, entries[0].step = 0.5f;
    entries[0].title = "Width";
    entries[1].value = 10, entries[1].minimum = 0, entries[1].maximum = 20, entries[1].step = 1;
    entries[1].title = "Height";
    TPopupWindow popup;
    OpenStepperGroup(40, 60, 10, Str255("Size"), popup, entries, 2);
    // Popup from x 320 to 656, y 160 to 288; boxes at x = 488, number rows 13 and 16.
    const int plusX = 488 + 158, okX = 656 - 37, cancelX = 656 - 15, titleY = 160 + 15;
    EXPECT_EQ(entries[1].box.numberRow, 16);
    auto run = [&] {
        WaitMouseRelease();
        DrawStepperGroup(2, entries, popup, Str255("Size"));
        uint8_t code = 99;
        RunStepperGroup(2, entries, code, Str255("Size"));
        ClosePopup(popup);
        return code;
    };
    Host().ScriptWait(100);
    Click(plusX, 16 * 16 + 8);
    EXPECT_EQ(run(), 0) << "a change ends the run";
    EXPECT_FLOAT_EQ(entries[1].value, 11);
    EXPECT_FLOAT_EQ(entries[0].value, 1);
    Host().ScriptWait(50);
    Click(okX, titleY);
    EXPECT_EQ(run(), 2);
    Host().ScriptWait(50);
    Click(cancelX, titleY, host::MouseButton::Right);
    EXPECT_EQ(run(), 3) << "any button over Cancel";
    Finish();
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
