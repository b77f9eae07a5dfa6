// The PDF import: content operators on pages written here, PDFs that Ghostscript and qpdf wrote
// checked by their geometry, damaged and encrypted files, and the import window through the
// command as one undo step.
#include "frame/FileDispatcher.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"
#include "tests/exchange/PdfBuilder.h"

#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace {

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
    // The page picture still shows the paper.
    ASSERT_FALSE(r.Picture.empty());
    EXPECT_TRUE(r.Picture.front().Fill);
    EXPECT_EQ(r.Picture.front().FillRgb, 0xFFFFFFu);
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
        EXPECT_TRUE(r.Picture.empty());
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

} // namespace
} // namespace vumo::test
