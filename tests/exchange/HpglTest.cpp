// HP-GL and isel-ADI: the plain HP-GL output and the isel-ADI output line by line, the HP-GL
// import of plotter files (our own and pstoedit's) checked by the geometry it draws, and the
// import through the file dispatcher as one undo step over every layer it writes.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/ExchangeServices.h"
#include "exchange/HPGL.h"
#include "frame/ParamLoad.h"
#include "machine/HPGL_3D.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <cmath>
#include <cstring>
#include <regex>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TVectorRecord Rec(uint8_t op, float x = 0, float y = 0, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

std::string TextOfLines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

// The paths that draw something (a lone move draws nothing).
std::vector<TGeoPath> Drawn(const std::vector<TVectorRecord>& records) {
    std::vector<TGeoPath> drawn;
    for (const TGeoPath& p : GeoPathsOf(records))
        if (p.pts.size() > 1) drawn.push_back(p);
    return drawn;
}

std::vector<TVectorRecord> Square10() {
    return {Rec(OpLayer, 0),     Rec(OpMove, 0, 0),  Rec(OpLine, 10, 0),
            Rec(OpLine, 10, 10), Rec(OpLine, 0, 10), Rec(OpLine, 0, 0)};
}

class Hpgl : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        ReadHpglSettings(settings);
        Str255 folder = Program.WorkFolder;
        WriteParamGroup(11, &folder, sizeof folder);
    }
    THpglImport Read(std::string_view text, int16_t highest = 0) {
        THpglReadSettings rs;
        rs.HighestLayer = highest;
        THpglImport out;
        ReadHpglText(text, rs, out);
        return out;
    }
    THpglSettings settings{};
};

TEST_F(Hpgl, TheSquareOfTheDefaultsIsWrittenPenByPen) {
    EXPECT_EQ(HpglTextOfRecords(Square10(), settings),
              TextOfLines({"IN;", "VS38;", "SP1;", "PU0 0;", "PD400 0;", "PD400 400;", "PD0 400;",
                           "PD0 0;", "PU0 0;", "SP0;"}));
    // The separator is used everywhere, also in the last move.
    settings.Separator = ',';
    const std::string comma = HpglTextOfRecords(Square10(), settings);
    EXPECT_NE(comma.find("PD400,0;\r\n"), std::string::npos);
    EXPECT_NE(comma.find("PU0,0;\r\nSP0;\r\n"), std::string::npos);
    // Fewer than two records: the start only.
    EXPECT_EQ(HpglTextOfRecords({Rec(OpMove, 1, 1)}, settings), TextOfLines({"IN;", "VS38;"}));
}

TEST_F(Hpgl, PensFollowLayersAndToolsAndCoordinatesAreClamped) {
    struct Case {
        std::vector<TVectorRecord> records;
        const char* expected; // a line the output must hold
    };
    const Case cases[] = {
        {{Rec(OpMove, 1, 1), Rec(OpLine, 2, 2)}, "SP1;\r\nPU40 40;"},     // no marker: pen 1
        {{Rec(OpLayer, 9), Rec(OpMove), Rec(OpLine, 1, 0)}, "SP10;\r\n"}, // layer 9: pen 10
        {{Rec(OpTool8, 1000, 0, 3), Rec(OpMove), Rec(OpLine, 1, 0)}, "SP3;\r\nPU0 0;"},
        {{Rec(OpMove), Rec(OpLine, 30000, -30000)}, "PD1000000 -1000000;"}, // 25 m is the end
        {{Rec(OpMove), Rec(OpLine, 0.0125f, 1)}, "PD0 40;"}, // half a unit: to the even one
    };
    for (const Case& c : cases) {
        const std::string text = HpglTextOfRecords(c.records, settings);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.expected << "\n" << text;
    }
    // The arc record is plotted as the lines along its circle, between the move and the line.
    const std::string arc =
        HpglTextOfRecords({Rec(OpMove), Rec(OpArc, 5, 0, 1), Rec(OpLine, 1, 0)}, settings);
    const std::string head = TextOfLines({"IN;", "VS38;", "SP1;", "PU0 0;"}),
                      tail = TextOfLines({"PD40 0;", "PU0 0;", "SP0;"});
    ASSERT_GT(arc.size(), head.size() + tail.size());
    EXPECT_EQ(arc.substr(0, head.size()), head);
    EXPECT_EQ(arc.substr(arc.size() - tail.size()), tail);
    EXPECT_GT(std::count(arc.begin(), arc.end(), '\n'), 10) << "the arc's lines";
}

