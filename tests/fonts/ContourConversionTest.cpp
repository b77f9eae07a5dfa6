// Whole-font contour conversion: the proposed file name, the summary, a run over a small font
// whose square becomes an outline with its offset, whose single line is left alone and whose
// crossing figure fails and is listed, and the command run on DejaVu Sans (fonts-dejavu-core,
// imported by the TrueType import) in the font editor: its arcs come out rounded, each character
// is drawn alone in the editor's view, and the header line names the new font.
#include "fonts/import/ContourConversion.h"
#include "fonts/HZE.h"
#include "fonts/editor/CharacterView.h"
#include "fonts/editor/FontRewrite.h"
#include "fonts/import/FontImportCommands.h"
#include "fonts/import/TrueTypeImport.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "platform/HGRAF.h"
#include "platform/host/HostOutline.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "tests/fonts/FontFixtures.h"
#include "tests/fonts/OutlineCompare.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ContourConversionNames, TheFirstLetterBecomesKOrZ) {
    const std::pair<const char*, const char*> cases[] = {{"KOPF.HZE", "ZOPF.HZE"},
                                                         {"ABC.HZE", "KBC.HZE"},
                                                         {"", "KeinName.HZE"},
                                                         {"fonts/X.HZE", "K.HZE"}};
    for (auto [in, want] : cases) EXPECT_EQ(ProposedContourFontName(in), want) << in;
}

TEST(ContourConversionSummary, CountsFailuresAndTheStop) {
    TContourConversionRun run;
    run.Converted = 12;
    EXPECT_NE(ConversionSummaryText(run).find("12 "), std::string::npos);
    run.Failed = "a,b,c,d,e,f,g,h,i,j,k,l";
    run.Stopped = true;
    const std::string t = ConversionSummaryText(run);
    EXPECT_NE(t.find("a,b,c,d,e,f,g,h,i,j,..\r\n"), std::string::npos) << t;
}

double DistanceToSquare(Pt p, double x1, double y1, double x2, double y2) {
    const Outline square = {{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}};
    return DistanceTo(p, square);
}

class ContourConversionTest : public FontTest {};

TEST_F(ContourConversionTest, OutlinesGetTheirOffsetAndFailuresAreListed) {
    RawFont f;
    f.Glyph('O', Bytes().P16(11, 0, 0).P16(10, 4, 0).P16(10, 4, 8).P16(10, 0, 8).P16(10, 0, 0))
        .Width('O', 4);
    f.Glyph('I', Bytes().P16(11, 1, 0).P16(10, 1, 8)).Width('I', 2);
    // A figure eight crossing itself at (2, 4).
    f.Glyph('8', Bytes().P16(11, 0, 0).P16(10, 4, 8).P16(10, 0, 8).P16(10, 4, 0).P16(10, 0, 0))
        .Width('8', 4);
    PutFont("KOPF.HZE", f);
    PutFont("ZOPF.HZE", f);
    const bool hadParams = Params.Image != nullptr;
    if (!hadParams) Params.Image = std::make_unique<TParamImage>();
    TCorrectionSettings settings{};
    ReadParamGroup(kCorrectionGroup, settings);
    settings.DC = 1; // test for self-intersections
    settings.GL = 0;
    WriteParamGroup(kCorrectionGroup, settings);
    SelectFontFile("ZOPF.HZE");
    TContourConversionParams p;
    p.NewFontFile = "ZOPF.HZE";
    p.OffsetDistance = 0.5f;
    const TContourConversionRun run = ConvertAllGlyphs(p);
    EXPECT_EQ(run.Converted, 1);
    EXPECT_EQ(run.Failed, "8");
    EXPECT_FALSE(run.Stopped);

    FreeFontBuffers();
    SelectFontFile("ZOPF.HZE");
    ReadGlyphRecords("G.TMP", 'O');
    const Outline o = OutlineOfRecords(ReadRecords(ReadFile("G.TMP")));
    // Every point lies on the square or half a unit inside it, and both are there.
    int onSquare = 0, onOffset = 0;
    for (const Polyline& l : o)
        for (const Pt& q : l) {
            const double d = DistanceToSquare(q, 0, 0, 4, 8);
            const bool inside = q.x > -1e-3 && q.x < 4.001 && q.y > -1e-3 && q.y < 8.001;
            EXPECT_TRUE(inside && (d < 2e-3 || std::fabs(d - 0.5) < 2e-3)) << q.x << " " << q.y;
            onSquare += d < 2e-3;
            onOffset += std::fabs(d - 0.5) < 2e-3;
        }
    EXPECT_GE(onSquare, 4);
    EXPECT_GE(onOffset, 4);
    // The line and the failed figure keep their outlines; the old font is as it was.
    ReadGlyphRecords("G.TMP", 'I');
    EXPECT_EQ(ReadRecords(ReadFile("G.TMP")).size(), 2u);
    ReadGlyphRecords("G.TMP", '8');
    EXPECT_EQ(ReadRecords(ReadFile("G.TMP")).size(), 5u);
    EXPECT_EQ(ReadFile("KOPF.HZE"), f.Image());
    if (!hadParams) Params.Image.reset();
}

