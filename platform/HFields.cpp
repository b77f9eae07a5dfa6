/*
 * Edits numbers, characters and yes/no answers in screen cells and turns numbers, times and bits
 * into text. The numeric editors describe their field in a TNumberField and share the loop of
 * EditNumber, while the character and choice editors loop over PollFieldInput. They all report
 * through endCode how the field was left, and redraw or clear it before they return. Number text
 * goes through FixedTo for the most part, which works out the digits as a scaled integer and turns
 * to snprintf where that is impossible. The work timer keeps its start in Fields, so
 * StartWorkTimer has to run before WorkTimeText gives a useful time.
 */
#include "platform/HFields.h"

#include <vector>

#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace vumo {

TFieldsState Fields;
VUMO_STATE(Fields, Command);

namespace {

// The index is the exponent. 10^19 is the largest power of ten that 64 bits hold, so the table
// serves both for scaling and for counting up to 20 digits.
constexpr uint64_t kPowersOfTen[20] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull,
                                       10000000000000000ull,
                                       100000000000000000ull,
                                       1000000000000000000ull,
                                       10000000000000000000ull};

// x times 10^decimals rounded to an integer, halves to even, computed exactly from the binary
// value as the C library's printf does; false where the result would not fit (the caller then
// asks printf). |x| is taken; the sign is the caller's.
bool ScaledMagnitude(double x, int decimals, uint64_t& result) {
    // Takes the double apart so that |x| = mantissa * 2^exponent with an integer mantissa.
    // Infinity and NaN would come out as ordinary numbers, so the caller must have excluded them.
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    // The exponent of subnormal numbers, which lack the implicit leading bit. Normal ones get that
    // bit added: 1.0 has the biased exponent 1023 and becomes 2^52 * 2^-52.
    int exponent = -1074;
    if (biased != 0) mantissa |= uint64_t{1} << 52, exponent = biased - 1075;
    // Zero must leave here: it would count 64 trailing zeros, and a shift by 64 is undefined.
    if (mantissa == 0) {
        result = 0;
        return true;
    }
    // Trailing zero bits say nothing: a value that came from a float keeps 24 bits at most.
    const int zeros = std::countr_zero(mantissa);
    // A small mantissa keeps more products within 64 bits. 2.5 becomes 5 * 2^-1.
    mantissa >>= zeros, exponent += zeros;
    const uint64_t unit = kPowersOfTen[decimals];
    if (exponent >= 0) {
        // A whole number needs no rounding, but it must stay below 2^63 before scaling, and the
        // scaled product must fit 64 bits.
        if (exponent > 63 || (mantissa >> (63 - exponent)) != 0) return false;
        return !__builtin_mul_overflow(mantissa << exponent, unit, &result);
    }
    const int shift = -exponent;
    uint64_t p = 0;
    // The shift is at least 1 here, so the opposite shift by 64 - shift stays in its defined
    // range.
    if (shift < 64 && !__builtin_mul_overflow(mantissa, unit, &p)) {
        // The bits shifted out decide the rounding: above a half up, a half to even.
        const uint64_t q = p >> shift, rest = p << (64 - shift), half = uint64_t{1} << 63;
        // 0.125 with 2 decimals is 1 * 2^-3: p = 100, q = 12 and the rest is exactly a half. As 12
        // is even it stays, giving 0.12; 0.375 gives 37 and a half and goes up to 38.
        result = q + (rest > half || (rest == half && (q & 1)));
        return true;
    }
    // The product stays below 2^53 * 10^17 < 2^110; a shift beyond that leaves less than a
    // half, so the value rounds to zero.
    using U128 = unsigned __int128;
    // Reached when the product overflows 64 bits, as for 0.1 with 17 decimals, or when the value
    // is so small that the shift is 64 or more.
    const U128 product = static_cast<U128>(mantissa) * unit;
    if (shift > 110) {
        result = 0;
        return true;
    }
    // The same rounding as above, with the shifted-out bits moved to the top of 128 bits.
    U128 q = product >> shift;
    const U128 rest = product << (128 - shift), half = U128{1} << 127;
    if (rest > half || (rest == half && (q & 1))) ++q;
    if (q > ~uint64_t{0}) return false;
    result = static_cast<uint64_t>(q);
    return true;
}