TEST_F(Hpgl, APathOfOnePointGetsAStrokeOfOneUnitAlsoAtTheEnd) {
    const std::string text =
        HpglTextOfRecords({Rec(OpMove, 5, 5), Rec(OpLine, 5, 5), Rec(OpMove, 20, 0),
                           Rec(OpLine, 30, 0), Rec(OpMove, 1, 1), Rec(OpLine, 1, 1)},
                          settings);
    EXPECT_EQ(text, TextOfLines({"IN;", "VS38;", "SP1;", "PU200 200;", "PD200 200;", "PD199 200;",
                                 "PU800 0;", "PD1200 0;", "PU40 40;", "PD40 40;", "PD39 40;",
                                 "PU0 0;", "SP0;"}));
}

TEST_F(Hpgl, TheFileHoldsWhatTheRecordsGiveAndReadsBackAsTheSameGeometry) {
    // A square on layer 0 and a ring of 72 points on layer 2.
    std::vector<TVectorRecord> drawing = Square10();
    drawing.push_back(Rec(OpLayer, 2));
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2 * M_PI / 72;
        drawing.push_back(Rec(k == 0 ? OpMove : OpLine, static_cast<float>(30 + 7 * std::cos(a)),
                              static_cast<float>(20 + 7 * std::sin(a))));
    }
    WriteRecords("PATHS.TMP", drawing);
    ASSERT_TRUE(WriteHpglStream(Path("PATHS.TMP").string(), Path("OUT.PLT").string()));
    const std::string text = ReadFile("OUT.PLT");
    EXPECT_EQ(text, HpglTextOfRecords(drawing, settings));

    const THpglImport back = Read(text, 3);
    EXPECT_FALSE(back.Stopped);
    EXPECT_EQ(back.Report, "");
    const auto written = Drawn(drawing), read = Drawn(back.Records);
    ASSERT_EQ(read.size(), written.size());
    for (size_t p = 0; p < read.size(); ++p) {
        EXPECT_EQ(read[p].layer, written[p].layer);
        ASSERT_EQ(read[p].pts.size(), written[p].pts.size());
        // Every point comes back within half a plotter unit.
        for (size_t i = 0; i < read[p].pts.size(); ++i)
            EXPECT_LE(Dist(read[p].pts[i], written[p].pts[i]), 0.0125 * std::sqrt(2.0) + 1e-6);
    }
}

// A plain-mode path file keeps arcs as arc records: a circle of radius 10 around (40, 25) and
// the upper half circle of radius 10 around (80, 25) reach the plotter as strokes along them,
// in the file as in the text, and the plotter file reads back as the same curves.
TEST_F(Hpgl, ArcsOfThePathFileArePlottedAlongTheirCircles) {
    const std::vector<TVectorRecord> drawing = {Rec(OpLayer, 0),
                                                Rec(OpMove, 50, 25),
                                                Rec(OpArc, 10, 0, float(2 * M_PI)),
                                                Rec(OpMove, 90, 25),
                                                Rec(OpArc, 10, 0, float(M_PI)),
                                                Rec(OpLine, 70, 10)};
    WriteRecords("ARCS.TMP", drawing);
    ASSERT_TRUE(WriteHpglStream(Path("ARCS.TMP").string(), Path("ARCS.PLT").string()));
    const std::string text = ReadFile("ARCS.PLT");
    EXPECT_EQ(text, HpglTextOfRecords(drawing, settings));
    const auto paths = Drawn(Read(text).Records);
    ASSERT_EQ(paths.size(), 2u) << text;
    const double unit = 0.025;
    for (const TPt& q : paths[0].pts) EXPECT_NEAR(Dist(q, {40, 25}), 10, unit);
    EXPECT_GT(paths[0].pts.size(), 24u);
    EXPECT_TRUE(CoversFullTurn(paths[0], {40, 25}));
    // The half circle over the top, then the line down.
    ASSERT_GT(paths[1].pts.size(), 12u);
    for (size_t i = 0; i + 1 < paths[1].pts.size(); ++i) {
        EXPECT_NEAR(Dist(paths[1].pts[i], {80, 25}), 10, unit);
        EXPECT_GE(paths[1].pts[i].y, 25 - unit);
    }
    EXPECT_TRUE(HasSegment(paths, 0, {70, 25}, {70, 10}, unit));
    bool top = false;
    for (const TPt& q : paths[1].pts) top = top || Dist(q, {80, 35}) < 0.5;
    EXPECT_TRUE(top);
    // isel-ADI, written by the same loop, draws the circle too.
    const std::string adi = IselAdiTextOfRecords(drawing);
    EXPECT_GT(std::count(adi.begin(), adi.end(), '\n'), 30);
}

