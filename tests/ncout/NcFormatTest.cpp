// The dialect tables, number formats, block numbers and block ends of the NC writer.
#include "ncout/DINISO_tables.h"
#include "ncout/NcOutput.h"
#include "platform/Rounding.h"
#include "tests/ncout/NcFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(NcDialectTables, EveryTablePlacesEachCodeExactlyOnce) {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    ASSERT_EQ(NcDialectTables().size(), static_cast<size_t>(NcTable::Count));
    for (const auto& table : NcDialectTables()) {
        std::map<int32_t, int> seen;
        for (const auto& row : table.rows)
            for (int32_t c : ParseDialectCodes(row.codes)) ++seen[c];
        for (int32_t c : codes) EXPECT_EQ(seen[c], 1) << table.name << ": code " << c;
        EXPECT_EQ(seen.size(), codes.size()) << table.name << " names a code outside 0-124 and 999";
    }
    EXPECT_EQ(DialectValue(NcTable::BlockPrefix, 125), -1);
    EXPECT_EQ(DialectValue(NcTable::BlockPrefix, -1), -1);
}

TEST(NcDialectTables, CodeListsReadRangesAndSingleCodes) {
    EXPECT_EQ(ParseDialectCodes("0, 2-4, 999"), (std::vector<int32_t>{0, 2, 3, 4, 999}));
}

struct NumberCase {
    int32_t code;
    float value;
    const char* text;
};

TEST(NcNumbers, FollowTheDialectsRules) {
    const NumberCase cases[] = {
        {0, 12.0f, "12"},
        {0, 12.5f, "12.5"},
        {0, -0.125f, "-0.125"},
        {0, -0.0004f, "-0"},
        {0, 10.105f, "10.105"},
        {0, 10.05f, "10.05"},
        {999, 3.0f, "3"},
        {4, 12.0f, "12."},
        {4, 12.5f, "12.5"},
        {25, 12.0f, "12."},
        {25, 1.23456f, "1.2346"},
        {45, 0.5f, "0.5"},
        {23, 12.0f, "12.0"},
        {23, 12.5f, "12.5"},
        {26, 12.0f, "12.0"},
        {26, 0.125f, "0.125"},
        {42, 12.0f, "12.0"},
        {118, 7.0f, "7.0"},
        {42, 7.25f, "7.25"},
        {31, 12.0f, "12.00"},
        {31, 12.5f, "12.50"},
        {9, 12.0f, "12000"},
        {106, 12.5f, "12500"},
        {87, 12.0f, "+12000"},
        {87, 12.5f, "+12500"},
        {87, -0.25f, "-250"},
        {80, 12.0f, "0.4724"},
        {80, 12.7f, "0.5"},
        {80, 25.4f, "1"},
        {48, 12.0f, "12"},
        {48, 12.345f, "12.34"},
        {48, 1.5f, "1.5"},
        // Zero has no sign; a value that rounds to zero from below keeps it.
        {0, -0.0f, "0"},
        {87, -0.0f, "+0"},
        {4, -0.0f, "0."},
        {25, -0.0f, "0."},
        {31, -0.0f, "0.00"},
        {9, -0.0f, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNcNumber(c.code, c.value), c.text) << "code " << c.code << " " << c.value;
}

// The number formats as they were first written: printf's fixed-point text in a field, the
// trailing zeros cut position by position, the leading blanks taken off. The writer now works
// out the same text from the digits; this is the reference it must match byte for byte.
std::string PrintfField(int width, int decimals, double x) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
    return buf;
}
std::string ReferenceCutZeros(std::string t, size_t width,
                              std::initializer_list<std::pair<size_t, size_t>> steps) {
    const size_t shift = t.size() > width ? t.size() - width : 0;
    for (auto [position, newLength] : steps) {
        if (t[position + shift - 1] == '0')
            t.resize(newLength + shift);
        else
            break;
    }
    return t;
}
std::string ReferenceTrim(std::string t) {
    const size_t first = t.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : t.substr(first);
}
std::string ReferenceNcNumber(int32_t code, float v) {
    if (v == 0.0f) v = 0.0f; // zero is written without a sign
    const double x = v;
    switch (DialectValue(NcTable::NumberFormat, code)) {
    case NfMicro:
        // Beyond the 64-bit range the conversion is undefined; the writer refuses such input
        // before it formats, and the formatter clamps.
        return std::to_string(RoundClamped<int64_t>(x * 1000.0));
    case NfSignedMicro: {
        std::string t = ReferenceTrim(PrintfField(9, 0, x * 1000.0));
        if (v >= 0) t = "+" + t;
        if (t.size() > 12) t.resize(12);
        return t;
    }
    case Nf23:
        return ReferenceTrim(ReferenceCutZeros(PrintfField(9, 3, x), 9, {{9, 8}, {8, 7}}));
    case Nf25:
        return ReferenceTrim(
            ReferenceCutZeros(PrintfField(11, 4, x), 11, {{11, 10}, {10, 9}, {9, 8}, {8, 7}}));
    case Nf26:
        return ReferenceTrim(
            ReferenceCutZeros(PrintfField(11, 4, x), 11, {{11, 10}, {10, 9}, {9, 8}}));
    case Nf31:
        return ReferenceTrim(PrintfField(9, 2, x));
    case Nf48: {
        std::string t = ReferenceCutZeros(PrintfField(9, 3, x), 9, {{9, 8}, {8, 7}, {7, 5}});
        if (t.size() > 8) t.resize(8);
        return ReferenceTrim(t);
    }
    case NfInch:
        return ReferenceTrim(ReferenceCutZeros(PrintfField(11, 4, x / 25.4), 11,
                                               {{11, 10}, {10, 9}, {9, 8}, {8, 6}}));
    default: {
        std::string t =
            ReferenceTrim(ReferenceCutZeros(PrintfField(9, 3, x), 9, {{9, 8}, {8, 7}, {7, 5}}));
        if (t.find('.') == std::string::npos) {
            const int32_t kind = DialectValue(NcTable::NumberFormat, code);
            if (kind == NfDefaultDot)
                t += ".";
            else if (kind == NfDefaultDotZero)
                t += ".0";
        }
        return t;
    }
    }
}

