// The pocket calculator that number fields open with Alt+R: a popup with a one-line paper tape
// and 36 buttons that computes left to right with one pending operation, squares, roots,
// reciprocals, trigonometric functions in degrees or radians, pi and one memory. The shown
// number comes back as text when the user confirms.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>

namespace vumo {

// The tape's width in characters.
constexpr int kCalculatorTapeWidth = 46;

// Button numbers: digits 1-9, "0" 10, "." 11, sign change 12, + - * : 13-16, x² 17, root 18,
// 1/X 19, = 20, sin cos tan 21-23, degree/radian 24, asin acos atan 25-27, pi 28, STO 29, RCL 30,
// the blank buttons 31-33, Clr 34, Esc 35, OK 36; kCalcDelete deletes the last number character
// (a key only).
enum TCalculatorButton : int16_t {
    kCalcZero = 10,
    kCalcPoint = 11,
    kCalcSign = 12,
    kCalcAdd = 13,
    kCalcSubtract = 14,
    kCalcMultiply = 15,
    kCalcDivide = 16,
    kCalcSquare = 17,
    kCalcRoot = 18,
    kCalcReciprocal = 19,
    kCalcEquals = 20,
    kCalcSin = 21,
    kCalcCos = 22,
    kCalcTan = 23,
    kCalcDegrees = 24,
    kCalcAsin = 25,
    kCalcAcos = 26,
    kCalcAtan = 27,
    kCalcPi = 28,
    kCalcStore = 29,
    kCalcRecall = 30,
    kCalcBlank = 31, // 31 .. 33
    kCalcClear = 34,
    kCalcEsc = 35,
    kCalcOk = 36,
    kCalcDelete = 100,
};

struct TCalculatorState {
    std::string display;      // the tape line in the DOS code page, always 46 characters
    float accumulator = 0;    // left operand of the pending operation
    int16_t pending = 0;      // 13 .. 16 an operation, else the code of the last function or 0
    float memory = 0;         // STO
    float lastResult = 0;     // of the last function
    uint8_t degrees = 1;      // 1 degrees, 0 radians
    uint8_t newNumber = 0;    // the next digit clears the line first
    uint8_t afterResult = 0;  // the next digit starts a new tape segment
    uint8_t pointSeen = 0;    // the current number has its decimal point
    uint8_t firstOperand = 0; // the next operation takes the number as the accumulator
};

// "Clr" and the start: the tape's opening line, the numbers 0; the angle mode is kept.
void ResetCalculator(TCalculatorState& state);
// One button (or key) on the state; OK, Esc and the unused numbers change nothing.
void PressCalculatorButton(TCalculatorState& state, int16_t button);
// The current number: the run of number characters at the tape's right end. False when there
// is none or it does not read as a number (value 0).
bool CalculatorNumber(const TCalculatorState& state, float& value);
// The calculator's number format: up to 9999999.999 in a field of 8 with decimals by size,
// larger magnitudes in exponent form, 16 wide.
std::string FormatCalculatorNumber(float value);
// The button of a key code as the calculator reads it (Alt + letter 193 + letter index,
// Alt + digit 176 .. 185, F1 59), 0 for none.
int16_t CalculatorButtonOfKey(uint8_t code);

// Where the calculator stands on the current screen: the popup and the button of that number.
void CalculatorPopupRect(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
TButtonRect CalculatorButtonRect(int16_t button);

// Runs the popup until OK or Esc; the result as text of up to 20 characters: the shown number
// in the number format after OK, empty after Esc or when the number is not valid.
void RunCalculator(ShortString<20>& result);

} // namespace vumo