TEST_F(Hpgl, IselAdiWritesHundredthsOfAMillimetreWithToolLines) {
    EXPECT_EQ(IselAdiTextOfRecords(Square10()),
              TextOfLines({"3072,0,0", "5,1,0", "3,0,0", "4,1000,0", "4,1000,1000", "4,0,1000",
                           "4,0,0", "2,0,0"}));
    EXPECT_EQ(IselAdiTextOfRecords({}), TextOfLines({"3072,0,0", "2,0,0"}));
    // Two markers for one layer give one tool line; a tool block gives its tool; points beyond
    // 2 m are clamped; points write nothing; the arc is cut as lines along its circle.
    const std::string adi = IselAdiTextOfRecords({Rec(OpLayer, 1), Rec(OpLayer, 1),
                                                  Rec(OpMove, 0.004f, 0.005f), Rec(OpArc, 1, 0, 1),
                                                  Rec(OpPoint, 3, 3), Rec(OpLine, 2500, -0.015625f),
                                                  Rec(OpTool8, 0, 0, 7), Rec(OpMove, 1, 1)});
    const std::string head = TextOfLines({"3072,0,0", "5,2,0", "3,0,0"}),
                      tail = TextOfLines({"4,200000,-2", "5,7,0", "3,100,100", "2,0,0"});
    ASSERT_GT(adi.size(), head.size() + tail.size());
    EXPECT_EQ(adi.substr(0, head.size()), head);
    EXPECT_EQ(adi.substr(adi.size() - tail.size()), tail);
    EXPECT_EQ(adi.find("3,300,300"), std::string::npos) << "the point writes nothing";
    EXPECT_GT(std::count(adi.begin(), adi.end(), '\n'), 8) << "the arc's lines";
    // The file is the same text.
    WriteRecords("PATHS.TMP", Square10());
    ASSERT_TRUE(WriteIselAdiStream(Path("PATHS.TMP").string(), Path("OUT.OUT").string()));
    EXPECT_EQ(ReadFile("OUT.OUT"), IselAdiTextOfRecords(Square10()));
}

TEST_F(Hpgl, TheSettingsDialogsKeepTheRecordWhenCancelledButMendTheOldDestination) {
    settings.OutputMode = 'D';
    settings.Serial.Parity = 'E';
    WriteHpglSettings(settings);
    for (void (*dialog)() : {EditHpglSettings, EditSerialSettings}) {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkEscape, 1));
        dialog();
        EXPECT_TRUE(Host().ScriptDone());
    }
    THpglSettings after{};
    ReadHpglSettings(after);
    EXPECT_EQ(after.OutputMode, 'J') << "the old printer destination is a file now";
    after.OutputMode = 'D';
    EXPECT_EQ(std::memcmp(&after, &settings, sizeof after), 0) << "nothing else changed";
}

// ---- Import ----------------------------------------------------------------------------------

TEST_F(Hpgl, LinesMovesAndPensAsPlottersDrawThem) {
    THpglImport a = Read("IN;SP1;PU0,0;PD400,0,400,400;", 1);
    EXPECT_FALSE(a.Stopped);
    auto paths = GeoPathsOf(a.Records);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].layer, 0);
    EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {10, 0}));
    EXPECT_TRUE(HasSegment(paths, 0, {10, 0}, {10, 10}));

    // Relative pairs add to the current point.
    paths = GeoPathsOf(Read("PR;PU100,0;PD0,100;").Records);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(HasSegment(paths, 0, {2.5, 0}, {2.5, 2.5}));

    // Pens choose layers modulo the layer count; pen 0 and a pen already chosen change nothing.
    for (const auto& [text, layer] : {std::pair<const char*, int>{"SP11;PD40,0;", 0},
                                      {"SP3;PD40,0;", 2},
                                      {"SP10;PD40,0;", -1}}) {
        const THpglImport r = Read(text, 9);
        int marker = -1;
        for (const TVectorRecord& rec : r.Records)
            if (rec.Op == OpLayer) marker = static_cast<int>(rec.X);
        EXPECT_EQ(marker, layer) << text;
    }
}

