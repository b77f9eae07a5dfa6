// The pocket calculator: its arithmetic, functions and number format on the state, and a number
// field's Alt+R opening it inside the window, the user clicking and typing, and the value that
// arrives in the field.
#include "tests/platform/WidgetFixture.h"

#include "platform/Calculator.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"

#include <cmath>
#include <functional>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// The tape after a sequence of buttons from the start.
TCalculatorState Keys(std::initializer_list<int16_t> buttons, uint8_t degrees = 1) {
    TCalculatorState s;
    s.degrees = degrees;
    ResetCalculator(s);
    for (const int16_t b : buttons) PressCalculatorButton(s, b);
    return s;
}

std::string Tail(const TCalculatorState& s, size_t n) {
    return s.display.substr(s.display.size() - n);
}

float Number(const TCalculatorState& s) {
    float v = 0;
    EXPECT_TRUE(CalculatorNumber(s, v)) << s.display;
    return v;
}

TEST(Calculator, ButtonsComputeAsTheKeypadSays) {
    constexpr int16_t z = kCalcZero, pt = kCalcPoint;
    struct Case {
        const char* name;
        std::initializer_list<int16_t> buttons;
        float value;
        const char* tapeEnd; // "" when the tape is not checked
        uint8_t degrees = 1;
    };
    const Case cases[] = {
        {"left to right", {2, kCalcAdd, 3, kCalcMultiply, 4, kCalcEquals}, 20, " = 20.00000"},
        {"1/X of 0", {z, kCalcReciprocal}, 10000000, "1/0.00000000=10000000"},
        {"sin in degrees", {3, z, kCalcSin}, 0.5f, "sin(30.00000)=0.5000000"},
        {"asin of 1.5 is asin of 0.5", {1, pt, 5, kCalcAsin}, 30, "asin(1.500000)=30.00000"},
        {"acos", {pt, 5, kCalcAcos}, 60, ""},
        {"atan", {1, kCalcAtan}, 45, ""},
        {"tan", {4, 5, kCalcTan}, 1, ""},
        {"cos", {6, z, kCalcCos}, 0.5f, ""},
        {"radians", {kCalcDegrees, kCalcPi, kCalcSin}, 0, ""},
        {"asin in radians", {1, kCalcAsin}, 1.5707963f, "", 0},
        {"square", {1, 2, kCalcSquare}, 144, "12.00000\xFD=144.0000"},
        {"root of the magnitude", {9, kCalcSign, kCalcRoot}, 3, "\xFB-9.000000=3.000000"},
        {"reciprocal", {4, kCalcReciprocal}, 0.25f, ""},
        {"sign change", {7, kCalcSign}, -7, ""},
        {"one point per number", {1, pt, 2, pt, 5}, 1.25f, "1.25"},
        {"a lone zero is replaced", {z, z, 5}, 5, " 5"},
        {"a function's result is the pending operation's operand",
         {2, kCalcAdd, 3, kCalcSquare, kCalcEquals},
         11,
         ""},
        {"a digit after a result starts a new segment",
         {2, kCalcAdd, 3, kCalcEquals, 4, kCalcMultiply, 2, kCalcEquals},
         8,
         " = 8.000000"},
        {"the memory", {7, kCalcStore, kCalcAdd, 1, kCalcEquals, kCalcRecall}, 7, " RCL7.000000"},
        {"pi", {kCalcPi}, 3.1415926536f, "3.1415926536"},
        {"delete the last character", {1, 2, 3, kCalcDelete}, 12, ""},
        {"division by zero as the reciprocal", {1, kCalcDivide, z, kCalcEquals}, 10000000, ""},
        {"clear", {5, kCalcAdd, 5, kCalcClear}, 0, " 0"},
    };
    for (const Case& c : cases) {
        const TCalculatorState s = Keys(c.buttons, c.degrees);
        EXPECT_NEAR(Number(s), c.value, 1e-5 * std::max(1.0f, std::fabs(c.value))) << c.name;
        EXPECT_EQ(s.display.size(), size_t(kCalculatorTapeWidth)) << c.name;
        const std::string end = c.tapeEnd;
        if (!end.empty()) EXPECT_EQ(Tail(s, end.size()), end) << c.name << ": " << s.display;
    }
}

TEST(Calculator, TheTapeStartsWithItsGreetingAndScrollsLeft) {
    TCalculatorState s = Keys({});
    EXPECT_EQ(s.display.substr(0, 7), " Tolvan");
    EXPECT_EQ(s.display.back(), '0');
    for (int i = 0; i < 12; ++i) {
        PressCalculatorButton(s, 9);
        PressCalculatorButton(s, kCalcAdd);
    }
    PressCalculatorButton(s, kCalcEquals);
    EXPECT_EQ(s.display.size(), size_t(kCalculatorTapeWidth));
    EXPECT_EQ(Tail(s, 11), " = 108.0000");
}