// The common case: a value that is a float, with few decimals. Its 24 bits times 10^4 (at most
// 14 bits more) are exact in a double, so one rounding of the product gives printf's digits.
bool ScaledFloatMagnitude(double x, int decimals, uint64_t& result) {
    static constexpr double kScales[5] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    // The round trip through float also turns NaN away, since NaN differs from itself. Infinity
    // passes this test and is stopped by the limit on p.
    if (decimals > 4 || static_cast<double>(static_cast<float>(x)) != x) return false;
    const double p = std::fabs(x) * kScales[decimals];
    // Written as a negation so that a value that compares false with everything is refused too.
    if (!(p < 2251799813685248.0)) return false; // 2^51
    result = static_cast<uint64_t>(RoundHalfEven(p));
    return true;
}

} // namespace

// The limit of 17 decimals protects the table index and the 2^110 bound in ScaledMagnitude. The
// sign is lost: -1.25 with 2 decimals gives 125. After false, scaled may have been overwritten and
// must not be used.
bool FixedScaled(double x, int decimals, uint64_t& scaled) {
    return decimals >= 0 && decimals <= 17 &&
           (ScaledFloatMagnitude(x, decimals, scaled) ||
            (std::isfinite(x) && ScaledMagnitude(x, decimals, scaled)));
}

size_t FixedScaledLength(uint64_t scaled, int decimals, bool negative) {
    size_t digits = 1;
    while (digits < 20 && scaled >= kPowersOfTen[digits]) ++digits;
    // At least one digit stands before the point: 5 with 3 decimals counts as four digits, plus
    // the point five characters, for 0.005.
    digits = std::max(digits, static_cast<size_t>(decimals) + 1);
    return (negative ? 1 : 0) + digits + (decimals > 0 ? 1 : 0);
}

// Returns the length. The direct path writes no terminating zero, so callers must go by that
// length, and out needs room for kFixedTextCapacity characters.
size_t FixedTo(char* out, int width, int decimals, double x) {
    uint64_t scaled = 0;
    if (width >= 0 && width <= 64 && FixedScaled(x, decimals, scaled)) {
        // Written in place, back to front: the text is at most 22 characters (sign, 20 digits,
        // point) and the field at most 64.
        const bool negative = std::signbit(x);
        // The length is needed first because the digits are written backwards from the end of the
        // field. A text longer than width is not cut. The sign comes from x and not from the
        // digits, so -0.001 with 2 decimals reads -0.00, as with printf.
        const size_t length = FixedScaledLength(scaled, decimals, negative);
        const size_t pad = static_cast<size_t>(width) > length ? width - length : 0;
        for (size_t i = 0; i < pad; ++i) out[i] = ' ';
        WriteFixedScaled(out + pad + length, scaled, decimals, negative);
        return pad + length;
    }
    // snprintf returns the length the full text would have had, hence the limit to what the buffer
    // really holds.
    const int n = std::snprintf(out, kFixedTextCapacity, "%*.*f", width, decimals, x);
    return n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), kFixedTextCapacity - 1);
}

std::string Fixed(int width, int decimals, double x) {
    char buf[kFixedTextCapacity];
    return std::string(buf, FixedTo(buf, width, decimals, x));
}

void DrawFieldNormal(int16_t column, int16_t row, const Str255& text) {
    WriteCellText(column, row, text, 261, 274);
}