TEST_F(Hpgl, CirclesAndArcsLieOnTheirCircles) {
    // CI around the current point: a closed ring of radius 1 mm from (1, 0).
    THpglImport c = Read("PU0,0;CI40;");
    auto paths = GeoPathsOf(c.Records);
    ASSERT_EQ(paths.size(), 2u) << "the move to the centre, then the ring";
    const TGeoPath& ring = paths[1];
    EXPECT_LT(Dist(ring.pts.front(), {1, 0}), 1e-5);
    EXPECT_LT(Dist(ring.pts.back(), {1, 0}), 1e-5);
    for (const TPt& p : ring.pts) EXPECT_NEAR(Dist(p, {0, 0}), 1.0, 1e-5);
    EXPECT_TRUE(CoversFullTurn(ring, {0, 0}));

    // AA: a quarter turn counter-clockwise from (1, 0) to (0, 1); a chord angle of 5 degrees
    // gives 10 steps per radian, so 15 points between the ends.
    for (const auto& [text, lines] : {std::pair<const char*, size_t>{"PU40,0;PD;AA0,0,90;", 0},
                                      {"PU40,0;PD;AA0,0,90,5;", 16}}) {
        paths = GeoPathsOf(Read(text).Records);
        ASSERT_EQ(paths.size(), 1u) << text;
        const auto& pts = paths[0].pts;
        if (lines > 0) {
            EXPECT_EQ(pts.size(), lines + 1) << text;
        }
        EXPECT_LT(Dist(pts.back(), {0, 1}), 1e-5) << text;
        for (const TPt& p : pts) {
            EXPECT_NEAR(Dist(p, {0, 0}), 1.0, 1e-5) << text;
            EXPECT_GE(p.x, -1e-6);
            EXPECT_GE(p.y, -1e-6);
        }
    }

    // AT through three points: the circle through them, the way round that passes P1.
    paths = GeoPathsOf(Read("PU40,0;PD;AT0,40,-40,0;").Records);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_LT(Dist(paths[0].pts.back(), {-1, 0}), 1e-5);
    bool top = false;
    for (const TPt& p : paths[0].pts) {
        EXPECT_NEAR(Dist(p, {0, 0}), 1.0, 1e-5);
        EXPECT_GE(p.y, -1e-6) << "clockwise would pass below";
        top = top || Dist(p, {0, 1}) < 0.1;
    }
    EXPECT_TRUE(top);
    // Three points on a line draw nothing.
    EXPECT_TRUE(Drawn(Read("PU0,0;PD;AT40,40,80,80;").Records).empty());
}

TEST_F(Hpgl, ArcsAroundTheirOwnStartAndArcsWithThePenUpDrawNothing) {
    // Radius 0: refused, the line after it still comes.
    THpglImport r = Read("PU0,0;PD;AA0,0,90;PD40,0;");
    EXPECT_FALSE(r.Stopped);
    auto paths = GeoPathsOf(r.Records);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].pts.size(), 2u);
    EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {1, 0}));
    EXPECT_TRUE(Drawn(Read("PU0,0;CI0;").Records).empty());

    // With the pen up an arc carries the pen to its end and draws nothing.
    for (const char* text : {"PU40,0;AA0,0,90;PD0,80;", "PU40,0;AT0,40,0,40;PD0,80;",
                             "PU40,0;PR;AR-40,0,90;PD0,40;"}) {
        paths = Drawn(Read(text).Records);
        ASSERT_EQ(paths.size(), 1u) << text;
        ASSERT_EQ(paths[0].pts.size(), 2u) << text;
        EXPECT_LT(Dist(paths[0].pts[0], {0, 1}), 1e-5) << text;
        EXPECT_LT(Dist(paths[0].pts[1], {0, 2}), 1e-5) << text;
    }
}

TEST_F(Hpgl, RectanglesAreDrawnWhateverThePenState) {
    for (const char* text :
         {"PU0,0;EA400,400;", "PU0,0;PD;EA400,400;", "PU0,0;ER400,400;", "PU0,0;RA400,400;"}) {
        const auto paths = GeoPathsOf(Read(text).Records);
        ASSERT_FALSE(paths.empty()) << text;
        const TPt c[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasSegment(paths, 0, c[i], c[i + 1])) << text;
    }
}

