// The program's arithmetic rules in one place: round(x) rounds halves to the even neighbour,
// trunc(x) and integer division cut towards zero, and the 6-byte real format of older files.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vumo {

// The nearest whole number, halves to the even neighbour, as a double: what nearbyint gives in
// the default rounding mode (which the program never changes), without the library call that
// saves and restores the floating-point state. Adding and taking away 1.5 * 2^52 leaves no
// fraction bits below 2^51; a zero keeps the sign of x.
inline double RoundHalfEven(double x) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    if (!(std::fabs(x) < 2251799813685248.0))     // 2^51 and beyond, NaN and infinity
        return std::nearbyint(x);
    return std::copysign((x + kShift) - kShift, x);
}

// Nearest integer, halves to the even neighbour (round(2.5) = 2, round(3.5) = 4, round(-2.5) = -2).
inline int64_t RoundEven(double x) {
    return static_cast<int64_t>(RoundHalfEven(x));
}
inline int32_t Round32(double x) {
    return static_cast<int32_t>(RoundEven(x));
}
inline int16_t Round16(double x) {
    return static_cast<int16_t>(RoundEven(x));
}
// The nearest whole number (halves to even) within -limit .. limit; what is no number at all
// counts as 0.
inline int32_t RoundedWithin(double v, int32_t limit) {
    if (!std::isfinite(v)) return 0;
    const double l = limit;
    return static_cast<int32_t>(RoundEven(v < -l ? -l : v > l ? l : v));
}

// ---- Narrowing to 16 bits -------------------------------------------------------------------
// Wrap16 keeps the low 16 bits, as the widgets' screen arithmetic (whose values fit) always did;
// Clamp16 holds the value to the int16 range, for view coordinates that may lie far off screen.
inline int16_t Wrap16(int64_t v) {
    return static_cast<int16_t>(v);
}
inline int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// ---- Values from files -----------------------------------------------------------------------
// The one check that a number read from a file, or computed from one, passes before it becomes
// an integer: converting a NaN, an infinity or a value beyond the target type is undefined.
// Rounds x (halves to even) into out when the result fits T; false leaves out as it was.
template <class T> bool RoundChecked(double x, T& out) {
    static_assert(std::numeric_limits<T>::is_integer);
    const double r = RoundHalfEven(x);
    // max + 1 is a power of two and exact as a double, where max itself may not be.
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
          r < static_cast<double>(std::numeric_limits<T>::max()) + 1.0))
        return false;
    out = static_cast<T>(r);
    return true;
}
// True when x rounds to a value that T holds.
template <class T> bool RoundsInto(double x) {
    T out{};
    return RoundChecked(x, out);
}
// Rounds and holds the result to T's range; NaN gives nan.
template <class T> T RoundClamped(double x, T nan = 0) {
    T out = nan;
    if (RoundChecked(x, out) || x != x) return out;
    return x < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// Towards zero.
inline int64_t Trunc(double x) {
    return static_cast<int64_t>(x);
}
// Integer division and remainder towards zero (as C++ does; named for the places that rely on it).
inline int32_t IntDiv(int32_t a, int32_t b) {
    return a / b;
}
inline int32_t IntMod(int32_t a, int32_t b) {
    return a % b;
}
// The fractional part, with the sign of x.
inline double Frac(double x) {
    return x - std::trunc(x);
}

// The 6-byte real: byte 0 the biased exponent (0 means the value 0), bytes 1..5 the mantissa
// with the sign in the top bit of byte 5. Value = (-1)^s * 1.m * 2^(e - 129).
double Real48ToDouble(const uint8_t bytes[6]);
// Rounds to the nearest representable value; values beyond the range become the largest one,
// values too small become 0.
void DoubleToReal48(double value, uint8_t bytes[6]);

} // namespace vumo
