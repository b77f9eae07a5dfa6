// The PDF import: content operators on pages written here, PDFs that Ghostscript and qpdf wrote
// checked by their geometry, damaged and encrypted files, and the import window through the
// command as one undo step.
#include "frame/FileDispatcher.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/PdfBuilder.h"

#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "platform/PictureServices.h"
#include "platform/host/HostPdf.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kMm = 25.4 / 72;

TPdfPageImport ReadBytes(const std::string& bytes, int page = 1) {
    TPdfPageImport out;
    ReadPdfPage(bytes, page, out);
    return out;
}
TPdfPageImport ReadContent(const std::string& content, const std::vector<TPdfForm>& forms = {}) {
    return ReadBytes(BuildPdf({content}, forms));
}
std::vector<TVectorRecord> AsVectors(const std::vector<TPdfPathRecord>& records) {
    std::vector<TVectorRecord> v;
    for (const TPdfPathRecord& r : records) v.push_back({static_cast<uint8_t>(r.Op), r.X, r.Y, 0});
    return v;
}
// A record read out of its packed layout (gtest binds references to what it compares).
struct TRec {
    int op;
    double x, y;
    int reserved;
};
TRec At(const TPdfPageImport& p, size_t i) {
    const TPdfPathRecord r = p.Records.at(i);
    return {r.Op, r.X, r.Y, r.Reserved};
}
std::vector<TGeoPath> Paths(const TPdfPageImport& p) {
    return GeoPathsOf(AsVectors(p.Records));
}
// The corners of a path (its points, the closing one left out).
bool IsClosedSquare(const TGeoPath& p, TPt lowerLeft, double side, double tolerance) {
    if (p.pts.size() != 5 || Dist(p.pts.front(), p.pts.back()) > tolerance) return false;
    const TPt corners[] = {lowerLeft,
                           {lowerLeft.x + side, lowerLeft.y},
                           {lowerLeft.x + side, lowerLeft.y + side},
                           {lowerLeft.x, lowerLeft.y + side}};
    for (const TPt& c : corners) {
        bool found = false;
        for (const TPt& q : p.pts) found = found || Dist(q, c) < tolerance;
        if (!found) return false;
    }
    return true;
}
// Every point of the path lies on the circle, and the points go all the way round.
bool IsCircle(const TGeoPath& p, TPt centre, double radius, double tolerance) {
    for (const TPt& q : p.pts)
        if (std::fabs(Dist(q, centre) - radius) > tolerance) return false;
    return p.pts.size() >= 20 && CoversFullTurn(p, centre, 0.3);
}