TEST_F(Hpgl, LabelsEscapesAndUnknownCommandsAreNotDrawn) {
    // The label's text looks like commands but is text; the label ends at ETX, or at the
    // terminator that DT sets.
    for (const char* text : {"PU0,0;LBPD400,400;\x03PD40,0;", "DT$;PU0,0;LBPD400,400;$PD40,0;"}) {
        const THpglImport r = Read(text);
        EXPECT_FALSE(r.Stopped) << text;
        EXPECT_NE(r.Report.find("LB;"), std::string::npos) << text;
        const auto paths = GeoPathsOf(r.Records);
        ASSERT_EQ(paths.size(), 1u) << text;
        EXPECT_EQ(paths[0].pts.size(), 2u) << text;
        EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {1, 0})) << text;
    }
    // An encoded polyline is skipped to its end.
    THpglImport pe = Read("PU0,0;PE<=AB?PD;PD40,0;");
    EXPECT_NE(pe.Report.find("PE;"), std::string::npos);
    EXPECT_EQ(GeoPathsOf(pe.Records).size(), 1u);
    // Device controls and PCL switches are passed over without a report.
    const THpglImport esc = Read("\x1b.(\x1b.I81;;17:\x1b"
                                 "E"
                                 "IN;PU0,0;PD40,0;");
    EXPECT_FALSE(esc.Stopped);
    EXPECT_EQ(esc.Report, "");
    EXPECT_TRUE(HasSegment(GeoPathsOf(esc.Records), 0, {0, 0}, {1, 0}));
    // A device control without its colon stops the reading.
    EXPECT_TRUE(Read("PU0,0;\x1b.I81;PD40,0;").Stopped);
    // A number that is none stops the reading; what came before stays.
    const THpglImport bad = Read("PU0,0;PD40,0;PD40,-;PD80,0;");
    EXPECT_TRUE(bad.Stopped);
    EXPECT_TRUE(HasSegment(GeoPathsOf(bad.Records), 0, {0, 0}, {1, 0}));
    // A number is cut after 39 characters (and kept within the plotter's range); the rest is
    // read on as the next number.
    const THpglImport longNumber = Read("PU" + std::string(41, '1') + ";PD40,0;");
    EXPECT_FALSE(longNumber.Stopped);
    ASSERT_FALSE(longNumber.Records.empty());
    EXPECT_EQ(+longNumber.Records[0].X, 1.0e9f * 0.025f);
    EXPECT_EQ(+longNumber.Records[0].Y, 0.025f);
}

TEST_F(Hpgl, PstoeditsPlotterFileDrawsItsShapes) {
    const THpglImport r = Read(ReadFixture("shapes_pstoedit.hpgl"), 3);
    EXPECT_FALSE(r.Stopped);
    EXPECT_NE(r.Report.find("PW;"), std::string::npos) << r.Report;
    const auto paths = GeoPathsOf(r.Records);
    // Plotter units of 0.025 mm; pstoedit writes the far corners one unit short.
    const double tol = 0.04;
    const TPt sq[5] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasSegment(paths, 0, sq[i], sq[i + 1], tol));
    const TPt tri[4] = {{80, 10}, {90, 30}, {70, 30}, {80, 10}};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(HasSegment(paths, 0, tri[i], tri[i + 1], tol));
    bool circle = false;
    for (const TGeoPath& p : paths) {
        if (p.pts.size() < 20) continue;
        bool on = true;
        for (const TPt& q : p.pts) on = on && std::fabs(Dist(q, {60, 20}) - 10) < 0.05;
        circle = circle || (on && CoversFullTurn(p, {60, 20}));
    }
    EXPECT_TRUE(circle);
}

// What GNU plotutils drew into its SVG file, in millimetres from the lower-left corner of its
// page: libplot's SVG pages are "8in" squares over the view box 0..1, and its drawing sits in a
// group transformed by translate(tx, ty) scale(1, -1) scale(s).
struct TSvgShapes {
    struct TArc {
        TPt from, to, centre;
        double radius = 0, sweep = 0; // counter-clockwise positive
    };
    std::vector<std::pair<TPt, TPt>> segments;
    std::vector<std::pair<TPt, double>> circles;
    std::vector<TArc> arcs;
};

std::string SvgAttribute(const std::string& element, const std::string& name) {
    std::smatch m;
    const std::regex re("\\b" + name + "=\"([^\"]*)\"");
    return std::regex_search(element, m, re) ? m[1].str() : std::string();
}

std::vector<double> SvgNumbers(const std::string& text) {
    std::vector<double> v;
    const std::regex re("[-+]?[0-9]*\\.?[0-9]+(e[-+]?[0-9]+)?");
    for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i)
        v.push_back(std::stod(i->str()));
    return v;
}