class ContourConversionDejaVu : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        StartProgramWithoutLoop();
        host::ForgetTrueTypeFaces();
        BuildTrueTypeFontList();
        const TTrueTypeStyleEntry* regular = nullptr;
        for (const TTrueTypeStyleEntry& e : TrueTypeFontList.Entries)
            if (e.Label.view() == "DejaVu Sans\tN ") regular = &e;
        ASSERT_NE(regular, nullptr) << "fonts-dejavu-core is not installed";
        ConvertTrueTypeFont("DejaVu Sans", "DejaVu Sans",
                            "1000" + std::string(regular->Fields.view()), false, false);
        ASSERT_TRUE(std::filesystem::exists(Path("DejaVu Sans.HZE")));
        // The font that the editor had before, open in its view: the letters of DejaVu Sans and
        // its last character (a whole font takes minutes to convert).
        auto font = std::make_unique<THzeFontSource>();
        ASSERT_TRUE(ReadFontImage(Path("DejaVu Sans.HZE").string(), *font));
        for (int c = 32; c < 255; ++c)
            if (!std::isalpha(c)) font->Glyphs[c].clear();
        ASSERT_TRUE(WriteFontImage(Path("SCRIPT.HZE").string(), *font));
        EditorFont.FileName = "SCRIPT.HZE";
        EditorFont.State = 1;
        SelectFontFile("SCRIPT.HZE");
        RedrawCharacterEditor();
    }
};

// Hundredths of the value, as far from a whole number as float precision allows.
bool InHundredths(double v, double slack) {
    return std::fabs(v * 100 - std::round(v * 100)) < slack;
}

TEST_F(ContourConversionDejaVu, ArcsAreRoundedAndEachCharacterIsDrawnAloneInTheView) {
    // The dialog as it opens (offset 0.1, the plain offset), confirmed; then the summary.
    Host().ScriptWait(200);
    Host().ScriptMouseMove(283, 63);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, true, 283, 63);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, false, 283, 63);
    // The summary is answered once it shows (the run itself looks for Esc all along).
    FontEngine.LastMessage = "";
    std::function<void()> answer = [&] {
        if (!FontEngine.LastMessage.Empty()) {
            AnswerBox();
            return;
        }
        Host().ScriptMissPoll();
        Host().ScriptCall(answer);
    };
    Host().ScriptCall(answer);
    ConvertFontContours(EditorFont);
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_EQ(EditorFont.FileName.view(), "KCRIPT.HZE");
    const host::Framebuffer after = Host().Fb();

    // Every arc of the new font in hundredths (radius in glyph units, angles in degrees).
    auto font = std::make_unique<THzeFontSource>();
    ASSERT_TRUE(ReadFontImage(Path("KCRIPT.HZE").string(), *font));
    constexpr double kDeg = 180 / std::numbers::pi;
    int arcs = 0, converted = 0;
    for (int c = 33; c <= 255; ++c) {
        const TGlyph& g = font->Glyphs[c];
        converted += !g.empty();
        for (size_t k = 1; k < g.size(); ++k) {
            if (g[k].Op != OpArc) continue;
            ++arcs;
            EXPECT_TRUE(InHundredths(g[k].X, 1e-3)) << c << " radius " << +g[k].X;
            EXPECT_TRUE(InHundredths(g[k].Y * kDeg, 1e-2)) << c << " start " << g[k].Y * kDeg;
            EXPECT_TRUE(InHundredths(g[k].Z * kDeg, 1e-2)) << c << " sweep " << g[k].Z * kDeg;
        }
    }
    EXPECT_EQ(converted, 53);
    EXPECT_GT(arcs, 300);

    // The screen as the editor's own redraw leaves it, without any character: every pixel of the
    // graphic area that differs lies on the last character, where the editor's view puts it.
    DrawViewBackground();
    SetWorldWindow(TAreaRect{{0, kEditorLeft, kEditorBottom}, {0, kEditorRight, kEditorTop}});
    DrawEditorBackground(EditorFont);
    const host::Framebuffer bare = Host().Fb();
    ASSERT_EQ(bare.width, after.width);
    const TGlyph& last = font->Glyphs[255];
    ASSERT_FALSE(last.empty());
    const TExtentsPairH2R e = GlyphExtents(last);
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WorldToScreen(e.Min.X - 0.5f, e.Min.Y - 0.5f, x0, y1);
    WorldToScreen(e.Max.X + 0.5f, e.Max.Y + 0.5f, x1, y0);
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    int on = 0, off = 0;
    for (int y = g.top; y <= g.bottom; ++y)
        for (int x = g.left; x <= g.right; ++x) {
            if (after.At(x, y) == bare.At(x, y)) continue;
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            ++(inside ? on : off);
        }
    EXPECT_GT(on, 200);
    EXPECT_EQ(off, 0);
    // The header line names the new font: the screen's header row is the one drawn just now.
    int headerDiff = 0;
    for (int y = 16 * 2 + 4; y <= 16 * 2 + 15; ++y)
        for (int x = 0; x < after.width; ++x) headerDiff += after.At(x, y) != bare.At(x, y);
    EXPECT_EQ(headerDiff, 0);
    EXPECT_EQ(EditorHeaderLine(EditorFont).view().substr(0, 10), "KCRIPT.HZE");
}

TEST(FontImportCommands, TheEditorsImportCommandsHaveTheirRows) {
    for (uint16_t c : {8971, 8978, 8986})
        EXPECT_NE(FindCommandRow(FontImportCommandRows(), c), nullptr) << c;
    EXPECT_FALSE(RunFontImportCommand(8972));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