TEST(PdfContent, PathOperatorsBecomeRecordsInMillimetres) {
    struct Case {
        const char* content;
        std::vector<TPdfPathRecord> expected; // in points; scaled below
    };
    const Case cases[] = {
        // A rectangle: five records, the last back at its corner.
        {"0 0 100 50 re f",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 100, 0, 0},
          {PdfLine, 100, 50, 0},
          {PdfLine, 0, 50, 0},
          {PdfLine, 0, 0, 0}}},
        // A stroked open path stays open; a filled one is closed back to its start.
        {"0 0 m 10 0 l 10 10 l S", {{PdfMove, 0, 0, 0}, {PdfLine, 10, 0, 0}, {PdfLine, 10, 10, 0}}},
        {"0 0 m 10 0 l 10 10 l f",
         {{PdfMove, 0, 0, 0}, {PdfLine, 10, 0, 0}, {PdfLine, 10, 10, 0}, {PdfLine, 0, 0, 0}}},
        // Closing with h, and b closing every subpath of its path.
        {"5 5 m 15 5 l 15 15 l h S",
         {{PdfMove, 5, 5, 0}, {PdfLine, 15, 5, 0}, {PdfLine, 15, 15, 0}, {PdfLine, 5, 5, 0}}},
        {"0 0 m 10 0 l 0 10 l 20 0 m 30 0 l 20 10 l b",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 10, 0, 0},
          {PdfLine, 0, 10, 0},
          {PdfLine, 0, 0, 0},
          {PdfMove, 20, 0, 0},
          {PdfLine, 30, 0, 0},
          {PdfLine, 20, 10, 0},
          {PdfLine, 20, 0, 0}}},
        // s closes only its last subpath.
        {"0 0 m 10 0 l 10 10 l 20 0 m 30 0 l 30 10 l s",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 10, 0, 0},
          {PdfLine, 10, 10, 0},
          {PdfMove, 20, 0, 0},
          {PdfLine, 30, 0, 0},
          {PdfLine, 30, 10, 0},
          {PdfLine, 20, 0, 0}}},
        // The matrix: scaled by 2 and moved by 10; a restored state takes its matrix back.
        {"2 0 0 2 10 0 cm 0 0 m 10 5 l S", {{PdfMove, 10, 0, 0}, {PdfLine, 30, 10, 0}}},
        {"q 2 0 0 2 10 0 cm Q 0 0 m 10 5 l S", {{PdfMove, 0, 0, 0}, {PdfLine, 10, 5, 0}}},
        // Two matrices one after the other: the later one acts first.
        {"1 0 0 1 100 0 cm 0 1 -1 0 0 0 cm 10 0 m S", {{PdfMove, 100, 10, 0}}},
        // Clip paths and paths ended with n are no drawing, whole (all their subpaths).
        {"10 10 m 20 20 l 0 0 100 100 re W n 5 5 m 6 6 l S",
         {{PdfMove, 5, 5, 0}, {PdfLine, 6, 6, 0}}},
        {"0 0 m 10 10 l n 1 1 m 2 2 l n", {}},
        // A clip that is also painted is drawing.
        {"0 0 m 10 0 l W S", {{PdfMove, 0, 0, 0}, {PdfLine, 10, 0, 0}}},
        // Operators with missing or wrong operands are passed over.
        {"0 m 1 1 l /x 2 l S", {{PdfMove, 1, 1, 0}}},
        // The white paper filled over the whole page (200 x 200 points) is no contour, however
        // the rectangle is written; a white box on the page, a coloured page and a white page
        // with an outline are.
        {"1 g 0 0 200 200 re f 0 0 m 10 0 l S", {{PdfMove, 0, 0, 0}, {PdfLine, 10, 0, 0}}},
        {"1 1 1 rg 1 0 0 -1 0 200 cm 0 0 201 201 re f", {}},
        {"0 0 0 0 k -1 -1 m 201 -1 l 201 201 l -1 201 l f", {}},
        {"1 g 0 0 100 50 re f",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 100, 0, 0},
          {PdfLine, 100, 50, 0},
          {PdfLine, 0, 50, 0},
          {PdfLine, 0, 0, 0}}},
        {"0.9 g 0 0 200 200 re f",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 200, 0, 0},
          {PdfLine, 200, 200, 0},
          {PdfLine, 0, 200, 0},
          {PdfLine, 0, 0, 0}}},
        {"1 g 0 0 200 200 re B",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 200, 0, 0},
          {PdfLine, 200, 200, 0},
          {PdfLine, 0, 200, 0},
          {PdfLine, 0, 0, 0}}},
        {"1 g 0 0 m 200 0 l 200 200 l 0 200 l 100 100 l f",
         {{PdfMove, 0, 0, 0},
          {PdfLine, 200, 0, 0},
          {PdfLine, 200, 200, 0},
          {PdfLine, 0, 200, 0},
          {PdfLine, 100, 100, 0},
          {PdfLine, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const TPdfPageImport r = ReadContent(c.content);
        EXPECT_EQ(r.Result, PdfDone);
        ASSERT_EQ(r.Records.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const TPdfPathRecord want = c.expected[i];
            EXPECT_EQ(At(r, i).op, want.Op) << i;
            EXPECT_NEAR(At(r, i).x, want.X * kMm, 1e-4) << i;
            EXPECT_NEAR(At(r, i).y, want.Y * kMm, 1e-4) << i;
            EXPECT_EQ(At(r, i).reserved, 0);
        }
    }
}

TEST(PdfContent, CurvesBecomeTenLinesOnTheCurveEndingAtTheEndPoint) {
    // A quarter circle of radius 100 around the origin as one cubic, in its three spellings.
    const std::string curves[] = {
        "100 0 m 100 55.2285 55.2285 100 0 100 c S",
        // v: the first control point at the start; y: the second at the end.
        "100 0 m 55.2285 100 0 100 v S",
        "100 0 m 100 55.2285 0 100 y S",
    };
    for (const std::string& c : curves) {
        SCOPED_TRACE(c);
        const TPdfPageImport r = ReadContent(c);
        ASSERT_EQ(r.Records.size(), 11u);
        EXPECT_EQ(At(r, 0).op, PdfMove);
        EXPECT_NEAR(At(r, 10).x, 0, 1e-4);
        EXPECT_NEAR(At(r, 10).y, 100 * kMm, 1e-4);
        for (size_t i = 1; i < 11; ++i) EXPECT_EQ(At(r, i).op, PdfLine);
    }
    // The full cubic lies on the circle within the cubic's own error.
    const TPdfPageImport full = ReadContent(curves[0]);
    for (size_t i = 0; i < full.Records.size(); ++i)
        EXPECT_NEAR(std::hypot(At(full, i).x, At(full, i).y), 100 * kMm, 0.03 * kMm);
}

TEST(PdfContent, SavedStatesStopAtThirtyAndUnbalancedRestoresAreCounted) {
    std::string content;
    for (int i = 0; i < 31; ++i) content += "q ";
    content += "2 0 0 2 0 0 cm ";
    for (int i = 0; i < 30; ++i) content += "Q ";
    // Back at the page's own matrix after 30 restores: the 31st save was passed over.
    content += "0 0 m 10 0 l S Q Q";
    const TPdfPageImport r = ReadContent(content);
    EXPECT_EQ(r.StateOverflows, 1);
    EXPECT_EQ(r.StateUnderflows, 2);
    ASSERT_EQ(r.Records.size(), 2u);
    EXPECT_NEAR(At(r, 1).x, 10 * kMm, 1e-4);
    EXPECT_NE(r.Log.find("Graphics state max."), std::string::npos);
    EXPECT_NE(r.Log.find("Graphics state min. unterschritten!"), std::string::npos);
}

TEST(PdfContent, FormXObjectsDrawThroughTheirMatrixAndLoopsEnd) {
    // The form's matrix moves by 100; the page scales by 2 around it.
    const TPdfPageImport r = ReadContent("q 2 0 0 2 0 0 cm /F1 Do Q 0 0 m 1 0 l S",
                                         {{"0 0 m 10 0 l S", "1 0 0 1 100 0"}});
    ASSERT_EQ(r.Records.size(), 4u);
    EXPECT_NEAR(At(r, 0).x, 200 * kMm, 1e-4);
    EXPECT_NEAR(At(r, 1).x, 220 * kMm, 1e-4);
    // The page's state after the form is its own again.
    EXPECT_NEAR(At(r, 3).x, 1 * kMm, 1e-4);
    // A form that draws itself ends: each form once on the way down.
    const TPdfPageImport loop =
        ReadContent("/F1 Do", {{"0 0 m 10 0 l S /F1 Do", "1 0 0 1 5 0", true}});
    EXPECT_EQ(loop.Result, PdfDone);
    EXPECT_EQ(loop.Records.size(), 2u);
}

TEST(PdfContent, PagesTextsAndTheLog) {
    const std::string pdf =
        BuildPdf({"0 0 m 10 0 l S", "0 0 m 20 0 l S", "BT /F 12 Tf (Hi) Tj ET"});
    // A page beyond the count reads page 1.
    for (const auto& [asked, used] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 1}, {0, 1}}) {
        const TPdfPageImport r = ReadBytes(pdf, asked);
        EXPECT_EQ(r.PageCount, 3);
        EXPECT_EQ(r.Page, used) << asked;
    }
    EXPECT_NEAR(At(ReadBytes(pdf, 2), 1).x, 20 * kMm, 1e-4);
    const TPdfPageImport text = ReadBytes(pdf, 3);
    EXPECT_TRUE(text.HasText);
    EXPECT_TRUE(text.Records.empty());
    EXPECT_NE(text.Log.find("pdf version: PDF-1.4\r\n"), std::string::npos);
    EXPECT_NE(text.Log.find("pdf width: 70.556mm\r\n"), std::string::npos);
    EXPECT_NE(text.Log.find("Texts are not imported!\r\n"), std::string::npos);
    // Without paths the data size is 0, not the distance between the start values.
    const std::string summary = PdfLogSummary(text, 0);
    EXPECT_NE(summary.find("Number of vectors: 0\r\n"), std::string::npos);
    EXPECT_NE(summary.find("data width: 0.000mm\r\n"), std::string::npos);
    EXPECT_NE(summary.find("Spline resolution: 10\r\n"), std::string::npos);
}

