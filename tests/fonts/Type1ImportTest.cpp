// Type 1 import: the charstring interpreter on hand-made programs, the reader's bounds on crafted
// fonts, the import of Nimbus Sans fixtures (tests/fonts/fixtures/make_type1.sh: PFB, PFA and
// raw forms with their AFM) checked against FreeType's outlines of the same font, and the whole
// import of the full Nimbus Roman that fonts-urw-base35 installs, with the shipped code table.
#include "fonts/import/Type1Import.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "fonts/import/Type1Reader.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_window.h"
#include "state/WorkFiles.h"
#include "tests/fonts/FontFixtures.h"
#include "tests/fonts/OutlineCompare.h"
#include "tests/support/Paths.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(::vumo::test::SourceDir()) + "/tests/fonts/fixtures/" + name,
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Charstring numbers as bytes.
std::vector<uint8_t> Num(int v) {
    if (v >= -107 && v <= 107) return {static_cast<uint8_t>(v + 139)};
    if (v >= 108 && v <= 1131)
        return {static_cast<uint8_t>((v - 108) / 256 + 247), static_cast<uint8_t>((v - 108) % 256)};
    if (v <= -108 && v >= -1131)
        return {static_cast<uint8_t>((-v - 108) / 256 + 251),
                static_cast<uint8_t>((-v - 108) % 256)};
    const auto u = static_cast<uint32_t>(v);
    return {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}
struct Cs {
    std::vector<uint8_t> b;
    Cs& N(std::initializer_list<int> vs) {
        for (int v : vs)
            for (uint8_t x : Num(v)) b.push_back(x);
        return *this;
    }
    Cs& Op(uint8_t op) {
        b.push_back(op);
        return *this;
    }
    Cs& Raw(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
};

std::vector<int16_t> Interpret(const Cs& cs, const std::vector<std::vector<uint8_t>>& subrs = {},
                               TType1Import* table = nullptr) {
    auto t = std::make_unique<TType1Import>();
    TType1Import& tt = table ? *table : *t;
    const size_t before = tt.Words.size();
    InterpretType1Charstring(cs.b.data(), static_cast<int32_t>(cs.b.size()), subrs, tt);
    return std::vector<int16_t>(tt.Words.begin() + static_cast<std::ptrdiff_t>(before),
                                tt.Words.end());
}

TEST(Type1Charstrings, OperatorsGiveAbsoluteMovesLinesAndCurves) {
    std::vector<std::vector<uint8_t>> subrs(6);
    subrs[4] = Cs().N({10, 0}).Op(5).Op(11).b; // a common path part: 10 to the right
    struct Case {
        const char* what;
        Cs cs;
        std::vector<int16_t> words;
    } cases[] = {
        {"the 32-bit number form",
         Cs().N({0, 0}).Op(13).Raw({255, 0, 0, 5, 0xDC}).N({0}).Op(5),
         {11, 0, 0, 10, 1500, 0}},
        {"hsbw places the start; h, v and r lines",
         Cs().N({50, 600})
             .Op(13)
             .N({0})
             .Op(22)
             .N({20})
             .Op(6)
             .N({30})
             .Op(7)
             .N({-5, -5})
             .Op(5)
             .Op(9)
             .Op(14),
         {11, 50, 0, 10, 70, 0, 10, 70, 30, 10, 65, 25}},
        {"a subroutine above 3 stands in place of its call",
         Cs().N({0, 0}).Op(13).N({4}).Op(10).N({4}).Op(10).N({0, 5}).Op(5),
         {11, 0, 0, 10, 10, 0, 10, 20, 0, 10, 20, 5}},
        {"subroutines 0 to 3 alone draw nothing",
         Cs().N({3}).Op(10).N({7, 7}).Op(5),
         {11, 0, 0, 10, 7, 7}},
        {"curves: rr, vh and hv",
         Cs().N({1, 2, 3, 4, 5, 6}).Op(8).N({1, 2, 3, 4}).Op(30).N({1, 2, 3, 4}).Op(31),
         {11, 0, 0, 16, 1, 2, 4, 6, 9, 12, 16, 9, 13, 11, 16, 15, 16, 16, 16, 16, 18, 19, 18, 23}},
        {"closepath starts a new contour at the next move",
         Cs().N({10})
             .Op(6)
             .Op(9)
             .N({5, 5})
             .Op(21)
             .N({1})
             .Op(7)
             .Op(9)
             .N({3})
             .Op(22)
             .N({4})
             .Op(4)
             .N({1})
             .Op(6),
         {11, 0, 0, 10, 10, 0, 11, 15, 5, 10, 15, 6, 11, 18, 10, 10, 19, 10}},
        {"a flex gives two curves through its points",
         Cs().N({1})
             .Op(6)
             .N({1})
             .Op(10)
             .N({0, 0})
             .Op(21)
             .N({2})
             .Op(10)
             .N({1, 1})
             .Op(21)
             .N({2})
             .Op(10)
             .N({1, 1})
             .Op(21)
             .N({2})
             .Op(10)
             .N({1, 0})
             .Op(21)
             .N({2})
             .Op(10)
             .N({1, 0})
             .Op(21)
             .N({2})
             .Op(10)
             .N({1, -1})
             .Op(21)
             .N({2})
             .Op(10)
             .N({1, -1})
             .Op(21)
             .N({2})
             .Op(10)
             .N({50, 6, 0})
             .N({0})
             .Op(10),
         {11, 0, 0, 10, 1, 0, 16, 2, 1, 3, 2, 4, 2, 16, 5, 2, 6, 1, 7, 0}},
        {"a stack deeper than 24 keeps its first entries",
         Cs().N({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})
             .Op(5),
         {11, 0, 0, 10, 1, 2}},
        {"numbers cut off at the end push nothing",
         Cs().N({5}).Op(6).Raw({255, 0, 0}),
         {11, 0, 0, 10, 5, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Interpret(c.cs, subrs), c.words) << c.what;
}

TEST(Type1Charstrings, AccentedCharactersJoinBaseAndMovedAccent) {
    auto t = std::make_unique<TType1Import>();
    // base glyph at entry 97, accent at entry 200, both read before
    t->Glyphs[97].Position = static_cast<int32_t>(t->Words.size());
    t->Glyphs[97].WordCount = static_cast<uint16_t>(
        InterpretType1Charstring(Cs().N({10}).Op(6).Op(14).b.data(), 3, {}, *t));
    t->Glyphs[200].Position = static_cast<int32_t>(t->Words.size());
    const Cs accent = Cs().N({0, 0}).Op(13).N({0, 100}).Op(21).N({5}).Op(6);
    t->Glyphs[200].WordCount = static_cast<uint16_t>(
        InterpretType1Charstring(accent.b.data(), static_cast<int32_t>(accent.b.size()), {}, *t));
    // seac: asb 3, adx 20, ady 30, bchar 97, achar 200; hsbw put x at 7
    const Cs seac = Cs().N({7, 500}).Op(13).N({3, 20, 30, 97, 200}).Raw({12, 6});
    EXPECT_EQ(Interpret(seac, {}, t.get()),
              (std::vector<int16_t>{11, 0, 0, 10, 10, 0, 11, 24, 130, 10, 29, 130}));
    // An accent entry outside the table adds nothing.
    const Cs bad = Cs().N({0, 500}).Op(13).N({0, 0, 0, 97, 9999}).Raw({12, 6});
    EXPECT_EQ(Interpret(bad, {}, t.get()), (std::vector<int16_t>{11, 0, 0, 10, 10, 0}));
}

// A Type 1 program with the given private part (before encryption), in raw form.
std::string RawFont(const std::string& privatePart) {
    std::string out = "%!PS-AdobeFont-1.0: Test\n/FontName /Test def\ncurrentfile eexec\n";
    uint16_t r = 55665;
    const std::string plain = "abcd" + privatePart;
    for (unsigned char c : plain) {
        const auto cipher = static_cast<uint8_t>(c ^ (r >> 8));
        r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
        out += static_cast<char>(cipher);
    }
    return out;
}
std::string Encrypted(const std::vector<uint8_t>& cs) {
    std::string out;
    uint16_t r = 4330;
    std::vector<uint8_t> plain = {1, 2, 3, 4};
    plain.insert(plain.end(), cs.begin(), cs.end());
    for (uint8_t c : plain) {
        const auto cipher = static_cast<uint8_t>(c ^ (r >> 8));
        r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
        out += static_cast<char>(cipher);
    }
    return out;
}

TEST(Type1Reader, CraftedFontsGiveAnErrorOrLoseOnlyTheirGlyphs) {
    const std::string glyph = Encrypted(Cs().N({0, 0}).Op(13).N({5, 5}).Op(5).Op(14).b);
    auto charstrings = [&](int n) {
        std::string s = "/CharStrings " + std::to_string(n) + " dict dup begin\n";
        for (int i = 0; i < n; ++i)
            s += "/g" + std::to_string(i) + " " + std::to_string(glyph.size()) + " RD " + glyph +
                 " ND\n";
        return s + "end\n";
    };
    const std::string subr = Encrypted({11});
    auto subrs = [&](int n, size_t bytes) {
        std::string body(bytes, '\x8b');
        const std::string enc = Encrypted(std::vector<uint8_t>(body.begin(), body.end()));
        std::string s = "/Private 8 dict dup begin\n/Subrs " + std::to_string(n) + " array\n";
        for (int i = 0; i < n; ++i)
            s += "dup " + std::to_string(i) + " " + std::to_string(enc.size()) + " RD " + enc +
                 " NP\n";
        return s;
    };
    struct Case {
        const char* what;
        std::string file;
        int16_t result;
        int32_t skipped;
    } cases[] = {
        {"no eexec", "%!PS-AdobeFont-1.0\n/FontName /X def\n", kType1NoEexec, 0},
        {"eexec only after the first 60000 bytes",
         std::string(60000, ' ') + RawFont(subrs(1, 1) + charstrings(1)), kType1NoEexec, 0},
        {"no private dictionary", RawFont("/Subrs 1 array\n"), kType1Unreadable, 0},
        {"a subroutine count that is no number", RawFont("/Private 8 dict\n/Subrs x1 array\n"),
         kType1Unreadable, 0},
        {"more subroutines than the table holds", RawFont("/Private 8 dict\n/Subrs 5000 array\n"),
         kType1Unreadable, 0},
        {"more subroutine bytes than the store holds", RawFont(subrs(3, 25000) + charstrings(1)),
         kType1Unreadable, 0},
        {"a subroutine longer than the data",
         RawFont("/Private 8 dict\n/Subrs 1 array\ndup 0 90000 RD x"), kType1Unreadable, 0},
        {"no charstrings", RawFont(subrs(1, 1)), kType1Unreadable, 0},
        {"a sound font", RawFont(subrs(1, 1) + charstrings(3)), 0, 0},
        {"more glyphs than the table's further entries", RawFont(subrs(1, 1) + charstrings(300)), 0,
         44},
    };
    (void)subr;
    for (const Case& c : cases) {
        auto t = std::make_unique<TType1Import>();
        ReadType1Outlines(c.file, *t);
        EXPECT_EQ(t->Result, c.result) << c.what;
        EXPECT_EQ(t->SkippedGlyphs, c.skipped) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(t->Glyphs[256].Name.view(), "g0") << c.what;
            EXPECT_EQ(t->Glyphs[256].WordCount, 6) << c.what;
        }
    }
}

// The code table of the tests: the letters at their codes, the umlauts and the sharp s at the
// positions of the program's code page; g is left out and goes to the second font.
constexpr const char* kCodeTable =
    "C 32 ; N space ;\r\nC 65 ; N A ;\r\nC 69 ; N E ;\r\nC 72 ; N H ;\r\nC 79 ; N O ;\r\n"
    "C 84 ; N T ;\r\nC 86 ; N V ;\r\nC 97 ; N a ;\r\nC 101 ; N e ;\r\nC 111 ; N o ;\r\n"
    "C 132 ; N adieresis ;\r\nC 142 ; N Adieresis ;\r\nC 148 ; N odieresis ;\r\n"
    "C 153 ; N Odieresis ;\r\nC 129 ; N udieresis ;\r\nC 154 ; N Udieresis ;\r\nC 225 ; N "
    "germandbls ;\r\n";

class Type1ImportTest : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        WriteFile(kType1CodeTable, kCodeTable);
        WriteFile("NIMBUS.afm", Fixture("nimbus.afm"));
        ResetEditorFont();
    }
    Outline Imported(const std::string& font, uint8_t code) {
        SelectFontFile(font);
        const Str255 work = WorkFile(kVekAR3), flat = WorkFile(kVekAR4);
        ReadGlyphRecords(work.view(), code);
        FlattenCurves(work.view(), flat.view(), 0, 0);
        std::vector<TVectorRecord> recs;
        LoadRecords(flat.view(), recs);
        return OutlineOfRecords(recs);
    }
};

TEST_F(Type1ImportTest, PfbPfaAndRawFormsGiveTheSameFonts) {
    std::string fonts[3];
    const char* files[] = {"nimbus.pfb", "nimbus.pfa", "nimbusr.t1"};
    for (int i = 0; i < 3; ++i) {
        WriteFile("NIMBUS.PFB", Fixture(files[i]));
        ASSERT_EQ(ReadType1Font("NIMBUS", "NIMBUS.HZE", "NIMBUS_S.HZE", kType1CodeTable), 0)
            << files[i];
        fonts[i] = ReadFile("NIMBUS.HZE") + ReadFile("NIMBUS_S.HZE");
    }
    EXPECT_GT(fonts[0].size(), 2 * sizeof(THzeHeader) + 1000);
    EXPECT_EQ(fonts[1], fonts[0]);
    EXPECT_EQ(fonts[2], fonts[0]);
}

TEST_F(Type1ImportTest, GlyphsMatchFreeTypesOutlinesWithinAHundredthOfAnEm) {
    WriteFile("NIMBUS.PFB", Fixture("nimbus.pfb"));
    ASSERT_EQ(ReadType1Font("NIMBUS", "NIMBUS.HZE", "NIMBUS_S.HZE", kType1CodeTable), 0);
    FreeTypeReference ft(std::string(::vumo::test::SourceDir()) +
                         "/tests/fonts/fixtures/nimbus.pfb");
    ASSERT_TRUE(ft.Ok());
    const double cap = 729, scale = 10 / cap, em = 1000 * scale;
    // code in the font, code point, bounding box left of the AFM
    const std::tuple<uint8_t, unsigned long, double> cases[] = {
        {'A', 'A', 17},          {'O', 'O', 38},          {'e', 'e', 40},
        {132, 0xE4, 42} /* ä */, {142, 0xC4, 17} /* Ä */, {153, 0xD6, 38} /* Ö */,
        {225, 0xDF, 70} /* ß */, {129, 0xFC, 65} /* ü */};
    for (auto [code, cp, left] : cases) {
        const Outline ref = Transformed(ft.Glyph(cp), scale, -left * scale);
        ASSERT_FALSE(ref.empty()) << int(code);
        EXPECT_LT(OutlineDistance(Imported("NIMBUS.HZE", code), ref), 0.01 * em)
            << "code " << int(code);
    }
    // The cap height becomes 10; widths are the bounding box widths.
    SelectFontFile("NIMBUS.HZE");
    EXPECT_NEAR(MaxY(Imported("NIMBUS.HZE", 'H')), 10.0, 0.006);
    EXPECT_NEAR(GetCharWidth('H'), (644 - 83) * scale, 0.006);
    EXPECT_EQ(FontEngine.Header.DisplayName.view(), "Nimbus Sans");
    EXPECT_EQ(FontEngine.Header.Flag, 0);
    EXPECT_FALSE(GlyphExists('g'));
    // The glyphs the code table does not list are in the second font, from code 32 on in the
    // order the metrics met them (g, then the empty .notdef).
    SelectFontFile("NIMBUS_S.HZE");
    EXPECT_EQ(FontEngine.Header.DisplayName.view(), "SonderZ. Nimbus Sans");
    EXPECT_TRUE(GlyphExists(32));
    EXPECT_FALSE(GlyphExists(33));
    const Outline g = Transformed(ft.Glyph('g'), scale, -35 * scale);
    EXPECT_LT(OutlineDistance(Imported("NIMBUS_S.HZE", 32), g), 0.01 * em);
}

TEST_F(Type1ImportTest, MetricsDecideScaleWidthsAndErrors) {
    WriteFile("NIMBUS.PFB", Fixture("nimbus.pfb"));
    // Without metrics: cap height 1000, widths 0, glyphs at their own left edge.
    std::filesystem::remove(Path("NIMBUS.afm"));
    ASSERT_EQ(ReadType1Font("NIMBUS", "NIMBUS.HZE", "", kType1CodeTable), 0);
    SelectFontFile("NIMBUS.HZE");
    EXPECT_FLOAT_EQ(GetCharWidth('H'), 0);
    EXPECT_NEAR(MaxY(Imported("NIMBUS.HZE", 'H')), 7.29, 0.006);
    FreeFontBuffers();
    // A bounding box wider than 1000 units gives the width 0.
    std::string afm = Fixture("nimbus.afm");
    afm.replace(afm.find("B 83 0 644 729"), 14, "B 83 0 1200 729");
    WriteFile("NIMBUS.afm", afm);
    ASSERT_EQ(ReadType1Font("NIMBUS", "NIMBUS.HZE", "", kType1CodeTable), 0);
    SelectFontFile("NIMBUS.HZE");
    EXPECT_FLOAT_EQ(GetCharWidth('H'), 0);
    EXPECT_GT(GetCharWidth('E'), 7);
    FreeFontBuffers();
    // Metrics without character metrics, and a missing font program.
    WriteFile("NIMBUS.afm", "StartFontMetrics 2.0\nFullName X\n");
    EXPECT_EQ(ReadType1Font("NIMBUS", "NIMBUS.HZE", "", kType1CodeTable), kType1NoCharMetrics);
    EXPECT_EQ(ReadType1Font("NOFONT", "NOFONT.HZE", "", kType1CodeTable), kType1NoFontFile);
    EXPECT_EQ(ReadType1Font("NIMBUS", "NIMBUS.HZE", "", "NOTABLE.ASC"), kType1NoCodeTable);
}

// The full font as Debian installs it (fonts-urw-base35, named in scripts/install-deps.sh).
constexpr const char* kRomanPfb = "/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb";
constexpr const char* kRomanAfm = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm";

std::string WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The code table as the program ships it: its entries after "C" lost nothing to the name "C".
TEST(Type1CodeTable, EveryEntryOfTheShippedTableAndOfTheMetricsLandsAtItsCode) {
    const std::string table =
        WholeFile(std::string(::vumo::test::SourceDir()) + "/data/fonts/ZUORD.ASC");
    const std::string afm = WholeFile(kRomanAfm);
    auto t = std::make_unique<TType1Import>();
    TType1Metrics m;
    ASSERT_EQ(ReadAfmAndCodeTable(table, &afm, *t, m), 0);
    EXPECT_EQ(m.CapHeight, 662);
    EXPECT_EQ(m.FullName.view(), "Nimbus Roman Regular");
    // Every entry of the table names its glyph at its code, and the metrics fill it (the glyph
    // named "B" has its bounding box, not the zeros after its name). A name that the table gives
    // twice is filled at its first code.
    size_t entries = 0;
    std::set<std::string> seen;
    for (size_t at = 0; (at = table.find("C ", at)) != std::string::npos; ++entries) {
        const int code = std::stoi(table.substr(at + 2));
        const size_t n = table.find("N ", at) + 2;
        const std::string name = table.substr(n, table.find_first_of(" ;", n) - n);
        at = n + name.size();
        ASSERT_LT(code, kType1FirstFurther);
        EXPECT_EQ(t->Glyphs[code].Name.view(), name) << code;
        if (seen.insert(name).second) EXPECT_GT(t->Glyphs[code].Width, 0) << code << " " << name;
    }
    EXPECT_GT(entries, 200u);
    const TType1GlyphEntry& b = t->Glyphs[uint8_t('B')];
    EXPECT_EQ(b.Width, 667);
    EXPECT_EQ(b.Left, 17);
    EXPECT_EQ(b.Bottom, 0);
    EXPECT_EQ(b.Right, 593);
    EXPECT_EQ(b.Top, 662);
    EXPECT_EQ(t->Glyphs[uint8_t('D')].Right, 685);
    // The metrics list "eacute" and "udieresis" only after more than 256 glyphs that the table
    // does not list.
    EXPECT_GT(afm.find("N eacute ;"), afm.find("N Lcommaaccent ;"));
    EXPECT_GT(afm.find("N udieresis ;"), afm.find("N Lcommaaccent ;"));
    for (int code : {233, 129}) EXPECT_GT(t->Glyphs[code].Right, 0) << code;
}

class Type1WholeFontTest : public Type1ImportTest {
  protected:
    void SetUp() override {
        Type1ImportTest::SetUp();
        StartProgramWithoutLoop();
        ASSERT_TRUE(std::filesystem::exists(kRomanPfb)) << "fonts-urw-base35 is not installed";
        WriteFile(kType1CodeTable,
                  WholeFile(std::string(::vumo::test::SourceDir()) + "/data/fonts/ZUORD.ASC"));
        WriteFile("NimbusRoman-Regular.pfb", WholeFile(kRomanPfb));
        WriteFile("NimbusRoman-Regular.afm", WholeFile(kRomanAfm));
    }
    // Lays a line of text out in the font and gives its length.
    float Length(const std::string& font, const std::string& text) {
        TTextHeader header;
        TTextLine line;
        line.FontName = font;
        line.Alignment = 76;
        line.Text = text;
        float h = 0, len = 0;
        MeasureTextLine(header, line, h, len);
        return len;
    }
};

TEST_F(Type1WholeFontTest, EveryLetterHasItsGlyphAndTextHasWordGaps) {
    // The user chooses the font program; the font index menu after the import is confirmed.
    const auto choose = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& path) {
        path = Str255("NimbusRoman-Regular.pfb");
    };
    // The pointer where the user clicked the import menu's entry.
    Win.RawMouseX = 300;
    Win.RawMouseY = 300;
    ScriptIconMenuClick(1, true);
    ImportType1Font(EditorFont);
    EXPECT_TRUE(Host().ScriptDone());
    FrameServices.ChooseFile = choose;
    ASSERT_EQ(EditorFont.FileName.view(), "NimbusRo.HZE");
    EXPECT_TRUE(std::filesystem::exists(Path("NimbusRS.HZE")));

    FreeFontBuffers();
    SelectFontFile("NimbusRo.HZE");
    EXPECT_EQ(FontEngine.Header.DisplayName.view(), "Nimbus Roman Regular");
    for (const char* letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"})
        for (const char* c = letters; *c; ++c) {
            EXPECT_TRUE(GlyphExists(static_cast<uint8_t>(*c))) << *c;
            EXPECT_GT(GetCharWidth(static_cast<uint8_t>(*c)), 0.5f) << *c;
        }
    // Every code from 33 on that the code table lists has its glyph, with a width (205 codes: 160
    // and 173 repeat the names of 32 and 45, whose codes take the glyphs).
    int glyphs = 0;
    for (int c = 33; c <= 255; ++c)
        if (GlyphExists(static_cast<uint8_t>(c))) {
            ++glyphs;
            EXPECT_GT(GetCharWidth(static_cast<uint8_t>(c)), 0.0f) << c;
        }
    EXPECT_EQ(glyphs, 205);
    // "D" and "B" are the font's own outlines at cap height 10, their ink from X 0, their width
    // the width of their ink.
    FreeTypeReference ft(kRomanPfb);
    ASSERT_TRUE(ft.Ok());
    const double scale = 10.0 / 662;
    for (const auto& [code, left, right] :
         {std::tuple<char, double, double>{'D', 16, 685}, {'B', 17, 593}, {'C', 28, 633}}) {
        const Outline ref =
            Transformed(ft.Glyph(static_cast<unsigned long>(code)), scale, -left * scale);
        ASSERT_FALSE(ref.empty()) << code;
        EXPECT_LT(OutlineDistance(Imported("NimbusRo.HZE", static_cast<uint8_t>(code)), ref),
                  0.01 * 1000 * scale)
            << code;
        SelectFontFile("NimbusRo.HZE");
        EXPECT_NEAR(GetCharWidth(static_cast<uint8_t>(code)), (right - left) * scale, 0.03) << code;
    }
    // The space has the width of "E"; a blank between two words parts them by that width.
    SelectFontFile("NimbusRo.HZE");
    const float space = GetCharWidth(' ');
    EXPECT_GT(space, 5.0f);
    EXPECT_FLOAT_EQ(space, GetCharWidth('E'));
    const float gap = Length("NimbusRo.HZE", "HI IH") - Length("NimbusRo.HZE", "HIIH");
    EXPECT_GT(gap, space * 0.99f);
}

TEST(Type1Names, FileNamesAndShortenedTexts) {
    EXPECT_EQ(Type1MainFontName("HELVETICA"), "HELVETIC.HZE");
    EXPECT_EQ(Type1SecondFontName("HELVETICA"), "HELVETIS.HZE");
    EXPECT_EQ(Type1MainFontName("TIMES"), "TIMES.HZE");
    EXPECT_EQ(Type1SecondFontName("TIMES"), "TIMES__S.HZE");
    EXPECT_EQ(ShortenForDisplay("short"), "short");
    EXPECT_EQ(ShortenForDisplay("a/very/long/folder/name/NIMBUS.PFB"),
              "y/long/folder/name/NIMBUS.PFB");
    EXPECT_EQ(ShortenForDisplay("a/very/long/folder/name/NIMBUS.PFB").size(), 29u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
