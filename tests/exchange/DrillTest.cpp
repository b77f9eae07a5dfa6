// The drill file imports: Excellon units (inch when the file names none, as gerbv reads it), zero
// suppression, decimals, tools and slots, Gerber NC drill coordinates with their signs, the drill
// files of board programs, Gerber artwork refused, and the import through the dispatcher as one
// undo step over the layers of its tools.
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/EXCELLON.h"
#include "exchange/ExchangeServices.h"
#include "frame/ParamLoad.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct THole {
    int layer;
    TPt at;
};

// The holes read, each a move and a line to the same point, with the layer of its tool.
std::vector<THole> Holes(const TDrillImport& r) {
    std::vector<THole> holes;
    int layer = -1;
    for (size_t i = 0; i < r.Records.size(); ++i) {
        const TVectorRecord& m = r.Records[i];
        if (m.Op == OpLayer) layer = static_cast<int>(m.X);
        if (m.Op != OpMove) continue;
        EXPECT_LT(i + 1, r.Records.size());
        const TVectorRecord& l = r.Records[i + 1];
        EXPECT_EQ(l.Op, OpLine);
        EXPECT_TRUE(l.X == m.X && l.Y == m.Y) << "a point mark";
        holes.push_back(THole{layer, {m.X, m.Y}});
    }
    EXPECT_EQ(static_cast<int32_t>(holes.size()), r.Holes);
    return holes;
}

std::vector<THole> Excellon(const std::string& text, int16_t highest = 9) {
    TDrillImport r;
    ReadExcellonText(text, highest, r);
    return Holes(r);
}
std::vector<THole> Gerber(const std::string& text, int16_t highest = 9) {
    TDrillImport r;
    ReadGerberDrillText(text, highest, r);
    return Holes(r);
}

void ExpectHoles(const std::vector<THole>& got, const std::vector<THole>& want,
                 const std::string& text) {
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].layer, want[i].layer) << text << " hole " << i;
        EXPECT_LT(Dist(got[i].at, want[i].at), 1e-4)
            << text << " hole " << i << ": " << got[i].at.x << ", " << got[i].at.y;
    }
}

TEST(Drill, ExcellonUnitsZerosAndDecimals) {
    struct Case {
        const char* text;
        std::vector<THole> holes;
    };
    const Case cases[] = {
        // Without INCH or METRIC the format's default, ten-thousandths of an inch, as after INCH;
        // after METRIC thousandths of a millimetre.
        {"%\nX012500Y005000\n", {{-1, {31.75, 12.7}}}},
        {"INCH\n%\nX012500Y005000\n", {{-1, {31.75, 12.7}}}},
        {"METRIC\n%\nX012500Y005000\n", {{-1, {12.5, 5.0}}}},
        // Coordinates are modal.
        {"METRIC\n%\nX012500Y005000\nY010000\nX1000\n",
         {{-1, {12.5, 5}}, {-1, {12.5, 10}}, {-1, {1, 10}}}},
        // Leading zeros kept: the trailing ones may be left out (3.3 and 2.4 digits).
        {"M48\nMETRIC,LZ\n%\nX0125Y005\n", {{-1, {12.5, 5.0}}}},
        {"M48\nINCH,LZ\n%\nX01Y005\n", {{-1, {25.4, 12.7}}}},
        {"M48\nMETRIC,LZ,0000.00\n%\nX0125\n", {{-1, {125, 0}}}},
        // Trailing zeros kept: the number stands from the right.
        {"M48\nINCH,TZ\n%\nX000665Y023500\n", {{-1, {1.6891, 59.69}}}},
        // Decimal points and signs.
        {"METRIC\n%\nX12.5Y-3.25\n", {{-1, {12.5, -3.25}}}},
        {"INCH\n%\nX-1.5Y.25\n", {{-1, {-38.1, 6.35}}}},
        // M72 and M71 switch the units.
        {"M72\n%\nX1000\nM71\nX1000\n", {{-1, {2.54, 0}}, {-1, {1, 0}}}},
        // Tools of the header change nothing; after it, tool n goes to layer n - 1.
        {"M48\nMETRIC\nT1C0.8\nT3C1.0\n%\nX1000\nT3\nX2000\nT01\nY1000\n",
         {{-1, {1, 0}}, {2, {2, 0}}, {0, {2, 1}}}},
        // M95 ends the header too; a number that is none gives 0.
        {"M48\nMETRIC\nM95\nT2\nX1-2Y3000\n", {{1, {0, 3}}}},
    };
    for (const Case& c : cases) ExpectHoles(Excellon(c.text), c.holes, c.text);
    // Tools beyond the last layer go to the last layer.
    ExpectHoles(Excellon("METRIC\n%\nT3\nX1000\n", 1), {{1, {1, 0}}}, "T3 with two layers");
}

