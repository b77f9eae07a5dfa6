/*
 * Runs a calculator in a popup whose tape line is also its store of operands: digits are appended
 * at the right end, and an operation reads its number back from there as text, so it goes on with
 * the digits shown. RunCalculator turns keys and clicks into button numbers and hands them to
 * PressCalculatorButton, which changes the state; the tape is then redrawn from that state. The
 * accumulator holds the left operand, while flags tell whether the line, a segment or an operand
 * begins afresh. ResetCalculator must fill the state first, since the other steps rely on a line
 * of full width.
 */
#include "platform/Calculator.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/KeyCodes.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vumo {

namespace {

// DOS code page characters of the labels and the tape.
constexpr char kSquared = static_cast<char>(253), kPlusMinus = static_cast<char>(241),
               kDegree = static_cast<char>(248), kRootChar = static_cast<char>(251),
               kSegmentBar = static_cast<char>(186);
// A zero divisor or root is taken as this.
constexpr float kTiny = 0.0000001f;

// The minus belongs to the number, so the operators are written with blanks around them: in "12 -
// 5" the blank ends the run and the number is 5.
bool IsNumberChar(const std::string& line, size_t i) {
    const char c = line[i];
    if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'E') return true;
    // The sign of an exponent: a large result must read back as itself.
    return c == '+' && i > 0 && line[i - 1] == 'E';
}

// The first character of the number run at the right end (line.size() when there is none).
size_t NumberStart(const std::string& line) {
    size_t i = line.size();
    while (i > 0 && IsNumberChar(line, i - 1)) --i;
    return i;
}

// Appends text; the line scrolls left to keep its width.
void Append(TCalculatorState& s, const std::string& text) {
    s.display += text;
    if (s.display.size() > kCalculatorTapeWidth)
        s.display.erase(0, s.display.size() - kCalculatorTapeWidth);
}

// Puts the line right-aligned into the tape's width: blanks in front, or its left part cut off.
void RightAlign(TCalculatorState& s) {
    if (s.display.size() < kCalculatorTapeWidth)
        s.display.insert(0, kCalculatorTapeWidth - s.display.size(), ' ');
    else
        s.display.erase(0, s.display.size() - kCalculatorTapeWidth);
}

// A zero standing alone is a placeholder that the next digit replaces; the zero of "10" stays,
// because no blank precedes it.
bool EndsInLoneZero(const std::string& line) {
    const size_t n = line.size();
    return n >= 2 && line[n - 1] == '0' && line[n - 2] == ' ';
}

// Empties the line only: unlike StartSegment it leaves the accumulator and the pending operation
// alone.
void ClearLine(TCalculatorState& s) {
    s.display.assign(kCalculatorTapeWidth, ' ');
    s.newNumber = 0;
}

