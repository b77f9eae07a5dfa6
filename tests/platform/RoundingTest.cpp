#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vumo {
namespace {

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
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_EQ(IntMod(-7, 2), -1);
}

TEST(Rounding, SixByteRealsRoundTripAndDecodeKnownBytes) {
    // 1.0: exponent 129, mantissa 0; -2.5: exponent 130, mantissa .25, sign set.
    const uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
    const uint8_t minus2_5[6] = {0x82, 0, 0, 0, 0, 0xA0};
    EXPECT_EQ(Real48ToDouble(one), 1.0);
    EXPECT_EQ(Real48ToDouble(minus2_5), -2.5);
    for (double v : {0.0, 1.0, -2.5, 0.1, 123456.789, -1e-20, 3.0e30}) {
        uint8_t b[6];
        DoubleToReal48(v, b);
        EXPECT_NEAR(Real48ToDouble(b), v, std::fabs(v) * 1e-11) << v;
    }
    uint8_t b[6];
    DoubleToReal48(-2.5, b);
    EXPECT_EQ(0, std::memcmp(b, minus2_5, 6));
    DoubleToReal48(1e-60, b); // below the range
    EXPECT_EQ(Real48ToDouble(b), 0.0);
}

} // namespace
} // namespace vumo