namespace {

Str255 Cut(const Str255& text, int n) {
    Str255 r = text;
    if (r.Length() > n) r.SetLength(n);
    return r;
}

// The two colours of DrawFieldNormal, swapped.
void DrawFieldHighlighted(int16_t column, int16_t row, const Str255& text) {
    WriteCellText(column, row, text, 274, 261);
}

// The shared loop of the numeric editors. Values travel as double so that one loop serves the
// float and the integer fields; the text, the parse and the limits are the field's own.
struct TNumberField {
    int16_t column, row, width;
    // The user edits what text produces, so parse must be able to read it. It reports a bad entry
    // through its second argument, where 0 means success.
    std::function<Str255(double)> text;
    std::function<double(std::string_view, int16_t&)> parse;
    bool clampAtOnce = false;   // an out-of-range entry becomes the nearest limit
    bool rangeOnAccept = false; // the range is tested only when the field is left with Enter
    TColourCode editBackground = 274, editText = 261;
};

// Repeats the field until its entry is accepted or Esc ends it. Requires minimum <= maximum, as
// clamp does.
void EditNumber(const TNumberField& f, double& value, double maximum, double minimum,
                uint8_t& endCode) {
    endCode = EndGoOn;
    const double old = value;
    int16_t error = 0;
    do {
        // Also prepares the next round: with a maximum of 100 an entry of 250 is refused with a
        // beep and the field reopens showing 100. After text that cannot be parsed, the earlier
        // value is shown again.
        value = std::clamp(value, minimum, maximum);
        Str255 text = Cut(f.text(value), 10);
        const Str255 before = text;
        EditTextField(f.column, f.row, f.width, 2, text, f.editBackground, f.editText, endCode);
        error = 0;
        if (!(text == before)) { // an untouched field keeps its value exactly
            const double parsed = f.parse(text.view(), error);
            // A changed text that parses is taken over even when the field was left with Esc. A
            // caller that wants the old value back then must restore it, as EditShortInPrompt
            // does.
            if (error == 0) value = parsed;
        }
        if (endCode == EndCancel && error != 0) {
            // Esc always leaves a field, also one holding text that is not a number.
            value = old;
            error = 0;
        }
        // Normally every way out but Esc is tested; with rangeOnAccept only Enter is.
        const bool test = f.rangeOnAccept ? endCode == EndAccept : endCode != EndCancel;
        if (error == 0 && test && (value > maximum || value < minimum)) {
            // With clampAtOnce the error stays 0: the beep sounds, the loop ends and the clamp
            // below supplies the nearest limit.
            if (!f.clampAtOnce) error = -1;
            BeepBySoundMode();
        }
    } while (error != 0);
    // Covers the exits that skipped the range test; these are limited without a beep.
    value = std::clamp(value, minimum, maximum);
}

Str255 IntRight(int32_t v, int width) {
    return Str255(Fixed(width, 0, static_cast<double>(v)));
}

void NumberFieldFloat(float& value, int16_t column, int16_t row, float maximum, float minimum,
                      int16_t width, uint8_t decimals, bool clampAtOnce, uint8_t& endCode) {
    // The limits are brought to the precision the field shows. A maximum of 9.9996 would appear as
    // 10.000 with 3 decimals, and typing just that would be refused.
    RoundToDecimals(maximum, decimals);
    RoundToDecimals(minimum, decimals);
    TNumberField f{column, row, width,
                   [=](double v) {
                       return FormatFloat(static_cast<uint8_t>(width), decimals,
                                          static_cast<float>(v));
                   },
                   [](std::string_view t, int16_t& e) {
                       return static_cast<double>(EvaluateExpression(t, e));
                   }};
    f.clampAtOnce = clampAtOnce;
    double v = value;
    EditNumber(f, v, maximum, minimum, endCode);
    value = static_cast<float>(v);
    // Shows the value that was kept, which can differ from the text last typed, and removes the
    // highlight.
    DrawFieldNormal(column, row, Cut(f.text(v), 10));
}

// The cast to 32 bits in text is sound because EditNumber clamps to the integer limits before it
// asks for the text.
TNumberField IntegerField(int16_t column, int16_t row, int16_t width) {
    return TNumberField{
        column, row, width, [=](double v) { return IntRight(static_cast<int32_t>(v), width); },
        [](std::string_view t, int16_t& e) { return static_cast<double>(ValInt(t, e)); }};
}

// Any combination containing button 4 cancels, button 1 alone acts as F2, and the rest accepts.
// Called with at least one button down.
uint8_t MouseEndCode(uint8_t buttons) {
    return buttons >= 4 ? EndCancel : buttons == 1 ? EndF2 : EndAccept;
}

// Changes a to z alone; umlauts and other characters come back as they are.
uint8_t UpperChar(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

} // namespace

// One step of an input loop. It returns 0 both when nothing happened and when endCode was set, so
// the caller has to look at endCode as well. Mouse buttons come before keys.
uint8_t PollFieldInput(uint8_t& endCode, bool tabIsKey) {
    PumpAndUpdateButtons();
    // A nonzero screen state ends the field as if by Esc, before any input is looked at.
    if (ScreenFrame.ScreenState != 0) {
        endCode = EndCancel;
        return 0;
    }
    const uint8_t b = GetMouseButtons();
    if (b != 0) {
        endCode = MouseEndCode(b);
        return 0;
    }
    if (!KeyPressed()) {
        // Sleeps while there is nothing to do, but for a limited time, so the caller's loop
        // neither spins nor hangs.
        WaitForInput(kInputWaitLimitMs);
        return 0;
    }
    const uint8_t k = ReadKey();
    switch (k) {
    // A 0 announces a key without a character; its second part is read by ReadNavigationKey, which
    // sets endCode.
    case 0:
        ReadNavigationKey(endCode);
        return 0;
    case 9:
        if (tabIsKey) return k;
        endCode = EndDown;
        return 0;
    case 13:
        endCode = EndAccept;
        return 0;
    case 27:
        endCode = EndCancel;
        return 0;
    default:
        return k;
    }
}

// ---- Numeric fields --------------------------------------------------------------------------

void EditFloatField(float& value, int16_t column, int16_t row, float maximum, float minimum,
                    uint8_t decimals, uint8_t& endCode) {
    // An entry out of range beeps and reopens the field; EditFloatFieldClamp takes the nearest
    // limit instead.
    NumberFieldFloat(value, column, row, maximum, minimum, 8, decimals, false, endCode);
}

void EditFloatField3(float& value, int16_t column, int16_t row, float maximum, float minimum,
                     uint8_t& endCode) {
    NumberFieldFloat(value, column, row, maximum, minimum, 8, 3, false, endCode);
}

void EditFloatFieldWidth(float& value, int16_t column, int16_t row, float maximum, float minimum,
                         int16_t width, uint8_t decimals, uint8_t& endCode) {
    // FormatFloat gives up decimals for long numbers at width 8 alone. At other widths a long text
    // is simply cut to ten characters by the editor.
    NumberFieldFloat(value, column, row, maximum, minimum, width, decimals, false, endCode);
}

void EditFloatFieldClamp(float& value, int16_t column, int16_t row, float maximum, float minimum,
                         uint8_t decimals, uint8_t& endCode) {
    NumberFieldFloat(value, column, row, maximum, minimum, 8, decimals, true, endCode);
}

void EditIntField(int32_t& value, int32_t maximum, int32_t minimum, int16_t column, int16_t row,
                  uint8_t& endCode) {
    const TNumberField f = IntegerField(column, row, 8);
    // A double holds every 32-bit integer exactly, so the way there and back changes nothing.
    double v = value;
    EditNumber(f, v, maximum, minimum, endCode);
    value = static_cast<int32_t>(v);
    DrawFieldNormal(column, row, Cut(f.text(v), 10));
}

void EditShortField(int16_t& value, int16_t maximum, int16_t minimum, int16_t width, int16_t column,
                    int16_t row, uint8_t& endCode) {
    // The entry is tested in 32 bits, so that 70000 is out of range rather than 4464.
    const TNumberField f = IntegerField(column, row, width);
    double v = value;
    EditNumber(f, v, maximum, minimum, endCode);
    value = static_cast<int16_t>(v);
    DrawFieldNormal(column, row, Cut(f.text(v), 10));
}

void EditShortInPrompt(const Str255& prompt, int16_t& value, int16_t maximum, int16_t minimum,
                       uint8_t& endCode) {
    ShowPrompt(prompt);
    // The click or keys that called up the prompt must not end the field at once.
    WaitMouseRelease();
    ClearKeyBuffer();
    const int16_t old = value;
    TNumberField f = IntegerField(Wrap16(CommandBar.PromptColumn), 2, 8);
    // Leaving by other keys than Enter raises no complaint; the value is then limited quietly.
    f.rangeOnAccept = true;
    f.editBackground = 261;
    f.editText = 274;
    double v = value;
    EditNumber(f, v, maximum, minimum, endCode);
    value = static_cast<int16_t>(v);
    DrawCommandBar();
    // EditNumber may hand back a changed or clamped value after Esc, so the original is restored
    // here.
    if (endCode == EndCancel) value = old;
}

// ---- Character and choice fields -------------------------------------------------------------

void EditCharField(char& value, const Str255& allowed, int16_t column, int16_t row,
                   uint8_t& endCode) {
    HideMouseCursor();
    DrawFieldHighlighted(column, row, Str255(std::string(1, value)));
    WaitMouseRelease();
    ClearKeyBuffer();
    endCode = EndGoOn;
    while (endCode == EndGoOn) {
        const uint8_t k = PollFieldInput(endCode);
        if (k == 0) continue;
        const std::string_view a = allowed.view();
        // The key is tried as typed and then as a capital: with "JN" allowed, j gives J. The first
        // match ends the field, and other keys are ignored.
        for (const uint8_t c : {k, UpperChar(k)})
            if (a.find(static_cast<char>(c)) != std::string_view::npos) {
                value = static_cast<char>(c);
                endCode = EndAccept;
                break;
            }
    }
    DrawFieldNormal(column, row, Str255(std::string(1, value)));
}

namespace {

// Also corrects the answer: one that is neither blank nor among the options becomes 0 and shows as
// empty.
Str255 ChoiceText(char& answer, const TChoiceOption (&options)[6]) {
    if (answer == ' ') return Str255(" ");
    for (const auto& o : options)
        if (o.answer == answer) return Cut(o.text, 20);
    answer = 0;
    return Str255();
}

} // namespace

void EditYesNoField(char& answer, const TChoiceOption (&options)[6], int16_t column, int16_t row,
                    uint8_t& endCode) {
    HideMouseCursor();
    DrawFieldHighlighted(column, row, ChoiceText(answer, options));
    WaitMouseRelease();
    endCode = EndGoOn;
    // Unlike in EditCharField a matching key just changes the answer; the field stays open until
    // Enter, Esc, a navigation key or the mouse ends it.
    while (endCode == EndGoOn) {
        uint8_t k = PollFieldInput(endCode);
        if (k == 0) continue;
        k = UpperChar(k);
        // O counts as yes and is stored as J, so options need no entry of their own for it.
        if (k == 'O') k = 'J';
        bool match = k == ' ';
        // k is not 0 here, so entries whose answer is 0 can never match. Keys arrive as capitals,
        // so the options must hold capitals too.
        for (const auto& o : options) match = match || static_cast<uint8_t>(o.answer) == k;
        if (!match) continue;
        answer = static_cast<char>(k);
        DrawFieldHighlighted(column, row, ChoiceText(answer, options));
    }
    DrawFieldNormal(column, row, ChoiceText(answer, options));
}

void YesNoOptions(TChoiceOption (&options)[6]) {
    // All six entries are reset first, so that none from an earlier use still matches.
    for (auto& o : options) o = TChoiceOption{};
    options[0] = {'J', YesNoText('J')};
    options[1] = {'N', YesNoText('N')};
}

void ChooseYesNo(int16_t x, int16_t y, const Str255& title, char& answer) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = y;
    menu.title = title;
    menu.texts[0] = GetText(100, 5);
    menu.keys[0] = "OK";
    menu.texts[1] = GetText(101, 5);
    menu.keys[1] = "Abbruch";
    ShowIconMenu(menu);
    // Any other result, such as a closed menu, leaves the answer alone.
    if (menu.result == 1)
        answer = 'J';
    else if (menu.result == 2)
        answer = 'N';
}

