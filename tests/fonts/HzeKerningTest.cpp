// The built-in pair list, the class map and the class kerning table.
#include "tests/fonts/FontFixtures.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Checks the two places a kerning value can come from: the list of pairs in the font header and
// the optional class table behind the glyph data. The Kerning tests need no font and check how
// characters map to pair numbers and classes. The KerningTest cases write K.HZE and select it,
// which fills FontEngine; its Kerning->Present then decides which of the two KerningValue reads
// and SetKerningValue writes.
TEST(Kerning, PairIndexFollowsTheBuiltInList) {
    // The number is the position in the header's PairKerning, and -1 means that the pair has no
    // place there. The order of the two characters counts: (A, V) is 2 but (V, A) is 47.
    const std::tuple<char, char, int> cases[] = {
        {'A', '\'', 0}, {'A', 'V', 2},  {'A', 'y', 7},   {'F', ',', 8},  {'L', 'y', 16},
        {'O', 'T', 17}, {'R', 'Y', 24}, {'T', ',', 25},  {'T', 'o', 36}, {'T', 'y', 41},
        {'V', 'A', 47}, {'V', 'y', 54}, {'W', ',', 55},  {'Y', 'v', 79}, {'f', '\'', 80},
        {'r', '.', 84}, {'y', '.', 90}, {'\'', 's', 91}, {'A', 'B', -1}, {'B', 'A', -1},
        {' ', 'A', -1}, {'T', 'T', -1},
    };
    for (auto [a, b, i] : cases)
        EXPECT_EQ(PairKerningIndex(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), i) << a << b;
}

TEST(Kerning, ClassMap) {
    // Class 0 means no kerning class. Letters count on from A and a, so V, 21 letters after A, is
    // 19 + 21 = 40.
    const std::pair<int, int> cases[] = {
        {'!', 1},  {',', 2},  {'.', 3},  {'/', 4},  {'0', 5},  {'9', 14}, {':', 15},
        {';', 16}, {'=', 17}, {'?', 18}, {'A', 19}, {'V', 40}, {'Z', 44}, {'a', 45},
        {'z', 70}, {129, 71}, {132, 72}, {142, 73}, {148, 74}, {153, 75}, {154, 76},
        {225, 77}, {' ', 0},  {'#', 0},  {'-', 0},  {10, 0},   {255, 0}};
    for (auto [code, cls] : cases)
        EXPECT_EQ(KerningClassOf(static_cast<uint8_t>(code)), cls) << code;
}

class KerningTest : public FontTest {
  protected:
    // The value of (A, V) differs between the two places, -20 and -33, so a result tells which one
    // was read.
    void Load(bool withTable) {
        RawFont f;
        f.header.PairKerning[2] = -20;  // (A, V)
        f.header.PairKerning[47] = -15; // (V, A)
        f.Glyph('A', Bytes().P16(11, 0, 0));
        if (withTable) {
            f.kerningTable.assign(kHzeKerningTableSize, 0);
            // Row of the first character's class less one, times 80, plus the second character's
            // class: (19 - 1) * 80 + 40 = 1480.
            f.kerningTable[1480] = -33;            // (A, V)
            f.kerningTable[(19 - 1) * 80 + 3] = 7; // (A, .)
        }
        PutFont("K.HZE", f);
        SelectFontFile("K");
    }
};

TEST_F(KerningTest, PairValuesWithoutAClassTable) {
    Load(false);
    EXPECT_FALSE(FontEngine.Kerning->Present);
    EXPECT_EQ(KerningValue('A', 'V'), -20);
    EXPECT_EQ(KerningValue('V', 'A'), -15);
    EXPECT_EQ(KerningValue('A', 'B'), 0);
    // (A, B) has no place in the list, so the value is dropped.
    SetPairKerning('A', 'B', 5);
    EXPECT_EQ(KerningValue('A', 'B'), 0);
    // Values are limited to -127 to 127 before they are stored.
    SetPairKerning('A', 'V', -300);
    EXPECT_EQ(FontEngine.Header.PairKerning[2], -127);
    SetKerningValue('V', 'A', 500);
    EXPECT_EQ(KerningValue('V', 'A'), 127);
    EXPECT_EQ(KerningSlot(false, 'A', 'V'), 2);
}

TEST_F(KerningTest, TheClassTableReplacesThePairValues) {
    Load(true);
    ASSERT_TRUE(FontEngine.Kerning->Present);
    EXPECT_EQ(KerningValue('A', 'V'), -33);
    // With a table there is no falling back to the header, where (V, A) still has -15.
    EXPECT_EQ(KerningValue('V', 'A'), 0);
    EXPECT_EQ(KerningValue('A', '.'), 7);
    EXPECT_EQ(KerningValue('T', ' '), 0);
    EXPECT_EQ(KerningValue('#', 'A'), 0);
    // The full stop has class 3, yet as first character it has no row in the table.
    EXPECT_EQ(KerningSlot(true, '.', 'A'), -1);
    EXPECT_EQ(KerningSlot(true, 'A', '.'), (19 - 1) * 80 + 3);
    EXPECT_EQ(KerningSlot(true, 'A', ' '), -1);
    // -128 would fit the signed byte but is limited to -127 as well.
    SetKerningValue('A', 'V', -128);
    EXPECT_EQ(KerningValue('A', 'V'), -127);
    EXPECT_EQ(FontEngine.Header.PairKerning[2], -20);
}

TEST_F(KerningTest, TheTableIsPresentOnlyWhenWhole) {
    // One byte too few and the table counts as absent; bytes beyond its end do no harm.
    for (int extra : {kHzeKerningTableSize - 1, kHzeKerningTableSize, kHzeKerningTableSize + 10}) {
        RawFont f;
        f.Glyph('A', Bytes().P16(11, 0, 0));
        f.kerningTable.assign(static_cast<size_t>(extra), 1);
        PutFont("K.HZE", f);
        SelectFontFile("K");
        EXPECT_EQ(FontEngine.Kerning->Present != 0, extra >= kHzeKerningTableSize) << extra;
    }
}

TEST_F(KerningTest, ANewTableIsSavedBehindTheGlyphData) {
    Load(false);
    const int32_t d = HzeDataSize(FontEngine.Header);
    // Must come before the value is set: without a table SetKerningValue would write to the
    // header's pair list.
    ClearKerningTable();
    SetKerningValue('A', 'V', -12);
    SaveKerningTable();
    std::string bytes = ReadFile("K.HZE");
    ASSERT_EQ(bytes.size(), size_t(kHzeHeaderSize + d + kHzeKerningTableSize));
    // Plain char may be unsigned, and -12 would then read as 244.
    EXPECT_EQ(static_cast<int8_t>(bytes[kHzeHeaderSize + d + 1480]), -12);
    // The buffers are dropped so that the value has to come back from the file.
    FreeFontBuffers();
    SelectFontFile("K");
    EXPECT_EQ(KerningValue('A', 'V'), -12);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