// Earlier work scrolls left behind a double bar; the arithmetic starts afresh.
void StartSegment(TCalculatorState& s) {
    // Three characters go and three come, so the width stays. The blank after the bar keeps the
    // next digits a number of their own.
    s.display.erase(0, 3);
    s.display += ' ';
    s.display += kSegmentBar;
    s.display += ' ';
    s.accumulator = 0;
    s.pending = 0;
    s.afterResult = 0;
    s.pointSeen = 0;
    // Nothing is pending any more: the next operation takes the number as its left operand.
    s.firstOperand = 1;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string Shown(float value) {
    return Trimmed(FormatCalculatorNumber(value));
}

void EnterDigit(TCalculatorState& s, int16_t button) {
    // Both checks come before the digit is placed: appended straight to a result, it would
    // lengthen that number instead of beginning a new one.
    if (s.newNumber != 0) ClearLine(s);
    if (s.afterResult != 0) StartSegment(s);
    if (button == kCalcPoint) {
        // A number takes one point; further ones are ignored until pointSeen is reset, for example
        // by an operation or by deleting the point.
        if (s.pointSeen == 0) {
            Append(s, ".");
            s.pointSeen = 1;
        }
        return;
    }
    const char digit = button == kCalcZero ? '0' : static_cast<char>('0' + button);
    // Leading zeros do not pile up: after " 0" another 0 is dropped, and a 5 turns the end of the
    // line into " 5".
    if (EndsInLoneZero(s.display)) {
        if (digit != '0') s.display.back() = digit;
        return;
    }
    Append(s, std::string(1, digit));
}

float ApplyOperation(int16_t op, float a, float b) {
    switch (op) {
    case kCalcAdd:
        return a + b;
    case kCalcSubtract:
        return a - b;
    case kCalcMultiply:
        return a * b;
    case kCalcDivide:
        // As the reciprocal does: a zero divisor would leave no number on the tape.
        return a / (b == 0.0f ? kTiny : b);
    default:
        return a;
    }
}

bool IsArithmetic(int16_t code) {
    return code >= kCalcAdd && code <= kCalcDivide;
}

// An operation is carried out when the next one comes, strictly from left to right: 2 + 3 * 4
// first makes 5 and then, with equals, 20. A line that ends in an operator has no number, so a
// second operator is ignored and the first one stays pending.
void Operate(TCalculatorState& s, int16_t op) {
    float x = 0;
    if (!CalculatorNumber(s, x)) return;
    if (s.firstOperand != 0)
        s.accumulator = x;
    else
        s.accumulator = ApplyOperation(s.pending, s.accumulator, x);
    // The texts are found by the distance from kCalcAdd, so the four codes must stay consecutive
    // and in this order.
    static const char* const kTexts[4] = {" + ", " - ", " * ", " : "};
    Append(s, kTexts[op - kCalcAdd]);
    s.pending = op;
    s.firstOperand = 0;
    s.afterResult = 0;
    s.pointSeen = 0;
}

// Without a right operand the accumulator is shown as it is: "5 + " followed by equals gives
// 5.000000. With one, the pending operation is carried out first.
void Equals(TCalculatorState& s) {
    float x = 0;
    if (CalculatorNumber(s, x)) {
        if (s.firstOperand == 0 && IsArithmetic(s.pending))
            s.accumulator = ApplyOperation(s.pending, s.accumulator, x);
        else
            s.accumulator = x; // nothing pending: the number is the result
    }
    Append(s, " = " + Shown(s.accumulator));
    s.afterResult = 1;
    // The next operation now reads the result off the tape as its left operand, and the finished
    // operation is not applied a second time.
    s.firstOperand = 1;
}

// The library functions work in radians; the degree mode converts only on the way in and, for the
// arc functions, on the way out.
double ToRadians(const TCalculatorState& s, double x) {
    return s.degrees != 0 ? x * std::numbers::pi / 180.0 : x;
}
double FromRadians(const TCalculatorState& s, double a) {
    return s.degrees != 0 ? a * 180.0 / std::numbers::pi : a;
}

// Works through the arc tangent, as asin x = atan(x / sqrt(1 - x * x)). A number beyond 1 first
// loses its whole part, so 1.5 is taken as 0.5 and the root gets no negative argument. At x = 1
// the root is 0 and kTiny stands in, which gives very nearly a quarter turn.
double ArcSine(double x) {
    if (std::fabs(x) > 1.0) x -= std::trunc(x); // only the fractional part
    double root = std::sqrt(1.0 - x * x);
    if (root == 0.0) root = kTiny;
    return std::atan(x / root);
}

// A function of the current number: its tape entry replaces the number at the right end.
void Function(TCalculatorState& s, int16_t button) {
    float xf = 0;
    if (!CalculatorNumber(s, xf)) return;
    const double x = xf;
    const std::string shownX = Shown(xf);
    float value = 0;
    std::string entry;
    // The entry ends in "=" and the value. As "=" is no number character, the next step reads back
    // the value alone and not the argument in the brackets.
    auto trig = [&](const char* name, double v) {
        value = static_cast<float>(v);
        entry = std::string(name) + "(" + shownX + ")=" + Shown(value);
    };
    switch (button) {
    case kCalcSign:
        // The sign is turned after the number is complete: like the other functions this sets
        // afterResult, so a digit typed next opens a new segment.
        value = -xf;
        entry = Shown(value);
        break;
    case kCalcSquare:
        value = xf * xf;
        entry = shownX + kSquared + "=" + Shown(value);
        break;
    case kCalcRoot:
        // The absolute value keeps the root real: for -9 the result is 3.
        value = std::sqrt(std::fabs(xf));
        entry = std::string(1, kRootChar) + shownX + "=" + Shown(value);
        break;
    case kCalcReciprocal:
        value = 1.0f / (xf == 0.0f ? kTiny : xf);
        entry = "1/" + shownX + "=" + Shown(value);
        break;
    case kCalcSin:
        trig("sin", std::sin(ToRadians(s, x)));
        break;
    case kCalcCos:
        trig("cos", std::cos(ToRadians(s, x)));
        break;
    case kCalcTan: {
        const double c = std::cos(ToRadians(s, x));
        trig("tan", c == 0.0 ? 0.0 : std::sin(ToRadians(s, x)) / c);
        break;
    }
    case kCalcAsin:
        trig("asin", FromRadians(s, ArcSine(x)));
        break;
    case kCalcAcos:
        trig("acos", FromRadians(s, std::numbers::pi / 2 - ArcSine(x)));
        break;
    case kCalcAtan:
        trig("atan", FromRadians(s, std::atan(x)));
        break;
    default:
        return;
    }
    // Only the last number gives way, and what stands before it stays: in degree mode "5 + 30"
    // becomes "5 + sin(30.00000)=0.5000000". The sum is still pending, so equals then gives 5.5.
    s.display.erase(NumberStart(s.display));
    s.display += entry;
    RightAlign(s);
    s.lastResult = value;
    s.afterResult = 1;
    s.pointSeen = 0;
    // A pending operation keeps the result as its right operand; otherwise the function's code
    // stands in, so that the next operation takes the result as its left operand.
    if (!IsArithmetic(s.pending) || s.firstOperand != 0) {
        s.pending = button;
        s.firstOperand = 1;
    }
}

void Pi(TCalculatorState& s) {
    if (s.newNumber != 0)
        ClearLine(s);
    else if (s.afterResult != 0 || EndsInLoneZero(s.display))
        StartSegment(s);
    if (EndsInLoneZero(s.display)) s.display.pop_back();
    Append(s, "3.1415926536");
    // The appended text contains a point, so the point key must be refused until the next number.
    s.pointSeen = 1;
}

void DeleteLast(TCalculatorState& s) {
    const size_t n = s.display.size();
    // Only the characters of a number can be taken back. After an operator the line ends in a
    // blank, so the key does nothing and the pending operation stays.
    if (n == 0 || !IsNumberChar(s.display, n - 1)) return;
    if (s.display.back() == '.') s.pointSeen = 0;
    s.display.pop_back();
    // A blank in front makes up for the character removed, so the line keeps its width.
    s.display.insert(0, 1, ' ');
}

} // namespace