TSvgShapes PlotutilsSvg(const std::string& svg) {
    TSvgShapes shapes;
    const std::string page = SvgAttribute(svg.substr(svg.find("<svg")), "width");
    EXPECT_EQ(page, "8in");
    EXPECT_EQ(SvgAttribute(svg.substr(svg.find("<svg")), "viewBox"), "0 0 1 1");
    const std::vector<double> t =
        SvgNumbers(SvgAttribute(svg.substr(svg.find("<g id=\"content\"")), "transform"));
    EXPECT_EQ(t.size(), 5u); // translate(tx,ty) scale(1,-1) scale(s)
    if (t.size() != 5) return shapes;
    const double side = 8 * 25.4, tx = t[0], ty = t[1], s = t[4];
    const auto mm = [&](double x, double y) {
        return TPt{side * (tx + s * x), side * (1 - ty + s * y)};
    };
    const auto num = [](const std::string& e, const char* name) {
        return std::stod(SvgAttribute(e, name));
    };
    const std::regex element("<(rect|circle|path|line|polygon) [^>]*>");
    for (std::sregex_iterator i(svg.begin(), svg.end(), element), end; i != end; ++i) {
        const std::string e = i->str();
        if (SvgAttribute(e, "id") == "background") continue;
        if (e.starts_with("<rect")) {
            const double x = num(e, "x"), y = num(e, "y"), w = num(e, "width"),
                         h = num(e, "height");
            const TPt c[4] = {mm(x, y), mm(x + w, y), mm(x + w, y + h), mm(x, y + h)};
            for (int k = 0; k < 4; ++k) shapes.segments.push_back({c[k], c[(k + 1) % 4]});
        } else if (e.starts_with("<circle")) {
            shapes.circles.push_back({mm(num(e, "cx"), num(e, "cy")), side * s * num(e, "r")});
        } else if (e.starts_with("<line")) {
            shapes.segments.push_back(
                {mm(num(e, "x1"), num(e, "y1")), mm(num(e, "x2"), num(e, "y2"))});
        } else if (e.starts_with("<polygon")) {
            const std::vector<double> v = SvgNumbers(SvgAttribute(e, "points"));
            for (size_t k = 0; k + 1 < v.size(); k += 2)
                shapes.segments.push_back(
                    {mm(v[k], v[k + 1]), mm(v[(k + 2) % v.size()], v[(k + 3) % v.size()])});
        } else {
            // "M x0,y0 A r,r,0,large,sweep,x1,y1": the centre on the side the flags choose.
            const std::vector<double> v = SvgNumbers(SvgAttribute(e, "d"));
            EXPECT_EQ(v.size(), 9u) << e;
            if (v.size() != 9) continue;
            TSvgShapes::TArc a;
            a.from = mm(v[0], v[1]), a.to = mm(v[7], v[8]), a.radius = side * s * v[2];
            const TPt mid{(a.from.x + a.to.x) / 2, (a.from.y + a.to.y) / 2};
            const double half = Dist(a.from, a.to) / 2;
            const double h = std::sqrt(std::max(0.0, a.radius * a.radius - half * half));
            const TPt n{-(a.to.y - a.from.y) / (2 * half), (a.to.x - a.from.x) / (2 * half)};
            // The inner y runs up as the page's does, so sweep 1 is counter-clockwise.
            const bool large = v[5] != 0, ccw = v[6] != 0;
            const double side1 = large == ccw ? -1.0 : 1.0;
            a.centre = {mid.x + side1 * h * n.x, mid.y + side1 * h * n.y};
            double start = std::atan2(a.from.y - a.centre.y, a.from.x - a.centre.x);
            double stop = std::atan2(a.to.y - a.centre.y, a.to.x - a.centre.x);
            double sweep = std::fmod(stop - start + 4 * M_PI, 2 * M_PI);
            if (!ccw) sweep -= 2 * M_PI;
            a.sweep = sweep;
            shapes.arcs.push_back(a);
        }
    }
    return shapes;
}

