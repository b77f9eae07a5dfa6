// Whole-font rewrites of the font editor: scaling, re-measuring and shifting the codes keep the
// class kerning table, the names and the pair kerning values; the code shift keeps its backup
// until the shifted font stands in place.
#include "fonts/editor/FontRewrite.h"
#include "fonts/HZE.h"
#include "tests/fonts/FontFixtures.h"

#include <filesystem>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FontRewrite : public FontTest {
  protected:
    // "A" an upright stroke from (1, 0) to (1, 10), "E" a box from X 0.5 to 6.5, the space
    // narrow; a class kerning table of known values and a display name and pair kerning byte.
    RawFont Sample(bool table = true) {
        RawFont f;
        f.Glyph('A', Bytes().P16(11, 1, 0).P16(10, 1, 10)).Width('A', 3);
        f.Glyph('E', Bytes().P16(11, 0.5, 0).P16(10, 6.5, 0).P16(10, 6.5, 10).P16(10, 0.5, 10))
            .Width('E', 8);
        f.Glyph(255, Bytes().P16(11, 0, 0).P16(10, 2, 2)).Width(255, 2.5);
        f.Width(32, 0.5);
        f.header.DisplayName = "Stencil";
        f.header.PairKerning[7] = -12;
        if (table)
            for (int i = 0; i < kHzeKerningTableSize; ++i)
                f.kerningTable.push_back(static_cast<uint8_t>(i % 101));
        return f;
    }
    std::unique_ptr<THzeFontSource> Read(const std::string& name) {
        auto f = std::make_unique<THzeFontSource>();
        EXPECT_TRUE(ReadFontImage(name, *f));
        return f;
    }
    void ExpectKept(const THzeFontSource& f, bool table = true) {
        EXPECT_EQ(f.Header.DisplayName.str(), "Stencil");
        EXPECT_EQ(f.Header.PairKerning[7], -12);
        ASSERT_EQ(f.HasKerningTable, table);
        if (table) {
            for (int i : {0, 1, 500, 6400}) EXPECT_EQ(f.KerningTable.Values[i], i % 101) << i;
        }
    }
};

TEST_F(FontRewrite, AFontReadsBackAsItWasWritten) {
    RawFont raw = Sample();
    PutFont("S.HZE", raw);
    auto f = Read("S.HZE");
    ExpectKept(*f);
    ASSERT_EQ(f->Glyphs[uint8_t('A')].size(), 2u);
    EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('A')][1].Y, 10.0f);
    EXPECT_TRUE(WriteFontImage("S.HZE", *f));
    EXPECT_FALSE(std::filesystem::exists(Path("S.NEU")));
    EXPECT_FALSE(std::filesystem::exists(Path("S.HZE~")));
    // The engine reads the rewritten font: glyphs, widths and its class table.
    SelectFontFile("S.HZE");
    EXPECT_TRUE(GlyphExists('A'));
    EXPECT_FLOAT_EQ(GetCharWidth('E'), 8.0f);
    ASSERT_TRUE(FontEngine.Kerning);
    EXPECT_TRUE(FontEngine.Kerning->Present);
    EXPECT_EQ(FontEngine.Kerning->Table.Values[500], 500 % 101);
    // A file shorter than a header is no font.
    WriteFile("SHORT.HZE", std::string(100, 'x'));
    THzeFontSource none;
    EXPECT_FALSE(ReadFontImage("SHORT.HZE", none));
}

TEST_F(FontRewrite, ScalingMovesEveryGlyphAndKeepsWidthsAndKerning) {
    RawFont raw = Sample();
    PutFont("S.HZE", raw);
    auto f = Read("S.HZE");
    ScaleFontImage(*f, 1, 2);
    ASSERT_TRUE(WriteFontImage("S.HZE", *f));
    f = Read("S.HZE");
    ExpectKept(*f);
    EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('A')][0].X, 2.0f);
    EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('A')][0].Y, 2.0f);  // (0 + 1) x 2
    EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('A')][1].Y, 22.0f); // (10 + 1) x 2
    EXPECT_EQ(IndexEntry(f->Header, 'A').Width, 300);      // widths as they were
}

