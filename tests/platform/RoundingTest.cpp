/*
 * Checks the conversions between doubles, integers and six-byte reals with tables of exact results
 * and a comparison against the standard library. Ties go to the even neighbour throughout, and the
 * range checks look at the rounded value, not at the raw one. The checked form reports a value
 * that does not fit and leaves its target alone, while the clamped form always gives a number. The
 * tests share no state and can run in any order.
 */
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

TEST(Rounding, HalvesGoToTheEvenNeighbourAndTruncCutsTowardsZero) {
    const struct {
        double x;
        int64_t round, trunc;
    } cases[] = {
        {2.5, 2, 2},     {3.5, 4, 3},    {-2.5, -2, -2}, {-3.5, -4, -3},
        {0.49999, 0, 0}, {-1.7, -2, -1}, {7.0, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundEven(c.x), c.round) << c.x;
        EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
    }
    // Division cuts towards zero and the remainder takes the sign of the dividend, so that -3 * 2
    // + -1 gives -7 again.
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_EQ(IntMod(-7, 2), -1);
}

// The limits are not symmetrical for halves: 32767.5 ties to the even 32768 and is out of range,
// while -32768.5 ties to the even -32768 and still fits.
TEST(Rounding, ValuesFromFilesAreCheckedBeforeTheyBecomeIntegers) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each value against int16: whether it fits, and what the clamped form gives.
    const struct {
        double x;
        bool fits;
        int16_t clamped;
    } cases[] = {
        {32767.4, true, 32767},    {32767.5, false, 32767}, {-32768.5, true, -32768},
        {-32768.6, false, -32768}, {2.5, true, 2},          {1e30, false, 32767},
        {-1e30, false, -32768},    {inf, false, 32767},     {-inf, false, -32768},
        {nan, false, 0},
    };
    for (const auto& c : cases) {
        // 77 is none of the expected results, so any write to the target by a refused conversion
        // shows.
        int16_t out = 77;
        EXPECT_EQ(RoundsInto<int16_t>(c.x), c.fits) << c.x;
        EXPECT_EQ(RoundChecked(c.x, out), c.fits) << c.x;
        EXPECT_EQ(out, c.fits ? c.clamped : 77) << "a refused value leaves the target" << c.x;
        EXPECT_EQ(RoundClamped<int16_t>(c.x), c.clamped) << c.x;
    }
    // The second argument is the result for NaN, which has no nearer end to clamp to; without it
    // the result is 0.
    EXPECT_EQ(RoundClamped<int16_t>(nan, -1), -1);
    // The edges of the wide types, where the largest value is no double.
    EXPECT_FALSE(RoundsInto<int64_t>(9223372036854775808.0));
    // 2^63 - 1 has no exact double and the next one up is 2^63, already too large, whereas -2^63
    // is exact and fits.
    EXPECT_TRUE(RoundsInto<int64_t>(-9223372036854775808.0));
    EXPECT_EQ(RoundClamped<int64_t>(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(RoundsInto<int32_t>(2147483647.0));
    EXPECT_FALSE(RoundsInto<int32_t>(2147483647.5 + 0.5));
    // -0.6 rounds to -1 and is refused for an unsigned type; -0.4 rounds to zero and fits.
    EXPECT_FALSE(RoundsInto<uint16_t>(-0.6));
    EXPECT_TRUE(RoundsInto<uint16_t>(-0.4));
    EXPECT_EQ(RoundClamped<uint8_t>(300.0), 255);
}

// RoundHalfEven computes what nearbyint gives without calling it; the library is the reference,
// bit for bit (a negative zero stays negative): ties, values just beside them, the edges of
// the fast range at 2^51 and 2^52, huge, tiny and non-finite values, random bit patterns.
TEST(Rounding, RoundHalfEvenMatchesNearbyint) {
    // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it gives 1.0, so rounding
    // by adding a half and cutting would go wrong here.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  -1.5,
                                  2.5,
                                  -2.5,
                                  0.49999999999999994,
                                  -0.49999999999999994,
                                  1e-300,
                                  -1e-300,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Doubles are 0.5 apart from 2^51 to 2^52, so ties still occur there; from 2^52 on every
    // double is a whole number.
    for (double edge : {std::ldexp(1.0, 51), std::ldexp(1.0, 52), std::ldexp(1.0, 53)})
        for (double sign : {1.0, -1.0})
            for (double d : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5}) {
                values.push_back(sign * (edge + d));
                values.push_back(std::nextafter(sign * (edge + d), 0.0));
            }
    for (int k = -2000; k <= 2000; ++k) {
        const double half = k + 0.5;
        values.insert(values.end(),
                      {half, std::nextafter(half, -1e9), std::nextafter(half, 1e9), k / 7.0});
    }
    // The constant seed repeats the same values in every run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t bits = random();
        values.push_back(std::bit_cast<double>(bits));
        values.push_back(static_cast<double>(static_cast<int64_t>(bits)) / 1024.0);
        float f;
        const uint32_t low = static_cast<uint32_t>(bits);
        std::memcpy(&f, &low, 4);
        values.push_back(static_cast<double>(f) * 1000.0);
    }
    for (const double x : values) {
        const double want = std::nearbyint(x), got = RoundHalfEven(x);
        // NaN is handled apart, since its bit pattern may differ between two correct results.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << x;
            continue;
        }
        // Comparing bits tells -0.0 from 0.0, which == treats as equal.
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
            << std::hexfloat << x << " gave " << got << " for " << want;
    }
}

TEST(Rounding, SixByteRealsRoundTripAndDecodeKnownBytes) {
    // 1.0: exponent 129, mantissa 0; -2.5: exponent 130, mantissa .25, sign set.
    const uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
    // The first byte is the exponent and the top bit of the last byte the sign. 0xA0 is that sign
    // plus mantissa bits worth .25, so the value is -1.25 * 2^(130 - 129) = -2.5.
    const uint8_t minus2_5[6] = {0x82, 0, 0, 0, 0, 0xA0};
    EXPECT_EQ(Real48ToDouble(one), 1.0);
    EXPECT_EQ(Real48ToDouble(minus2_5), -2.5);
    for (double v : {0.0, 1.0, -2.5, 0.1, 123456.789, -1e-20, 3.0e30}) {
        uint8_t b[6];
        DoubleToReal48(v, b);
        // The tolerance is relative because the format keeps fewer mantissa bits than a double;
        // for 0.0 it is zero, so that value must come back exactly.
        EXPECT_NEAR(Real48ToDouble(b), v, std::fabs(v) * 1e-11) << v;
    }
    uint8_t b[6];
    DoubleToReal48(-2.5, b);
    EXPECT_EQ(0, std::memcmp(b, minus2_5, 6));
    DoubleToReal48(1e-60, b); // below the range
    EXPECT_EQ(Real48ToDouble(b), 0.0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