// Every shape of the SVG is drawn by the HP-GL import where the SVG has it: straight pieces,
// whole circles and arcs through their middle points.
void ExpectDrawsTheSvg(const std::vector<TVectorRecord>& records, const TSvgShapes& svg,
                       double tol) {
    const auto paths = GeoPathsOf(records);
    for (const auto& [a, b] : svg.segments)
        EXPECT_TRUE(HasSegment(paths, 0, a, b, tol))
            << "segment (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
    const auto onCircle = [&](const TGeoPath& p, TPt c, double r) {
        for (const TPt& q : p.pts)
            if (std::fabs(Dist(q, c) - r) > tol) return false;
        return p.pts.size() > 8;
    };
    for (const auto& [c, r] : svg.circles) {
        bool found = false;
        for (const TGeoPath& p : paths)
            found = found || (onCircle(p, c, r) && CoversFullTurn(p, c));
        EXPECT_TRUE(found) << "circle of radius " << r << " around (" << c.x << ", " << c.y << ")";
    }
    for (const TSvgShapes::TArc& a : svg.arcs) {
        const double start = std::atan2(a.from.y - a.centre.y, a.from.x - a.centre.x);
        const TPt middle{a.centre.x + a.radius * std::cos(start + a.sweep / 2),
                         a.centre.y + a.radius * std::sin(start + a.sweep / 2)};
        bool found = false;
        for (const TGeoPath& p : paths) {
            if (!onCircle(p, a.centre, a.radius)) continue;
            bool throughMiddle = false;
            for (const TPt& q : p.pts) throughMiddle = throughMiddle || Dist(q, middle) < 0.5;
            found = found || (throughMiddle && Dist(p.pts.front(), a.from) < tol &&
                              Dist(p.pts.back(), a.to) < tol);
        }
        EXPECT_TRUE(found) << "arc from (" << a.from.x << ", " << a.from.y << ") to (" << a.to.x
                           << ", " << a.to.y << ")";
    }
}

// GNU plotutils writes user units: IP puts the scaling points on its 8-inch square and SC maps
// 10000 user units onto them. The import draws every shape where plotutils' own SVG rendering
// of the same drawing has it (plot(1): a box, circle, half circle and line of pic2plot; graph(1):
// a data square with a circle marker at each point).
TEST_F(Hpgl, PlotutilsFilesComeInWhereTheirSvgHasThem) {
    for (const char* name : {"shapes_plot", "shapes_graph"}) {
        SCOPED_TRACE(name);
        const THpglImport r = Read(ReadFixture(std::string(name) + ".hpgl"));
        EXPECT_FALSE(r.Stopped);
        EXPECT_EQ(r.Report.find("SC;"), std::string::npos) << r.Report;
        const TSvgShapes svg = PlotutilsSvg(ReadFixture(std::string(name) + ".svg"));
        EXPECT_GE(svg.segments.size() + svg.circles.size() + svg.arcs.size(), 5u);
        // User units of 0.8128 plotter units, written whole.
        ExpectDrawsTheSvg(r.Records, svg, 0.03);
    }
}

// SC and IP as HP-GL defines them: the user window onto P1 and P2 (also when IP comes after
// SC), isotropic and point-factor scaling, relative moves and circle radii in user units, SC;
// and IN back to plotter units.
TEST_F(Hpgl, UserUnitsFollowScAndTheScalingPoints) {
    struct TCase {
        const char* text;
        TPt from, to;
    };
    const TCase cases[] = {
        {"IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD100,100;", {0, 0}, {100, 100}},
        {"SC0,100,0,100;IP400,400,4400,2400;PU0,0;PD100,100;", {10, 10}, {110, 60}},
        {"IP400,400;SC-10,10,-10,10;PU0,0;PD10,0;", {10 + 148.5, 10 + 105}, {10 + 297, 115}},
        // Isotropic: 2000 units of 40 mm each way in a field 4000 wide, centred by 50 %.
        {"IP0,0,4000,2000;SC0,10,0,10,1;PU0,0;PD10,10;", {25, 0}, {75, 50}},
        {"IP0,0,4000,2000;SC0,10,0,10,1,0,0;PU0,0;PD10,10;", {0, 0}, {50, 50}},
        // Point factor: 40 plotter units per user unit from P1.
        {"IP200,0,4000,4000;SC0,40,0,40,2;PU0,0;PD10,5;", {5, 0}, {15, 5}},
        {"IP0,0,4000,4000;SC0,100,0,100;PU10,10;PR;PD10,0;", {10, 10}, {20, 10}},
        {"IP0,0,4000,4000;SC0,100,0,100;SC;PU0,0;PD400,400;", {0, 0}, {10, 10}},
        {"IP0,0,4000,4000;SC0,100,0,100;IN;PU0,0;PD400,400;", {0, 0}, {10, 10}},
        // A window of no size leaves the scaling as it was.
        {"IP0,0,4000,4000;SC0,100,0,100;SC5,5,0,100;PU0,0;PD100,100;", {0, 0}, {100, 100}},
    };
    for (const TCase& c : cases) {
        const THpglImport r = Read(c.text);
        EXPECT_FALSE(r.Stopped) << c.text;
        EXPECT_TRUE(HasSegment(GeoPathsOf(r.Records), 0, c.from, c.to, 0.01)) << c.text;
    }
    const auto circle = GeoPathsOf(Read("IP0,0,4000,4000;SC0,100,0,100;PU50,50;CI10;").Records);
    ASSERT_FALSE(circle.empty());
    for (const TPt& q : circle.back().pts) EXPECT_NEAR(Dist(q, {50, 50}), 10, 0.01);
}

