/*
 * Checks the start values of two packed records and the tool colour table. Each record is filled
 * with a marker byte, initialised and compared as raw bytes with a vector built by offset, so a
 * byte the initialiser misses shows up as the marker. Size and field positions are thus part of
 * the expectation, and moving a field fails the test.
 */
#include "platform/DefaultRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

template <class T> std::vector<uint8_t> Bytes(const T& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
}
void PutFloat(std::vector<uint8_t>& b, size_t at, float v) {
    std::memcpy(&b[at], &v, 4);
}

TEST(DefaultRecords, ToolRecordDefaultsByteForByte) {
    TToolRecord r;
    std::memset(static_cast<void*>(&r), 0xAB, sizeof r);
    InitToolRecord(r, 9);
    std::vector<uint8_t> want(140, 0);
    want[0] = 53;
    PutFloat(want, 46, 1.0f);
    PutFloat(want, 62, 2.0f);
    PutFloat(want, 66, 2.0f);
    PutFloat(want, 70, 1.0f);
    // The second argument of InitToolRecord ends up in this byte.
    want[84] = 9;
    for (int i = 134; i < 138; ++i) want[i] = 0xAB; // left as they were
    EXPECT_EQ(Bytes(r), want);
}

TEST(DefaultRecords, CorrectionSettingsDefaultsByteForByte) {
    TCorrectionSettings c;
    std::memset(&c, 0xEE, sizeof c);
    InitCorrectionSettings(c);
    std::vector<uint8_t> want(107, 0);
    PutFloat(want, 0, 25.0f);
    PutFloat(want, 4, 25.0f);
    PutFloat(want, 8, 30.0f);
    PutFloat(want, 12, 10.0f);
    PutFloat(want, 16, 1.0f);
    const uint8_t bytes20[] = {0, 2, 1, 2, 1, 1, 1, 0, 0, 1};
    std::memcpy(&want[20], bytes20, sizeof bytes20);
    PutFloat(want, 30, 0.2f);
    want[38] = 3;
    PutFloat(want, 42, 1.0f);
    const uint8_t pairs[] = {1, 20, 1, 30, 1, 50};
    std::memcpy(&want[46], pairs, 6);
    for (int i = 54; i < 70; ++i) want[i] = 1;
    PutFloat(want, 70, 0.5f);
    want[74] = 1;
    PutFloat(want, 77, 10.0f);
    PutFloat(want, 81, 10.0f);
    PutFloat(want, 85, 2.5f);
    want[89] = 4;
    PutFloat(want, 91, 1.0f);
    PutFloat(want, 99, 90.0f);
    want[103] = 'Z';
    want[104] = 2;
    want[105] = 1;
    want[106] = 'V';
    EXPECT_EQ(Bytes(c), want);
}

TEST(DefaultRecords, ToolColoursRepeatTheirFirstFourteen) {
    // Red is in the lowest byte here, the reverse of the framebuffer's 0x00RRGGBB.
    auto rgb = [](int r, int g, int b) {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
    };
    EXPECT_EQ(ToolColourToRgb(1), rgb(0, 0, 128));
    EXPECT_EQ(ToolColourToRgb(6), rgb(128, 0, 0)); // the same as 4
    EXPECT_EQ(ToolColourToRgb(4), ToolColourToRgb(6));
    EXPECT_EQ(ToolColourToRgb(14), rgb(255, 255, 0));
    // The table repeats every 14 numbers: 20 - 14 = 6 and 31 - 28 = 3. The third round stops at
    // 31, and numbers outside 1 to 31 give 0.
    EXPECT_EQ(ToolColourToRgb(20), ToolColourToRgb(6));
    EXPECT_EQ(ToolColourToRgb(31), ToolColourToRgb(3));
    EXPECT_EQ(ToolColourToRgb(32), 0u);
    EXPECT_EQ(ToolColourToRgb(0), 0u);
    EXPECT_EQ(ToolColourToRgb(-3), 0u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