TEST(PdfFiles, GhostscriptShapesKeepTheirGeometry) {
    // shapes.ps: the square (10, 10)-(30, 30), the circle of radius 10 around (60, 20), the
    // filled triangle (80, 10), (90, 30), (70, 30); all in millimetres.
    const TPdfPageImport r = ReadBytes(ReadFixture("shapes_ps2pdf.pdf"));
    ASSERT_EQ(r.Result, PdfDone) << r.Problem;
    const auto paths = Paths(r);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_TRUE(IsClosedSquare(paths[0], {10, 10}, 20, 0.01));
    EXPECT_TRUE(IsCircle(paths[1], {60, 20}, 10, 0.02));
    EXPECT_EQ(paths[1].pts.size(), 41u) << "four cubics of ten lines";
    EXPECT_TRUE(HasSegment(paths, 0, {80, 10}, {90, 30}, 0.01));
    EXPECT_TRUE(HasSegment(paths, 0, {90, 30}, {70, 30}, 0.01));
    EXPECT_TRUE(HasSegment(paths, 0, {70, 30}, {80, 10}, 0.01)) << "the fill closes the triangle";
    // The page box is the bounding box 260 x 120 points.
    EXPECT_NEAR(r.BoxX2 - r.BoxX1, 260 * kMm, 0.01);
    EXPECT_NEAR(r.BoxY2 - r.BoxY1, 120 * kMm, 0.01);
    EXPECT_NEAR(r.MinX, 10, 0.01);
    EXPECT_NEAR(r.MaxX, 90, 0.01);
    EXPECT_NE(r.Log.find("Producer: GPL Ghostscript"), std::string::npos);
}