// The record loop rounds a coordinate once and reuses it: that is only sound while a rounded
// value rounds to itself, for every step the dialects use. Values of every size, halves and
// their neighbours, and random bit patterns; then the reusing rounding against the plain one on a
// run of coordinates that repeat and come back rounded.
// The length of a number's digits is that of its decimal text: at each power of ten and its
// neighbours (where a guess from the bits may be one off), at each power of two and at the ends.
TEST(NcNumbers, DecimalLengthIsTheLengthOfTheDecimalText) {
    std::vector<uint32_t> values = {0, 1, 2, 4294967295u};
    for (uint64_t p = 10; p <= 4294967295u; p *= 10)
        values.insert(values.end(), {static_cast<uint32_t>(p - 1), static_cast<uint32_t>(p),
                                     static_cast<uint32_t>(p + 1)});
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t two = 1u << bit;
        values.insert(values.end(), {two - 1, two, two + 1});
    }
    std::mt19937 random(1233);
    for (int i = 0; i < 10000; ++i) values.push_back(static_cast<uint32_t>(random()) >> (i % 32));
    for (const uint32_t v : values)
        EXPECT_EQ(DecimalLength(v), static_cast<int>(std::to_string(v).size())) << v;
}

TEST(NcNumbers, RoundingToTheStepIsIdempotentAndTheReusedRoundingAgrees) {
    std::map<int32_t, int32_t> codeOfStep;
    for (int32_t code = 0; code < 125; ++code)
        codeOfStep.emplace(DialectValue(NcTable::DialectStep, code), code);
    ASSERT_EQ(codeOfStep.size(), 3u);
    std::mt19937 random(5);
    for (const auto& [step, code] : codeOfStep) {
        std::vector<float> values = {
            0.0f, -0.0f, 1e-30f, 0.5f / step, -1.5f / step, 1e6f, -1e6f, 16777216.0f / step, 3e38f};
        for (int i = 0; i < 100000; ++i) {
            values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
            const float half = (static_cast<float>(random() % 2000000) - 1e6f + 0.5f) / step;
            values.insert(values.end(),
                          {half, std::nextafter(half, 1e30f), std::nextafter(half, -1e30f)});
        }
        for (const float v : values) {
            const float once = RoundedToDialectStep(code, v);
            const float twice = RoundedToDialectStep(code, once);
            ASSERT_EQ(std::bit_cast<uint32_t>(twice), std::bit_cast<uint32_t>(once))
                << "step " << step << std::hexfloat << " value " << v;
        }
        NcWriterState s;
        s.Code = code;
        for (size_t i = 0; i + 1 < values.size() && i < 200000; ++i) {
            const int axis = static_cast<int>(i % 3);
            // Now and then the value of this axis before the last one, as the depths of the
            // approaches go back and forth.
            const float raw = i % 4 == 3            ? values[i - 1]
                              : i % 5 == 4 && i > 6 ? values[i - 6]
                                                    : values[i];
            const float plain = RoundedToDialectStep(code, raw);
            ASSERT_EQ(std::bit_cast<uint32_t>(StepRounded(s, axis, raw)),
                      std::bit_cast<uint32_t>(plain));
            ASSERT_EQ(std::bit_cast<uint32_t>(StepRounded(s, axis, plain)),
                      std::bit_cast<uint32_t>(plain));
        }
    }
}

