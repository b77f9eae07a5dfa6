// EPS and Illustrator: the EPS export line by line, our own EPS read back as the same paths
// whichever way its paths end, the reader's operators, layers and errors, the files of two
// outside Illustrator writers, and the import through the dispatcher as one undo step.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/ExchangeServices.h"
#include "exchange/HEPS.h"
#include "frame/ParamLoad.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TVectorRecord Rec(uint8_t op, float x = 0, float y = 0, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The lines between the line width and the closing "U": the paths.
std::vector<std::string> Body(const std::string& text) {
    std::vector<std::string> all = SplitLines(text), body;
    bool in = false;
    for (const std::string& l : all) {
        if (l == "U") break;
        if (in) body.push_back(l);
        if (l == "0.215 w") in = true;
    }
    return body;
}

std::vector<TVectorRecord> SquareOf(bool closed) {
    std::vector<TVectorRecord> r = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0), Rec(OpLine, 10, 10),
                                    Rec(OpLine, 0, 10)};
    if (closed) r.push_back(Rec(OpLine, 0, 0));
    return r;
}

std::vector<TGeoPath> Drawn(const std::vector<TVectorRecord>& records) {
    std::vector<TGeoPath> drawn;
    for (const TGeoPath& p : GeoPathsOf(records))
        if (p.pts.size() > 1) drawn.push_back(p);
    return drawn;
}

class Eps : public ImportTest {
  protected:
    static TEpsImport Read(std::string_view text, int curves = 10, int16_t highest = 3) {
        TEpsImport out;
        ReadAiEpsText(text, curves, 0, highest, out);
        return out;
    }
};

TEST_F(Eps, TheSquareIsWrittenInPointsAndEndsByItsPaintStyle) {
    const std::string text = EpsTextOfRecords(SquareOf(true), EpsFillAndStroke, 0, 0, 10, 10);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-2.0");
    EXPECT_EQ(lines[3], "%%BoundingBox:   0.000 0.000 28.346 28.346");
    EXPECT_EQ(lines[7], "%%TileBox:       0.000 0.000 28.346 28.346");
    EXPECT_EQ(lines[8], "%%EndComments");
    // The prolog defines the operators; the setup opens their dictionary, the trailer's "end"
    // closes it.
    const auto at = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    EXPECT_EQ(lines[9], "%%BeginProcSet: Adobe_Streamline_1.0");
    EXPECT_LT(at("/m {moveto} bind def"), at("%%EndProcSet"));
    EXPECT_EQ(at("%%EndProcSet") + 1, at("%%EndProlog"));
    EXPECT_EQ(lines[at("%%BeginSetup") + 1], "Adobe_Streamline_1.0 begin");
    EXPECT_EQ(at("%%EndSetup") + 1, at("u"));
    EXPECT_EQ(at("u") + 1, at("0.000 0.000 0.000 1.000 K"));
    EXPECT_EQ(Body(text),
              (std::vector<std::string>{"0.000 0.000 m", "28.346 0.000 L", "28.346 28.346 L",
                                        "0.000 28.346 L", "0.000 0.000 L", "b"}));
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"U", "%%Trailer", "_E end"}));
    // Open, and with the stroke style.
    EXPECT_EQ(Body(EpsTextOfRecords(SquareOf(false), EpsFillAndStroke, 0, 0, 10, 10)).back(), "B");
    EXPECT_EQ(Body(EpsTextOfRecords(SquareOf(false), EpsStroke, 0, 0, 10, 10)).back(), "S");
    EXPECT_EQ(Body(EpsTextOfRecords(SquareOf(true), EpsStroke, 0, 0, 10, 10)).back(), "s");
    // Nothing to write: no text at all.
    EXPECT_EQ(EpsTextOfRecords({}, EpsStroke, 0, 0, 0, 0), "");
}