TEST(PdfFiles, PagesClipsTextsAndFormsOfOutsideFiles) {
    const std::string pages = ReadFixture("pages_ps2pdf.pdf");
    for (int page = 1; page <= 3; ++page) {
        const TPdfPageImport r = ReadBytes(pages, page);
        ASSERT_EQ(r.Result, PdfDone);
        EXPECT_EQ(r.PageCount, 3);
        const auto paths = Paths(r);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_TRUE(IsClosedSquare(paths[0], {10, 10}, 10.0 * page, 0.01)) << page;
    }
    // The clip rectangle is not drawing; the line drawn through it is, whole.
    const TPdfPageImport clip = ReadBytes(ReadFixture("clip_text_ps2pdf.pdf"));
    ASSERT_EQ(clip.Result, PdfDone);
    const auto clipPaths = Paths(clip);
    EXPECT_TRUE(HasSegment(clipPaths, 0, {0, 0}, {60, 60}, 0.01));
    for (const TGeoPath& p : clipPaths)
        for (const TPt& q : p.pts) EXPECT_GT(Dist(q, {5, 5}), 0.5) << "no corner of the clip";
    EXPECT_TRUE(clip.HasText);
    // qpdf laid a page of 400 points over one of 200 as a Form XObject scaled by 0.5: its circle
    // of radius 40 around the page's centre comes out with radius 20.
    const TPdfPageImport form = ReadBytes(ReadFixture("form_qpdf.pdf"));
    ASSERT_EQ(form.Result, PdfDone) << form.Problem;
    const auto formPaths = Paths(form);
    ASSERT_EQ(formPaths.size(), 1u);
    EXPECT_TRUE(IsCircle(formPaths[0], {100 * kMm, 100 * kMm}, 20, 0.02));
}

TEST(PdfFiles, CairosWhitePageBackgroundIsNoContour) {
    // cairo paints the A4 page white, then draws (in millimetres, Y up): the square
    // (20, 257)-(40, 277), the filled circle of radius 15 around (100, 237) and a white rectangle
    // (140, 257)-(180, 277) with a black outline.
    const TPdfPageImport r = ReadBytes(ReadFixture("page_cairo.pdf"));
    ASSERT_EQ(r.Result, PdfDone) << r.Problem;
    EXPECT_NEAR(r.BoxX2 - r.BoxX1, 210, 0.01);
    EXPECT_NEAR(r.BoxY2 - r.BoxY1, 297, 0.01);
    const auto paths = Paths(r);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_TRUE(IsClosedSquare(paths[0], {20, 257}, 20, 0.01));
    EXPECT_TRUE(IsCircle(paths[1], {100, 237}, 15, 0.02));
    EXPECT_TRUE(HasSegment({paths[2]}, 0, {140, 257}, {180, 257}, 0.01));
    EXPECT_TRUE(HasSegment({paths[2]}, 0, {180, 277}, {140, 277}, 0.01));
    // The data lie where the drawing is, not over the whole page.
    EXPECT_NEAR(r.MinX, 20, 0.01);
    EXPECT_NEAR(r.MaxX, 180, 0.01);
    EXPECT_NEAR(r.MinY, 222, 0.01);
    EXPECT_NEAR(r.MaxY, 277, 0.01);
}

