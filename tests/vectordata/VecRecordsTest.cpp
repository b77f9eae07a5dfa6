/*
 * Checks the layout of the vector records byte by byte, along with the small functions that fill,
 * convert and name them. Records are copied into plain byte arrays or compared whole, so a gap or
 * a changed field order shows at once. The tests of pure functions need no set-up; only the file
 * type test uses the session fixture, because an unknown type raises a message box.
 */
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/RamFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A record is one op byte and three floats, 1 + 3 * 4 = 13 bytes; the short form has two floats
// and 9 bytes. 1.0 is 0x3F800000, stored as 00 00 80 3F.
TEST(VecRecords, RecordsAreLittleEndianBytesWithoutGaps) {
    const TVectorRecord r{11, 1.0f, -2.0f, 0.5f};
    uint8_t b[13];
    std::memcpy(b, &r, 13);
    const uint8_t expected[13] = {11,   0x00, 0x00, 0x80, 0x3F, 0x00, 0x00,
                                  0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(0, std::memcmp(b, expected, 13));

    const TH2RRecord p{10, 1.0f, -2.0f};
    uint8_t c[9];
    std::memcpy(c, &p, 9);
    EXPECT_EQ(c[0], 10);
    EXPECT_EQ(0, std::memcmp(c + 1, expected + 1, 8));

    TVectorRecord t{OpToolNumber, 1.0f, 0.0f, 0.0f};
    SetRecordZInt(t, 7);
    uint8_t d[13];
    std::memcpy(d, &t, 13);
    // Z starts at byte 1 + 4 + 4 = 9. The integer lies in Z's own bytes and is not converted to a
    // float, so its low byte 7 stands there.
    EXPECT_EQ(d[9], 7);
    EXPECT_EQ(RecordZInt(t), 7);
}

// An empty pair is turned inside out, the minimum at +100000 and the maximum at -100000, so the
// first point within that range replaces both.
TEST(VecRecords, EmptyExtentsPairsAreTheStatedBytes) {
    TExtentsPair p;
    InitExtentsPair(p);
    EXPECT_TRUE(SameRecord(p.Min, R(1, 100000, 100000, 0)));
    EXPECT_TRUE(SameRecord(p.Max, R(5, -100000, -100000, 0)));
    TExtentsPairH2R q;
    InitExtentsPairH2R(q);
    EXPECT_EQ(q.Min.Op, 1);
    EXPECT_EQ(+q.Min.X, 100000.0f);
    EXPECT_EQ(q.Max.Op, 5);
    EXPECT_EQ(+q.Max.Y, -100000.0f);

    TVectorRecord v{9, 1, 2, 3};
    // The old Z of 3 must not survive: the short record has none, so it becomes 0.
    H2RToVectorRecord(v, TH2RRecord{12, 4, 5});
    EXPECT_TRUE(SameRecord(v, R(12, 4, 5, 0)));
    ClearVectorRecord(v);
    EXPECT_TRUE(SameRecord(v, R(0, 0, 0, 0)));
}

TEST(VecRecords, ListingCodesOfTheKinds) {
    const struct {
        uint8_t op;
        const char* code;
    } cases[] = {{0, "Fe"},   {1, "R0"},   {5, "R1"},  {6, "O2"},   {7, "O3"},
                 {9, "OE"},   {10, "PE"},  {11, "PA"}, {12, "P3"},  {14, "B1"},
                 {15, "B2"},  {16, "BE"},  {27, "A3"}, {128, "Bl"}, {131, "W5"},
                 {150, "T1"}, {157, "T8"}, {13, ""},   {20, ""},    {133, ""}};
    // A kind without a code yields an empty string and not a null pointer, which this comparison
    // would tell apart.
    for (const auto& c : cases) EXPECT_STREQ(OpListingCode(c.op), c.code) << int(c.op);
}

class DataFileTypeTest : public VecTest {};

TEST_F(DataFileTypeTest, TypeByTheFirstExtensionFoundAnywhereInTheName) {
    const struct {
        std::string name;
        int type;
    } cases[] = {
        {"A.RO1", 1},
        {"a.h2r", 3},
        {DrawingLayerFileName(3), 1},
        {"X.RLF", 9},
        {"X.HRL", 11},
        {kWorkReliefFile, 9},
        {"DRAW.SLD", 5},
        {"PROFIL.PLI", 3},
        {"x.sld", 5},
        {"C:\\DATA.RO1\\PART.H2R", 1}, // ".RO1" is looked for first
        {"\x84\x62\x65r.pli", 3},      // umlauts are upper-cased too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataFileTypeOf(c.name), c.type) << c.name;
        EXPECT_EQ(TakeBox(), "") << c.name;
    }
    AnswerBoxes();
    EXPECT_EQ(DataFileTypeOf("PICTURE.DXF"), 0);
    EXPECT_EQ(TakeBox(), ErrorText(1));
    EXPECT_EQ(ErrorText(1), "Unknown file type.");
}

// The umlauts move by 10, 5 and 25 places, so no single offset serves them as it does for a to z.
// The casts keep codes above 127 from comparing as negative numbers.
TEST(VecRecords, UpperCaseOfTheCodePage) {
    EXPECT_EQ(UpperCaseChar('a'), 'A');
    EXPECT_EQ(UpperCaseChar('Z'), 'Z');
    EXPECT_EQ(static_cast<uint8_t>(UpperCaseChar(static_cast<char>(132))), 142);
    EXPECT_EQ(static_cast<uint8_t>(UpperCaseChar(static_cast<char>(148))), 153);
    EXPECT_EQ(static_cast<uint8_t>(UpperCaseChar(static_cast<char>(129))), 154);
    EXPECT_EQ(UpperCaseChar('1'), '1');
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