TEST_F(Eps, NumbersLineWidthsAndLongPaths) {
    EXPECT_EQ(EpsPoints(10), "28.346");
    EXPECT_EQ(EpsPoints(-1.764f), "-5.000");
    EXPECT_EQ(EpsPoints(20000), "32767.000");
    EXPECT_EQ(EpsPoints(-20000), "-32768.000");
    const std::string widths = EpsTextOfRecords(
        {Rec(OpTool1, 0, 0.05f), Rec(OpMove), Rec(OpLine, 1, 0), Rec(OpTool1, 0, 0)}, EpsStroke, 0,
        0, 1, 0);
    EXPECT_NE(widths.find("\r\n0.283 w\r\n"), std::string::npos);
    EXPECT_NE(widths.find("L\r\n0.215 w\r\nS\r\n"), std::string::npos) << widths;

    // 2500 segments: paths of 1001, 1001 and 498 segments, each part ending open.
    std::vector<TVectorRecord> line = {Rec(OpMove, 0, 0)};
    for (int i = 1; i <= 2500; ++i) line.push_back(Rec(OpLine, i * 0.01f, (i % 2) * 0.01f));
    const std::vector<std::string> body =
        Body(EpsTextOfRecords(line, EpsFillAndStroke, 0, 0, 25, 1));
    std::vector<int> segments;
    for (const std::string& l : body) {
        if (l.back() == 'm') segments.push_back(0);
        if (l.back() == 'L') ++segments.back();
    }
    EXPECT_EQ(segments, (std::vector<int>{1001, 1001, 498}));
    EXPECT_EQ(std::count(body.begin(), body.end(), "B"), 3);
}

TEST_F(Eps, OurOwnFileReadsBackAsTheSamePathsInBothStyles) {
    std::vector<TVectorRecord> drawing = SquareOf(true);
    drawing.push_back(Rec(OpMove, 20, 5));
    drawing.push_back(Rec(OpLine, 30, 5));
    drawing.push_back(Rec(OpLine, 25, 15));
    for (int k = 0; k <= 36; ++k)
        drawing.push_back(Rec(k == 0 ? OpMove : OpLine,
                              static_cast<float>(50 + 8 * std::cos(k * M_PI / 18)),
                              static_cast<float>(20 + 8 * std::sin(k * M_PI / 18))));
    WriteRecords("PATHS.TMP", drawing);
    // The paths as they are, without the curve preparation.
    auto general = ReadParamGroupBytes(0);
    PutGroupField<uint8_t>(general, 160, 1);
    WriteParamGroup(0, general.data(), static_cast<uint16_t>(general.size()));
    for (uint8_t style : {EpsStroke, EpsFillAndStroke}) {
        SCOPED_TRACE(int(style));
        ASSERT_TRUE(WriteEpsFile(Path("PATHS.TMP").string(), Path("OUT.EPS").string(), style));
        const TEpsImport back = Read(ReadFile("OUT.EPS"));
        EXPECT_EQ(back.EndState, EpsEndOfFile);
        const auto written = Drawn(drawing), read = Drawn(back.Records);
        ASSERT_EQ(read.size(), written.size());
        for (size_t p = 0; p < read.size(); ++p) {
            ASSERT_EQ(read[p].pts.size(), written[p].pts.size());
            for (size_t i = 0; i < read[p].pts.size(); ++i)
                EXPECT_LT(Dist(read[p].pts[i], written[p].pts[i]), 0.001);
        }
    }
    // An empty source writes no file.
    WriteRecords("EMPTY.TMP", {});
    EXPECT_FALSE(WriteEpsFile(Path("EMPTY.TMP").string(), Path("NONE.EPS").string(), EpsStroke));
    EXPECT_FALSE(Exists("NONE.EPS"));
}