TEST(PdfFiles, DamagedAndEncryptedFilesImportNothing) {
    const std::string good = ReadFixture("shapes_ps2pdf.pdf");
    ASSERT_GT(good.size(), 1000u);
    std::string flipped = good;
    // Bytes inside the compressed content stream.
    const size_t stream = flipped.find("stream\n");
    ASSERT_NE(stream, std::string::npos);
    for (size_t i = stream + 20; i < stream + 40; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const struct {
        const char* name;
        std::string bytes;
        TPdfResult result;
    } cases[] = {
        {"cut in half", good.substr(0, good.size() / 2), PdfDamaged},
        {"content stream damaged", flipped, PdfDamaged},
        {"no PDF", "hello, this is text\n", PdfDamaged},
        {"empty", "", PdfDamaged},
        {"encrypted", ReadFixture("encrypted_qpdf.pdf"), PdfEncrypted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPdfPageImport r = ReadBytes(c.bytes);
        EXPECT_EQ(r.Result, c.result) << r.Problem;
        EXPECT_TRUE(r.Records.empty());
    }
}

TEST(PdfView, FittingAndPageField) {
    TPdfView v;
    v.Left = 0, v.Top = 0, v.Right = 300, v.Bottom = 200;
    ASSERT_TRUE(FitPdfView(v, 0, 0, 100, 50));
    // The wider side decides; 4 pixels of margin on each side.
    EXPECT_NEAR(v.ScaleX, (200 - 8) / (100.0 * 200 / 300), 1e-3);
    int32_t x = 0, y = 0;
    v.Baseline = 200;
    PdfViewPixel(v, 0, 0, x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 196);
    PdfViewPixel(v, 100, 0, x, y);
    EXPECT_EQ(x, v.FittedWidth - 4);
    // An empty box or a tiny rectangle give the unit view.
    EXPECT_FALSE(FitPdfView(v, 5, 5, 5, 5));
    EXPECT_EQ(v.ScaleX, 1);
    TPdfView tiny;
    tiny.Right = 5, tiny.Bottom = 5;
    EXPECT_FALSE(FitPdfView(tiny, 0, 0, 10, 10));

    const struct {
        const char* text;
        int count, page;
    } pages[] = {{"0", 3, 1}, {"abc", 3, 1}, {"", 3, 1}, {"-2", 3, 1},
                 {"2", 3, 2}, {"99", 3, 3},  {"7", 1, 1}};
    for (const auto& p : pages) EXPECT_EQ(PdfPageFromText(p.text, p.count), p.page) << p.text;
}

// ---- The page picture --------------------------------------------------------------------------

// page_picture_cairo.pdf, in millimetres with Y up on its page of 120 x 80: the text "VUMO" in
// capitals 12 mm high on the baseline from (10, 52), 54 mm long; a picture whose red
// pixel covers (70, 50)-(90, 70) and whose blue one covers (90, 50)-(110, 70); the square
// (10, 15)-(30, 35) stroked 0.5 mm wide.
constexpr double kPictureW = 120, kPictureH = 80;
uint8_t Red(uint32_t c) {
    return static_cast<uint8_t>(c >> 16);
}
uint8_t Green(uint32_t c) {
    return static_cast<uint8_t>(c >> 8);
}
uint8_t Blue(uint32_t c) {
    return static_cast<uint8_t>(c);
}
bool IsRed(uint32_t c) {
    return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60;
}
bool IsBlue(uint32_t c) {
    return Blue(c) > 200 && Red(c) < 60 && Green(c) < 60;
}
bool IsWhite(uint32_t c) {
    return Red(c) > 240 && Green(c) > 240 && Blue(c) > 240;
}
bool IsDark(uint32_t c) {
    return Red(c) < 100 && Green(c) < 100 && Blue(c) < 100;
}
// The colour of a page point (millimetres, Y up) in a picture.
using TPageColour = std::function<uint32_t(double x, double y)>;
// How many of the page points on a grid of 0.5 mm over the box have the property, of how many.
std::pair<int, int> CountIn(const TPageColour& at, double x1, double y1, double x2, double y2,
                            bool (*is)(uint32_t)) {
    int n = 0, all = 0;
    for (double y = y1; y <= y2; y += 0.5)
        for (double x = x1; x <= x2; x += 0.5, ++all) n += is(at(x, y)) ? 1 : 0;
    return {n, all};
}
// The darkest pixel around a page point: a thin line may fall between pixel centres.
uint8_t DarkestNear(const host::Framebuffer& fb, int32_t x, int32_t y) {
    uint8_t darkest = 255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= fb.width || py >= fb.height) continue;
            const uint32_t c = fb.At(px, py);
            darkest = std::min({darkest, Red(c), Green(c), Blue(c)});
        }
    return darkest;
}
// The renderer's picture shows the page's text, picture and path where they lie on the page,
// and paper elsewhere.
void ExpectPageShown(const TPageColour& at) {
    EXPECT_TRUE(IsRed(at(80, 60))) << std::hex << at(80, 60);
    EXPECT_TRUE(IsBlue(at(100, 60))) << std::hex << at(100, 60);
    EXPECT_TRUE(IsRed(at(72, 52)) && IsRed(at(88, 68)));
    EXPECT_TRUE(IsBlue(at(92, 52)) && IsBlue(at(108, 68)));
    // The letters darken a good part of their box and nothing below the baseline or to the
    // right of the word.
    const auto [letters, box] = CountIn(at, 10.5, 52.5, 63, 63.5, IsDark);
    EXPECT_GT(letters, box / 4) << "the text is drawn";
    EXPECT_LT(letters, box * 9 / 10) << "as letters, not a block";
    const auto below = CountIn(at, 10, 40, 60, 50.5, IsDark);
    EXPECT_EQ(below.first, 0);
    const auto right = CountIn(at, 66, 40, 69, 75, IsWhite);
    EXPECT_EQ(right.first, right.second);
    // Paper inside the square and in the corners.
    for (const auto& [x, y] : {std::pair{20.0, 25.0}, {2.0, 2.0}, {118.0, 78.0}, {115.0, 30.0}})
        EXPECT_TRUE(IsWhite(at(x, y))) << x << " " << y << " " << std::hex << at(x, y);
}