TEST(Drill, GerberDrillCoordinatesKeepTheirSigns) {
    struct Case {
        const char* text;
        std::vector<THole> holes;
    };
    const Case cases[] = {
        {"X0123450Y0067800\n", {{0, {12.345, 6.78}}}},
        {"X-0123450Y+0067800\n", {{0, {-12.345, 6.78}}}},
        {"X0010000Y-0005\n", {{0, {1, -0.5}}}},
        // A coordinate without its fraction is 0.
        {"X012\n", {{0, {0, 0}}}},
        // T1 and T0 both choose layer 0; holes before any T are on layer 0 too.
        {"M48\nT3\n%\nX0010000Y0010000\nT3\nX0020000Y0020000\nT0\nX0030000Y0030000\n",
         {{0, {1, 1}}, {2, {2, 2}}, {0, {3, 3}}}},
    };
    for (const Case& c : cases) ExpectHoles(Gerber(c.text), c.holes, c.text);
}

TEST(Drill, TheDrillFilesOfTwoBoardProgramsGiveTheirHoles) {
    // VeriBest, M71: zeros left out in front, thousandths of a millimetre.
    std::string text = ReadFixture("excellon_veribest.ncd");
    std::vector<THole> holes = Excellon(text);
    ASSERT_GE(holes.size(), 4u);
    ExpectHoles({holes.begin(), holes.begin() + 3},
                {{0, {40.5, 6.27}}, {0, {40.5, 3.73}}, {1, {37.0, 8.96}}}, "VeriBest");
    // One hole for each coordinate line of the body.
    size_t lines = 0, pos = text.find("\n%");
    while ((pos = text.find('\n', pos + 1)) != std::string::npos)
        if (pos + 1 < text.size() && (text[pos + 1] == 'X' || text[pos + 1] == 'Y')) ++lines;
    EXPECT_EQ(holes.size(), lines);
    int highestTool = 0;
    for (const THole& h : holes) {
        EXPECT_TRUE(h.at.x > 0 && h.at.x < 100 && h.at.y > 0 && h.at.y < 80)
            << h.at.x << ", " << h.at.y;
        highestTool = std::max(highestTool, h.layer);
    }
    EXPECT_EQ(highestTool, 5) << "six tools";

    // gEDA PCB, INCH,TZ: 360 holes of tool 13, within a board of 4 by 4 inches.
    holes = Excellon(ReadFixture("excellon_pcb_inch_tz.ncd"), 20);
    ASSERT_EQ(holes.size(), 360u);
    ExpectHoles({holes.front()}, {{12, {1.6891, 59.69}}}, "PCB");
    ExpectHoles({holes.back()}, {{12, {83.5279, 3.81}}}, "PCB");
    for (const THole& h : holes)
        EXPECT_TRUE(h.at.x >= 0 && h.at.x < 4 * 25.4 && h.at.y >= 0 && h.at.y < 4 * 25.4);
}

TEST(Drill, AnExcellonFileWithoutUnitsIsReadInInchAsGerbvReadsIt) {
    // OrCAD writes no INCH or METRIC line; gerbv reads the file in inch and writes what it read
    // with INCH,TZ and its own tool numbers (T10 for T1 ...).
    const std::vector<THole> ours = Excellon(ReadFixture("excellon_orcad_no_units.ncd"), 20);
    const std::vector<THole> gerbv = Excellon(ReadFixture("excellon_orcad_gerbv.ncd"), 20);
    ASSERT_EQ(ours.size(), 13u);
    ASSERT_EQ(ours.size(), gerbv.size());
    ExpectHoles({ours.front()}, {{0, {5.715, 5.842}}}, "the first hole");
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_LT(Dist(ours[i].at, gerbv[i].at), 1e-3) << "hole " << i;
        EXPECT_EQ(ours[i].layer + 9, gerbv[i].layer) << "hole " << i;
    }
}

