// The input boxes: the number-list parser, the text entry box and its filtered form, the
// number-list entry, and the slider box by clicks, drags, the wheel and typing.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/D_Fenster.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HInputBoxes.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"

#include <functional>
#include <set>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Tests modal input boxes by queuing keys, clicks and pauses before the blocking call, then
// comparing the text, flags or value and the end code that come back. Finish takes in what remains
// of the script, so that nothing leaks into the next case. The number-list and wheel-step rules
// are plain functions tested without a window, and Marked turns a flag table into the set of its
// marked indices. The slider tests build on the input box fixture and share its screen area, key
// helpers and opening pause.
std::set<int> Marked(const uint8_t (&flags)[kNumberListSize]) {
    std::set<int> s;
    for (int i = 0; i < kNumberListSize; ++i)
        if (flags[i])
            s.insert(i);
        else
            EXPECT_EQ(flags[i], 0);
    return s;
}

TEST(NumberList, ParserTable) {
    struct Case {
        const char* text;
        bool ok;
        std::set<int> marked;
    };
    // Numbers run from 0 to 199, and both ends of a range are marked. Parsing stops at the first
    // error, so "4,200,6" marks 4 and does not get to 6.
    const Case cases[] = {
        {"1,3,7-11 15", true, {1, 3, 7, 8, 9, 10, 11, 15}},
        {"3 - 5", true, {3, 4, 5}}, // a blank after "-" keeps the range open
        {"-5", true, {5}},
        {"3-", true, {}}, // an open range marks nothing
        {"  0 199", true, {0, 199}},
        {"2-4-6", true, {2, 3, 4, 5, 6}}, // the end of one range starts the next
        {"1 2,,3", true, {1, 2, 3}},
        {"", true, {}},
        {"5-3", false, {}}, // downwards
        {"200", false, {}},
        {"4,200,6", false, {4}}, // what came before the error stays marked
        {"99999", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t flags[kNumberListSize] = {};
        EXPECT_EQ(ParseNumberList(c.text, flags), c.ok);
        EXPECT_EQ(Marked(flags), c.marked);
    }
}

TEST(SliderRules, WheelStepByTheScalesRange) {
    // The step goes by high - low, not by high alone: -10..41 spans 51 and steps by 1, while 0..50
    // still steps by 0.5.
    const struct {
        float low, high, step;
    } cases[] = {{0, 100, 1},   {0.1f, 20, 0.2f}, {0, 5, 0.05f}, {0, 5.4f, 0.05f},
                 {0, 10, 0.1f}, {0, 30, 0.5f},    {0, 50, 0.5f}, {-10, 41, 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SliderWheelStep(c.low, c.high), c.step) << c.low << ".." << c.high;
}

class InputBoxes : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        ScreenLayout.GraphicArea = TAreaRecord{1, 0, 64, 1000, 1000};
        ScreenFrame.ScreenState = 0;
        // Queued ahead of a test's own input, so that the first box is open when the input comes.
        Host().ScriptWait(20);
    }
    void Enter() { Plain(host::VkReturn, 28); }
    void F1() { Plain(host::VkF1, 59); }
    void Esc() { Plain(host::VkEscape, 1); }
    void Finish() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    // The OK and Cancel buttons of a box of field width 20 (176 x 70) at placement 5.
    void ClickTitleButton(int fromRight) {
        // The corner comes from the placement function, so the size and placement here must match
        // the box under test; with another field width the click would miss the button.
        int16_t x1 = 0, y1 = 0;
        PlaceInputBox(5, 176, 70, x1, y1);
        Click(x1 + 176 - fromRight, y1 + 15);
    }
    void ClickOk() { ClickTitleButton(37); }
    void ClickCancel() { ClickTitleButton(15); }
};