TEST(PdfPicture, TheRendererFitsThePageAndRefusesWhatItCannotShow) {
    const std::string page = ReadFixture("page_picture_cairo.pdf");
    const std::string pages = ReadFixture("pages_ps2pdf.pdf");
    host::Framebuffer fb;
    // 120 x 80 mm into 60 x 60 pixels: the width decides.
    ASSERT_TRUE(host::RenderPdfPage(page, 1, 60, 60, fb));
    EXPECT_EQ(fb.width, 60);
    EXPECT_NEAR(fb.height, 40, 1);
    EXPECT_EQ(fb.pixels.size(), static_cast<size_t>(fb.width) * fb.height);
    ASSERT_TRUE(host::RenderPdfPage(pages, 3, 50, 80, fb));
    EXPECT_EQ(fb.width, 50);
    EXPECT_NEAR(fb.height, 50, 1) << "a square page";
    const struct {
        const char* name;
        std::string bytes;
        int page, width, height;
    } refused[] = {{"page beyond the count", page, 2, 60, 60},
                   {"page 0", pages, 0, 60, 60},
                   {"no width", page, 1, 0, 60},
                   {"no height", page, 1, 60, -1},
                   {"no PDF", "hello, this is text\n", 1, 60, 60},
                   {"empty", "", 1, 60, 60}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        fb.Resize(3, 3, 0);
        EXPECT_FALSE(host::RenderPdfPage(c.bytes, c.page, c.width, c.height, fb));
        EXPECT_EQ(fb.width, 0);
        EXPECT_TRUE(fb.pixels.empty());
    }
}

// ---- The command and its window ---------------------------------------------------------------

class PdfImport : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        PdfImportSession = TPdfImportSession{};
    }
    // A click on a place of the open window, found when the window is open.
    void ScriptWindowClick(
        const std::function<void(const TPdfImportWindow&, int16_t&, int16_t&)>& where) {
        static int16_t x = 0, y = 0;
        for (bool down : {true, false}) {
            Host().ScriptWait(40);
            Host().ScriptCall([this, down, where] {
                const TPdfImportWindow* w = OpenPdfImportWindow();
                ASSERT_NE(w, nullptr) << "the import window is not open";
                if (down) where(*w, x, y);
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
        }
    }
    void ScriptMenuItem(TPdfMenuItem item, int menu) {
        ScriptWindowClick([menu](const TPdfImportWindow& w, int16_t& x, int16_t& y) {
            PdfMenuTitleCentre(w, menu, x, y);
        });
        ScriptWindowClick([item](const TPdfImportWindow& w, int16_t& x, int16_t& y) {
            PdfMenuItemCentre(w, item, x, y);
        });
    }
    bool RunCommand() {
        Program.CurrentCommand = 3007;
        return DispatchFileCommand(3007, CurrentLayerFileName().view(), false);
    }
    void ScriptOpenDialog(const std::string& file) {
        Host().ScriptWait(20);
        Host().ScriptText(file);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
};

TEST_F(PdfImport, TheImportRendersThePagePictureWithItsTextsAndPictures) {
    WriteFile("PICTURE.PDF", ReadFixture("page_picture_cairo.pdf"));
    const std::string bmp = Path(kPdfImportPictureFile).string();
    const std::string pdf = Path("PICTURE.PDF").string(), other = Path("OTHER.PDF").string();
    const std::string result = Path(kPdfImportResultFile).string();
    TPdfPageImport r;
    ASSERT_TRUE(ImportPdfPage(pdf, result, 1, r, bmp, 300, 300));
    ASSERT_EQ(r.Result, PdfDone) << r.Problem;
    ASSERT_TRUE(r.PictureWritten);
    // Only the square is a path: the text and the picture are not imported.
    const auto paths = Paths(r);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosedSquare(paths[0], {10, 15}, 20, 0.01));
    EXPECT_TRUE(r.HasText);

    TRgbPicture picture;
    ASSERT_TRUE(LoadPictureFile(Str255(bmp), picture));
    // The page of 120 x 80 mm fits 300 x 300 pixels by its width.
    EXPECT_EQ(picture.width, 300);
    EXPECT_NEAR(picture.height, 200, 1);
    host::Framebuffer fb;
    fb.width = picture.width, fb.height = picture.height,
    fb.pixels.assign(picture.pixels.begin(), picture.pixels.end());
    ExpectPageShown([&](double x, double y) {
        const int px = std::clamp(static_cast<int>(x / kPictureW * fb.width), 0, fb.width - 1);
        const int py =
            std::clamp(static_cast<int>((kPictureH - y) / kPictureH * fb.height), 0, fb.height - 1);
        return fb.At(px, py);
    });
    EXPECT_LT(DarkestNear(fb, static_cast<int>(20 / kPictureW * fb.width),
                          static_cast<int>((kPictureH - 15) / kPictureH * fb.height)),
              128)
        << "the square's lower side";

    // A file that imports nothing leaves no picture, not even the last one.
    const std::string good = ReadFixture("shapes_ps2pdf.pdf");
    const struct {
        const char* name;
        std::string bytes;
    } none[] = {{"cut in half", good.substr(0, good.size() / 2)},
                {"no PDF", "hello, this is text\n"},
                {"encrypted", ReadFixture("encrypted_qpdf.pdf")}};
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(std::filesystem::exists(bmp));
        WriteFile("OTHER.PDF", c.bytes);
        ImportPdfPage(other, result, 1, r, bmp, 300, 300);
        EXPECT_FALSE(r.PictureWritten);
        EXPECT_FALSE(std::filesystem::exists(bmp));
        ImportPdfPage(pdf, result, 1, r, bmp, 300, 300);
    }
    // Without a file name no picture is made.
    ImportPdfPage(pdf, result, 1, r);
    EXPECT_FALSE(r.PictureWritten);
}

