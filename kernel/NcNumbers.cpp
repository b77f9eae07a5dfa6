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

} // namespace

const std::array<TNcThousandthsText, 1000> kNcThousandths = [] {
    std::array<TNcThousandthsText, 1000> table{};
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

char* PutFarNcThousandthsWord(char* to, std::string_view letter, double x) {
    char text[32];
    char* const end = text + sizeof text;
    const char* const start = CutFixedBefore(end, x, 3, 3, true);
    if (!start) return nullptr;
    CopyNcLetter(to, letter);
    to += letter.size();
    const auto n = static_cast<size_t>(end - start);
    std::memcpy(to, start, n);
    return to + n;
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