// Ghostscript runs the exported file: the prolog defines every operator the paths use, and the
// marks lie where the drawing is (the bounding box device; a rendering at 72 dpi shows the
// closed shapes filled and the room between them empty). Our own reader reads the same file back.
TEST_F(Eps, GhostscriptDrawsTheExportAndWeReadItBack) {
    // The square (10, 10)-(30, 30) and the circle of radius 10 around (60, 20), an arc record
    // that the curve preparation writes as Bezier curves.
    const std::vector<TVectorRecord> drawing = {Rec(OpMove, 10, 10),
                                                Rec(OpLine, 30, 10),
                                                Rec(OpLine, 30, 30),
                                                Rec(OpLine, 10, 30),
                                                Rec(OpLine, 10, 10),
                                                Rec(OpMove, 70, 20),
                                                Rec(OpArc, 10, 0, float(2 * M_PI))};
    WriteRecords("SHAPES.TMP", drawing);
    // With the curve preparation at its default tolerance.
    auto general = ReadParamGroupBytes(0);
    PutGroupField<float>(general, 27, 0.01f);
    PutGroupField<uint8_t>(general, 160, 2);
    WriteParamGroup(0, general.data(), static_cast<uint16_t>(general.size()));
    ASSERT_TRUE(
        WriteEpsFile(Path("SHAPES.TMP").string(), Path("SHAPES.EPS").string(), EpsFillAndStroke));
    const std::string eps = Path("SHAPES.EPS").string();
    const std::string gs = "gs -q -dSAFER -dNOPAUSE -dBATCH ";
    FILE* pipe = popen((gs + "-sDEVICE=bbox '" + eps + "' -c showpage 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
    EXPECT_EQ(pclose(pipe), 0) << report;
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
    const size_t hires = report.find("%%HiResBoundingBox:");
    ASSERT_NE(hires, std::string::npos) << report;
    std::istringstream box(report.substr(hires + 19));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    box >> x0 >> y0 >> x1 >> y1;
    // The extents in points, widened by half the line width of 0.215 points.
    const double pt = 72 / 25.4, half = 0.215 / 2, tol = 0.15;
    EXPECT_NEAR(x0, 10 * pt - half, tol);
    EXPECT_NEAR(y0, 10 * pt - half, tol);
    EXPECT_NEAR(x1, 70 * pt + half, tol);
    EXPECT_NEAR(y1, 30 * pt + half, tol);

    // A page of 300 x 120 points at 72 dpi, grey.
    const std::string pgm = Path("SHAPES.PGM").string();
    ASSERT_EQ(std::system((gs + "-sDEVICE=pgmraw -r72 -g300x120 -sOutputFile='" + pgm + "' '" +
                           eps + "' -c showpage")
                              .c_str()),
              0);
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    in >> magic;
    // Ghostscript names itself in a comment line after the magic number.
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 16, '\n');
    in >> w >> h >> maxv;
    in.get();
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(w, 300);
    std::vector<uint8_t> grey(size_t(w) * h);
    in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
    const auto dark = [&](double xmm, double ymm) {
        const int x = static_cast<int>(xmm * pt), y = h - 1 - static_cast<int>(ymm * pt);
        return grey[size_t(y) * w + x] < 128;
    };
    EXPECT_TRUE(dark(20, 20)) << "the square, filled";
    EXPECT_TRUE(dark(60, 20)) << "the circle, filled";
    EXPECT_FALSE(dark(40, 20)) << "nothing between them";
    EXPECT_FALSE(dark(60, 32)) << "nothing above the circle";
    EXPECT_FALSE(dark(5, 5));

    // Our own reader: the square and the circle again.
    const TEpsImport back = Read(ReadFile("SHAPES.EPS"));
    EXPECT_EQ(back.EndState, EpsEndOfFile);
    const auto paths = Drawn(back.Records);
    ASSERT_EQ(paths.size(), 2u);
    const TPt sq[5] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasSegment(paths, 0, sq[i], sq[i + 1], 0.01)) << i;
    for (const TPt& q : paths[1].pts) EXPECT_NEAR(Dist(q, {60, 20}), 10, 0.02);
    EXPECT_TRUE(CoversFullTurn(paths[1], {60, 20}));
}

TEST_F(Eps, TheReaderTakesPathOperatorsAndPaintsAtTheirEnd) {
    TEpsImport r = Read("%%EndProlog\n100 200 m 300 200 L S\n");
    ASSERT_EQ(r.Records.size(), 2u);
    EXPECT_EQ(r.Records[0].Op, OpMove);
    EXPECT_NEAR(r.Records[0].X, 35.278, 0.001);
    EXPECT_NEAR(r.Records[0].Y, 70.556, 0.001);
    EXPECT_NEAR(r.Records[1].X, 105.833, 0.001);
    // Nothing before the end of the prolog counts; what is not painted is not written.
    EXPECT_TRUE(Read("0 0 m 10 0 L S\n%%EndProlog\n0 0 m 72 0 L\n").Records.empty());
    // Five operands for a curve: the reading stops.
    EXPECT_EQ(Read("%%EndProlog\n0 0 m\n1 2 3 4 5 c\n").EndState, EpsStackError);
    EXPECT_EQ(Read("%%EndProlog\n0 0 m\n1 2.3.4 l S\n").EndState, EpsNumberError);
    // A curve becomes as many lines as the resolution asks, all on the curve's ends.
    r = Read("%%EndProlog\n0 0 m\n0 72 72 72 72 0 c\nS\n", 10);
    ASSERT_EQ(r.Records.size(), 11u);
    EXPECT_NEAR(r.Records.back().X, 25.4, 1e-4);
    EXPECT_NEAR(r.Records[5].Y, 25.4 * 0.75, 1e-4) << "the middle of the curve";
    r = Read("%%EndProlog\n0 0 m\n0 72 72 72 72 0 c\nS\n", 0);
    ASSERT_EQ(r.Records.size(), 4u);
    EXPECT_EQ(r.Records[3].Op, OpBezierEnd);
    // A rectangle.
    EXPECT_EQ(Drawn(Read("%%EndProlog\n0 0 72 72 R S\n").Records)[0].pts.size(), 5u);
}

