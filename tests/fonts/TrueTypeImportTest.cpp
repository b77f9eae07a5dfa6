// TrueType import: the list of installed styles, the native outline decoder, and a whole import
// of DejaVu Sans (fonts-dejavu-core) checked against FreeType's own outlines of the same font.
#include "fonts/import/TrueTypeImport.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostOutline.h"
#include "state/WorkFiles.h"
#include "tests/fonts/FontFixtures.h"
#include "tests/fonts/OutlineCompare.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const TTrueTypeStyleEntry* FindEntry(const std::string& label) {
    for (const TTrueTypeStyleEntry& e : TrueTypeFontList.Entries)
        if (e.Label.view() == label) return &e;
    return nullptr;
}

// A native outline written by hand: one contour with the given curve records.
struct NativeOutline {
    std::vector<uint8_t> b;
    size_t contourAt = 0;
    void U16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Fixed(double v) {
        const auto f = static_cast<int32_t>(std::lround(v * 65536));
        U16(static_cast<uint16_t>(static_cast<uint32_t>(f) & 0xFFFF));
        U16(static_cast<uint16_t>(static_cast<uint32_t>(f) >> 16));
    }
    NativeOutline& Contour(double x, double y) {
        contourAt = b.size();
        U16(0), U16(0), U16(24), U16(0);
        Fixed(x), Fixed(y);
        return *this;
    }
    NativeOutline& Curve(uint16_t type, std::vector<Pt> pts) {
        U16(type), U16(static_cast<uint16_t>(pts.size()));
        for (Pt p : pts) Fixed(p.x), Fixed(p.y);
        const auto size = static_cast<uint32_t>(b.size() - contourAt);
        std::memcpy(b.data() + contourAt, &size, 4);
        return *this;
    }
};

struct Decoded {
    int32_t count;
    std::vector<TVectorRecord> recs;
    bool full;
};
Decoded Decode(const std::vector<uint8_t>& bytes, int32_t capacity = 100) {
    std::vector<TVectorRecord> buf(static_cast<size_t>(capacity));
    TTFParRec par;
    par.Records = buf.data();
    par.Capacity = capacity;
    const bool ok = DecodeNativeOutline(bytes.data(), static_cast<int32_t>(bytes.size()), par);
    buf.resize(static_cast<size_t>(par.Count));
    return {par.Count, buf, !ok};
}

TEST(TrueTypeTabFields, FieldsCountOnlyWhenATabFollows) {
    struct Case {
        const char* text;
        int n;
        const char* field;
        int32_t number;
    } cases[] = {
        {"\t0\t2048\t2384\t", 0, "", 0},
        {"\t0\t2048\t2384\t", 2, "2048", 2048},
        {"\t0\t2048\t2384\t", 3, "2384", 2384},
        {"\t0\t2048\t2384\t", 4, "", 0},
        {"1000\t0\t2048", 2, "", 0},
        {"a\tx1\t", 1, "x1", 0},
        {"a\t-12\t", 1, "-12", -12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTabField(c.text, c.n), c.field) << c.text << " " << c.n;
        EXPECT_EQ(GetTabFieldInt(c.text, c.n), c.number) << c.text << " " << c.n;
    }
}

TEST(TrueTypeNativeOutline, QuadraticRunsGetTheirImpliedMidpoints) {
    NativeOutline o;
    o.Contour(0, 0).Curve(1, {{100, 0}}).Curve(2, {{150, 50}, {-151, -49}, {0, 100}});
    const Decoded d = Decode(o.b);
    ASSERT_FALSE(d.full);
    // move, line, two quadratic segments (control and end each), and the closing line
    const std::vector<std::tuple<uint8_t, double, double>> want = {{OpMove, 0, 0},
                                                                   {OpLine, 100, 0},
                                                                   {OpSplinePoint, 150, 50},
                                                                   {OpSplineEnd, -0.5, 0.5},
                                                                   {OpSplinePoint, -151, -49},
                                                                   {OpSplineEnd, 0, 100},
                                                                   {OpLine, 0, 0}};
    ASSERT_EQ(d.recs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(d.recs[i].Op, std::get<0>(want[i])) << i;
        EXPECT_NEAR(d.recs[i].X, std::get<1>(want[i]), 1e-4) << i;
        EXPECT_NEAR(d.recs[i].Y, std::get<2>(want[i]), 1e-4) << i;
    }
}