// The line shows a 0 in its last cell, and newNumber makes the first digit clear the whole line.
// The memory is emptied too, but the angle mode is left as it is, so the clear key does not change
// between degrees and radians.
void ResetCalculator(TCalculatorState& state) {
    state.display = " Tolvan";
    state.display.append(kCalculatorTapeWidth - state.display.size() - 1, ' ');
    state.display += '0';
    state.accumulator = 0;
    state.memory = 0;
    state.lastResult = 0;
    state.pending = 0;
    state.newNumber = 1;
    state.afterResult = 0;
    state.pointSeen = 0;
    state.firstOperand = 1;
}

// Reads the number at the right end of the tape; false, with value 0, when the line ends in
// something else, as after an operator, or when the text does not convert to a finite number.
// Callers rely on this to ignore a button that needs an operand.
bool CalculatorNumber(const TCalculatorState& state, float& value) {
    value = 0;
    const size_t start = NumberStart(state.display);
    if (start == state.display.size()) return false;
    int16_t errorPos = 0;
    const float v = ValFloat(std::string_view(state.display).substr(start), errorPos);
    if (errorPos != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string FormatCalculatorNumber(float value) {
    const float a = std::fabs(value);
    char text[40];
    // Written as a negated comparison so that a NaN, for which every ordering comparison is false,
    // also takes this branch. A value of 100000000 becomes 1.000000000E+08, whose plus sign
    // IsNumberChar accepts when it is read back.
    if (!(a <= 9999999.999f)) {
        std::snprintf(text, sizeof text, "%16.9E", static_cast<double>(value));
        return text;
    }
    // The larger the number, the fewer decimals, so that the text stays about 8 characters long:
    // 12.5 is above 9.999 and gives "12.50000", 1000 gives "1000.000". The limits are tested from
    // the largest down, so the first match decides; 0 and values below 0.001 keep 8 decimals.
    int decimals = 8;
    if (a > 999999.999f)
        decimals = 0;
    else if (a > 99999.999f)
        decimals = 1;
    else if (a > 9999.999f)
        decimals = 2;
    else if (a > 999.999f)
        decimals = 3;
    else if (a > 99.999f)
        decimals = 4;
    else if (a > 9.999f)
        decimals = 5;
    else if (a > 0.999f)
        decimals = 6;
    else if (a >= 0.001f)
        decimals = 7;
    std::snprintf(text, sizeof text, "%8.*f", decimals, static_cast<double>(value));
    return text;
}

// Several groups are recognised by ranges of codes, so a new button code must not fall between the
// members of a group. OK and Esc match no branch and change nothing; they only end the loop of
// RunCalculator.
void PressCalculatorButton(TCalculatorState& s, int16_t button) {
    if (button >= 1 && button <= kCalcPoint) {
        EnterDigit(s, button);
    } else if (IsArithmetic(button)) {
        Operate(s, button);
    } else if (button == kCalcEquals) {
        Equals(s);
    } else if (button == kCalcSign || (button >= kCalcSquare && button <= kCalcReciprocal) ||
               (button >= kCalcSin && button <= kCalcTan) ||
               (button >= kCalcAsin && button <= kCalcAtan)) {
        Function(s, button);
    } else if (button == kCalcDegrees) {
        s.degrees = s.degrees != 0 ? 0 : 1;
    } else if (button == kCalcPi) {
        Pi(s);
    } else if (button == kCalcStore) {
        float x = 0;
        // Without a number at the right end the memory keeps its old value.
        if (CalculatorNumber(s, x)) s.memory = x;
    } else if (button == kCalcRecall) {
        const std::string m = Shown(s.memory);
        // The letters end the number run, so even straight after a 5 the line "5 RCL3.000000"
        // reads as 3.
        Append(s, " RCL" + m);
        // A large memory value shows no decimals: 2000000 comes without a point, so one may still
        // be typed after it.
        s.pointSeen = m.find('.') != std::string::npos ? 1 : 0;
    } else if (button >= kCalcBlank && button <= kCalcBlank + 2) {
        // The blank ends the number, so operators find no operand until another digit is entered.
        Append(s, " ");
    } else if (button == kCalcClear) {
        ResetCalculator(s);
    } else if (button == kCalcDelete) {
        DeleteLast(s);
    }
}

// Gives 0 for a key without a button, which the loop of RunCalculator passes over. Case matters
// for the letter S: the small one is the sine, the capital one deletes.
int16_t CalculatorButtonOfKey(uint8_t code) {
    if (code >= '1' && code <= '9') return static_cast<int16_t>(code - '0');
    // Must match the codes that ReadCalculatorKey makes of the Alt letters: A is 193, so Q, 16
    // letters on, is 209.
    auto alt = [](char letter) { return static_cast<uint8_t>(193 + (letter - 'A')); };
    switch (code) {
    case '0':
        return kCalcZero;
    case '.':
    case ',':
        return kCalcPoint;
    case 8:
    case 'S':
        return kCalcDelete;
    case '+':
        return kCalcAdd;
    case '-':
        return kCalcSubtract;
    case '*':
        return kCalcMultiply;
    case '/':
    case ':':
        return kCalcDivide;
    case '=':
        return kCalcEquals;
    case 59: // F1
    case 13: // Enter confirms, as in every dialog
        return kCalcOk;
    case 27:
        return kCalcEsc;
    case 'C':
    case 'c':
        return kCalcCos;
    case 's':
        return kCalcSin;
    case 'T':
    case 't':
        return kCalcTan;
    case 'G':
    case 'g':
    case 248:
        return kCalcDegrees;
    case 'M':
    case 'm':
        return kCalcStore;
    case 'R':
    case 'r':
        return kCalcRecall;
    case 25: // Ctrl+Y, which empties a field too
        return kCalcClear;
    case 177: // Alt+1
        return kCalcReciprocal;
    default:
        break;
    }
    if (code == alt('Q')) return kCalcSquare;
    if (code == alt('W')) return kCalcRoot;
    if (code == alt('S')) return kCalcAsin;
    if (code == alt('C')) return kCalcAcos;
    if (code == alt('T')) return kCalcAtan;
    if (code == alt('P')) return kCalcPi;
    if (code == alt('V')) return kCalcSign;
    if (code == alt('R')) return kCalcOk;
    return 0;
}

namespace {

// The button array is indexed by the codes themselves and slot 0 stays unused, so kCalcOk must not
// exceed 36.
struct TCalculatorPopup {
    TPopupWindow popup;
    int16_t boxX1 = 0, boxY1 = 0, boxX2 = 0, boxY2 = 0; // the display box
    TButtonRect buttons[37];                            // by button number
};

// The popup's size has to follow the key offsets below: the last row ends at 18 + 3 + 114 + 22 =
// 157, one pixel inside the height of 159, which runs from 0 to 158.
constexpr int16_t kPopupWidth = 416, kPopupHeight = 159, kTitleHeight = 18, kMargin = 6;
constexpr int16_t kRowOffsets[4] = {27, 56, 85, 114};
constexpr int16_t kColumnOffsets[9] = {0, 28, 56, 84, 112, 172, 232, 292, 352};
// Button numbers by row and column, as the keypad is laid out.
constexpr int16_t kLayout[4][9] = {
    {1, 2, 3, kCalcAdd, kCalcSquare, kCalcSin, kCalcAsin, kCalcStore, kCalcBlank},
    {4, 5, 6, kCalcSubtract, kCalcRoot, kCalcCos, kCalcAcos, kCalcRecall, kCalcClear},
    {7, 8, 9, kCalcMultiply, kCalcReciprocal, kCalcTan, kCalcAtan, kCalcBlank + 1, kCalcEsc},
    {kCalcZero, kCalcPoint, kCalcSign, kCalcDivide, kCalcEquals, kCalcDegrees, kCalcPi,
     kCalcBlank + 2, kCalcOk},
};

Str255 LabelOf(int16_t button) {
    switch (button) {
    case kCalcZero:
        return Str255("0");
    case kCalcPoint:
        return Str255(".");
    case kCalcSign:
        return Str255(std::string(1, kPlusMinus));
    case kCalcAdd:
        return Str255("+");
    case kCalcSubtract:
        return Str255("-");
    case kCalcMultiply:
        return Str255("*");
    case kCalcDivide:
        return Str255(":");
    case kCalcSquare:
        return Str255(std::string("x") + kSquared);
    case kCalcRoot:
        return Str255("sqr(x)");
    case kCalcReciprocal:
        return Str255("1/X");
    case kCalcEquals:
        return Str255("=");
    case kCalcSin:
        return Str255("sin");
    case kCalcCos:
        return Str255("cos");
    case kCalcTan:
        return Str255("tan");
    case kCalcDegrees:
        return Str255(std::string(1, kDegree) + "/rad");
    case kCalcAsin:
        return Str255("asin");
    case kCalcAcos:
        return Str255("acos");
    case kCalcAtan:
        return Str255("atan");
    case kCalcPi:
        return Str255(); // drawn with lines
    case kCalcStore:
        return Str255("STO");
    case kCalcRecall:
        return Str255("RCL");
    case kCalcClear:
        return Str255("Clr");
    case kCalcEsc:
        return Str255("Esc");
    case kCalcOk:
        return Str255("OK");
    default:
        if (button >= 1 && button <= 9)
            return Str255(std::string(1, static_cast<char>('0' + button)));
        // The blank keys get an empty label but are still drawn and can be pressed.
        return Str255();
    }
}

// A pi drawn with lines: the font's code page has no such character.
void DrawPiGlyph(int16_t cx, int16_t cy) {
    SetLineStyle(0, 0, 1);
    DrawLine(Wrap16(cx - 4), Wrap16(cy - 3), Wrap16(cx + 5), Wrap16(cy - 3));
    DrawLine(Wrap16(cx - 2), Wrap16(cy - 3), Wrap16(cx - 3), Wrap16(cy + 5));
    DrawLine(Wrap16(cx + 2), Wrap16(cy - 3), Wrap16(cx + 2), Wrap16(cy + 4));
    DrawLine(Wrap16(cx + 2), Wrap16(cy + 4), Wrap16(cx + 4), Wrap16(cy + 4));
}

void DrawKey(const TCalculatorPopup& c, int16_t b, bool pressed) {
    const TButtonRect& r = c.buttons[b];
    // The key's face comes first: the label of pi is empty, and its lines have to lie on top of
    // the finished face.
    DrawTextButton(LabelOf(b), r, 260, 274, pressed);
    if (b != kCalcPi) return;
    SetColour(274);
    DrawPiGlyph(Wrap16((r.x1 + r.x2) / 2), Wrap16((r.y1 + r.y2) / 2));
}

// The display box: the angle mode at its left end, the tape right of it. The font's code page
// lacks the root and the double bar of the tape: they are drawn with lines in their cells.
void DrawTape(const TCalculatorPopup& c, const TCalculatorState& s) {
    SetFillStyle(1, 261);
    SetLineStyle(0, 0, 1);
    DrawRectangle(Wrap16(c.boxX1 + 2), Wrap16(c.boxY1 + 2), Wrap16(c.boxX2 - 2),
                  Wrap16(c.boxY2 - 2));
    SetColour(274);
    ResetDrawMode();
    SetTextJustify(0, 2);
    const int16_t y = Wrap16(c.boxY1 + 3);
    DrawTextAt(Wrap16(c.boxX1 + 4), y,
               Str255(s.degrees != 0 ? std::string(1, kDegree) : std::string("rad")));
    // The tape is placed from the right edge with 8 pixels for each character, so that character i
    // starts at x0 + 8 * i; the line drawing below depends on the same step.
    constexpr int16_t cell = 8;
    const int16_t x0 = Wrap16(c.boxX2 - 3 - cell * kCalculatorTapeWidth);
    std::string text = s.display;
    // Only the copy gets blanks in these places; the state keeps the characters, which the loop
    // below looks for.
    for (char& ch : text)
        if (ch == kSegmentBar || ch == kRootChar) ch = ' ';
    DrawTextAt(x0, y, Str255(text));
    SetColour(274);
    SetLineStyle(0, 0, 1);
    for (size_t i = 0; i < s.display.size(); ++i) {
        const int16_t x = Wrap16(x0 + cell * static_cast<int>(i));
        const int16_t top = Wrap16(c.boxY1 + 3), bottom = Wrap16(c.boxY2 - 3);
        if (s.display[i] == kSegmentBar) {
            DrawLine(Wrap16(x + 3), top, Wrap16(x + 3), Wrap16(bottom + 1));
            DrawLine(Wrap16(x + 5), top, Wrap16(x + 5), Wrap16(bottom + 1));
        } else if (s.display[i] == kRootChar) {
            DrawLine(x, Wrap16(bottom - 5), Wrap16(x + 2), bottom);
            DrawLine(Wrap16(x + 2), bottom, Wrap16(x + 6), top);
            DrawLine(Wrap16(x + 6), top, Wrap16(x + 8), top);
        }
    }
}

void OpenCalculator(TCalculatorPopup& c) {
    TPopupWindow& p = c.popup;
    CalculatorPopupRect(p.x1, p.y1, p.x2, p.y2);
    // Rounded up to whole text rows of 16 pixels: (159 + 15) / 16 = 10.
    p.lineCount = Wrap16((kPopupHeight + 15) / 16);
    OpenPopup(p);
    FillRectangleRgb(p.x1, p.y1, p.x2, p.y2, static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawRaisedFrame(p.x1, p.y1, p.x2, p.y2);
    DrawCaptionBox(p.x1, p.y1, p.x2, Wrap16(p.y1 + kTitleHeight), 1, GetText(381, -39));
    c.boxX1 = Wrap16(p.x1 + kMargin);
    c.boxX2 = Wrap16(p.x2 - kMargin);
    c.boxY1 = Wrap16(p.y1 + kTitleHeight + 3);
    c.boxY2 = Wrap16(c.boxY1 + 15);
    DrawSunkenFrame(c.boxX1, c.boxY1, c.boxX2, c.boxY2);
    for (int16_t b = 1; b <= kCalcOk; ++b) {
        // The rectangle is stored before the key is drawn, as DrawKey reads it from the array, and
        // so does the click test later.
        c.buttons[b] = CalculatorButtonRect(b);
        DrawKey(c, b, false);
    }
}

// The next key as the calculator reads it, unchanged in case ("s" and "S" differ): a character,
// or an extended key mapped as the tracking step maps it; 255 when none waits.
uint8_t ReadCalculatorKey() {
    if (!KeyPressed()) return kNoKey;
    const uint8_t k = ReadKey();
    if (k != 0) return k;
    // A 0 announces an extended key whose scan code follows. It is read only when another key is
    // waiting; otherwise 0 stands in and ends as kNoKey.
    const uint8_t s = Win.KeyCount > 0 ? ReadKey() : 0;
    if (const int letter = host::LetterOfScanCode(s); letter >= 0)
        return static_cast<uint8_t>(193 + letter);
    // The scan codes 120 to 128 become 177 to 185; of these CalculatorButtonOfKey uses 177, the
    // reciprocal.
    if (s >= 120 && s <= 128) return static_cast<uint8_t>(177 + (s - 120));
    if (s == KeyF1) return 59;
    return kNoKey;
}

} // namespace

void CalculatorPopupRect(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    // The limit at 0 keeps the title and the left keys visible when the screen is smaller than the
    // popup; the surplus then runs off to the right and below.
    x1 = Wrap16(std::max(0, cx - kPopupWidth / 2));
    y1 = Wrap16(std::max(0, cy - kPopupHeight / 2));
    x2 = Wrap16(x1 + kPopupWidth - 1);
    y2 = Wrap16(y1 + kPopupHeight - 1);
}

// Looks the button up in the layout and builds its rectangle from the centred popup: button 6, in
// row 1 and column 2, starts 56 pixels right of and 56 below the display box's corner. The first
// four columns have narrow keys. A number not in the layout gives a default rectangle.
TButtonRect CalculatorButtonRect(int16_t button) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CalculatorPopupRect(x1, y1, x2, y2);
    const int16_t left = Wrap16(x1 + kMargin), top = Wrap16(y1 + kTitleHeight + 3);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 9; ++col) {
            if (kLayout[row][col] != button) continue;
            const int16_t bx = Wrap16(left + kColumnOffsets[col]);
            const int16_t by = Wrap16(top + kRowOffsets[row]);
            return TButtonRect{1, bx, by, Wrap16(bx + (col < 4 ? 26 : 56)), Wrap16(by + 22)};
        }
    return TButtonRect{};
}

// The result stays empty after Esc, and also after OK when the tape does not end in a number.
void RunCalculator(ShortString<20>& result) {
    result = ShortString<20>();
    const uint8_t savedCursor = Cursor.CursorKind;
    TCalculatorState state;
    ResetCalculator(state);
    TCalculatorPopup c;
    OpenCalculator(c);
    DrawTape(c, state);
    Cursor.CursorKind = 4;
    // The click that opened the calculator must be over before the loop looks for clicks on its
    // keys.
    WaitMouseRelease();
    int16_t button = 0;
    while (button != kCalcOk && button != kCalcEsc) {
        WaitForInput(kInputWaitLimitMs);
        PumpAndUpdateButtons();
        const uint8_t key = ReadCalculatorKey();
        // Cleared each turn, so that a button is not carried out again when no new input has come.
        button = 0;
        if (key != kNoKey) {
            button = CalculatorButtonOfKey(key);
        } else {
            TrackMouseStep();
            const uint8_t pressed = GetMouseButtons();
            if (pressed == 4) {
                button = kCalcEsc;
            } else if (pressed == 2) {
                for (int16_t b = 1; b <= kCalcOk && button == 0; ++b)
                    if (MouseInButton(c.buttons[b])) button = b;
                // The key is shown pressed for as long as the mouse button is held, and its action
                // follows after the release.
                if (button != 0) DrawKey(c, button, true);
                WaitMouseRelease();
                if (button != 0) DrawKey(c, button, false);
            } else if (Track.KeyCode != kNoKey) {
                // A key that the tracking step took first (upper-cased).
                button = CalculatorButtonOfKey(Track.KeyCode);
            }
        }
        // OK and Esc skip the processing and end the loop through its condition; 0 means that
        // nothing was hit.
        if (button == 0 || button == kCalcOk || button == kCalcEsc) continue;
        PressCalculatorButton(state, button);
        // The cursor is taken off the screen before the tape is drawn over the place where it may
        // stand.
        HideMouseCursor();
        DrawTape(c, state);
    }
    // The answering click must not reach the field as well.
    WaitMouseRelease();
    float value = 0;
    // What counts is the number at the end of the tape, not the accumulator: OK after "5 + 3"
    // without equals hands back 3.000000.
    if (button == kCalcOk && CalculatorNumber(state, value)) {
        const std::string text = Shown(value);
        result = ShortString<20>(std::string_view(text).substr(0, 20));
    }
    HideMouseCursor();
    ClosePopup(c.popup);
    Cursor.CursorKind = savedCursor;
}

} // namespace vumo
