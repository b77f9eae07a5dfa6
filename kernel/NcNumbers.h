// The number formats of the NC words: a value written as the controller of a dialect reads it
// (whole micrometres, a point kept or added, zeros cut to a field, inches). The NC writer and the
// DIN/ISO driver of the machine control write their numbers with them.
#pragma once

#include "platform/FixedDigits.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vumo {

enum NumberFormatKind {
    NfDefault,
    NfDefaultDot,
    NfDefaultDotZero,
    NfMicro,
    NfSignedMicro,
    Nf23,
    Nf25,
    Nf26,
    Nf31,
    Nf48,
    NfInch
};

// A zero is written without a sign: a depth of 0 negated into a Z word (-0.0) must not read
// "Z-0". A value that rounds to zero from below keeps its minus sign.
inline float WithoutNegativeZero(float v) {
    return v == 0.0f ? 0.0f : v;
}

// The letter and Fixed's text of x with its zeros cut as CutFixedBefore cuts them, appended to
// out; false (nothing appended) where Fixed would ask printf.
// Inline: with its numbers known at the call it is as short as the plain format allows.
inline bool AppendNcFixedWord(std::string& out, std::string_view letter, double x, int decimals,
                              int zeros, bool pointGoes) {
    char text[32];
    char* const end = text + sizeof text;
    char* start = CutFixedBefore(end, x, decimals, zeros, pointGoes);
    if (!start) return false;
    // The letter goes in front of the text, so that both are appended at once.
    if (letter.size() <= static_cast<size_t>(start - text)) {
        start -= letter.size();
        letter.copy(start, letter.size());
    } else {
        out += letter;
    }
    out.append(start, static_cast<size_t>(end - start));
    return true;
}
// The room PutNcThousandthsWord needs after its letter (Fixed's text is at most 22 characters).
constexpr size_t kNcNumberRoom = 24;

// The text of each number of thousandths (0 to 999) after the whole number: the point and the
// digits without their trailing zeros, nothing for 0.
struct TNcThousandthsText {
    char text[4];
    uint8_t length;
};
extern const std::array<TNcThousandthsText, 1000> kNcThousandths;

// RoundHalfEven of a value from 0 to 4294967295 as a whole number: the sum with 1.5 * 2^52 holds
// the whole number in its low bits (a unit in its last place is 1, and the sum rounds as
// RoundHalfEven's does), so that neither taking the shift back nor a conversion waits on it.
inline uint32_t NcRoundedUnits(double units) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(units + kShift));
}

// The letter of a word copied in front of its number: the short ones (every letter the writer
// uses) in pieces of a known size, without a call to the library's copy for two characters.
inline void CopyNcLetter(char* to, std::string_view letter) {
    const char* from = letter.data();
    switch (letter.size()) {
    case 0:
        return;
    case 1:
        to[0] = from[0];
        return;
    case 2:
        std::memcpy(to, from, 2);
        return;
    case 3:
        std::memcpy(to, from, 2);
        to[2] = from[2];
        return;
    case 4:
        std::memcpy(to, from, 4);
        return;
    default:
        letter.copy(to, letter.size());
        return;
    }
}

// The powers of ten that a uint32_t holds.
inline constexpr uint32_t kPowersOfTen32[10] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
// The number of decimal digits of v (at least one): from its bits, 1233 / 4096 being just above
// log10(2), the guess is the digits or one more, which one compare with its power settles. Its
// lowest bit set, 0 counts as 1 and no other number changes its length (the powers from 10 on
// are even).
inline int DecimalLength(uint32_t v) {
    const uint32_t odd = v | 1u;
    const int guess = static_cast<int>((std::bit_width(odd) * 1233u) >> 12);
    return guess + 1 - (odd < kPowersOfTen32[guess]);
}

// PutNcThousandthsWord for a value of more than 2^32 thousandths (Fixed's digits, as the other
// formats take them).
char* PutFarNcThousandthsWord(char* to, std::string_view letter, double x);

// AppendNcFixedWord's characters of (letter, v, 3, 3, true) for a float: the plain format, which
// most controllers take and which the writer writes millions of, with the text of the
// thousandths taken from a table. Written from to on (letter.size() + kNcNumberRoom characters
// of room); returns its end, or nullptr (nothing written) where Fixed would ask printf. Always
// inline: with its letter known at the call the letter is one store, and the call is as long as
// the rest.
[[gnu::always_inline]] inline char* PutNcThousandthsWord(char* to, std::string_view letter,
                                                         float v) {
    const double x = v;
    const double units = std::fabs(x) * 1000.0; // exact: 24 bits times 10 bits
    if (!(units <= 4294967295.0)) return PutFarNcThousandthsWord(to, letter, x);
    const uint32_t w = NcRoundedUnits(units);
    CopyNcLetter(to, letter);
    char* p = to + letter.size();
    if (std::signbit(x)) *p++ = '-';
    // The whole number ends where the thousandths begin.
    const uint32_t whole = w / 1000;
    p += DecimalLength(whole);
    DigitsBefore(p, whole);
    const TNcThousandthsText& f = kNcThousandths[w % 1000];
    std::memcpy(p, f.text, sizeof f.text); // only f.length of them count
    return p + f.length;
}
// The same word appended to out; false (nothing appended) where Fixed would ask printf.
bool AppendNcThousandthsWord(std::string& out, std::string_view letter, float v);
// The value in one of the number formats (NfDefault, NfMicro, ...), appended to out.
void AppendNcNumberOfKind(std::string& out, int32_t kind, float v);

} // namespace vumo