TEST_F(InputBoxes, Placement) {
    struct Case {
        int16_t placement;
        int x1, y1;
    };
    // The screen centre cell of 1280 x 1024 is (640, 512) (cx, cy on the grid).
    int16_t cx, cy;
    GetScreenCentreCell(cx, cy);
    // Positions are rounded down to multiples of 8 across and 16 down. For the 100 x 70 box around
    // (640, 512), 640 - 50 = 590 becomes 584 and 512 - 35 = 477 becomes 464.
    const Case cases[] = {
        {1, 0, 64},
        {5, (cx - 50) / 8 * 8, (cy - 35) / 16 * 16},
        {9, (Win.ScreenMaxX - 100) / 8 * 8, (Win.ScreenMaxY - 70) / 16 * 16},
        {3, (Win.ScreenMaxX - 100) / 8 * 8, 64},
        {0, (cx - 50) / 8 * 8, (cy - 35) / 16 * 16},
    };
    for (const auto& c : cases) {
        int16_t x1 = -1, y1 = -1;
        PlaceInputBox(c.placement, 100, 70, x1, y1);
        EXPECT_EQ(x1, c.x1) << c.placement;
        EXPECT_EQ(y1, c.y1) << c.placement;
    }
}

TEST_F(InputBoxes, TheTextEntryBoxEndsOnlyByOkOrCancel) {
    struct Case {
        const char* name;
        std::function<void(InputBoxes&)> script;
        std::string text;
        uint8_t endCode;
    };
    // Enter does not end the box: the "c" typed after it is still added, and F1 then gives 8.
    // Cancelling gives 3 but keeps the typed text, so the text alone does not tell how the box
    // ended.
    const Case cases[] = {
        {"Enter goes back to the field, F1 confirms",
         [](InputBoxes& t) { t.Text("ab"), t.Enter(), t.Text("c"), t.F1(); }, "startabc", 8},
        {"the OK button", [](InputBoxes& t) { t.Text("x"), t.ClickOk(); }, "startx", 8},
        {"Esc keeps what was typed", [](InputBoxes& t) { t.Text("yz"), t.Esc(); }, "startyz", 3},
        {"the Cancel button", [](InputBoxes& t) { t.Click(100, 100), t.ClickCancel(); }, "start",
         3},
        {"a right click", [](InputBoxes& t) { t.Click(100, 100, host::MouseButton::Right); },
         "start", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().ScriptWait(20);
        c.script(*this);
        Str255 text("start");
        uint8_t code = 0;
        TextEntryBox(Str255("Name"), Str255("The sign's name:"), text, 0, 5, 20, code);
        Finish();
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(code, c.endCode);
    }
}

TEST_F(InputBoxes, TheFilteredEntryRefusesOtherCharacters) {
    Media.SoundMode = 1;
    // "12a" is refused (the box opens again with it), Backspace mends it.
    Text("12a"), F1();
    // One Backspace turns the refused text into "12", which passes. Acceptance gives 2 here, where
    // the plain entry box gives 8.
    Plain(host::VkBack, 14), F1();
    Str255 text;
    uint8_t code = 0;
    FilteredTextEntry(Str255("Tools"), Str255("Numbers:"), text, 0, Str255(kNumberListCharacters),
                      5, 20, code);
    Finish();
    EXPECT_EQ(code, 2);
    EXPECT_EQ(text.str(), "12");

    // Cancel after refused attempts puts back the caller's text.
    Host().ScriptWait(20);
    // The field grows to "7x" and "7xy" over two refusals; Esc must go back past both to the "7"
    // that was passed in.
    Text("x"), F1();
    Text("y"), F1();
    Esc();
    text = Str255("7");
    FilteredTextEntry(Str255("Tools"), Str255("Numbers:"), text, 0, Str255(kNumberListCharacters),
                      5, 20, code);
    Finish();
    EXPECT_EQ(code, 3);
    EXPECT_EQ(text.str(), "7");

    // An empty set allows anything.
    Host().ScriptWait(20);
    Text("a#b"), F1();
    text = Str255();
    FilteredTextEntry(Str255("Any"), Str255("Text:"), text, 0, Str255(), 5, 20, code);
    Finish();
    EXPECT_EQ(code, 2);
    EXPECT_EQ(text.str(), "a#b");
}

TEST_F(InputBoxes, NumberListEntry) {
    uint8_t flags[kNumberListSize];
    // A fully marked table shows that the entry clears old flags before it marks the new ones.
    std::fill(std::begin(flags), std::end(flags), uint8_t{1});
    uint8_t code = 0;
    Text("1,3,7-11 15"), F1();
    NumberListEntry(Str255("Tools"), Str255("Tool numbers:"), flags, 5, 20, code);
    Finish();
    EXPECT_EQ(code, 2);
    EXPECT_EQ(Marked(flags), (std::set<int>{1, 3, 7, 8, 9, 10, 11, 15}));

    // A number beyond the table: the message, end code 3.
    Host().ScriptWait(20);
    Text("4 200"), F1();
    Host().ScriptWait(50);
    Enter(); // closes the message
    NumberListEntry(Str255("Tools"), Str255("Tool numbers:"), flags, 5, 20, code);
    Finish();
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Messages.LastBoxText, LanguageWord(kWordNumberInputError).str());
    EXPECT_EQ(Marked(flags), (std::set<int>{4}));

    // Cancel leaves every flag 0.
    Host().ScriptWait(20);
    // The table still holds 4 from the run before, so finding it empty shows that cancelling
    // clears it too.
    Text("5"), Esc();
    NumberListEntry(Str255("Tools"), Str255("Tool numbers:"), flags, 5, 20, code);
    Finish();
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(Marked(flags).empty());
}