TEST_F(PdfImport, TheCommandTakesTheLastImportedPageIntoTheActiveLayerAsOneUndoStep) {
    const std::vector<TVectorRecord> before = {{OpMove, 50, 40, 0}, {OpLine, 60, 40, 0}};
    PutLayer(0, before);
    PutLayer(1, {});
    WriteFile("PAGES.PDF", ReadFixture("pages_ps2pdf.pdf"));
    ScriptOpenDialog("PAGES.PDF");
    // Page 3 typed into the page field: "9" gives the last page, 3.
    ScriptWindowClick(
        [](const TPdfImportWindow& w, int16_t& x, int16_t& y) { PdfPageFieldCentre(w, x, y); });
    Host().ScriptWait(20);
    Host().ScriptText("9");
    Host().ScriptWait(40);
    Host().ScriptCall([] {
        const TPdfImportWindow* w = OpenPdfImportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->PageText, "3");
        EXPECT_EQ(PdfImportSession.Page, 3);
        EXPECT_EQ(PdfImportSession.PageCount, 3);
    });
    ScriptMenuItem(PdfMenuTakeExit, 0);
    EXPECT_TRUE(RunCommand());
    EXPECT_TRUE(Host().ScriptDone());
    const auto layer0 = ReadRecords(Layer(0));
    ASSERT_EQ(layer0.size(), before.size() + 5);
    EXPECT_TRUE(SameRecords({layer0.begin(), layer0.begin() + 2}, before));
    const auto paths = GeoPathsOf({layer0.begin() + 2, layer0.end()});
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosedSquare(paths[0], {10, 10}, 30, 0.01)) << "the square of page 3";
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
    EXPECT_FALSE(std::filesystem::exists(Path(kPdfImportResultFile)))
        << "the result file is deleted";
    EXPECT_NE(ReadFile("MENUREC.TXT").find(" pdfImport: 5Pos"), std::string::npos);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

TEST_F(PdfImport, EscLeavesWithoutTakingAndAStaleResultIsNeverImported) {
    const std::vector<TVectorRecord> before = {{OpMove, 50, 40, 0}, {OpLine, 60, 40, 0}};
    PutLayer(0, before);
    // A result file of an earlier run in the work folder.
    const std::vector<TPdfPathRecord> stale = {{PdfMove, 1, 1, 0}, {PdfLine, 2, 2, 0}};
    WriteFile(kPdfImportResultFile,
              std::string(reinterpret_cast<const char*>(stale.data()), stale.size() * 11));
    // The file dialog cancelled: the window stays open, empty; then it is closed.
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(40);
    Host().ScriptCall([] {
        const TPdfImportWindow* w = OpenPdfImportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Caption, Str255("pdfImport"));
    });
    ScriptMenuItem(PdfMenuTakeExit, 0);
    EXPECT_TRUE(RunCommand());
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
    EXPECT_NE(ReadFile("MENUREC.TXT").find(" pdfImport: 0Pos"), std::string::npos);

    // A file opened, then Esc and yes: nothing is taken.
    WriteFile("SHAPES.PDF", ReadFixture("shapes_ps2pdf.pdf"));
    ScriptOpenDialog("SHAPES.PDF");
    Host().ScriptWait(40);
    Host().ScriptCall([] { EXPECT_EQ(PdfEngine.Last.Records.size(), 5u + 41u + 4u); });
    // Without the page picture the paths take the whole width.
    static int32_t withPicture = 0;
    Host().ScriptCall([] {
        withPicture = OpenPdfImportWindow()->Paths.Right - OpenPdfImportWindow()->Paths.Left;
    });
    ScriptMenuItem(PdfMenuPreview, 1);
    Host().ScriptWait(40);
    Host().ScriptCall([] {
        const TPdfImportWindow* w = OpenPdfImportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->PreviewOn);
        EXPECT_GT(w->Paths.Right - w->Paths.Left, withPicture * 3 / 2);
    });
    Host().ScriptKey(Key(host::VkEscape, 1));
    AnswerBoxes(1);
    EXPECT_TRUE(RunCommand());
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
    EXPECT_FALSE(std::filesystem::exists(Path(kPdfImportResultFile)));
}