TEST(NcNumbers, EveryDialectFormatsAsThePrintfReference) {
    std::vector<float> values = {
        0.0f, -0.0f, 0.5f, -0.5f, 2.5f, -2.5f, 0.0005f, -0.0005f, 0.00049f, -0.00001f, 1.0f, 10.0f,
        100.0f, 1000.5f, 12.3456f, -12.3456f, 9.9995f, 99999.99f, 1.0e6f, -1.0e6f, 8388608.0f,
        1.0e9f, 3.0e9f, 1.0e12f, 1.0e15f, -4.0e18f, 3.0e38f, -3.0e38f, 1.0e-7f, -1.0e-30f, 1.4e-45f,
        25.4f, 0.0127f, -0.00635f,
        // around 2^32 thousandths and ten-thousandths, where the writer's short way ends
        4294967.0f, 4294967.5f, -4294968.0f, 429496.72f, 429496.8f};
    // Every quarter, eighth, ... down to 2^-14 steps: the exact ties of each precision.
    for (int shift = 1; shift <= 14; ++shift)
        for (int k = -64; k <= 64; ++k) values.push_back(std::ldexp(static_cast<float>(k), -shift));
    std::mt19937 random(4242);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 4000; ++i) {
        const uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, 4);
        if (std::isfinite(f)) values.push_back(f);
        values.push_back(static_cast<float>(static_cast<int32_t>(b % 4000001) - 2000000) / 1000.0f);
        values.push_back(static_cast<float>(static_cast<int32_t>(b % 2000001) - 1000000) / 1024.0f);
    }
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    size_t compared = 0;
    for (const int32_t code : codes)
        for (const float v : values) {
            ASSERT_EQ(FormatNcNumber(code, v), ReferenceNcNumber(code, v))
                << "code " << code << " value " << std::hexfloat << v;
            ++compared;
        }
    EXPECT_GT(compared, 1000000u);
    // A word puts its letter in front of the same text, also at the end of a block under way.
    for (const int32_t code : codes)
        for (size_t i = 0; i < values.size(); i += 7) {
            std::string block = "G1";
            AppendNcWord(block, " X", code, values[i]);
            ASSERT_EQ(block, "G1 X" + ReferenceNcNumber(code, values[i])) << "code " << code;
        }
}

TEST_F(NcTest, BlockNumbersCarryEachDialectsPrefix) {
    struct Case {
        int32_t code;
        uint16_t mode;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {9, 1, "N000001 A\r\n", "N000002 B\r\n"},
        {0, 3, "N10 A\r\n", "N20 B\r\n"},
        {74, 1, ":10 A\r\n", ":20 B\r\n"},
        {75, 3, ":10 A\r\n", ":20 B\r\n"},
        {22, 1, "0 A\r\n", "1 B\r\n"},
        {48, 1, "A\r\n", "B\r\n"},
        {87, 1, "N0001 A\r\n", "N0002 B\r\n"},
        {0, 0, "A\r\n", "B\r\n"},
        {1, 0, "A *\r\n", "B *\r\n"},
        {24, 0, "A;\r\n", "B;\r\n"},
    };
    for (const auto& c : cases) {
        TNcOutputSettings g = Settings();
        g.BlockNumbering = c.mode;
        auto s = State(c.code, g);
        EmitNcBlock(*s, "A");
        EXPECT_EQ(Out(*s), c.first) << "code " << c.code;
        EmitNcBlock(*s, " B");
        EXPECT_EQ(Out(*s), c.second) << "code " << c.code;
    }
}

