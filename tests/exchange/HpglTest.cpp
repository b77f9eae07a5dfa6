// HP-GL and isel-ADI: the plain HP-GL output and the isel-ADI output line by line, the HP-GL
// import of plotter files (our own and pstoedit's) checked by the geometry it draws, and the
// import through the file dispatcher as one undo step over every layer it writes.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/ExchangeServices.h"
#include "exchange/HPGL.h"
#include "frame/ParamLoad.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace {

TVectorRecord Rec(uint8_t op, float x = 0, float y = 0, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

// The paths that draw something (a lone move draws nothing).
std::vector<TGeoPath> Drawn(const std::vector<TVectorRecord>& records) {
    std::vector<TGeoPath> drawn;
    for (const TGeoPath& p : PathsOf(records))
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
              Lines({"IN;", "VS38;", "SP1;", "PU0 0;", "PD400 0;", "PD400 400;", "PD0 400;",
                     "PD0 0;", "PU0 0;", "SP0;"}));
    // The separator is used everywhere, also in the last move.
    settings.Separator = ',';
    const std::string comma = HpglTextOfRecords(Square10(), settings);
    EXPECT_NE(comma.find("PD400,0;\r\n"), std::string::npos);
    EXPECT_NE(comma.find("PU0,0;\r\nSP0;\r\n"), std::string::npos);
    // Fewer than two records: the start only.
    EXPECT_EQ(HpglTextOfRecords({Rec(OpMove, 1, 1)}, settings), Lines({"IN;", "VS38;"}));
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
    // The arc record writes nothing of its own: the move and the line are all there is.
    const std::string arc =
        HpglTextOfRecords({Rec(OpMove), Rec(OpArc, 5, 0, 1), Rec(OpLine, 1, 0)}, settings);
    EXPECT_EQ(arc, Lines({"IN;", "VS38;", "SP1;", "PU0 0;", "PD40 0;", "PU0 0;", "SP0;"}));
}

TEST_F(Hpgl, APathOfOnePointGetsAStrokeOfOneUnitAlsoAtTheEnd) {
    const std::string text =
        HpglTextOfRecords({Rec(OpMove, 5, 5), Rec(OpLine, 5, 5), Rec(OpMove, 20, 0),
                           Rec(OpLine, 30, 0), Rec(OpMove, 1, 1), Rec(OpLine, 1, 1)},
                          settings);
    EXPECT_EQ(text,
              Lines({"IN;", "VS38;", "SP1;", "PU200 200;", "PD200 200;", "PD199 200;", "PU800 0;",
                     "PD1200 0;", "PU40 40;", "PD40 40;", "PD39 40;", "PU0 0;", "SP0;"}));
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

TEST_F(Hpgl, IselAdiWritesHundredthsOfAMillimetreWithToolLines) {
    EXPECT_EQ(IselAdiTextOfRecords(Square10()),
              Lines({"3072,0,0", "5,1,0", "3,0,0", "4,1000,0", "4,1000,1000", "4,0,1000", "4,0,0",
                     "2,0,0"}));
    EXPECT_EQ(IselAdiTextOfRecords({}), Lines({"3072,0,0", "2,0,0"}));
    // Two markers for one layer give one tool line; a tool block gives its tool; points beyond
    // 2 m are clamped; arcs and points write nothing.
    EXPECT_EQ(IselAdiTextOfRecords({Rec(OpLayer, 1), Rec(OpLayer, 1), Rec(OpMove, 0.004f, 0.005f),
                                    Rec(OpArc, 1, 0, 1), Rec(OpPoint, 3, 3),
                                    Rec(OpLine, 2500, -0.015625f), Rec(OpTool8, 0, 0, 7),
                                    Rec(OpMove, 1, 1)}),
              Lines({"3072,0,0", "5,2,0", "3,0,0", "4,200000,-2", "5,7,0", "3,100,100", "2,0,0"}));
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
    auto paths = PathsOf(a.Records);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].layer, 0);
    EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {10, 0}));
    EXPECT_TRUE(HasSegment(paths, 0, {10, 0}, {10, 10}));

    // Relative pairs add to the current point.
    paths = PathsOf(Read("PR;PU100,0;PD0,100;").Records);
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
    auto paths = PathsOf(c.Records);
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
        paths = PathsOf(Read(text).Records);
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
    paths = PathsOf(Read("PU40,0;PD;AT0,40,-40,0;").Records);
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
    auto paths = PathsOf(r.Records);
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
        const auto paths = PathsOf(Read(text).Records);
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
        const auto paths = PathsOf(r.Records);
        ASSERT_EQ(paths.size(), 1u) << text;
        EXPECT_EQ(paths[0].pts.size(), 2u) << text;
        EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {1, 0})) << text;
    }
    // An encoded polyline is skipped to its end.
    THpglImport pe = Read("PU0,0;PE<=AB?PD;PD40,0;");
    EXPECT_NE(pe.Report.find("PE;"), std::string::npos);
    EXPECT_EQ(PathsOf(pe.Records).size(), 1u);
    // Device controls and PCL switches are passed over without a report.
    const THpglImport esc = Read("\x1b.(\x1b.I81;;17:\x1b"
                                 "E"
                                 "IN;PU0,0;PD40,0;");
    EXPECT_FALSE(esc.Stopped);
    EXPECT_EQ(esc.Report, "");
    EXPECT_TRUE(HasSegment(PathsOf(esc.Records), 0, {0, 0}, {1, 0}));
    // A device control without its colon stops the reading.
    EXPECT_TRUE(Read("PU0,0;\x1b.I81;PD40,0;").Stopped);
    // A number that is none stops the reading; what came before stays.
    const THpglImport bad = Read("PU0,0;PD40,0;PD40,-;PD80,0;");
    EXPECT_TRUE(bad.Stopped);
    EXPECT_TRUE(HasSegment(PathsOf(bad.Records), 0, {0, 0}, {1, 0}));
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
    const auto paths = PathsOf(r.Records);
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

TEST_F(Hpgl, TheImportCommandFillsTheLayersOfItsPensAndIsOneUndoStep) {
    const auto before0 = std::vector<TVectorRecord>{Rec(OpMove, 50, 50), Rec(OpLine, 60, 50)};
    const auto before1 = std::vector<TVectorRecord>{Rec(OpMove, 70, 50), Rec(OpLine, 80, 50)};
    PutLayer(0, before0);
    PutLayer(1, before1);
    WriteFile("PLOT.PLT", "IN;PU0,0;PD400,0;SP2;PU0,40;PD400,40;SP1;PU0,80;PD400,80;");
    EXPECT_TRUE(RunImport(3008, "PLOT.PLT"));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(PendingErrorCode, 0);
    const auto layer0 = PathsOf(ReadRecords(Layer(0))), layer1 = PathsOf(ReadRecords(Layer(1)));
    EXPECT_TRUE(HasSegment(layer0, 0, {0, 0}, {10, 0}));
    EXPECT_TRUE(HasSegment(layer0, 0, {0, 2}, {10, 2}));
    EXPECT_TRUE(HasSegment(layer0, 0, {50, 50}, {60, 50}));
    EXPECT_TRUE(HasSegment(layer1, 0, {0, 1}, {10, 1}));
    EXPECT_TRUE(HasSegment(layer1, 0, {70, 50}, {80, 50}));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), before1));
}

} // namespace
} // namespace vumo::test
