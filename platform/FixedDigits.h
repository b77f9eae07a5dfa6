// The digits of fixed-point numbers, written back to front so that they end just before a
// place in the caller's buffer. Inline: the NC writer writes millions of them.
#pragma once

#include "platform/Rounding.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vumo {

// The text of each number from 0 to 99 as two digits.
inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

// The two digits of v (0 to 99) ending just before end.
inline char* PairBefore(char* end, uint32_t v) {
    end -= 2;
    end[0] = kDigitPairs[v * 2], end[1] = kDigitPairs[v * 2 + 1];
    return end;
}

// The decimal digits of v ending just before end, at least one; returns where they start. Two
// digits a step, in 32 bits once the value allows.
inline char* DigitsBefore(char* end, uint64_t v) {
    char* p = end;
    while (v > 0xFFFFFFFFu) {
        p = PairBefore(p, static_cast<uint32_t>(v % 100));
        v /= 100;
    }
    uint32_t w = static_cast<uint32_t>(v);
    while (w >= 100) {
        p = PairBefore(p, w % 100);
        w /= 100;
    }
    if (w >= 10) return PairBefore(p, w);
    *--p = static_cast<char>('0' + w);
    return p;
}

// The text of scaled / 10^decimals (the decimals always written) with its sign, ending just
// before end; returns where it starts.
inline char* WriteFixedScaled(char* end, uint64_t scaled, int decimals, bool negative) {
    char* p = end;
    if (scaled <= 0xFFFFFFFFu) {
        // Two decimals a step, as the whole number's digits.
        uint32_t w = static_cast<uint32_t>(scaled);
        int i = 0;
        for (; i + 2 <= decimals; i += 2, w /= 100) p = PairBefore(p, w % 100);
        if (i < decimals) *--p = static_cast<char>('0' + w % 10), w /= 10;
        scaled = w;
    } else {
        for (int i = 0; i < decimals; ++i, scaled /= 10)
            *--p = static_cast<char>('0' + scaled % 10);
    }
    if (decimals > 0) *--p = '.';
    p = DigitsBefore(p, scaled);
    if (negative) *--p = '-';
    return p;
}

// |x| * 10^decimals rounded as Fixed (platform/HFields.h) rounds it; false where Fixed goes
// another way (decimals beyond 17, values beyond the digits of 64 bits, infinities).
bool FixedScaled(double x, int decimals, uint64_t& scaled);

// Fixed's text of x (no field) with at most `zeros` trailing zeros of its decimals cut, and the
// point too when they were all the decimals and pointGoes; written back to front so that it ends
// just before end (at most 22 characters). Returns where it starts, or nullptr where Fixed would
// ask printf (the caller then takes Fixed's way).
// Always inline: its callers give it decimals, zeros and pointGoes as constants, which leave
// the short path of their one case.
[[gnu::always_inline]] inline char* CutFixedBefore(char* end, double x, int decimals, int zeros,
                                                   bool pointGoes) {
    uint64_t scaled = 0;
    int cut = 0;
    // The common case first: a float's value (as every word's number is) below 2^32 units,
    // scaled by the one exact product that FixedScaled takes for it, and cut in 32 bits.
    static constexpr double kScales[5] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    const double units = decimals >= 0 && decimals <= 4 ? std::fabs(x) * kScales[decimals] : -1.0;
    if (units >= 0 && units <= 4294967295.0 && static_cast<double>(static_cast<float>(x)) == x) {
        uint32_t w = static_cast<uint32_t>(RoundHalfEven(units));
        // Three at once first: whole numbers are common.
        if (zeros >= 3 && w % 1000 == 0) w /= 1000, cut = 3;
        while (cut < zeros && w % 10 == 0) w /= 10, ++cut;
        scaled = w;
    } else {
        if (!FixedScaled(x, decimals, scaled)) return nullptr;
        while (cut < zeros && scaled % 10 == 0) scaled /= 10, ++cut;
    }
    const int kept = decimals - cut;
    const bool point = decimals > 0 && (kept > 0 || !pointGoes);
    const bool negative = std::signbit(x);
    // A point without decimals after it stands alone.
    if (point && kept == 0) {
        end[-1] = '.';
        return WriteFixedScaled(end - 1, scaled, 0, negative);
    }
    return WriteFixedScaled(end, scaled, kept, negative);
}

} // namespace vumo