class Slider : public InputBoxes {
  public:
    // The wrappers' box at text row 2: x from ScreenMaxX - 176 to ScreenMaxX, y1 = 16 * 6 + 9;
    // the track runs 160 pixels from ScreenMaxX - 168.
    int TrackLeft() const { return Win.ScreenMaxX - 168; }
    // Row 2 plus the 64 / 16 = 4 rows above the graphic area gives 16 * 6 + 9 = 105, which puts
    // the track at y 150. The 64 must agree with the GraphicArea of the set-up.
    int Y1() const { return 16 * (2 + 64 / 16) + 9; }
    int TrackY() const { return Y1() + 66 - 21; }
    int NumberX() const { return Win.ScreenMaxX - 40; }
    int NumberY() const { return Y1() + 16; }
    // low..high is the scale of the track, while clampLow..clampHigh limits the value; the two may
    // differ, as in the test of a scale without a range.
    uint8_t Run(float& value, float low = 0, float high = 100, float clampLow = 0,
                float clampHigh = 100) {
        uint8_t code = 99;
        SliderDialogEx(2, Str255("Strength"), value, low, high, clampLow, clampHigh, code);
        Finish();
        return code;
    }
};

TEST_F(Slider, ClicksDragsWheelAndTyping) {
    struct Case {
        const char* name;
        std::function<void(Slider&)> script;
        float start, value;
        uint8_t endCode;
    };
    // End code 2 stands for a typed value confirmed with Enter, 3 for a right click, F1, ";" or
    // Esc, and 9 for the middle button. Esc shares its code with ways out that keep the value, but
    // puts back the starting one. A typed sum is worked out, so "5" and "+2" give 7.
    const Case cases[] = {
        {"a click at a quarter, snapped to 0.1; a right click keeps it",
         [](Slider& t) {
             // 41 of 160 pixels on 0..100 is 25.625, snapped to 25.6. Enter does not close the
             // dialog here; the right click does, and its place on the track changes nothing.
             t.Click(t.TrackLeft() + 41, t.TrackY()), t.Enter();
             t.Click(t.TrackLeft(), t.TrackY(), host::MouseButton::Right);
         },
         50, 25.6f, 3},
        {"Esc gives back the starting value",
         [](Slider& t) { t.Click(t.TrackLeft() + 41, t.TrackY()), t.Enter(), t.Esc(); }, 50, 50, 3},
        {"a drag follows the mouse",
         [](Slider& t) {
             t.Press(host::MouseButton::Left, t.TrackLeft() + 10, t.TrackY());
             t.Move(t.TrackLeft() + 80, t.TrackY());
             // The button stays down during this pause, so that the loop reads the moved pointer
             // before the release. 80 of 160 pixels gives 50.
             t.Script().ScriptWait(20);
             t.Release(host::MouseButton::Left, t.TrackLeft() + 80, t.TrackY());
             t.Click(t.TrackLeft(), t.TrackY(), host::MouseButton::Right);
         },
         20, 50, 3},
        {"a wheel notch from 10.4: snapped to 10, then one step",
         [](Slider& t) {
             // A range of 100 steps by 1, so the notch gives 10 + 1 = 11 and not 11.4.
             t.Script().ScriptWheel(1, t.TrackLeft(), t.TrackY());
             t.Script().ScriptWait(20);
             t.Click(t.TrackLeft(), t.TrackY(), host::MouseButton::Right);
         },
         10.4f, 11, 3},
        {"the wheel stops at the clamp limit",
         [](Slider& t) {
             t.Script().ScriptWheel(-1, t.TrackLeft(), t.TrackY());
             t.Script().ScriptWait(20);
             t.Click(t.TrackLeft(), t.TrackY(), host::MouseButton::Right);
         },
         0.3f, 0, 3},
        {"a typed digit starts the entry", [](Slider& t) { t.Text("5"), t.Text("+2"), t.Enter(); },
         50, 7, 2},
        {"a typed value is clamped", [](Slider& t) { t.Text("500"), t.Enter(); }, 50, 100, 2},
        {"a click into the number field",
         [](Slider& t) {
             // The click edits the shown number instead of replacing it, so the Backspaces take
             // off its decimals and Enter accepts 50.
             t.Click(t.NumberX(), t.NumberY());
             t.Plain(host::VkBack, 14), t.Plain(host::VkBack, 14), t.Plain(host::VkBack, 14);
             t.Plain(host::VkBack, 14), t.Enter();
         },
         50.25f, 50, 2},
        {"a field that is no number is edited again, also after Esc",
         [](Slider& t) { t.Text("5?"), t.Esc(), t.Plain(host::VkBack, 14), t.Enter(); }, 50, 5, 2},
        {"the middle button",
         [](Slider& t) { t.Click(t.TrackLeft(), t.TrackY(), host::MouseButton::Middle); }, 42, 42,
         9},
        {"';' closes like F1", [](Slider& t) { t.Text(";"); }, 42, 42, 3},
        {"F1", [](Slider& t) { t.F1(); }, 42, 42, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().ScriptWait(20);
        c.script(*this);
        float value = c.start;
        EXPECT_EQ(Run(value), c.endCode);
        EXPECT_NEAR(value, c.value, 1e-4);
        EXPECT_EQ(View.IdleHints, 1);
    }
}

TEST_F(Slider, AScaleWithoutARangeStillTakesATypedValue) {
    Host().ScriptWait(20);
    // The typed 0.5 lies outside the scale 0..0 but within the clamp limits -10..10, and those
    // decide what a typed value may be.
    Text("0.5"), Enter();
    float value = 0.2f;
    EXPECT_EQ(Run(value, 0, 0, -10, 10), 2);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(Slider, TheDialogOpensAgainAfterAMiddleClick) {
    // The middle click ends one run of the dialog and the wrapper opens it again, which the pause
    // allows for. 80 of 160 pixels on 0..10 then gives 5; without the second run the value would
    // stay 1.
    Click(TrackLeft(), TrackY(), host::MouseButton::Middle);
    Host().ScriptWait(20);
    Click(TrackLeft() + 80, TrackY());
    Click(TrackLeft(), TrackY(), host::MouseButton::Right);
    float value = 1;
    SliderDialogUnitStep(2, Str255("Count"), value, 0, 10);
    Finish();
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(Slider, TheKnobAndTheLabels) {
    // Runs after the pause queued in the set-up, when the dialog started by Run is already drawn.
    Host().ScriptCall([this] {
        // The knob of 25 on 0..100 stands at a quarter of the track: RGB 50, 50, 200.
        const int knob = TrackLeft() + 40;
        EXPECT_EQ(Pixel(knob, TrackY() - 5), 0x003232C8u);
        EXPECT_NE(Pixel(knob + 8, TrackY() - 5), 0x003232C8u);
    });
    Host().ScriptWait(20);
    Esc();
    float value = 25;
    Run(value);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