TEST(Drill, SlotsMakeNoHolesAndAreNamedByTheirLines) {
    struct Case {
        const char* text;
        std::vector<THole> holes;
        std::vector<int32_t> slotLines;
    };
    const Case cases[] = {
        // Routed as KiCad writes it: G05 returns to drilling.
        {"M48\nMETRIC\nT1C1.0\n%\nT1\nX10.0Y10.0\nG00X20.0Y10.0\nM15\nG01X25.0Y10.0\nM16\n"
         "G05\nX30.0Y10.0\nM30\n",
         {{0, {10, 10}}, {0, {30, 10}}},
         {7}},
        // Each plunge is a slot; one without a G00 before it is named by its own line.
        {"METRIC\n%\nG00X1.0Y1.0\nM15\nG01X2.0\nM16\nM15\nG01Y2.0\nM17\nG05\nY3.0\n",
         {{-1, {2, 3}}},
         {3, 7}},
        // Drilled with G85 from one point to the next; CR LF line ends count once.
        {"METRIC\r\n%\r\nX10.0Y10.0G85X15.0Y10.0\r\n\r\nX20.0Y20.0\r\n", {{-1, {20, 20}}}, {3}},
        // Positions in route mode without a plunge cut nothing.
        {"METRIC\n%\nG00X5.0Y5.0\nX6.0\nG05\nX7.0\n", {{-1, {7, 5}}}, {}},
    };
    for (const Case& c : cases) {
        TDrillImport r;
        ReadExcellonText(c.text, 9, r);
        ExpectHoles(Holes(r), c.holes, c.text);
        EXPECT_EQ(r.Slots, static_cast<int32_t>(c.slotLines.size())) << c.text;
        EXPECT_EQ(r.SlotLines, c.slotLines) << c.text;
    }
    // Mentor Board Station: three slots routed with tools 3 and 2 and nothing else; gerbv makes
    // holes of their ends.
    TDrillImport r;
    ReadExcellonText(ReadFixture("excellon_mentor_slots.ncd"), 9, r);
    EXPECT_EQ(r.Holes, 0);
    EXPECT_EQ(r.Slots, 3);
    EXPECT_EQ(r.SlotLines, (std::vector<int32_t>{18, 24, 29}));
    // Many slots: the first lines are named, all are counted.
    std::string many = "METRIC\n%\n";
    for (int i = 0; i < 20; ++i) many += "G00X1.0Y1.0\nM15\nG01X2.0\nM16\n";
    ReadExcellonText(many, 9, r);
    EXPECT_EQ(r.Slots, 20);
    EXPECT_EQ(r.SlotLines.size(), kSlotLinesKept);
}

TEST(Drill, GerberArtworkIsNoDrillFile) {
    // OrCAD's drill drawing: RS-274X, which both readers refuse without a hole.
    const std::string drawing = ReadFixture("gerber_orcad_rs274x.drd");
    EXPECT_EQ(DrillFileKindOf(drawing), TDrillFileKind::GerberRs274X);
    TDrillImport r;
    ReadGerberDrillText(drawing, 9, r);
    EXPECT_EQ(r.Kind, TDrillFileKind::GerberRs274X);
    EXPECT_TRUE(r.Records.empty());
    EXPECT_EQ(r.Holes, 0);
    ReadExcellonText(drawing, 9, r);
    EXPECT_EQ(r.Kind, TDrillFileKind::GerberRs274X);
    EXPECT_TRUE(r.Records.empty());
    // RS-274-D: data blocks with draw, move and flash codes, the apertures in a file apart.
    const std::string plain = "G54D10*\nX1000Y2000D02*\nX3000D01*\nX5000Y5000D03*\nM02*\n";
    EXPECT_EQ(DrillFileKindOf(plain), TDrillFileKind::GerberRs274D);
    ReadGerberDrillText(plain, 9, r);
    EXPECT_TRUE(r.Records.empty());
    // Drill files are drill files, with their "%" and comments.
    for (const char* name : {"excellon_veribest.ncd", "excellon_pcb_inch_tz.ncd",
                             "excellon_orcad_no_units.ncd", "excellon_mentor_slots.ncd"})
        EXPECT_EQ(DrillFileKindOf(ReadFixture(name)), TDrillFileKind::Drill) << name;
    EXPECT_EQ(DrillFileKindOf("M48\nT1\n%\nT1\nX0123450Y0067800\nM30\n"), TDrillFileKind::Drill);
}