// Called after a field has ended. The page keys set the answer and leave endCode for the caller,
// while F2 asks through a menu and sets EndGoOn so that the field continues.
void ToggleYesNo(char& answer, uint8_t& endCode, int16_t x, int16_t row) {
    if (endCode == EndPgDn)
        answer = 'N';
    else if (endCode == EndPgUp)
        answer = 'J';
    else if (endCode == EndF2) {
        // The row becomes pixels just below the field: row 4 gives 16 * 5 + 2 = 82.
        ChooseYesNo(x, Wrap16(16 * (row + 1) + 2), Str255(), answer);
        endCode = EndGoOn;
    }
}

Str255 YesNoText(char answer) {
    // Whatever is not J, O or Y reads as no, blank and 0 included.
    const bool yes = answer == 'J' || answer == 'O' || answer == 'Y';
    return Str255("   ") + GetText(yes ? 100 : 101, 5).view();
}

float YesCharToFloat(char answer) {
    return answer == 'J' || answer == 'O' || answer == 'Y' ? 1.0f : 0.0f;
}

// ---- Numbers as text -------------------------------------------------------------------------

Str255 FormatFloat(uint8_t width, uint8_t decimals, float x) {
    if (decimals < width) {
        std::string t = Fixed(width, decimals, x);
        // A number wider than a field of 8 loses decimals (rounded), never leading digits; one
        // that is too wide without decimals is shown whole.
        for (int d = decimals - 1; width == 8 && t.size() > width && d >= 0; --d) {
            // Each try starts from x again, so nothing is rounded twice. 123456.789 with 3
            // decimals takes 10 characters, with 2 it takes 9, and with 1 it becomes 123456.8 and
            // fits.
            const std::string shorter = Fixed(width, d, x);
            if (shorter.size() < t.size()) t = shorter;
        }
        return Str255(t);
    }
    // When decimals is not below width, width is no field width any more: the number is padded to
    // 10 and the blanks are removed again. With 3 decimals 2.500 becomes 2.5 and 2.000 becomes 2.
    std::string t = Fixed(10, decimals, x);
    if (decimals == 3 && decimals > width) {
        // Trailing zeros of the decimals go, and the point with them; digits before the point
        // stay whatever the length of the text.
        const size_t point = t.find('.');
        if (point != std::string::npos) {
            while (t.size() > point + 1 && t.back() == '0') t.pop_back();
            if (t.size() == point + 1) t.pop_back();
        }
    }
    return TrimLeadingBlanks(t);
}