TEST(TrueTypeNativeOutline, DamagedOrOversizedOutlinesStopSafely) {
    NativeOutline big;
    big.Contour(0, 0).Curve(1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    // The capacity is reached: the glyph counts as none.
    EXPECT_TRUE(Decode(big.b, 4).full);
    EXPECT_FALSE(Decode(big.b, 8).full);

    // A contour that claims more bytes than the outline holds is not read.
    NativeOutline lying = big;
    const uint32_t huge = 1u << 30;
    std::memcpy(lying.b.data(), &huge, 4);
    EXPECT_EQ(Decode(lying.b).count, 0);
    // A curve record whose points run past its contour ends the contour there.
    NativeOutline cut = big;
    cut.b[16 + 2] = 200;
    const Decoded d = Decode(cut.b);
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(d.recs[0].Op, OpMove);
    EXPECT_EQ(d.recs[1].Op, OpLine);
}

class TrueTypeImportTest : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        if (!FreeTypeReference(kDejaVu).Ok()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        host::ForgetTrueTypeFaces();
        BuildTrueTypeFontList();
        FontEngine.AskYesNo = nullptr;
        ResetEditorFont();
    }
    // The imported glyph of a code as lines.
    Outline Imported(const std::string& font, uint8_t code) {
        SelectFontFile(font);
        const Str255 work = WorkFile(kVekAR3);
        ReadGlyphRecords(work.view(), code);
        std::vector<TVectorRecord> recs;
        LoadRecords(work.view(), recs);
        return OutlineOfRecords(FlattenGlyphCurves(recs));
    }
    void ImportDejaVu() {
        const TTrueTypeStyleEntry* e = FindEntry("DejaVu Sans\tN ");
        ASSERT_NE(e, nullptr);
        ConvertTrueTypeFont("DejaVu Sans", "DejaVu Sans", "1000" + std::string(e->Fields.view()),
                            false, false);
    }
};

TEST_F(TrueTypeImportTest, TheListHoldsEachFamilyStyleByStyleInCaseBlindOrder) {
    const TTrueTypeStyleEntry* regular = FindEntry("DejaVu Sans\tN ");
    ASSERT_NE(regular, nullptr);
    // The fields: character set, em size and cell height of the family's first face.
    EXPECT_EQ(GetTabFieldInt(regular->Fields.view(), 1), 0);
    EXPECT_EQ(GetTabFieldInt(regular->Fields.view(), 2), 2048);
    EXPECT_GT(GetTabFieldInt(regular->Fields.view(), 3), 2048);
    // Styles of a family in the order regular, italic, bold, bold italic.
    const auto& list = TrueTypeFontList.Entries;
    auto at = [&](const char* label) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].Label.view() == label) return static_cast<int>(i);
        return -1;
    };
    const int n = at("DejaVu Sans\tN "), ni = at("DejaVu Sans\tNI"), b = at("DejaVu Sans\tB "),
              bi = at("DejaVu Sans\tBI");
    EXPECT_TRUE(n >= 0 && ni == n + 1 && b == n + 2 && bi == n + 3) << n << " " << ni << " " << b;
    EXPECT_EQ(TrueTypeFontList.Count, static_cast<int32_t>(list.size()));
    for (size_t i = 1; i < list.size(); ++i) {
        const std::string a(GetTabField(list[i - 1].Label.view(), 0)),
            c(GetTabField(list[i].Label.view(), 0));
        std::string la = a, lc = c;
        for (char& ch : la) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : lc) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_LE(la, lc) << a << " before " << c;
        EXPECT_NE(a[0], '@');
    }
}

TEST_F(TrueTypeImportTest, GlyphsMatchFreeTypesOutlinesWithinAHundredthOfAnEm) {
    ImportDejaVu();
    ASSERT_EQ(EditorFont.FileName.view(), "DejaVu Sans.HZE");
    EXPECT_EQ(EditorFont.State, 1);
    FreeTypeReference ft(kDejaVu);
    // The cap height: the top of "E" (straight lines only) becomes 10.
    const double capHeight = MaxY(ft.Glyph('E'));
    const double scale = 10.0 / capHeight, em = ft.UnitsPerEm() * scale;
    // code in the font, code point that FreeType is asked for
    const std::pair<uint8_t, unsigned long> cases[] = {
        {'A', 'A'},          {'g', 'g'},          {'O', 'O'},          {'&', '&'},
        {132, 0xE4} /* ä */, {153, 0xD6} /* Ö */, {225, 0xDF} /* ß */, {154, 0xDC} /* Ü */,
        {228, 0x201E},       {128, 0x20AC}};
    for (auto [code, cp] : cases) {
        const Outline ref0 = Transformed(ft.Glyph(cp), scale, 0);
        ASSERT_FALSE(ref0.empty()) << int(code);
        const Outline ref = Transformed(ref0, 1, -MinXAbove(ref0, -0.1));
        const Outline got = Imported("DejaVu Sans.HZE", code);
        EXPECT_LT(OutlineDistance(got, ref), 0.01 * em) << "code " << int(code);
    }
    // Cap height and baseline of "E" itself.
    const Outline e = Imported("DejaVu Sans.HZE", 'E');
    EXPECT_NEAR(MaxY(e), 10.0, 1e-3);
    double minY = 1e9;
    for (const auto& l : e)
        for (const Pt& p : l) minY = std::min(minY, p.y);
    EXPECT_NEAR(minY, 0.0, 1e-3);
}