TEST(Drill, AnExcellonFileIsRecognisedByWhatTheGerberFormatHasNot) {
    const std::pair<const char*, bool> cases[] = {
        {"M48\nMETRIC,TZ\nT1\n%\nX0123450Y0067800\n", true},
        {"M48\nINCH\n%\nX0123450\n", true},
        {"%\nM72\nX0123450\n", true},
        {"%\nM71\nX0123450\n", true},
        {"M48\nT01C.864\n%\nT01\nX40500Y6270\n", true}, // a tool with its size
        {"%\nT1\nX12.5Y3.0\n", true},                   // decimals
        {"%\nT1\nX0123450Y0067800\nY0068800\n", true},  // a Y alone
        // What the Gerber NC drill format holds, comments and M words that are no units.
        {"M48\nT3\n%\nX0010000Y0010000\nT3\nX0020000Y0020000\nT0\nX0030000Y0030000\n", false},
        {"X-0123450Y+0067800\n", false},
        {"; INCH, METRIC and T1C0.8 in a comment\n%\nM710\nX0010000\nM30\n", false},
    };
    for (const auto& [text, excellon] : cases) EXPECT_EQ(IsExcellonText(text), excellon) << text;
    for (const char* name :
         {"excellon_veribest.ncd", "excellon_pcb_inch_tz.ncd", "excellon_orcad_no_units.ncd",
          "excellon_orcad_gerbv.ncd", "excellon_mentor_slots.ncd"})
        EXPECT_TRUE(IsExcellonText(ReadFixture(name))) << name;
}