TEST_F(FontRewrite, RemeasuringPutsTheInkAtZeroAndGivesTheSpaceTheWidthOfE) {
    struct Case {
        double space;
        double expectedSpace;
    } cases[] = {{0.5, 6.0}, {1.0, 6.0}, {1.5, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        RawFont raw = Sample();
        raw.Width(32, c.space);
        PutFont("S.HZE", raw);
        auto f = Read("S.HZE");
        RemeasureFontImage(*f);
        ASSERT_TRUE(WriteFontImage("S.HZE", *f));
        f = Read("S.HZE");
        ExpectKept(*f);
        EXPECT_EQ(IndexEntry(f->Header, 'A').Width, 0); // a stroke has no width
        EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('A')][0].X, 0.0f);
        EXPECT_EQ(IndexEntry(f->Header, 'E').Width, 600);
        for (const TVectorRecord& r : f->Glyphs[uint8_t('E')]) EXPECT_GE(+r.X, 0.0f);
        EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('E')][1].X, 6.0f);
        EXPECT_NEAR(IndexEntry(f->Header, 32).Width / 100.0, c.expectedSpace, 1e-9);
    }
}

TEST_F(FontRewrite, ShiftingTheCodesWrapsAroundAndReportsEveryMove) {
    struct Case {
        int i, d, source;
    } cases[] = {{32, 1, 255},  {66, 1, 65},     {255, 1, 254}, {32, -1, 33},
                 {255, -1, 32}, {100, 224, 100}, {40, 10, 254}};
    for (const Case& c : cases) EXPECT_EQ(ShiftedSourceCode(c.i, c.d), c.source) << c.i << c.d;

    const std::string report = CodeShiftReport("S.HZE", "A very long display name here", 5);
    EXPECT_EQ(report.substr(0, report.find("\r\n")), "Font: S.HZE  'A very long display '");
    EXPECT_NE(report.find("Verschiebung aller Char um +  5Stellen\r\n"), std::string::npos);
    EXPECT_NE(report.find("060  \"<\"      >  065  \"A\"    \r\n"), std::string::npos);
    EXPECT_NE(CodeShiftReport("S.HZE", "x", -12).find("um  -12Stellen"), std::string::npos);
    EXPECT_EQ(CodeShiftBackupName("C:\\FONTS\\ABC.HZE").str(), "ABC___Org.HZE");
}

TEST_F(FontRewrite, TheCodeShiftKeepsNamesKerningAndItsBackupUntilTheFontStands) {
    RawFont raw = Sample();
    PutFont("S.HZE", raw);
    ASSERT_TRUE(ShiftFontCodes("S.HZE", 1));
    EXPECT_FALSE(std::filesystem::exists(Path("S___Org.HZE")));
    auto f = Read("S.HZE");
    ExpectKept(*f);
    EXPECT_TRUE(f->Glyphs[uint8_t('A')].empty());
    ASSERT_EQ(f->Glyphs[uint8_t('B')].size(), 2u);
    EXPECT_FLOAT_EQ(+f->Glyphs[uint8_t('B')][1].Y, 10.0f);
    EXPECT_EQ(IndexEntry(f->Header, 'B').Width, 300);
    EXPECT_EQ(IndexEntry(f->Header, 'F').Width, 800);
    EXPECT_EQ(f->Glyphs[32].size(), 2u); // 255 wraps onto the space
    EXPECT_EQ(IndexEntry(f->Header, 32).Width, 250);
    EXPECT_EQ(IndexEntry(f->Header, 33).Width, 50); // and the space onto 33

    // When the shifted font cannot be written, the font and its backup stay as they were.
    const std::string before = ReadFile("S.HZE");
    std::filesystem::create_directory(Path("S.HZE~")); // the new font's temporary
    EXPECT_FALSE(ShiftFontCodes("S.HZE", 3));
    EXPECT_EQ(ReadFile("S.HZE"), before);
    EXPECT_EQ(ReadFile("S___Org.HZE"), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