std::string FormatFixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string FormatTrimmed(double value, int decimals) {
    std::string s = FormatFixed(value, decimals);
    // Zeros are removed only behind a point, so 100 without decimals stays 100.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value can round to nothing: -0.001 with 2 decimals goes from -0.00 to -0
    // and then to 0.
    if (s == "-0") s = "0";
    return s;
}

ShortString<20> IntToStr16(int16_t value, int16_t width) {
    // A negative width counts as 0 and so pads nothing.
    return ShortString<20>(Fixed(width > 0 ? width : 0, 0, value));
}

ShortString<10> IntToStr32(int32_t value, int16_t width) {
    return ShortString<10>(
        Fixed(width > 0 ? width : 0, 0, value)); // cut to the first 10 characters
}

Str255 IntToStrZeroPad(int32_t value, int16_t width) {
    Str255 t = IntToStr32(value, width);
    // Characters count from 1. The value 7 at width 3 goes from two blanks and 7 to 007; meant for
    // values that are not negative.
    for (int i = 1; i <= std::min<int>(width, t.Length()); ++i)
        if (t[i] == ' ') t[i] = '0';
    return t;
}

Str255 SecondsToHms(int32_t seconds) {
    auto two = [](int32_t v) {
        std::string s = std::to_string(v);
        return s.size() == 1 ? "0" + s : s;
    };
    // 3725 seconds give 01:02:05. Hours do not wrap at 24, so 90000 gives 25:00:00.
    const int32_t rest = seconds % 3600;
    return Str255(two(seconds / 3600) + ":" + two(rest / 60) + ":" + two(rest % 60));
}

