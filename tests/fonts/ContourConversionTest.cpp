// Whole-font contour conversion: the proposed file name, the summary, and a run over a small font
// whose square becomes an outline with its offset, whose single line is left alone and whose
// crossing figure fails and is listed.
#include "fonts/import/ContourConversion.h"
#include "fonts/HZE.h"
#include "fonts/import/FontImportCommands.h"
#include "platform/DefaultRecords.h"
#include "state/VumoPar.h"
#include "tests/fonts/FontFixtures.h"
#include "tests/fonts/OutlineCompare.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"

#include <gtest/gtest.h>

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

TEST(FontImportCommands, TheEditorsImportCommandsHaveTheirRows) {
    for (uint16_t c : {8971, 8978, 8986})
        EXPECT_NE(FindCommandRow(FontImportCommandRows(), c), nullptr) << c;
    EXPECT_FALSE(RunFontImportCommand(8972));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