TEST(Calculator, NumberFormat) {
    const std::pair<float, const char*> cases[] = {
        {0, "0.00000000"},      {0.5f, "0.5000000"},        {5, "5.000000"},
        {20, "20.00000"},       {123.5f, "123.5000"},       {1234.5f, "1234.500"},
        {12345.5f, "12345.50"}, {123456.5f, "123456.5"},    {1234567, " 1234567"},
        {-2.5f, "-2.500000"},   {2e8f, " 2.000000000E+08"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatCalculatorNumber(v), text) << v;
    // A result in exponent form reads back as itself.
    TCalculatorState s =
        Keys({1, kCalcZero, kCalcZero, kCalcZero, kCalcZero, kCalcSquare, kCalcSquare});
    EXPECT_FLOAT_EQ(Number(s), 1e16f);
}

class CalculatorSession : public test::WidgetTest {
  public:
    void ClickButton(int16_t button) {
        const TButtonRect r = CalculatorButtonRect(button);
        Click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    // Checks, while the calculator is open, that it is drawn whole inside the window.
    void CheckDrawnInside() {
        Host().ScriptCall([this] {
            int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            CalculatorPopupRect(x1, y1, x2, y2);
            EXPECT_GE(x1, 0);
            EXPECT_GE(y1, 0);
            EXPECT_LT(x2, Fb().width);
            EXPECT_LT(y2, Fb().height);
            EXPECT_EQ(x2 - x1 + 1, 416);
            EXPECT_EQ(y2 - y1 + 1, 159);
            int background = 0;
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) background += Pixel(x, y) == 0x336699u;
            EXPECT_EQ(background, 0) << "the popup covers its whole rectangle";
            // Every button is inside the popup and shows its frame.
            for (int16_t b = 1; b <= kCalcOk; ++b) {
                const TButtonRect r = CalculatorButtonRect(b);
                EXPECT_TRUE(r.x1 > x1 && r.x2 < x2 && r.y1 > y1 && r.y2 < y2) << b;
                EXPECT_NE(Pixel(r.x1, r.y1), Pixel(r.x2 - 1, r.y2 - 1)) << b;
            }
        });
    }
    std::string Field(std::function<void()> script) {
        Fill(0x336699);
        Host().ScriptWait(20);
        Script().ScriptKey(test::AltKey('R'));
        Host().ScriptWait(20);
        CheckDrawnInside();
        script();
        Host().ScriptWait(20);
        FinalKey(host::VkReturn, 28); // the number field takes the value
        Str255 value("1");
        uint8_t endCode = 0;
        EditTextField(2, 5, 20, 2, value, 261, 274, endCode);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(endCode, 2);
        return std::string(value.view());
    }
};

TEST_F(CalculatorSession, ClicksAndKeysGiveTheFieldItsValue) {
    // 1/X of 0 by clicks, confirmed with OK.
    EXPECT_EQ(Field([this] {
                  ClickButton(kCalcZero);
                  ClickButton(kCalcReciprocal);
                  ClickButton(kCalcOk);
              }),
              "10000000");
    // sin(30) typed: "s" is sin, Enter confirms.
    EXPECT_EQ(Field([this] {
                  Text("30s");
                  Plain(host::VkReturn, 28);
              }),
              "0.5000000");
    // 2 + 3 * 4 = typed, the tape shown as the Part's display.
    EXPECT_EQ(Field([this] {
                  Text("2+3*4=");
                  Host().ScriptCall([this] {
                      // Dark text stands in the display box right of the mode text.
                      int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                      CalculatorPopupRect(x1, y1, x2, y2);
                      int dark = 0;
                      for (int y = y1 + 21; y <= y1 + 36; ++y)
                          for (int x = x2 - 90; x < x2 - 8; ++x) dark += (Pixel(x, y) & 0xFF) < 80;
                      EXPECT_GT(dark, 20);
                  });
                  Plain(host::VkF1, 59);
              }),
              "20.00000");
    // The degree/radian switch, pi and the Esc button: the field keeps its text.
    EXPECT_EQ(Field([this] {
                  ClickButton(kCalcDegrees);
                  ClickButton(kCalcPi);
                  ClickButton(kCalcEsc);
              }),
              "1");
    // A right click is Esc.
    EXPECT_EQ(Field([this] {
                  Text("5");
                  Click(10, 10, host::MouseButton::Right);
              }),
              "1");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