TEST(Drill, TheGerberDrillImportReadsAnExcellonFileAsTheExcellonImportDoes) {
    // The drill files of four board programs: the same holes and slots, on the layers of their
    // tools; a hole before any tool goes to layer 0, as that import puts every such hole.
    for (const char* name : {"excellon_veribest.ncd", "excellon_pcb_inch_tz.ncd",
                             "excellon_orcad_no_units.ncd", "excellon_mentor_slots.ncd"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadFixture(name);
        TDrillImport excellon, gerber;
        ReadExcellonText(text, 20, excellon);
        ReadGerberDrillText(text, 20, gerber);
        std::vector<THole> want = Holes(excellon);
        for (THole& h : want) h.layer = std::max(h.layer, 0);
        ExpectHoles(Holes(gerber), want, name);
        EXPECT_EQ(gerber.Slots, excellon.Slots);
        EXPECT_EQ(gerber.SlotLines, excellon.SlotLines);
    }
    // VeriBest's holes all lie on its board of 100 by 80 mm (read in the Gerber format they
    // spread over 126 to 958 mm).
    const std::vector<THole> holes = Gerber(ReadFixture("excellon_veribest.ncd"));
    ASSERT_GT(holes.size(), 62u);
    for (const THole& h : holes)
        EXPECT_TRUE(h.at.x > 0 && h.at.x < 100 && h.at.y > 0 && h.at.y < 80)
            << h.at.x << ", " << h.at.y;
    // Before any tool: layer 0.
    ExpectHoles(Gerber("METRIC\n%\nX1.0Y2.0\nT2\nX3.0Y4.0\n"), {{0, {1, 2}}, {1, {3, 4}}},
                "METRIC");
}

using DrillImport = ImportTest;

TEST_F(DrillImport, TheGerberDrillCommandPutsAnExcellonFilesHolesOnTheLayersOfItsTools) {
    // Mentor's jj1.drl: three routed slots, no hole; the user learns of the slots.
    for (int k = 0; k < 6; ++k) PutLayer(k, {});
    WriteFile("JJ1.NCD", ReadFixture("excellon_mentor_slots.ncd"));
    Messages.LastBoxText.clear();
    EXPECT_TRUE(RunImport(3009, "JJ1.NCD", 1));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(Messages.LastBoxText.find(GetText(4650, -39).str() + " 3"), std::string::npos)
        << Messages.LastBoxText;
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(ReadRecords(Layer(k)).empty()) << "layer " << k;

    // VeriBest: six tools on layers 0 to 5, every hole on the board.
    const std::string text = ReadFixture("excellon_veribest.ncd");
    WriteFile("BOARD.NCD", text);
    EXPECT_TRUE(RunImport(3009, "BOARD.NCD"));
    EXPECT_TRUE(Host().ScriptDone());
    size_t holes = 0;
    for (int k = 0; k < 6; ++k) {
        const auto records = ReadRecords(Layer(k));
        EXPECT_FALSE(records.empty()) << "layer " << k;
        for (const TVectorRecord& r : records) {
            const float x = r.X, y = r.Y; // the record is packed
            EXPECT_TRUE(x > 0 && x < 100 && y > 0 && y < 80) << x << ", " << y;
            if (r.Op == OpMove) ++holes;
        }
    }
    TDrillImport excellon;
    ReadExcellonText(text, 9, excellon);
    EXPECT_EQ(holes, static_cast<size_t>(excellon.Holes));
}

TEST_F(DrillImport, GerberArtworkIsRefusedWithWhatItIs) {
    const std::vector<TVectorRecord> before = {TVectorRecord{OpMove, 50, 40, 0},
                                               TVectorRecord{OpLine, 60, 40, 0}};
    PutLayer(0, before);
    PutLayer(1, {});
    WriteFile("RS232.NCD", ReadFixture("gerber_orcad_rs274x.drd"));
    for (const uint16_t command : {3009, 3023}) {
        SCOPED_TRACE(command);
        Messages.LastBoxText.clear();
        EXPECT_TRUE(RunImport(command, "RS232.NCD", 1));
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_NE(Messages.LastBoxText.find(GetText(4652, -39).str() + " (RS-274X),"),
                  std::string::npos)
            << Messages.LastBoxText;
        EXPECT_NE(Messages.LastBoxText.find(GetText(4653, -39).str()), std::string::npos);
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
        EXPECT_TRUE(ReadRecords(Layer(1)).empty());
    }
}

TEST_F(DrillImport, TheSlotsLeftOutAreNamed) {
    PutLayer(0, {});
    PutLayer(1, {});
    PutLayer(2, {});
    WriteFile("JJ1.NCD", ReadFixture("excellon_mentor_slots.ncd") +
                             "G05\nT01\nX10000Y20000\n"); // and a hole drilled after them
    Messages.LastBoxText.clear();
    EXPECT_TRUE(RunImport(3023, "JJ1.NCD", 1));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(Messages.LastBoxText.find(GetText(4650, -39).str() + " 3"), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_NE(Messages.LastBoxText.find(GetText(4651, -39).str() + " 18, 24, 29"),
              std::string::npos)
        << Messages.LastBoxText;
    EXPECT_TRUE(ReadRecords(Layer(1)).empty());
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
    const auto layer0 = ReadRecords(Layer(0));
    ASSERT_EQ(layer0.size(), 2u);
    EXPECT_TRUE(layer0[0].Op == OpMove && layer0[0].X == 10 && layer0[0].Y == 20);
}

TEST_F(DrillImport, TheCommandPutsEachToolOnItsLayerAsOneUndoStep) {
    const std::vector<TVectorRecord> before = {TVectorRecord{OpMove, 50, 40, 0},
                                               TVectorRecord{OpLine, 60, 40, 0}};
    PutLayer(0, before);
    PutLayer(1, {});
    PutLayer(2, {});
    WriteFile("BOARD.NCD", "M48\nMETRIC\nT1C0.8\nT3C1.0\n%\nT1\nX5000Y5000\nT3\nX10000\nM30\n");
    EXPECT_TRUE(RunImport(3023, "BOARD.NCD"));
    EXPECT_TRUE(Host().ScriptDone());
    const auto layer0 = ReadRecords(Layer(0)), layer2 = ReadRecords(Layer(2));
    ASSERT_EQ(layer0.size(), 4u);
    EXPECT_TRUE(layer0[2].Op == OpMove && layer0[2].X == 5 && layer0[2].Y == 5);
    ASSERT_EQ(layer2.size(), 2u);
    EXPECT_TRUE(layer2[0].Op == OpMove && layer2[0].X == 10 && layer2[0].Y == 5);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), before));
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
