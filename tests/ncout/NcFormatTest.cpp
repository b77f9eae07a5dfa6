// The dialect tables, number formats, block numbers and block ends of the NC writer.
#include "ncout/DINISO_tables.h"
#include "ncout/NcOutput.h"
#include "tests/ncout/NcFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vumo::test {
namespace {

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
        {0, 12.0f, "12"},       {0, 12.5f, "12.5"},       {0, -0.125f, "-0.125"},
        {0, -0.0004f, "-0"},    {0, 10.105f, "10.105"},   {0, 10.05f, "10.05"},
        {999, 3.0f, "3"},       {4, 12.0f, "12."},        {4, 12.5f, "12.5"},
        {25, 12.0f, "12."},     {25, 1.23456f, "1.2346"}, {45, 0.5f, "0.5"},
        {23, 12.0f, "12.0"},    {23, 12.5f, "12.5"},      {26, 12.0f, "12.0"},
        {26, 0.125f, "0.125"},  {42, 12.0f, "12.0"},      {118, 7.0f, "7.0"},
        {42, 7.25f, "7.25"},    {31, 12.0f, "12.00"},     {31, 12.5f, "12.50"},
        {9, 12.0f, "12000"},    {106, 12.5f, "12500"},    {87, 12.0f, "+12000"},
        {87, 12.5f, "+12500"},  {87, -0.25f, "-250"},     {80, 12.0f, "0.4724"},
        {80, 12.7f, "0.5"},     {80, 25.4f, "1"},         {48, 12.0f, "12"},
        {48, 12.345f, "12.34"}, {48, 1.5f, "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNcNumber(c.code, c.value), c.text) << "code " << c.code << " " << c.value;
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
    for (int i = 0; i < 2000; ++i) {
        EmitNcBlock(*s, "G1 X" + std::to_string(i));
        expected += "G1 X" + std::to_string(i) + "\r\n";
    }
    EXPECT_LE(s->OutFill, kNcOutBufferSize);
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

} // namespace
} // namespace vumo::test
