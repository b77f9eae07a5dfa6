#include "kernel/NcNumbers.h"

#include "platform/HFields.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace vumo {

namespace {

// A trailing zero that may go: when position (1-based in a field of the given width) holds
// "0", the text is cut to length; a position that is not "0" ends the chain. A number wider
// than its field shifts the positions with it, so that only decimals are ever cut.
struct TZeroCut {
    uint8_t position, length;
};

// The cut on the text as Fixed writes it without a field (no leading blanks): a shorter text
// stands right-aligned in its field, so positions count from where the field would begin.
size_t CutZeros(const char* t, size_t n, size_t width, std::initializer_list<TZeroCut> steps) {
    const ptrdiff_t shift = static_cast<ptrdiff_t>(n) - static_cast<ptrdiff_t>(width);
    for (const TZeroCut step : steps) {
        const ptrdiff_t i = step.position + shift - 1;
        if (i < 0 || t[i] != '0') break;
        n = static_cast<size_t>(step.length + shift);
    }
    return n;
}

// The text without its leading blanks.
std::string_view TrimLeading(const char* t, size_t n) {
    size_t first = 0;
    while (first < n && t[first] == ' ') ++first;
    return std::string_view(t + first, n - first);
}

// Fixed in a field of the width, trailing zeros cut as the steps say, leading blanks gone.
std::string_view CutFixed(char* buf, int width, int decimals, double x,
                          std::initializer_list<TZeroCut> steps) {
    const size_t n = FixedTo(buf, 0, decimals, x);
    return TrimLeading(buf, CutZeros(buf, n, static_cast<size_t>(width), steps));
}

// The text of each number of thousandths (0 to 999) after the whole number: the point and the
// digits without their trailing zeros, nothing for 0.
struct TThousandthsText {
    char text[4];
    uint8_t length;
};
constexpr std::array<TThousandthsText, 1000> kThousandths = [] {
    std::array<TThousandthsText, 1000> table{};
    for (int f = 1; f < 1000; ++f) {
        int digits = 3;
        for (int rest = f; rest % 10 == 0; rest /= 10) --digits;
        const char all[3] = {static_cast<char>('0' + f / 100), static_cast<char>('0' + f / 10 % 10),
                             static_cast<char>('0' + f % 10)};
        table[f].text[0] = '.';
        for (int i = 0; i < digits; ++i) table[f].text[1 + i] = all[i];
        table[f].length = static_cast<uint8_t>(1 + digits);
    }
    return table;
}();

// RoundHalfEven of a value from 0 to 4294967295 as a whole number: the sum with 1.5 * 2^52 holds
// the whole number in its low bits (a unit in its last place is 1, and the sum rounds as
// RoundHalfEven's does), so that neither taking the shift back nor a conversion waits on it.
uint32_t RoundedUnits(double units) {
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(units + kShift));
}

// The letter of a word copied in front of its number: the short ones (every letter the writer
// uses) in pieces of a known size, without a call to the library's copy for two characters.
void CopyLetter(char* to, std::string_view letter) {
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

// The number of decimal digits of v (at least one).
int DecimalLength(uint32_t v) {
    return 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) + (v >= 100000) +
           (v >= 1000000) + (v >= 10000000) + (v >= 100000000) + (v >= 1000000000);
}

} // namespace

char* PutNcThousandthsWord(char* to, std::string_view letter, float v) {
    const double x = v;
    const double units = std::fabs(x) * 1000.0; // exact: 24 bits times 10 bits
    if (!(units <= 4294967295.0)) {
        // Far beyond any machine: Fixed's digits, as the other formats take them.
        char text[32];
        char* const end = text + sizeof text;
        const char* const start = CutFixedBefore(end, x, 3, 3, true);
        if (!start) return nullptr;
        CopyLetter(to, letter);
        to += letter.size();
        const auto n = static_cast<size_t>(end - start);
        std::memcpy(to, start, n);
        return to + n;
    }
    const uint32_t w = RoundedUnits(units);
    CopyLetter(to, letter);
    char* p = to + letter.size();
    if (std::signbit(x)) *p++ = '-';
    // The whole number ends where the thousandths begin.
    const uint32_t whole = w / 1000;
    p += DecimalLength(whole);
    DigitsBefore(p, whole);
    const TThousandthsText& f = kThousandths[w % 1000];
    std::memcpy(p, f.text, sizeof f.text); // only f.length of them count
    return p + f.length;
}

bool AppendNcThousandthsWord(std::string& out, std::string_view letter, float v) {
    constexpr size_t kShortLetter = 8;
    char text[kShortLetter + kNcNumberRoom];
    if (letter.size() > kShortLetter) {
        const char* const end = PutNcThousandthsWord(text, {}, v);
        if (!end) return false;
        out += letter;
        out.append(text, static_cast<size_t>(end - text));
        return true;
    }
    const char* const end = PutNcThousandthsWord(text, letter, v);
    if (!end) return false;
    out.append(text, static_cast<size_t>(end - text));
    return true;
}

void AppendNcNumberOfKind(std::string& out, int32_t kind, float v) {
    v = WithoutNegativeZero(v);
    const double x = v;
    char buf[kFixedTextCapacity];
    switch (kind) {
    case NfMicro:
        out += std::to_string(RoundClamped<int64_t>(x * 1000.0));
        return;
    case NfSignedMicro: {
        const size_t start = out.size();
        if (v >= 0) out += '+';
        out += TrimLeading(buf, FixedTo(buf, 9, 0, x * 1000.0));
        if (out.size() - start > 12) out.resize(start + 12);
        return;
    }
    case Nf23:
        if (!AppendNcFixedWord(out, {}, x, 3, 2, false))
            out += CutFixed(buf, 9, 3, x, {{9, 8}, {8, 7}});
        return;
    case Nf25:
        if (!AppendNcFixedWord(out, {}, x, 4, 4, false))
            out += CutFixed(buf, 11, 4, x, {{11, 10}, {10, 9}, {9, 8}, {8, 7}});
        return;
    case Nf26:
        if (!AppendNcFixedWord(out, {}, x, 4, 3, false))
            out += CutFixed(buf, 11, 4, x, {{11, 10}, {10, 9}, {9, 8}});
        return;
    case Nf31:
        if (!AppendNcFixedWord(out, {}, x, 2, 0, false))
            out += TrimLeading(buf, FixedTo(buf, 9, 2, x));
        return;
    case Nf48: {
        // The field of 9 is cut to its first 8 characters, blanks included.
        const size_t m = FixedTo(buf, 0, 3, x), blanks = m < 9 ? 9 - m : 0;
        const size_t n = CutZeros(buf, m, 9, {{9, 8}, {8, 7}, {7, 5}});
        out += std::string_view(buf, std::min(n, 8 - blanks));
        return;
    }
    case NfInch:
        if (!AppendNcFixedWord(out, {}, x / 25.4, 4, 4, true))
            out += CutFixed(buf, 11, 4, x / 25.4, {{11, 10}, {10, 9}, {9, 8}, {8, 6}});
        return;
    default: {
        const size_t start = out.size();
        // A whole number has lost its point (or never had one).
        if (!AppendNcFixedWord(out, {}, x, 3, 3, true))
            out += CutFixed(buf, 9, 3, x, {{9, 8}, {8, 7}, {7, 5}});
        if ((kind == NfDefaultDot || kind == NfDefaultDotZero) &&
            std::string_view(out).substr(start).find('.') == std::string_view::npos) {
            if (kind == NfDefaultDot)
                out += '.';
            else if (kind == NfDefaultDotZero)
                out += ".0";
        }
        return;
    }
    }
}

} // namespace vumo