Str255 ByteToBinText(uint8_t value) {
    std::string s = "(";
    for (int bit = 7; bit >= 0; --bit) s += (value >> bit) & 1 ? '1' : '0';
    return Str255(s + ")B");
}

Str255 NibbleToBinText(uint8_t value) {
    // A value that needs more than four bits is shown as 0000, not by its low bits.
    if (value > 15) value = 0;
    std::string s;
    for (int bit = 3; bit >= 0; --bit) s += (value >> bit) & 1 ? '1' : '0';
    return Str255(s);
}

Str255 DateTimeText() {
    return FormatDate() + FormatTime().view();
}

void RoundToDecimals(float& value, int16_t decimals) {
    // Decimals outside 1 to 5 round to a whole number. 2.34567 with 2 decimals is scaled to
    // 234.567, rounded to 235 and divided back to 2.35.
    const double scale = decimals >= 1 && decimals <= 5 ? std::pow(10.0, decimals) : 1.0;
    value = static_cast<float>(static_cast<double>(RoundEven(static_cast<double>(value) * scale)) /
                               scale);
}

// ---- Work timer ------------------------------------------------------------------------------

void StartWorkTimer() {
    // Stores the time of day without a date, which limits what WorkTimeText can measure to less
    // than 24 hours.
    uint16_t h = 0, m = 0, s = 0, hs = 0;
    GetTime(h, m, s, hs);
    Fields.WorkStartHour = Wrap16(h);
    Fields.WorkStartMinute = Wrap16(m);
    Fields.WorkStartSecond = Wrap16(s);
    Fields.WorkStartHundredths = Wrap16(hs);
}