TEST_F(Eps, EveryPaintingOperatorEndsItsPathAndLayerEndsMoveOn) {
    // F, B and N end their paths as the other painting operators do: each path stays on the
    // layer where it was drawn.
    const TEpsImport r = Read("%%EndProlog\n0 0 m 72 0 l F\n%AI5_EndLayer--\n"
                              "0 72 m 72 72 l B\n%AI5_EndLayer--\n%AI5_EndLayer--\n"
                              "0 144 m 72 144 l N\n%AI5_EndLayer--\n0 216 m 72 216 l S\n");
    const auto paths = Drawn(r.Records);
    ASSERT_EQ(paths.size(), 4u);
    // A layer end with nothing painted since the last one does not move on; past the last
    // layer the count starts at layer 0 again.
    const int expected[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(paths[static_cast<size_t>(i)].layer, expected[i]) << i;
        EXPECT_NEAR(paths[static_cast<size_t>(i)].pts[0].y, i * 25.4, 1e-4);
    }
    const auto wrapped = Drawn(Read("%%EndProlog\n0 0 m 72 0 l S\n%AI5_EndLayer--\n"
                                    "0 72 m 72 72 l S\n",
                                    10, 0)
                                   .Records);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[1].layer, 0);
}

TEST_F(Eps, TheFilesOfTwoOutsideIllustratorWritersDrawTheirShapes) {
    for (const char* name : {"shapes_ps2ai.ai", "shapes_libplot.ai"}) {
        SCOPED_TRACE(name);
        const TEpsImport r = Read(ReadFixture(name));
        EXPECT_EQ(r.EndState, EpsEndOfFile);
        const auto paths = Drawn(r.Records);
        ASSERT_EQ(paths.size(), 3u);
        const double tol = 0.01;
        const TPt sq[5] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasSegment(paths, 0, sq[i], sq[i + 1], tol));
        const TPt tri[4] = {{80, 10}, {90, 30}, {70, 30}, {80, 10}};
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(HasSegment(paths, 0, tri[i], tri[i + 1], tol));
        // The circle of four curves: every point within a hundredth of the radius.
        const TGeoPath& circle = paths[1];
        // Its start, ten lines for each of the four curves and the closing line both write.
        EXPECT_EQ(circle.pts.size(), 1u + 4 * 10 + 1);
        for (const TPt& q : circle.pts) EXPECT_NEAR(Dist(q, {60, 20}), 10, 0.01);
        EXPECT_TRUE(CoversFullTurn(circle, {60, 20}));
    }
}

TEST_F(Eps, PdfFilesAreRefusedAndTheImportIsOneUndoStep) {
    WriteFile("INSIDE.AI", "%PDF-1.4\n%\xe2\xe3\n");
    AnswerBoxes(1);
    EXPECT_FALSE(IsNotPdfFile(Path("INSIDE.AI").string()));
    EXPECT_NE(TakeBox().find(GetText(3142, -39).str()), std::string::npos);

    const auto before0 = std::vector<TVectorRecord>{Rec(OpMove, 50, 40), Rec(OpLine, 60, 40)};
    PutLayer(0, before0);
    PutLayer(1, {});
    WriteFile("TWO.AI", "%%EndProlog\n0 0 m 72 0 l S\n%AI5_EndLayer--\n0 72 m 72 72 l S\n"
                        "%%Trailer\n");
    EXPECT_TRUE(RunImport(3006, "TWO.AI"));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_TRUE(HasSegment(GeoPathsOf(ReadRecords(Layer(0))), 0, {0, 0}, {25.4, 0}, 1e-4));
    EXPECT_TRUE(HasSegment(GeoPathsOf(ReadRecords(Layer(1))), 0, {0, 25.4}, {25.4, 25.4}, 1e-4));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before0));
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
