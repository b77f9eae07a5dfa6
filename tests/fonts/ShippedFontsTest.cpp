// The engraving fonts that the build installs into the program folder.
#include "tests/fonts/FontFixtures.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ShippedFontsTest : public FontTest {};

// Codes beyond the range 33 to 126 that each font must also hold, with a glyph and a positive
// width.
constexpr uint8_t kCodePageSigns[] = {142, 153, 154, 132, 148, 129, 225, 248, 241, 253, 227};

TEST_F(ShippedFontsTest, EveryFontHasTheCharactersOfTheCodePage) {
    for (const char* name : {"G1500010.HZE", "LG1052.HZE", "DUPLEX.HZE", "TRIPLEX.HZE",
                             "ITALIC.HZE", "SCRIPT.HZE", "GOTHIC.HZE", "GREEK.HZE"}) {
        SCOPED_TRACE(name);
        // Each font starts without the buffers of the one before it.
        FreeFontBuffers();
        ASSERT_TRUE(SelectTextFont(name));
        EXPECT_TRUE(FontEngine.DataCached);
        EXPECT_EQ(FontEngine.DamagedGlyphs, 0);
        EXPECT_FALSE(FontEngine.Header.DisplayName.Empty());
        // The space draws nothing but still has to move the text on, so it has a width and no
        // glyph.
        EXPECT_FALSE(GlyphExists(' '));
        EXPECT_GT(GetCharWidth(' '), 0.0f);
        // The Greek alphabet has nothing to put at Y and Z.
        const bool greek = std::string_view(name) == "GREEK.HZE";
        for (int c = 33; c <= 126; ++c)
            if (!(greek &&
                  std::string_view("YZyz").find(static_cast<char>(c)) != std::string_view::npos)) {
                EXPECT_TRUE(GlyphExists(static_cast<uint8_t>(c))) << c;
            }
        for (uint8_t c : kCodePageSigns) {
            // The cast prints the code as a number; a uint8_t would be printed as a character.
            EXPECT_TRUE(GlyphExists(c)) << int(c);
            EXPECT_GT(GetCharWidth(c), 0.0f) << int(c);
        }
    }
}

TEST_F(ShippedFontsTest, CapitalsAreTenGlyphUnitsHigh) {
    ASSERT_TRUE(SelectTextFont(kDefaultFontFile));
    TGlyphPlacement pl;
    pl.Code = 'H';
    pl.OutputArray = &out_;
    RenderGlyph(pl);
    ASSERT_GT(out_.Count, 0);
    // The limits start beyond any expected coordinate, so the first record replaces them all.
    float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
    for (const TVectorRecord& r : ArrayRecords(out_)) {
        const float x = r.X, y = r.Y;
        lo = std::min(lo, y), hi = std::max(hi, y);
        left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_NEAR(lo, 0.0f, 0.01f);
    EXPECT_NEAR(hi, 10.0f, 0.01f);
    EXPECT_NEAR(left, 0.0f, 0.01f);
    // The width ends at the rightmost stroke, so it includes no gap to the next character.
    EXPECT_NEAR(right, GetCharWidth('H'), 0.01f);
    // Umlaut dots sit above the capital.
    FreeRecordArray(out_);
    pl.Code = 142;
    RenderGlyph(pl);
    // Only the top is measured again; keeping the H's value would hide an accent that is too low.
    hi = -1e9f;
    for (const TVectorRecord& r : ArrayRecords(out_)) hi = std::max(hi, float(r.Y));
    EXPECT_GT(hi, 10.5f);
}

TEST_F(ShippedFontsTest, TheScaleFontHasTicksAndInfinity) {
    ASSERT_TRUE(SelectTextFont("LG1052.HZE"));
    for (uint8_t c : {uint8_t(133), uint8_t(150), uint8_t(151)})
        EXPECT_TRUE(GlyphExists(c)) << int(c);
    EXPECT_NEAR(GetCharWidth(151), 2 * GetCharWidth(150), 0.02);
    // Ticks run through the middle of the cap height, where alignment 140 puts the reference.
    TGlyphPlacement pl;
    pl.Code = 151;
    pl.OutputArray = &out_;
    RenderGlyph(pl);
    // A single stroke, one record for each end. The assertion also guards the two indexed reads
    // below.
    ASSERT_EQ(out_.Count, 2);
    EXPECT_NEAR(out_.Items[0].Y, 5.0f, 0.01f);
    EXPECT_NEAR(out_.Items[1].Y, 5.0f, 0.01f);
}

TEST_F(ShippedFontsTest, KerningPullsOverhangingPairsTogether) {
    ASSERT_TRUE(SelectTextFont(kDefaultFontFile));
    // Stops the test before the table is read through a null pointer.
    ASSERT_TRUE(FontEngine.Kerning && FontEngine.Kerning->Present);
    EXPECT_LT(KerningValue('A', 'V'), 0);
    EXPECT_LT(KerningValue('T', 'o'), 0);
    EXPECT_LT(KerningValue('L', 'T'), 0);
    EXPECT_EQ(KerningValue('H', 'H'), 0);
    // The header keeps pair values of its own, apart from the table behind KerningValue, and both
    // must tighten this pair.
    EXPECT_LT(FontEngine.Header.PairKerning[PairKerningIndex('A', 'V')], 0);
    // Covers the whole table, including pairs not named above: none may be pulled together by more
    // than 40.
    for (int i = 0; i < kHzeKerningTableSize; ++i)
        EXPECT_GE(+FontEngine.Kerning->Table.Values[i], -40);
}

TEST_F(ShippedFontsTest, ATextLineWithUmlautsInTheDefaultFont) {
    TTextHeader header;
    TTextLine line;
    line.X = 10, line.Y = 20;
    line.Alignment = 76;
    // The literal is split because a hex escape takes every hex digit that follows, and the "e"
    // would become part of \xE1.
    line.Text = "Gr\x94\xE1"
                "e \x8E\x99\x9A";
    // Has to come before RenderTextLine, which is given the frame computed here.
    ComputeTextLineFrame(header, line, line.Frame, 13, 0, false);
    EXPECT_GT(float(line.Length), 40.0f);
    RenderTextLine(header, line, line.Frame, TRecordTarget{0, &out_});
    ASSERT_GT(out_.Count, 20);
    float left = 1e9f, right = -1e9f;
    for (const TVectorRecord& r : ArrayRecords(out_)) {
        // Text in this font must come out as plain moves and lines, with no curve records.
        EXPECT_TRUE(r.Op == OpMove || r.Op == OpLine);
        const float x = r.X;
        left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_NEAR(left, 10.0f, 0.05f);
    // The drawn strokes must span exactly the computed length: starting at X = 10, a length of 45
    // has to end at 55.
    EXPECT_NEAR(right, 10.0f + line.Length, 0.05f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