// Every instruction's parameters are its own: a fill type after FP, the parameters of commands
// that draw nothing and of unknown ones never become coordinate pairs.
TEST_F(Hpgl, ParametersOfCommandsThatDrawNothingAreNoCoordinates) {
    for (const char* text : {"PU0,0;PD40,0;FP1;EP;PU;PA0,400;", "PU0,0;PD40,0;FP 1;PU0,400;",
                             "PU0,0;PD40,0;UL1,10,10;PU0,400;", "PU0,0;PD40,0;FI12;SB1;PU0,400;",
                             "PU0,0;PD40,0;XX1,2 3,4;PU0,400;", "PU0,0;PD40,0;XX text;PU0,400;"}) {
        const THpglImport r = Read(text);
        EXPECT_FALSE(r.Stopped) << text;
        const auto paths = Drawn(r.Records);
        ASSERT_EQ(paths.size(), 1u) << text;
        EXPECT_EQ(paths[0].pts.size(), 2u) << text;
        EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {1, 0})) << text;
    }
}

// pstoedit's libplot driver: shapes.ps at 8/11 of its size (the letter page's height on
// libplot's 8-inch square), its filled triangle ended by "FP1;"; nothing else is drawn.
TEST_F(Hpgl, PstoeditsLibplotFileDrawsItsThreeShapesOnly) {
    const THpglImport r = Read(ReadFixture("shapes_pstoedit_plot.hpgl"));
    EXPECT_FALSE(r.Stopped);
    const auto paths = Drawn(r.Records);
    ASSERT_EQ(paths.size(), 3u);
    const double k = 8.0 / 11.0, tol = 0.05;
    // The square's corner as the origin of shapes.ps' millimetres.
    const TPt o{paths[0].pts[0].x - 10 * k, paths[0].pts[0].y - 10 * k};
    const auto at = [&](double x, double y) { return TPt{o.x + x * k, o.y + y * k}; };
    const TPt sq[5] = {at(10, 10), at(30, 10), at(30, 30), at(10, 30), at(10, 10)};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasSegment(paths, 0, sq[i], sq[i + 1], tol)) << i;
    for (const TPt& q : paths[1].pts) EXPECT_NEAR(Dist(q, at(60, 20)), 10 * k, tol);
    EXPECT_TRUE(CoversFullTurn(paths[1], at(60, 20)));
    const TPt tri[4] = {at(80, 10), at(90, 30), at(70, 30), at(80, 10)};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(HasSegment(paths, 0, tri[i], tri[i + 1], tol)) << i;
}

TEST_F(Hpgl, TheImportCommandFillsTheLayersOfItsPensAndIsOneUndoStep) {
    const auto before0 = std::vector<TVectorRecord>{Rec(OpMove, 50, 50), Rec(OpLine, 60, 50)};
    const auto before1 = std::vector<TVectorRecord>{Rec(OpMove, 70, 50), Rec(OpLine, 80, 50)};
    PutLayer(0, before0);
    PutLayer(1, before1);
    WriteFile("PLOT.PLT", "IN;PU0,0;PD400,0;SP2;PU0,40;PD400,40;SP1;PU0,80;PD400,80;");
    EXPECT_TRUE(RunImport(3008, "PLOT.PLT"));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(PendingErrorCode, 0);
    const auto layer0 = GeoPathsOf(ReadRecords(Layer(0))),
               layer1 = GeoPathsOf(ReadRecords(Layer(1)));
    EXPECT_TRUE(HasSegment(layer0, 0, {0, 0}, {10, 0}));
    EXPECT_TRUE(HasSegment(layer0, 0, {0, 2}, {10, 2}));
    EXPECT_TRUE(HasSegment(layer0, 0, {50, 50}, {60, 50}));
    EXPECT_TRUE(HasSegment(layer1, 0, {0, 1}, {10, 1}));
    EXPECT_TRUE(HasSegment(layer1, 0, {70, 50}, {80, 50}));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), before1));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