TEST_F(PdfImport, TheWindowShowsTheRenderedPageBesideThePathsThatWillBeTaken) {
    const std::vector<TVectorRecord> before = {{OpMove, 50, 40, 0}, {OpLine, 60, 40, 0}};
    PutLayer(0, before);
    WriteFile("PICTURE.PDF", ReadFixture("page_picture_cairo.pdf"));
    ScriptOpenDialog("PICTURE.PDF");
    Host().ScriptWait(40);
    Host().ScriptCall([this] {
        const TPdfImportWindow* w = OpenPdfImportWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_GT(w->Page.width, 0) << "the page picture is shown";
        EXPECT_TRUE(std::filesystem::exists(Path(kPdfImportPictureFile)));
        // The picture lies in the left half, the paths right of it.
        EXPECT_LT(w->Picture.Right, w->Paths.Left);
        const host::Framebuffer& fb = Host().Fb();
        ExpectPageShown([&](double x, double y) {
            int32_t px = 0, py = 0;
            PdfViewPixel(w->Picture, static_cast<float>(x), static_cast<float>(y), px, py);
            return fb.At(px, py);
        });
        // The paths: the square's four sides in navy, nothing where the text and the picture lie.
        const TPageColour pathAt = [&](double x, double y) {
            int32_t px = 0, py = 0;
            PdfViewPixel(w->Paths, static_cast<float>(x), static_cast<float>(y), px, py);
            return fb.At(px, py);
        };
        auto isNavy = [](uint32_t c) { return c == 0x000080u; };
        for (const auto& [x, y] : {std::pair{20.0, 15.0}, {30.0, 25.0}, {20.0, 35.0}, {10.0, 25.0}})
            EXPECT_TRUE(isNavy(pathAt(x, y))) << x << " " << y << " " << std::hex << pathAt(x, y);
        EXPECT_EQ(CountIn(pathAt, 10, 50, 110, 70, IsWhite).first,
                  CountIn(pathAt, 10, 50, 110, 70, [](uint32_t) { return true; }).first)
            << "no path of the text or the picture";
    });
    // The preview off: no picture, the paths over the whole width; on again: the picture is back.
    ScriptMenuItem(PdfMenuPreview, 1);
    Host().ScriptWait(40);
    Host().ScriptCall([this] {
        const TPdfImportWindow* w = OpenPdfImportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->PreviewOn);
        const host::Framebuffer& fb = Host().Fb();
        int red = 0;
        for (int y = w->Y1; y <= w->Y2; ++y)
            for (int x = w->X1; x <= w->X2; ++x) red += IsRed(fb.At(x, y)) ? 1 : 0;
        EXPECT_EQ(red, 0);
    });
    ScriptMenuItem(PdfMenuPreview, 1);
    Host().ScriptWait(40);
    Host().ScriptCall([this] {
        const TPdfImportWindow* w = OpenPdfImportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->PreviewOn);
        int32_t px = 0, py = 0;
        PdfViewPixel(w->Picture, 80, 60, px, py);
        EXPECT_TRUE(IsRed(Host().Fb().At(px, py)));
    });
    ScriptMenuItem(PdfMenuTakeExit, 0);
    EXPECT_TRUE(RunCommand());
    EXPECT_TRUE(Host().ScriptDone());
    // The square is taken, and only it; the picture file is gone.
    const auto layer0 = ReadRecords(Layer(0));
    ASSERT_EQ(layer0.size(), before.size() + 5);
    const auto paths = GeoPathsOf({layer0.begin() + 2, layer0.end()});
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosedSquare(paths[0], {10, 15}, 20, 0.01));
    EXPECT_FALSE(std::filesystem::exists(Path(kPdfImportPictureFile)));
    EXPECT_FALSE(std::filesystem::exists(Path(kPdfImportResultFile)));
}

TEST_F(PdfImport, ADamagedFileSaysSoAndImportsNothing) {
    const std::vector<TVectorRecord> before = {{OpMove, 50, 40, 0}, {OpLine, 60, 40, 0}};
    PutLayer(0, before);
    const std::string good = ReadFixture("shapes_ps2pdf.pdf");
    WriteFile("CUT.PDF", good.substr(0, good.size() / 2));
    ScriptOpenDialog("CUT.PDF");
    Host().ScriptWait(40);
    Host().ScriptCall([] { EXPECT_NE(TakeBox().find(ErrorText(4624)), std::string::npos); });
    AnswerBoxes(1);
    ScriptMenuItem(PdfMenuTakeExit, 0);
    EXPECT_TRUE(RunCommand());
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