Str255 WorkTimeText() {
    uint16_t h = 0, m = 0, s = 0, hs = 0;
    GetTime(h, m, s, hs);
    int hours = h - Fields.WorkStartHour, minutes = m - Fields.WorkStartMinute,
        seconds = s - Fields.WorkStartSecond, hundredths = hs - Fields.WorkStartHundredths;
    // Borrows run from the smallest unit up, since each can make the next one negative. From
    // 23:59:50 to 00:01:05 the seconds go from -45 to 15, the minutes from -59 to 1 and the hours
    // from -24 to 0.
    if (hundredths < 0) hundredths += 100, --seconds;
    if (seconds < 0) seconds += 60, --minutes;
    if (minutes < 0) minutes += 60, --hours;
    if (hours < 0) hours += 24;
    std::string t = "ArbZeit = ";
    if (hours > 0) t += Fixed(2, 0, hours) + ":";
    t += Fixed(2, 0, minutes) + ":" + Fixed(2, 0, seconds) + ":" + Fixed(2, 0, hundredths);
    return Str255(t);
}

void ShowWorkTime() {
    WriteCellText(1, 1, WorkTimeText(), 260, 274);
}

bool IsSteepRetract(const TVectorRecord& current, const TVectorRecord& previous) {
    const float dz = current.Z - previous.Z;
    // Heights within 0.001 of each other count as level, and a move ending at or below 0.001 is
    // never a retract.
    if (std::fabs(dz) <= 0.001f || current.Z <= 0.001f) return false;
    const float dx = current.X - previous.X, dy = current.Y - previous.Y;
    // The rise must exceed five times the horizontal distance: 10 up over 1.5 across passes (7.5),
    // over 3 across it does not (15). A downward move fails because dz is negative.
    return dz > std::sqrt(dx * dx + dy * dy) / 0.2f;
}

} // namespace vumo