TEST_F(NcTest, NumberingOnRequestAndAfterTheLimit) {
    TNcOutputSettings g = Settings();
    g.BlockNumbering = 4;
    auto s = State(0, g);
    EmitNcBlock(*s, "G1 X1");
    s->NumberToolBlock = 1;
    EmitNcBlock(*s, "T1 M6");
    EmitNcBlock(*s, "G1 X2");
    EXPECT_EQ(Out(*s), "G1 X1\r\nN1 T1 M6\r\nG1 X2\r\n");

    g.BlockNumbering = 2;
    s = State(0, g);
    EmitNcBlock(*s, "G0 X0"); // the first block is numbered
    EmitNcBlock(*s, "G1 X1");
    EXPECT_EQ(Out(*s), "N1 G0 X0\r\nG1 X1\r\n");

    g.BlockNumbering = 1;
    s = State(0, g);
    s->BlockCounter = 99999;
    EmitNcBlock(*s, "A");
    EmitNcBlock(*s, "B");
    EmitNcBlock(*s, "");    // an empty block takes no number
    EmitNcBlock(*s, "  C"); // two blanks keep one
    EXPECT_EQ(Out(*s), "N99999 A\r\nN1 B\r\nN2  C\r\n");
    EXPECT_EQ(s->BlockCounter, 3);
}

TEST_F(NcTest, ALongBlockKeepsItsBlockEnd) {
    auto s = State(1);
    EmitNcBlock(*s, std::string(300, 'X'));
    const std::string out = Out(*s);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(out.substr(out.size() - 4), " *\r\n");
}

TEST_F(NcTest, TheBufferWritesInChunksAndKeepsEveryByte) {
    auto s = State(0);
    std::string expected;
    // Enough blocks to fill the buffer several times over, so that blocks straddle its end.
    for (int i = 0; expected.size() < 3u * kNcOutBufferSize + 100; ++i) {
        EmitNcBlock(*s, "G1 X" + std::to_string(i));
        expected += "G1 X" + std::to_string(i) + "\r\n";
    }
    EXPECT_LE(s->OutFill, static_cast<uint32_t>(kNcOutBufferSize));
    EXPECT_EQ(Out(*s), expected);
    EXPECT_EQ(s->BytesWritten, static_cast<int32_t>(expected.size()));
}

TEST_F(NcTest, DefaultExtensions) {
    EXPECT_EQ(DefaultNcExtension(0).view(), ".TXT");
    EXPECT_EQ(DefaultNcExtension(1).view(), ".DNC");
    EXPECT_EQ(DefaultNcExtension(78).view(), ".PGM");
    EXPECT_EQ(DefaultNcExtension(47).view(), ".H");
    EXPECT_EQ(DefaultNcExtension(124).view(), ".FNC");
    EXPECT_EQ(DefaultNcExtension(12).view(), "");
    EXPECT_EQ(DefaultNcExtension(999).view(), "");
    EXPECT_EQ(DefaultNcExtension(125).view(), "");
    TNcOutputSettings g = Settings();
    g.UserExtension = "NCP";
    Store(g);
    EXPECT_EQ(DefaultNcExtension(0).view(), ".NCP");
}

TEST_F(NcTest, OutputNamesOfTheDigitDialects) {
    OpenWindow();
    OpenMessageFile();
    for (int i = 0; i < 2; ++i) Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_FALSE(CheckNcOutputName(32, "C:\\NC\\AB12.EIA"));
    EXPECT_TRUE(CheckNcOutputName(32, "C:\\NC\\1234.EIA"));
    EXPECT_TRUE(CheckNcOutputName(14, "4711"));
    EXPECT_TRUE(CheckNcOutputName(62, "C:\\NC\\ABCD")); // a doubtful name is shown but kept
    EXPECT_FALSE(CheckNcOutputName(0, ""));
    StoreNcOutputName("C:\\NC\\PART.NC");
    EXPECT_EQ(Settings().OutputFileName.view(), "C:\\NC\\PART.NC");
    ShortString<255> folder;
    ReadParamGroup(11, &folder, 256);
    EXPECT_EQ(folder.view(), "C:\\NC\\");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
