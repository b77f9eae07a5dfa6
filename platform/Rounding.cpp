#include "platform/Rounding.h"

#include <cstring>

namespace vumo {

double Real48ToDouble(const uint8_t b[6]) {
    if (b[0] == 0) return 0.0;
    // 39 mantissa bits: bytes 1..4 and the low 7 bits of byte 5.
    uint64_t mant = (static_cast<uint64_t>(b[5] & 0x7F) << 32) |
                    (static_cast<uint64_t>(b[4]) << 24) | (static_cast<uint64_t>(b[3]) << 16) |
                    (static_cast<uint64_t>(b[2]) << 8) | b[1];
    double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(mant), -39), b[0] - 129);
    return (b[5] & 0x80) ? -v : v;
}

void DoubleToReal48(double value, uint8_t b[6]) {
    std::memset(b, 0, 6);
    if (value == 0.0 || std::isnan(value)) return;
    const bool neg = value < 0;
    double a = std::fabs(value);
    int exp = 0;
    double frac = std::frexp(a, &exp); // a = frac * 2^exp, frac in [0.5, 1)
    // a = 1.m * 2^(exp - 1)
    double m = frac * 2.0 - 1.0;
    uint64_t mant = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, 39)));
    if (mant >> 39) { // rounding carried into the hidden bit
        mant = 0;
        ++exp;
    }
    int biased = exp - 1 + 129;
    if (biased < 1) return; // too small: 0
    if (biased > 255) {     // too large: the largest value
        biased = 255;
        mant = (uint64_t(1) << 39) - 1;
    }
    b[0] = static_cast<uint8_t>(biased);
    b[1] = static_cast<uint8_t>(mant);
    b[2] = static_cast<uint8_t>(mant >> 8);
    b[3] = static_cast<uint8_t>(mant >> 16);
    b[4] = static_cast<uint8_t>(mant >> 24);
    b[5] = static_cast<uint8_t>((mant >> 32) & 0x7F) | (neg ? 0x80 : 0);
}

} // namespace vumo
