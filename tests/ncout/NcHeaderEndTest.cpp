// The program header (identification and comments, set-up, start blocks) and the program end,
// written for one dialect at a time from a state as the first pass leaves it: two tools, a first
// point at 12.5, 7.25, a blank of 40 x 30 x 1.5 and a fixed clock.
#include "ncout/DINISO_script.h"
#include "ncout/DINISO_tables.h"
#include "ncout/NcOutput.h"
#include "state/WorkFiles.h"
#include "tests/ncout/NcFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TToolRecord Tool(uint16_t number, const char* name, float tip, float ball, float flank,
                 float radius, float depth) {
    TToolRecord t{};
    t.WSt = number;
    t.Name = name;
    t.FrS = tip;
    t.FrK = ball;
    t.FWi = flank;
    t.SnR = radius;
    t.FEt = depth;
    t.VXY = 0.6f;
    t.EVZ = 0.25f;
    t.Spd = 12000;
    return t;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The program title of the English interface, which the sessions run in.
const std::string kTitle = "Vumo - CAD/CAM for milling/engraving machines";
const std::string kVersion = "Ver.: 8.203.0 210511 BC:";
const std::string kWhen = "09.12.26  15:10:38 h ";
const std::string kTool1 = "T3 FrS=0.2 FrK=0.25 FWi=30 SnR=3 FEt=0.1  ENGRAVER";
const std::string kTool2 = "T7 FrS=1.205 FWi=0 SnR=1.5 FEt=0.5  MILL";

// The label of the rotary diameter in the settings, as the comment shows it.
std::string DiameterLabel(bool upper = false) {
    Str255 label = GetText(222, -29);
    if (upper) UpperCaseUmlauts(label);
    return label.str();
}

class NcHeaderTest : public NcTest {
  protected:
    void SetUp() override {
        NcTest::SetUp();
        OpenMessageFile();
        host::LocalTime t;
        t.year = 2026, t.month = 12, t.day = 9, t.hour = 15, t.minute = 10, t.second = 38;
        Host().SetLocalTime(t);
    }

    // The stored settings without block numbers, with or without the start position 0, 0.
    static TNcOutputSettings Plain(bool startSet = true) {
        TNcOutputSettings g = Settings();
        g.BlockNumbering = 0;
        if (!startSet) g.StartX = g.StartY = -9999.0f;
        return g;
    }

    static std::unique_ptr<NcWriterState> Job(int32_t code, const TNcOutputSettings& g) {
        auto s = State(code, g);
        s->ProgramName = "PART1";
        s->OutputName = "PART1.MPF";
        s->ToolTable = std::make_unique<TToolRecord[]>(kNcToolTableSize);
        s->ToolTable[0] = Tool(3, "ENGRAVER  ", 0.2f, 0.25f, 30, 3, 0.1f);
        s->ToolTable[1] = Tool(7, "MILL", 1.205f, 0, 0, 1.5f, 0.5f);
        s->ToolCount = 2;
        s->FirstMove = R(OpMove, 12.5f, 7.25f, 0);
        s->FirstToolNumber = 3;
        s->FirstToolSpeed = 12000;
        s->FirstToolClearance = 2;
        s->Extents = {R(1, 0, 0, -1.5f), R(5, 40, 30, 0)};
        s->ToolName = "ENGRAVER  ";
        return s;
    }

    static std::string Identification(NcWriterState& s) {
        TNcScriptContext context;
        RunNcScript(s, *NcScriptOf(NcHeaderScripts()[0], s.Code), context);
        return Out(s);
    }
    static std::string Header(NcWriterState& s) {
        WriteNcHeader(s);
        return Out(s);
    }
    // The end of a program whose last cut ended at 40, 30 at depth 0.5 with tool 3.
    static std::string End(NcWriterState& s) {
        s.CurrentPos = kCut;
        s.RequestedTool = s.CurrentTool = 3;
        WriteNcEnd(s);
        return Out(s);
    }
    // The rapid block of the dialect from one point to another, as the tool change writes it
    // when no tool changes.
    static std::string Rapid(int32_t code, const TNcOutputSettings& g, const TVectorRecord& from,
                             const TVectorRecord& to, const std::string& lead = "") {
        auto s = Job(code, g);
        s->RequestedTool = s->CurrentTool = 3;
        s->CurrentPos = from;
        WriteToolChange(*s, lead + NcPositionWords(*s, to));
        return Out(*s);
    }
    static inline const TVectorRecord kCut = R(0, 40, 30, 0.5f); // where the last cut ended
    static inline const TVectorRecord kUp = R(0, 40, 30, -10);   // above it at the retract height
    static std::string Retract(int32_t code, const TNcOutputSettings& g) {
        return Rapid(code, g, kCut, kUp);
    }
    static std::string Park(int32_t code, const TNcOutputSettings& g) {
        return Rapid(code, g, kUp, R(0, g.ParkX, g.ParkY, -10));
    }
};

// ---- Tables -------------------------------------------------------------------------------------

TEST(NcScriptTables, EveryTablePlacesEachCodeOnceWithStepsTheWriterKnows) {
    std::vector<const TNcScriptTable*> tables;
    for (const auto& t : NcHeaderScripts()) tables.push_back(&t);
    for (const auto& t : NcEndScripts()) tables.push_back(&t);
    for (const auto& t : NcToolChangeScripts()) tables.push_back(&t);
    ASSERT_EQ(tables.size(), 9u);
    for (const TNcScriptTable* table : tables) {
        std::map<int32_t, int> seen;
        for (const auto& row : table->rows)
            for (int32_t c : ParseDialectCodes(row.codes)) ++seen[c];
        for (int32_t c = 0; c < 125; ++c) EXPECT_EQ(seen[c], 1) << table->name << ": code " << c;
        EXPECT_EQ(seen[999], 1) << table->name << ": code 999";
        EXPECT_EQ(seen.size(), 126u) << table->name << " names a code outside 0-124 and 999";
        EXPECT_EQ(NcScriptProblems(*table), std::vector<std::string>{}) << table->name;
    }
}

TEST(NcScriptTables, ProblemsOfAScriptAreFound) {
    const TNcScriptTable bad{
        "bad",
        {{"0",
          {"G0 X{SX}", "!nosuchaction", "?nosuchcondition|M9", "G1 {NOPE}", "PTP {X {SX}}",
           "?nocoolant|!take", "PTP {{POS}}", "?coolant|?nopos|G0{POSZ}", "?rot|?nowhere|M9",
           "?t1000|G0 {rh}"}}}};
    EXPECT_EQ(NcScriptProblems(bad),
              (std::vector<std::string>{"unknown action !nosuchaction",
                                        "unknown condition in ?nosuchcondition|M9",
                                        "unknown token {NOPE}", "unknown condition in ?nowhere|M9",
                                        "unknown token {rh}"}));
}

// ---- Identification and comment block ---------------------------------------------------------

// A block step of a command and the position words is written without expanding it: the same
// block as the expanded text (a command and the words, the words alone, none, words that the
// limit of a block cuts), numbered or not, and the steps that must be expanded still are.
TEST_F(NcHeaderTest, ACommandAndThePositionWordsAreTheBlockOfTheExpandedText) {
    const std::string longWords = " X" + std::string(300, '1');
    for (const int32_t code : {0, 1, 4, 9, 37, 999})
        for (const int16_t numbering : {0, 1, 3})
            for (const char* step : {"G0{POS}", "=G0{POS}", "FASTABS{POS}", "G0 {POS}", " G0{POS}",
                                     "{POS}", "G0{RH}{POS}", "G{0}{POS}"})
                for (const std::string& words :
                     {std::string(" X12.5 Y-3"), std::string(), std::string(" "), longWords}) {
                    TNcOutputSettings g = Plain();
                    g.BlockNumbering = numbering;
                    auto s = State(code, g), direct = State(code, g);
                    TNcScriptContext context;
                    context.Position = words;
                    RunNcScript(*s, {step}, context);
                    // The expansion's text: the step's tokens other than the words as the
                    // interpreter gives them.
                    std::string text = step[0] == '=' ? step + 1 : step;
                    if (const size_t at = text.find("{RH}"); at != std::string::npos)
                        text.replace(at, 4, FormatNcNumber(*direct, g.RetractHeight));
                    text.replace(text.find("{POS}"), 5, words);
                    EmitNcBlock(*direct, text);
                    ASSERT_EQ(Out(*s), Out(*direct))
                        << "dialect " << code << ", numbering " << numbering << ", step " << step
                        << ", words '" << words.substr(0, 20) << "'";
                }
}

TEST_F(NcHeaderTest, IdentificationBlocksOfTheDialects) {
    const std::string s3 = "(" + kTitle + ")\r\n(" + kVersion + ")\r\n(Export \"EBERLE\"  " +
                           kWhen + ")\r\n(" + kTool1 + ")\r\n(" + kTool2 + ")\r\n";
    struct Case {
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {3, s3},
        {28, "O0001;\r\n(" + kTitle + ")\r\n(" + kVersion +
                 ")\r\n(Export \"Mazak Bearbeitungsz.\"  " + kWhen + ")\r\n(" + kTool1 + ")\r\n(" +
                 kTool2 + ")\r\n"},
        {11, "(" + kTitle + "\r\n(" + kVersion + "\r\n(Export \"MAHO-PHILIPS 432\"  " + kWhen +
                 "\r\n(" + kTool1 + ")\r\n(" + kTool2 + ")\r\n"},
        {1, "(" + kTitle + ")\r\n(" + kVersion + ")\r\n(Export \"HEIDENHAIN DIN/ISO\"  " + kWhen +
                ")\r\n;(" + kTool1 + ")\r\n;(" + kTool2 + ")\r\n"},
        {49, "\x02\r\r\n(DFS,P 1234, Tolvan,RWED)\r\n(* " + kTitle + " *)\r\n(* " + kVersion +
                 " *)\r\n(* Export \"BOSCH CC220\"  " + kWhen + " *)\r\n(* " + kTool1 +
                 " *)\r\n(* " + kTool2 + " *)\r\n"},
        {48, "09.12.26  \r\nTolvan\r\n;" + kTitle + "\r\n;" + kVersion +
                 "\r\n;Export \"KOSY - MAX Computer\"  " + kWhen + "\r\n;" + kTool1 + "\r\n;" +
                 kTool2 + "\r\n"},
        {9, "IMF_PBL\r\n;" + kTitle + "\r\n;" + kVersion + "\r\n;Export \"isel-Zwischenformat\"  " +
                kWhen + "\r\n;" + kTool1 + "\r\n;" + kTool2 + "\r\n"},
        {104, "(" + kTitle + ")\r\n(" + kVersion + ")\r\n(Export \"Cosign\"  " + kWhen + ")\r\n(" +
                  kTool1 + ")\r\n(" + kTool2 + ")\r\n"},
        {55, "%001 (PART1)\r\n" + s3.substr(0, s3.find("\"EBERLE\"")) + "\"Rozazuann-NCMind\"  " +
                 kWhen + ")\r\n(" + kTool1 + ")\r\n(" + kTool2 + ")\r\n"},
        {98, "&%PART1\r\n%\r\n(&%PART1/000000\")\r\n"},
        {79, "[\r\n\"PART1\"\r\n"},
        {70, "BEGIN PGM PART1 MM\r\n"},
        {16, "%1\r\n"},
        {6, ""},
        {60, ""},
        {102,
         "%\r\nPART1\r\n(VUMO - CAD/CAM FOR MILLING/ENGRAVING MACHINES)\r\n(VER.: 8.203.0 "
         "210511 BC:)\r\n(EXPORT \"SPINNERPD UMFFANUC18I\"  09.12.26  15:10:38 H )\r\n(GRAVUR "
         "AUF MANTELFLAECHE)\r\n(" +
             DiameterLabel(true) +
             "   0.000)\r\n(T3 FRS=0.2 FRK=0.25 "
             "FWI=30 SNR=3 FET=0.1  ENGRAVER)\r\n(T7 FRS=1.205 FWI=0 SNR=1.5 FET=0.5  MILL)\r\n"},
    };
    for (const Case& c : cases) {
        auto s = Job(c.code, Plain());
        EXPECT_EQ(Identification(*s), c.text) << "code " << c.code;
    }
}

TEST_F(NcHeaderTest, TheTitleCommentSpeaksTheLanguageOfTheInterface) {
    const std::string english = "(" + kTitle + ")\r\n";
    EXPECT_EQ(Identification(*Job(3, Plain())).substr(0, english.size()), english);
    // The German interface: its message file in place of the English one.
    std::filesystem::copy_file(Path("Vumo_DE.TX0"), Path("Vumo.TX0"),
                               std::filesystem::copy_options::overwrite_existing);
    CloseMessageFile();
    OpenMessageFile();
    const std::string german = "(Vumo - CAD/CAM f\x81r Fr\x84s-/Graviermaschinen)\r\n";
    EXPECT_EQ(Identification(*Job(3, Plain())).substr(0, german.size()), german);
}

TEST_F(NcHeaderTest, CommentOptionsOfTheStoredControllerRow) {
    TNcOutputSettings g = Plain();
    g.ControllerIndex = 7;
    g.OptionRows[7].CommentBlockOption = 2;
    // Dialect 0 then writes nothing here; 25 and 113 keep their "M90".
    EXPECT_EQ(Identification(*Job(0, g)), "");
    EXPECT_EQ(Identification(*Job(25, g)), "M90\r\n");
    EXPECT_EQ(Identification(*Job(113, g)), "M90\r\n");
    g.OptionRows[7].CommentBlockOption = 1;
    EXPECT_EQ(Identification(*Job(25, g)).substr(0, 40), "M90\r\n//" + kTitle.substr(0, 33));
    EXPECT_EQ(Identification(*Job(0, g)).substr(0, 6), "(Vumo ");

    // The feed and speed variables of dialect 37 follow each tool line when asked for.
    EXPECT_EQ(Identification(*Job(37, g)).find(".Vorschub"), std::string::npos);
    g.OptionRows[7].ToolVariablesOption = 1;
    const std::string text = Identification(*Job(37, g));
    EXPECT_NE(text.find("(" + kTool1 +
                        ")\r\n.VorschubXY1 = 600\r\n.VorschubZ_1 = 250\r\n"
                        ".SpdDrehz__1 = 12000\r\n(" +
                        kTool2 + ")\r\n.VorschubXY2 = 600\r\n"),
              std::string::npos);
}

TEST_F(NcHeaderTest, DiameterLinesAndBlocks) {
    TNcOutputSettings g = Plain();
    g.RotaryDiameter = 50;
    const std::string diameter = DiameterLabel() + "  50.000";
    struct Case {
        int32_t code;
        bool rotary;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {3, true, {"(" + diameter + ")\r\n"}, {}},
        {3, false, {}, {diameter}},
        // 74 always writes it, 75 only with the rotary axis; 104 never.
        {74, false, {";" + diameter + "\r\n"}, {}},
        {75, false, {}, {diameter}},
        {75, true, {";" + diameter + "\r\n"}, {}},
        {104, true, {}, {diameter}},
        // 53 writes it twice: raw in square brackets and as a block.
        {53, true, {"[" + diameter + "]\r\n", "(" + diameter + ")\r\n"}, {}},
        {2, true, {"(" + diameter + ")\r\n"}, {}},
        {2, false, {}, {diameter}},
        {103, true, {}, {DiameterLabel(true)}},
        {102, false, {"(" + DiameterLabel(true) + "  50.000)\r\n"}, {}},
    };
    for (const Case& c : cases) {
        auto s = Job(c.code, g);
        s->RotaryActive = c.rotary ? 1 : 0;
        const std::string text = Identification(*s);
        for (const auto& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << c.code << " lacks " << p << "\n" << text;
        for (const auto& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << c.code << " has " << a << "\n" << text;
    }
}

TEST_F(NcHeaderTest, NumberedCommentBlocksOfTheMahoControllers) {
    TNcOutputSettings g = Plain();
    g.BlockNumbering = 1;
    g.ProgramNumber = 7;
    auto s = Job(97, g);
    const std::string text = Identification(*s);
    EXPECT_EQ(text.substr(0, 28), "%PM9007\r\nN9007\r\nN9001 (Vumo ");
    EXPECT_NE(text.find("N9004 (" + kTool1 + ")\r\nN9005 (" + kTool2 + ")\r\n"), std::string::npos);
    EXPECT_EQ(s->BlockCounter, 1);
}

TEST_F(NcHeaderTest, ToolListLines) {
    auto s = Job(3, Plain());
    s->ToolCount = 0;
    EXPECT_EQ(Identification(*s).find("(T"), std::string::npos);

    // A ball radius of 0 writes no ball part; the name loses its trailing blanks in the table.
    s = Job(3, Plain());
    s->ToolTable[1] = Tool(12, "BALL 1 ", 0, 0.5f, 15.5f, 2, 1);
    s->ToolCount = 2;
    const std::string text = Identification(*s);
    EXPECT_NE(text.find("(T12 FrS=0 FrK=0.5 FWi=15.5 SnR=2 FEt=1  BALL 1)\r\n"), std::string::npos);
    EXPECT_EQ(s->ToolTable[0].Name.str(), "ENGRAVER");
}

TEST_F(NcHeaderTest, ProgramNoteLinesOfDialect35) {
    TProgramNotes notes{};
    notes.Lines[0] = "Clamp the plate left";
    notes.Lines[2] = "Tool 3 is new";
    WriteParamGroup(kProgramNotesGroup, notes);
    // An automatic output asks nothing and writes the stored lines, empty ones skipped.
    auto s = Job(35, Plain());
    s->Auto = true;
    EXPECT_EQ(Identification(*s), "%\r\nClamp the plate left\r\nTool 3 is new\r\n");
}

TEST_F(NcHeaderTest, SiemensFileHeaderFromTheOutputName) {
    auto s = Job(51, Plain());
    s->OutputName = "NC\\PART1.MPF";
    const std::string text = Identification(*s);
    EXPECT_EQ(text.substr(0, text.find(";Vumo")),
              "%_N_PART1_MPF\r\n;$PATH=/_N_WKS_DIR/_N_NC\\_WPD\r\n");
    // The comments are raw lines, the tool list blocks (numbered when numbering is on).
    EXPECT_TRUE(EndsWith(text, ";" + kTool1 + "\r\n;" + kTool2 + "\r\n"));
    s = Job(51, Plain());
    s->OutputName = "PART2";
    EXPECT_EQ(Identification(*s).substr(0, 11), "%_N_PART2_\r");
}

TEST_F(NcHeaderTest, MeasuringAndSurfaceComments) {
    TNcOutputSettings g = Plain();
    const std::pair<uint16_t, std::string> measuring[] = {{1, "(Werkzeugvermessung mit Laser)\r\n"},
                                                          {2, "(Werkzeugvermessung mit Me\xdf"
                                                              "dose)\r\n"},
                                                          {3, "(keine Werkzeugvermessung)\r\n"},
                                                          {0, ""},
                                                          {4, ""}};
    for (const auto& [value, line] : measuring) {
        g.ToolMeasuring = value;
        EXPECT_TRUE(EndsWith(Identification(*Job(120, g)), ")\r\n" + line)) << value;
    }
    auto s = Job(32, Plain());
    EXPECT_NE(Identification(*s).find("\r\n(Planseite, kartesisch, T32-Betrieb A-Code )\r\n"),
              std::string::npos);
    s = Job(32, Plain());
    s->CylinderSurface = 1;
    EXPECT_NE(Identification(*s).find("\r\n(Mantelfl\xe4"
                                      "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code )\r\n"),
              std::string::npos);
}

// ---- Set-up and start blocks ------------------------------------------------------------------

TEST_F(NcHeaderTest, StartBlocksOfTheDialects) {
    struct Case {
        int32_t code;
        bool startSet;
        std::string tail; // the header ends with it
    };
    const Case cases[] = {
        {0, true, ")\r\nG90 G40 G17\r\nT3\r\nS12000 M3\r\nG0 Z10\r\nG0 X0 Y0\r\n"},
        {0, false, ")\r\nG90 G40 G17\r\nT3\r\nS12000 M3\r\nG0 Z10\r\nG0 X12.5 Y7.25\r\n"},
        {3, true, ")\r\n%\r\nT3 S12000\r\nG0 Z10\r\nG0 X0 Y0\r\n"},
        {6, true,
         "%12345*%\r\nG64 G17 G90 S12000 M3 T3\r\nT3 M6\r\nS12000 M3\r\nG0 Z10\r\nG0 X0 Y0\r\n"},
        {1, true,
         ")\r\n%PART1 G71 *\r\nG30 G17 X0 Y0 Z-1.5 *\r\nG31 G90 X40 Y30 Z2.2 *\r\nT3 G17 S12000 "
         "M06 *\r\nG00 Z10 *\r\nG00 G40 G90 X0 Y0 *\r\n"},
        // Always to the first point, also with a start position.
        {5, true,
         ")\r\nG98 X0 Y0 Z-1.5 I100 J100 K2.2\r\nG54\r\nT3 M66\r\nS127 M3\r\nG0 G90 Z10\r\nG0 G40 "
         "G90 "
         "X12.5 Y7.25\r\n"},
        {37, true,
         ")\r\nG98 X0 Y0 Z-1.5 I100 J100 K1.5\r\nG54\r\nG0 G17 G90 Z10\r\nT3 M6\r\nS12000 M3\r\nG0 "
         "X0 Y0\r\n"},
        {2, true, ")\r\nG90\r\nG52\r\nT3\r\nS12000\r\nG0 Z10\r\nG0 X0 Y0\r\nG1 Z2 F850\r\n"},
        {22, true,
         ")\r\nBEGIN PGM PART1 MM\r\nBLK FORM0.1 Z X0 Y0 Z-1.5\r\nBLK FORM0.2 X40 Y30 Z2.2\r\n"
         "TOOL CALL 3 Z S12000\r\nL R F M06\r\nL Z10 R FMAX M\r\nL X0 Y0 R FMAX M\r\n"},
        {47, true,
         "BEGIN PGM PART1 MM\r\nBLK FORM 0.1 Z X0 Y0 Z-1.5\r\nBLK FORM 0.2 X40 Y30 Z2.2\r\nTOOL "
         "DEF "
         "3 L0 R0\r\nTOOL CALL 3 W S12000\r\nL R F M06\r\nL Z10 R FMAX M03\r\nL X0 Y0 R FMAX "
         "M\r\n"},
        {73, true,
         "\r\nBLK FORM 0.1 Z X0 Y0 Z-6.5\r\nBLK FORM 0.2 X40 Y30 Z0\r\nTOOL CALL 3 W S12000\r\nL "
         "M6\r\nL Z10 F MAX M03\r\nL X0 Y0 F MAX M13\r\n"},
        // No move without a start position; with one, to the first point.
        {50, false, " )\r\nT3\r\nS12000 M3\r\nG0 Z10\r\n"},
        {50, true, " )\r\nT3\r\nS12000 M3\r\nG0 Z10\r\nG0 X12.5 Y7.25\r\n"},
        {61, true,
         ")\r\nG17 G40 G49 G80 G90\r\nT3\r\nM6\r\nS12000 M3\r\nG0 G58 G43 Z10. H3\r\nG0 X0. Y0. T7 "
         "M8\r\n"},
        {100, false,
         ")\r\n%12345*%\r\nG64 G17 G90\r\nT3 M6\r\nS12000 M3\r\nM8\r\nG0 Z10\r\nG0 X12.5 Y0\r\n"},
        {115, false,
         ")\r\n%\r\nG21 G90\r\nG64\r\nT3 M6\r\nM8\r\nS12000 M3\r\nG0 Z10\r\nG0 X12.5 Y7.25\r\nG0 "
         "Z2\r\n"},
        {117, false, ")\r\n%\r\nG21 G90\r\nG64\r\nT3 M6\r\nM8\r\nS0 M3\r\nG0 X12.5 Y7.25\r\n"},
        {122, true, ")\r\n%\r\nG21 G90\r\nG64\r\nT3 M6\r\nG0 Z10\r\nG0 X0 Y0\r\n"},
        {101, true,
         ")\r\nG17\r\nG90\r\nM160\r\nG0 Z0\r\nS2T0\r\nG0 X0 Y-1\r\nG22 L9055\r\nS0T0\r\n(HIER "
         "NULLPUNKTE EINGEBEN)\r\nG0 X0 Y0\r\nG193 X0 Y0 S1\r\nS1T1\r\nG1 F=P711 "
         "E=P713\r\nM70\r\nM15\r\n"},
        {102, true, ")\r\nG98\r\nG01 E550 F12000\r\nG54\r\nG18\r\nG01 X250 T00\r\nZ150\r\n"},
        {9, true, "\r\nFASTVEL 166667\r\nFASTABS Z10000\r\nFASTABS X0 Y0\r\n"},
        {11, false,
         ")\r\n%PM\r\nN9001\r\nN1 G90\r\nN2 G18 T3 M6\r\nN3 G40 S12000 M3\r\nN4 G0 X-12.5 "
         "Z7.25\r\n"},
        {31, true,
         "!1 SBC 0 0\r\n$1\r\nVEL X10000 Y10000 Z2000\r\nSCZ X0.00 Y0.00 ZVV32\r\nMOV "
         "Z-10.00\r\nMOV X0.00 Y0.00\r\nSEV VV99 12000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT "
         "110\r\nTIM "
         "2500\r\n"},
        {44, true,
         ")\r\n\r\n;--------- Deklarationsteil ---------\r\nEXT BAS (BAS_COMMAND :IN,REAL :IN "
         ")\r\nDECL "
         "AXIS HOME\r\n\r\n;---------- Initialisierung ---------\r\nBAS (#INITMOV,0 )\r\n"
         ";Initialisierung von Geschwindigkeiten,\r\n;Beschleunigungen, $BASE, $TOOL, etc.\r\n"
         "HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}\r\n\r\n;------------- Hauptteil "
         "------------\r\nPTP HOME  ; SAK-Fahrt, Homeposition\r\n\r\nPTP {X 0 Y 0 Z 10}\r\n"},
        {74, false, "DIAMOF\r\nG0 G40 G90 G94 Z0 Y0 S2=12000 M2=3\r\nM7\r\nG0 Z12.5 Y-7.25\r\n"},
        {999, true, ")\r\nG90\r\nG0 Z10\r\nG0 X0 Y0\r\n"},
    };
    for (const Case& c : cases) {
        auto s = Job(c.code, Plain(c.startSet));
        const std::string header = Header(*s);
        EXPECT_TRUE(EndsWith(header, c.tail)) << "code " << c.code << "\n" << header;
        // The first tool counts as called, and approaches start at the retract height.
        EXPECT_EQ(s->RequestedTool, s->CurrentTool) << "code " << c.code;
        EXPECT_EQ(s->ClearanceHeight, 10.0f) << "code " << c.code;
    }
}

TEST_F(NcHeaderTest, CurrentPositionAfterTheStart) {
    struct Case {
        int32_t code;
        bool startSet;
        float x, y, z;
    };
    const Case cases[] = {
        {0, true, 0, 0, -10},
        {0, false, 12.5f, 7.25f, -10},
        {23, true, 0, 0, -10},
        {115, false, 12.5f, 7.25f, -2},
        {117, false, 12.5f, 7.25f, -10},
        {123, false, 12.5f, 7.25f, -10},
        {100, false, 12.5f, 0, -10},
        {62, true, 0, 0, -10},
        {2, true, 0, 0, -2},
        {50, false, 0, 0, -10},
        // A template that names the start position goes to the first point when none is set.
        {21, false, 12.5f, 7.25f, -10},
    };
    for (const Case& c : cases) {
        auto s = Job(c.code, Plain(c.startSet));
        Header(*s);
        if (c.code == 50 && !c.startSet) {
            // No move: the position stays the start position as stored.
            EXPECT_EQ(+s->CurrentPos.X, -9999.0f);
            continue;
        }
        EXPECT_EQ(+s->CurrentPos.X, c.x) << "code " << c.code;
        EXPECT_EQ(+s->CurrentPos.Y, c.y) << "code " << c.code;
        EXPECT_EQ(+s->CurrentPos.Z, c.z) << "code " << c.code;
    }
    // The first point is rounded to the dialect's step as it becomes the position.
    auto s = Job(0, Plain(false));
    s->FirstMove = R(OpMove, 12.34567f, -3.00049f, 0);
    EXPECT_TRUE(EndsWith(Header(*s), "G0 Z10\r\nG0 X12.346 Y-3\r\n"));
    EXPECT_EQ(+s->CurrentPos.X, RoundedToDialectStep(0, 12.34567f));
    EXPECT_EQ(+s->CurrentPos.Y, RoundedToDialectStep(0, -3.00049f));
    // With the rotary axis wrapping Y, Y has no position until a move writes it.
    s = Job(23, Plain());
    s->RotaryActive = 1;
    s->RotaryWrapAxis = 2;
    s->Group14.StartX = 5;
    Header(*s);
    EXPECT_EQ(+s->CurrentPos.X, 5.0f);
    EXPECT_EQ(+s->CurrentPos.Y, kUnknownPosition);
}

TEST_F(NcHeaderTest, ToolNumbersAndRotaryStarts) {
    // A head tool above 1000 is left to the tool change; 81 has no such limit.
    auto s = Job(25, Plain());
    s->FirstToolNumber = 1001;
    EXPECT_TRUE(EndsWith(Header(*s), "MILL\r\nG17\r\nG90\r\nG75\r\nG00 Z-10.\r\nG00 X0. Y0.\r\n"));
    EXPECT_EQ(s->CurrentTool, 0);
    EXPECT_EQ(s->RequestedTool, 0);
    s = Job(81, Plain());
    s->FirstToolNumber = 1001;
    EXPECT_NE(
        Header(*s).find("\r\nG0 Z-10.\r\nG0 X0. Y0.\r\nG00 T1001\r\nG97 S12000\r\nG0 X0. Y0.\r\n"),
        std::string::npos);
    EXPECT_EQ(s->CurrentTool, 1001);
    s = Job(113, Plain());
    EXPECT_TRUE(
        EndsWith(Header(*s), "G75\r\nG00 T3\r\nG97 S12000\r\nG00 Z-10.\r\nG00 X0. Y0.\r\n"));
    EXPECT_EQ(s->CurrentTool, 3);

    // 42 writes a one-digit tool number with a leading zero.
    s = Job(42, Plain());
    EXPECT_NE(Header(*s).find("\r\nG43 H03 Z10.0\r\n"), std::string::npos);
    s = Job(42, Plain());
    s->FirstToolNumber = 12;
    EXPECT_NE(Header(*s).find("\r\nG43 H12 Z10.0\r\n"), std::string::npos);

    // The rotary radius of the Rozazuann start clears the rotary state.
    TNcOutputSettings g = Plain();
    g.RotaryDiameter = 40;
    s = Job(20, g);
    s->RotaryActive = 1;
    EXPECT_NE(Header(*s).find(")\r\n:P2011=20\r\nN3 T3 M6\r\n"), std::string::npos);
    EXPECT_EQ(s->RotaryActive, 0);

    // 99 without a start position writes 0 for the wrapped axis and keeps the position.
    g = Plain(false);
    s = Job(99, g);
    s->RotaryActive = 1;
    s->RotaryWrapAxis = 1;
    EXPECT_TRUE(EndsWith(Header(*s), "L Z10 FMAX\r\nL X0 Y7.25 FMAX\r\n"));
    EXPECT_EQ(+s->CurrentPos.X, kUnknownPosition);
    s = Job(105, g);
    s->RotaryActive = 1;
    s->RotaryAxisLetter = 2;
    EXPECT_TRUE(EndsWith(Header(*s), "L Z10 F MAX M03\r\nL X12.5 Y7.25 F MAX\r\nL B0 F MAX\r\n"));
}

TEST_F(NcHeaderTest, SnippetFilesBecomeBlocks) {
    TNcOutputSettings g = Plain();
    g.BlockNumbering = 3;
    auto s = Job(0, g);
    // A missing file writes nothing.
    InsertNcSnippetFile(*s, "ErgaenzStart.TXT");
    EXPECT_EQ(Out(*s), "");
    WriteFile("ErgaenzStart.TXT", "G4 P1\r\n  M7\r\n\r\nM8\r\n");
    InsertNcSnippetFile(*s, "ErgaenzStart.TXT");
    EXPECT_EQ(Out(*s), "N10 G4 P1\r\nN20  M7\r\nN30 M8\r\n");

    // The start file of 2 and 78 stands between "G90" and "G52".
    WriteFile("ErgaenzKopf.PGM", "G56\r\n");
    s = Job(78, Plain());
    EXPECT_NE(Header(*s).find(")\r\nG90\r\nG56\r\nG52\r\n"), std::string::npos);
}

// ---- Program end ----------------------------------------------------------------------------

TEST_F(NcHeaderTest, EndsOfTheDialects) {
    struct Case {
        int32_t code;
        std::string before; // blocks before the retract
        std::string after;  // machine functions after it
        bool parks;
        std::string end;
    };
    const Case cases[] = {
        {0, "M9\r\nS0\r\n", "", true, "M30\r\n%\r\n"},
        {1, "", "", true, "M30 *\r\nN9999 %PART1 G71 *\r\n"},
        {3, "M9\r\nS0\r\n", "", true, "#\r\n"},
        {6, "M9\r\n", "", true, "M30\r\n?\r\n0000\r\n\x04\r\n"},
        {16, "M5\r\nM9\r\n", "", true, "%1\r\n"},
        {20, "", "M05\r\nM09\r\n", true, "M101\r\nM30\r\n"},
        {22, "", "", true, "L R F M30\r\nEND PGM PART1 MM\r\n\x03\r\n\x1a"},
        {31, "SEO 111\r\n", "", true, "WTT 111\r\n@\r\n"},
        {42, "G00 G91 G30Z0\r\nM09\r\n", "G30X0Y0 M05\r\n", true, "M01\r\nM30\r\n"},
        {49, "", "", true, "G0 G76 Z0 M5 M70\r\nG76 Y1100\r\nM30\r\n\x03\r\r\nR\r\n"},
        {53, "", "", true, "G54\r\nT0 M66\r\nM30\r\n\x04"},
        {60, "M9\r\nM5\r\n", "", false, "M30\r\n%\r\n"},
        {61, "M9\r\nM5\r\n", "", false, "G00 G28 G91 Z0 Y0\r\nM30\r\n%\x14\r\n"},
        {68, "M9\r\nM5\r\n", "", true,
         "TOOL CALL0\r\nCYCL DEF 32.0 TOLERANZ\r\nCYCL DEF 32.1\r\nM30\r\nEND PGM 9001 MM\r\n"},
        {83, "M9\r\n", "M5\r\nZ_HOCH\r\nM12 M47 M20\r\nG90 G40\r\n", true, "M30\r\n"},
        {101, "M15\r\nM71\r\nG1 E0\r\nG0 Z0\r\n", "", false,
         "S2T0\r\nH52\r\nG0 X=P1778 Y-1\r\nG22 L9059\r\nM161\r\nM30\r\n"},
        {115, "", "M9\r\nM5\r\n", false, "G28\r\nM30\r\n"},
        {118, "", "S0 M05 M09\r\n", true, "M30\r\n%\r\n"},
        {124, "M9\r\n", "", false, "G0 G53 Z-1\r\nG0 G53 X1020 Y700\r\nM30\r\n%\r\n"},
        // No coolant or spindle; the moves and the end of the program.
        {999, "", "", true, "M30\r\n"},
        // Nothing in any stage but the retract and the end code: the tool leaves the work and
        // the controller sees the end of the program.
        {23, "", "", true, "M02\r\n"},
        {50, "", "", false, "M30\r\n"},
    };
    for (const Case& c : cases) {
        const TNcOutputSettings g = Plain();
        const std::string retract =
            c.code == 101 ? "" : Rapid(c.code, g, kCut, kUp, c.code == 118 ? " G40" : "");
        const std::string park = c.parks ? Park(c.code, g) : "";
        auto s = Job(c.code, g);
        EXPECT_EQ(End(*s), c.before + retract + c.after + park + c.end) << "code " << c.code;
    }
}

TEST_F(NcHeaderTest, EndsThatDependOnSettingsAndState) {
    TNcOutputSettings g = Plain();
    g.ParkX = g.ParkY = -1;
    // Without coolant only the families that always switch it off write "M9".
    g.CoolantOn = 0;
    EXPECT_EQ(End(*Job(3, g)), "S0\r\n" + Retract(3, g) + "#\r\n");
    EXPECT_EQ(End(*Job(0, g)), "M9\r\nS0\r\n" + Retract(0, g) + "M30\r\n%\r\n");
    EXPECT_EQ(End(*Job(88, g)), "M9\r\n" + Retract(88, g) + "M12\r\nM101\r\nM05\r\nM30\r\n");
    g.CoolantOn = 1;

    // The user's end text of dialect 0, and the program end code of 37, 77 and 120.
    g.UserEndText = "";
    EXPECT_TRUE(EndsWith(End(*Job(0, g)), Retract(0, g) + "M30\r\n"));
    g.UserEndText = "M02";
    EXPECT_TRUE(EndsWith(End(*Job(0, g)), "M30\r\nM02\r\n"));
    for (uint8_t endCode : {0, 1, 2, 3}) {
        g.ProgramEndCode = endCode;
        for (int32_t code : {37, 77, 120})
            EXPECT_TRUE(EndsWith(End(*Job(code, g)), endCode == 2 ? "M99\r\n" : "M30\r\n")) << code;
    }

    // A park position with one negative coordinate is still taken as it stands.
    g.ParkX = -1;
    g.ParkY = 50;
    EXPECT_EQ(End(*Job(999, g)), Retract(999, g) + Park(999, g) + "M30\r\n");
    EXPECT_NE(Park(999, g).find("X-1 Y50"), std::string::npos);
    // 55 and 62 make the retract height current first: the park move has no Z word.
    auto s = Job(62, g);
    EXPECT_EQ(End(*s), "M9\r\nM5\r\nG0 G53 Z0\r\n" + Park(62, g) + "M5\r\nM9\r\nM30\r\n");
    EXPECT_EQ(Park(62, g).find('Z'), std::string::npos);
    g.RetractByZWord = 1;
    EXPECT_EQ(End(*Job(55, g)), Park(55, g) + "M05\r\nM09\r\nM101\r\nM30\r\n");
    g.RetractByZWord = 0;
    g.ParkX = g.ParkY = -1;

    // Compensation, tool-down and head states owed at the end are written once and cleared.
    s = Job(81, g);
    s->CompensationActive = 1;
    s->ToolDownActive = 1;
    EXPECT_EQ(End(*s), "G40\r\n" + Retract(81, g) + "M22\r\nM02\r\n");
    EXPECT_EQ(s->CompensationActive, 0);
    EXPECT_EQ(s->ToolDownActive, 0);
    s = Job(25, g);
    s->ToolState25 = 5;
    EXPECT_EQ(End(*s), Retract(25, g) + "M48\r\nM02\r\n");
    EXPECT_EQ(s->ToolState25, 0);

    // The rotary axis goes back to 0 only when it was active and has a letter.
    s = Job(105, g);
    s->RotaryActive = 1;
    s->RotaryAxisLetter = 3;
    EXPECT_TRUE(EndsWith(End(*s), "L C0 F MAX\r\nL M30\r\nEND PGM PART1 MM\r\n"));
    EXPECT_EQ(s->RotaryActive, 0);
    s = Job(114, g);
    s->RotaryActive = 1;
    s->RotaryAxisLetter = 4;
    EXPECT_TRUE(EndsWith(End(*s), Retract(114, g) + "L M30\r\nEND PGM PART1 MM\r\n"));

    // 116 switches the coolant off in one numbered block with line breaks.
    g.BlockNumbering = 1;
    s = Job(116, g);
    const std::string end116 = End(*s);
    EXPECT_EQ(end116.substr(0, end116.find("\r\nN2 ") + 2),
              "N1 M9\r\nM84\r\nM69 P90\r\nM69 P91\r\n");
    EXPECT_EQ(s->Group14.CoolantOn, 0);

    // 57 adds the extra coolant words of its option row.
    g.BlockNumbering = 0;
    g.OptionRows[57].CoolantExtraA = 1;
    g.OptionRows[57].CoolantExtraB = 1;
    EXPECT_EQ(End(*Job(57, g)).substr(0, 14), "M9 M51 M53\r\nG0");

    // The end file of 2 and 78 comes before their own end blocks.
    WriteFile("ErgaenzEnde.PGM", "G53\r\nM5\r\n");
    EXPECT_TRUE(EndsWith(End(*Job(2, g)), "G53\r\nM5\r\nM9\r\nM30\r\n"));
}

// ---- A whole run ------------------------------------------------------------------------------

TEST_F(NcHeaderTest, AWholeTwoToolProgramOpensAndClosesAsTheControllerExpects) {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    for (const TVectorRecord& r : {R(OpMove, 5, 5), R(OpLine, 25, 5), R(OpToolEnd)}) f.push_back(r);
    const std::vector<TVectorRecord> second = ToolBlock(2, 1.0f, 3.0f, 0.9f, 0.2f, 18000, "MILL");
    f.insert(f.end(), second.begin(), second.end());
    for (const TVectorRecord& r : {R(OpMove, 5, 15), R(OpLine, 25, 15), R(OpToolEnd)})
        f.push_back(r);
    // No start position and no park position: the program starts over its first point.
    TNcOutputSettings g = Settings();
    g.BlockNumbering = 0;
    g.StartX = g.StartY = -9999.0f;
    g.ParkX = g.ParkY = -1;
    Store(g);
    struct Case {
        int32_t code;
        std::string head, tail;
    };
    const std::string tools = "T1 FrS=0.1 FWi=30 SnR=1.5 FEt=0.5  ENGRAVER)\r\n";
    const std::string tool2 = "T2 FrS=0.1 FWi=30 SnR=1.5 FEt=1  MILL)\r\n";
    auto ids = [&](const std::string& name) {
        return "(" + kTitle + ")\r\n(" + kVersion + ")\r\n(Export \"" + name + "\"  " + kWhen +
               ")\r\n";
    };
    // The last cut ends at 25, 15 at depth 1.
    auto retract = [&](int32_t code) { return Rapid(code, g, R(0, 25, 15, 1), R(0, 25, 15, -10)); };
    const Case cases[] = {
        {3, ids("EBERLE") + "(" + tools + "(" + tool2 + "%\r\nT1 S12000\r\nG0 Z10\r\nG0 X5 Y5\r\n",
         "M9\r\nS0\r\n" + retract(3) + "#\r\n"},
        {1,
         ids("HEIDENHAIN DIN/ISO") + ";(" + tools + ";(" + tool2 +
             "%OUT G71 *\r\nG30 G17 X5 Y5 Z-1 *\r\nG31 G90 X25 Y15 Z2.2 *\r\nT1 G17 S12000 M06 "
             "*\r\nG00 Z10 *\r\nG00 G40 G90 X5 Y5 *\r\n",
         retract(1) + "M30 *\r\nN9999 %OUT G71 *\r\n"},
        {47,
         "BEGIN PGM OUT MM\r\nBLK FORM 0.1 Z X5 Y5 Z-1\r\nBLK FORM 0.2 X25 Y15 Z2.2\r\nTOOL DEF 1 "
         "L0 R0\r\nTOOL CALL 1 W S12000\r\nL R F M06\r\nL Z10 R FMAX M03\r\nL X5 Y5 R FMAX M\r\n",
         retract(47) + "L R F M30\r\nEND PGM OUT MM\r\n"},
        {20,
         // The parentheses of the controller's name would end the comment: they become brackets.
         "%0001\r\n" + ids("Rozazuann [ME]") + "(" + tools + "(" + tool2 +
             ":P2011=0\r\nN1 T1 M6\r\nG17\r\nG60 X0\r\nG40\r\nG90\r\nP2000=12000 M03\r\nG4 "
             "X2\r\nG0 Z10\r\nG0 X5 Y5\r\nM8\r\n",
         retract(20) + "M05\r\nM09\r\nM101\r\nM30\r\n"},
        {102,
         "%\r\nOUT\r\n(VUMO - CAD/CAM FOR MILLING/ENGRAVING MACHINES)\r\n(VER.: 8.203.0 210511 "
         "BC:)\r\n(EXPORT \"SPINNERPD UMFFANUC18I\"  09.12.26  15:10:38 H )\r\n(GRAVUR AUF "
         "MANTELFLAECHE)\r\n(" +
             DiameterLabel(true) +
             "   0.000)\r\n(T1 FRS=0.1 FWI=30 SNR=1.5 FET=0.5  "
             "ENGRAVER)\r\n(T2 FRS=0.1 FWI=30 SNR=1.5 FET=1  MILL)\r\nG98\r\nG01 E550 "
             "F12000\r\nG54\r\nG18\r\nG01 X250 T00\r\nZ150\r\n",
         retract(102) + "M61\r\nM9\r\nG107 C0\r\nG01 X250 T00 F12000\r\nG01 "
                        "Z150\r\nM25\r\nG99\r\nM30\r\n%\r\n"},
        {44, "DEF TEST ( )\r\n\r\n" + ids("KUKA Roboter") + "\r\n;--------- Deklarationsteil",
         retract(44) + "\r\nPTP HOME\r\nEND\r\n"},
        {999, ids("999") + "(" + tools + "(" + tool2 + "G90\r\nG0 Z10\r\nG0 X5 Y5\r\n",
         retract(999) + "M30\r\n"},
    };
    for (const Case& c : cases) {
        WriteRecords(kVekAR1, f);
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, c.code), NcRunResult::Written);
        const std::string program = ReadFile("OUT.NC");
        EXPECT_EQ(program.substr(0, c.head.size()), c.head) << "code " << c.code << "\n" << program;
        EXPECT_TRUE(EndsWith(program, c.tail)) << "code " << c.code << "\n" << program;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