TEST_F(TrueTypeImportTest, WidthsAndTheSpaceFollowTheOutlines) {
    ImportDejaVu();
    SelectFontFile("DejaVu Sans.HZE");
    // The space has no glyph and the width of "E"; other widths are the rightmost point.
    EXPECT_FALSE(GlyphExists(' '));
    EXPECT_FLOAT_EQ(GetCharWidth(' '), GetCharWidth('E'));
    for (uint8_t code : {uint8_t('E'), uint8_t('o'), uint8_t(132)}) {
        double right = -1;
        for (const auto& l : Imported("DejaVu Sans.HZE", code))
            for (const Pt& p : l) right = std::max(right, p.x);
        EXPECT_NEAR(GetCharWidth(code), right, 0.006) << int(code);
    }
    EXPECT_EQ(FontEngine.Header.DisplayName.view(), "DejaVu Sans");
    // "g" keeps its descender below the baseline.
    double low = 1e9;
    for (const auto& l : Imported("DejaVu Sans.HZE", 'g'))
        for (const Pt& p : l) low = std::min(low, p.y);
    EXPECT_LT(low, -1.0);
}

TEST_F(TrueTypeImportTest, AnExistingFontIsReplacedOnlyWhenTheUserAgrees) {
    const std::string old = "not a font, but the user's file";
    WriteFile("DejaVu Sans.HZE", old);
    static int asked;
    asked = 0;
    FontEngine.AskYesNo = [](std::string_view) {
        ++asked;
        return false;
    };
    ImportDejaVu();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile("DejaVu Sans.HZE"), old);
    EXPECT_TRUE(EditorFont.FileName.Empty());

    FontEngine.AskYesNo = [](std::string_view) {
        ++asked;
        return true;
    };
    ImportDejaVu();
    EXPECT_EQ(asked, 2);
    EXPECT_GT(ReadFile("DejaVu Sans.HZE").size(), sizeof(THzeHeader));
    EXPECT_EQ(EditorFont.FileName.view(), "DejaVu Sans.HZE");
}

TEST_F(TrueTypeImportTest, AnImportThatFailsLeavesTheOldFontAndNoPart) {
    const std::string old = "the font the user had";
    FontEngine.AskYesNo = [](std::string_view) { return true; };
    // The disk fills at the first write, at a write in the middle of the glyphs and at the last
    // one (the header).
    for (const int skip : {0, 40, -1}) {
        SCOPED_TRACE(skip);
        WriteFile("DejaVu Sans.HZE", old);
        if (skip >= 0) {
            host::InjectFileFault({host::FileOp::Write, "DejaVu Sans.HZ", ENOSPC, 1, skip});
        } else {
            // The finished font cannot take the old one's place.
            host::InjectFileFault({host::FileOp::Rename, "DejaVu Sans.HZ~", ENOSPC, 1});
        }
        ResetEditorFont();
        ImportDejaVu();
        host::ClearFileFaults();
        EXPECT_EQ(ReadFile("DejaVu Sans.HZE"), old);
        EXPECT_TRUE(EditorFont.FileName.Empty());
        EXPECT_FALSE(std::filesystem::exists(Path("DejaVu Sans.HZ~")));
        EXPECT_FALSE(std::filesystem::exists(Path("DejaVu Sans.HZ~~")));
        EXPECT_FALSE(std::filesystem::exists(Path("DejaVu Sans.HZE~")));
    }
    // Without a fault the new font takes the old one's place.
    ResetEditorFont();
    ImportDejaVu();
    EXPECT_NE(ReadFile("DejaVu Sans.HZE"), old);
    EXPECT_EQ(EditorFont.FileName.view(), "DejaVu Sans.HZE");
    EXPECT_FALSE(std::filesystem::exists(Path("DejaVu Sans.HZ~")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
