// Tool change, positioning, approach, retract and tool life of the NC writer.
#include "ncout/DINISO_tables.h"
#include "platform/H3SYS_draw.h"
#include "state/WorkFiles.h"
#include "tests/ncout/NcFixture.h"
#include "tests/ncout/NcReplay.h"

#include <gtest/gtest.h>

#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Blocks given as "a|b|c", each ended the dialect's way.
std::string Blocks(int32_t code, const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        out += text.substr(start, end - start);
        out += NcBlockEnd(code);
        start = end + 1;
    }
    return out;
}

// A state with tool 3 at the clearance height above (40, 20), asked for tool 7 at 18000 rpm
// for the path that starts at (10, 50).
std::unique_ptr<NcWriterState> Changing(int32_t code, const TNcOutputSettings& g) {
    auto s = std::make_unique<NcWriterState>();
    InitNcWriterState(*s, code, g);
    s->CurrentTool = 3;
    s->RequestedTool = 7;
    s->CurrentSpindleSpeed = 12000;
    s->RequestedSpindleSpeed = 18000;
    s->ClearanceHeight = 2;
    s->CurrentPos = R(0, 40, 20, -2);
    s->PathStart = R(11, 10, 50, -2);
    return s;
}

// The same tool at depth 0.5 above (40, 20); its next path starts at (10, 50).
std::unique_ptr<NcWriterState> Approaching(int32_t code, const TNcOutputSettings& g) {
    auto s = Changing(code, g);
    s->RequestedTool = 3;
    s->CurrentSpindleSpeed = s->RequestedSpindleSpeed;
    s->CurrentPos = R(0, 40, 20, 0.5f);
    s->CoolantPending = 0;
    s->CuttingFeed = s->CurrentFeed = 0.6f;
    s->PlungeFeed = 0.3f;
    s->ApproachPending = 1;
    return s;
}

std::vector<int32_t> AllToolChangeCodes() {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 125; ++c) codes.push_back(c);
    codes.push_back(999);
    return codes;
}

template <class Row> void ExpectEachCodeOnce(const std::vector<Row>& rows, const char* name) {
    std::map<int32_t, int> seen;
    for (const Row& row : rows)
        for (int32_t c : ParseDialectCodes(row.codes)) ++seen[c];
    for (int32_t c : AllToolChangeCodes()) EXPECT_EQ(seen[c], 1) << name << ": code " << c;
    EXPECT_EQ(seen.size(), AllToolChangeCodes().size())
        << name << " names a code outside 0-124 and 999";
}

// The tool change and positioning scripts are checked with the other block scripts.
TEST_F(NcTest, TheApproachPlungeAndRetractTablesPlaceEachCodeOnce) {
    ExpectEachCodeOnce(NcApproachKinds(), "approach");
    ExpectEachCodeOnce(NcRetractKinds(), "retract");
    ExpectEachCodeOnce(NcPlungeKinds(), "plunge");
    EXPECT_EQ(KindOf(NcRetractKinds(), 125), -1);
}

struct ChangeCase {
    int32_t code;
    void (*settings)(TNcOutputSettings&);
    void (*state)(NcWriterState&);
    const char* words;
    const char* blocks;
};

void NoSettings(TNcOutputSettings&) {}
void NoState(NcWriterState&) {}

TEST_F(NcTest, ToolChangeSequencesOfTheFamilies) {
    const ChangeCase cases[] = {
        {0, NoSettings, NoState, " X10 Y50", "G0 Z10|T7|S18000 M3|G0 X10 Y50"},
        // The rows that end with a positioning block write its bare prefix for no words.
        {0, NoSettings, NoState, "", "G0 Z10|T7|S18000 M3|G0"},
        {1, NoSettings, NoState, " X10 Y50", "G00 Z10|T7 G17S18000 M06|G00 G40 G90 X10 Y50"},
        {2, NoSettings, NoState, " X10 Y50", "G0 Z10|T7|S18000|G0 X10 Y50|G1 X10 Y50 F850"},
        {4, NoSettings, NoState, " X10 Y50", "R Z10.|M05|G49 R|T7 M06|G48 R|M03 S33 R X10 Y50"},
        {9, NoSettings, NoState, "",
         "FASTABS Z10000|GETTOOL 7|SPINDLE CW RPM18000 TIME2000|FASTABS X10000 Y50000|"
         "FASTABS Z2000"},
        // Already at the retract height: no first FASTABS Z.
        {9, NoSettings, [](NcWriterState& s) { s.CurrentZ() = -10.005f; }, "",
         "GETTOOL 7|SPINDLE CW RPM18000 TIME2000|FASTABS X10000 Y50000|FASTABS Z2000"},
        {12, NoSettings, [](NcWriterState& s) { s.CompensationActive = 1; }, " X10 Y50",
         "N1 G0 G40 Z10|N2 M37|N3 M5 S0|N4 h0|N5 G79 Z0|N6 T7 M6|N7 h7|N8 M3 S18000|N9 M36|"
         "N10 G0 X10 Y50"},
        // The first block names the tool that goes.
        {19, NoSettings, NoState, " X10 Y50", "M6 T3|G0 Z10|M6 T7|M101 T7|G56|S18000|G0 X10 Y50"},
        {20, NoSettings, NoState, " X10 Y50",
         "G0 Z10|M05|M09|N7 T7 M6|P2000=18000 M03|G4 X3|G0 X10 Y50|G0 X10 Y50|M8"},
        {20, [](TNcOutputSettings& g) { g.BlockNumbering = 2; }, NoState, " X10 Y50",
         "N1 G0 Z10|M05|M09|T7 M6|P2000=18000 M03|G4 X3|G0 X10 Y50|G0 X10 Y50|M8"},
        {22, NoSettings, NoState, " X10 Y50",
         "L Z10 R FMAX M|TOOL CALL 7 Z S18000|L R F M06|L X10 Y50 R FMAX M"},
        {24, NoSettings, NoState, " X10 Y50",
         "G0 Z10 M5|M9|G49 M6 T7|G43 H7 Z10|M8|S18000 M3|G0 X10 Y50 Z2"},
        {24, [](TNcOutputSettings& g) { g.CoolantOn = 0; }, NoState, " X10 Y50",
         "G0 Z10 M5|G49 M6 T7|G43 H7 Z10|S18000 M3|G0 X10 Y50 Z2"},
        {25, NoSettings, NoState, " X10 Y50",
         "G00 Z-10.|G00 T7|G97 S18000|G00 X10. Y50. Z-10.|G00 X10 Y50"},
        // A tool of the second head: no change, only the moves.
        {25, NoSettings, [](NcWriterState& s) { s.RequestedTool = 1002; }, " X10 Y50",
         "G00 X10. Y50. Z-10.|G00 X10 Y50"},
        {32, NoSettings, NoState, " X10 Y50",
         "G0 Z10.|M212|G13.1|G28 U0.|G28 W0.|T0700.0 S18000 M203|G0 Z10.|G50 H0.|G0 C0.|G12.1|"
         "M211|G0 X10 Y50"},
        // A change word stops the spindle: the dialects whose sequence would leave it stopped
        // start it again, as their program start does.
        {33, NoSettings, NoState, " X10 Y50", "G00 Z10.|T7 M6|M8|S18000 M3|G00 X10 Y50"},
        {28, NoSettings, NoState, " X10 Y50", "G0 Z10.|T7 S18000 M6|M3|G0 G90 X10 Y50"},
        {89, NoSettings, NoState, " X10 Y50", "G0 Z10.|T7 S18000 M6|M3|G0 G90 X10 Y50"},
        {53, NoSettings, NoState, " X10 Y50", "G0 Z10|T7 S18000 M6|M3|G0 X10 Y50|G0 X10 Y50"},
        // Dialect 60's tool call is a note; the T word names the tool.
        {60, NoSettings, NoState, " X10 Y50", "G0 Z10.|T7 S18000|M3|G0 G90 X10 Y50|M8"},
        {60, [](TNcOutputSettings& g) { g.OptionRows[60].ToolChangeCode = 1; }, NoState, " X10 Y50",
         "G0 Z10.|T7 S18000 M6|M3|G0 G90 X10 Y50|M8"},
        {39, [](TNcOutputSettings& g) { g.BlockNumbering = 0; }, NoState, "",
         "G0 Z10|M05|M09|N7 T7 M6|M114|P2000=18000 M03|G4 X3|G0 X0 Y0|G0 Z10 B0|M8"},
        {40, NoSettings, NoState, " X10 Y50",
         "G0 Z10|M9|Xcall $kontroll|EndIf|if $nutze1==1|TT=7|S18000 M3|"
         "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))| Xcall $laenge|ENDIF|SH|"
         "G0 X10 Y50|G0 X10 Y50"},
        {42, NoSettings, NoState, " X10 Y50",
         "G00 G91 G30Z0|M09|G30X0Y0|G00 Z10.0 M05|M01|T07 M06|G90 G54|"
         "G00 X10.0 Y50.0 Z2.0 S18000 M03|G43 H07 Z10.0|M08"},
        {42, NoSettings, [](NcWriterState& s) { s.RequestedTool = 12; }, " X10 Y50",
         "G00 G91 G30Z0|M09|G30X0Y0|G00 Z10.0 M05|M01|T12 M06|G90 G54|"
         "G00 X10.0 Y50.0 Z2.0 S18000 M03|G43 H12 Z10.0|M08"},
        {47, NoSettings, NoState, " X10 Y50",
         "L Z10 R FMAX M|TOOL DEF 7 L0 R0|TOOL CALL 7 W S18000|L R F M06|L X10 Y50 R FMAX M03"},
        // The spindle-on word twice: its own block and behind the tool length block.
        {61, NoSettings, NoState, " X10 Y50",
         "G0 Z10.|M9|G00 G28 G91 Z0|M6|G40 G49 G80 G90|S18000 M3|M8|"
         "G00 G58 G43 X10 Y50 H7 T0 M8"},
        {77, NoSettings, NoState, " X10 Y50",
         "M9|G0 Z10|T7 M6|G383|G79|G59 P3|S18000 M3|G0 X10 Y50|G0 X10 Y50"},
        {77, [](TNcOutputSettings& g) { g.ToolMeasuring = 2, g.WorkOffsetChoice = 2; }, NoState,
         " X10 Y50", "M9|G0 Z10|T7 M6|G188|G79|;G59 P3|S18000 M3|G0 X10 Y50|G0 X10 Y50"},
        {120, [](TNcOutputSettings& g) { g.ToolMeasuring = 3; }, NoState, " X10 Y50",
         "M9|G0 Z10.|T7 M6|S18000. M3|G0 X10. Y50.|G0 X10 Y50"},
        {87, NoSettings, NoState, " X10 Y50", "G00 Z+10000 D+03|M9|T07|S+18000|M8|G00 X10 Y50"},
        {91, NoSettings, NoState, " X10 Y50",
         "G0 Z10|G0 X0 Y0|G115|M05|M09|M11|T7 M6|G17|G60 X0|G40|G90|G0 E18000 M3|M8|G4 X3|"
         "G0 X0 Y0|M10|G0 Z10|G0 X10 Y50"},
        // The first change of a run leaves the unloading out, a later one writes it.
        {102, NoSettings, NoState, " X10 Y50",
         "T0707|G98|S18000 M23 M7|M60|G107 C0|G01 X10 Y50 F12000"},
        {103, NoSettings, [](NcWriterState& s) { s.SkipFirstUnload = 0; }, " X10 Y50",
         "G01 Z10 F12000|G113|M61|M9|G01 X250 T00 F12000|G01 Z150|M25|T0707|G98|"
         "S18000 M23 M7|M60|G112|G01 X10 Y50 F12000"},
        {10, NoSettings, NoState, " X10 Y50", "G0 Z10|T7 S18000 M3|G0 X10 Y50"},
        {10, NoSettings, [](NcWriterState& s) { s.SkipFirstChangeWord = 0; }, " X10 Y50",
         "G0 Z10|M6|T7 S18000 M3|G0 X10 Y50"},
        {112, NoSettings, [](NcWriterState& s) { s.CurrentSpindleSpeed = 0; }, " X10 Y50",
         "G0 Z10|M23|T7 M6|S18000 M3|G0 X10 Y50"},
        {112, NoSettings, [](NcWriterState& s) { s.RequestedSpindleSpeed = 0; }, " X10 Y50",
         "G0 Z10|T7 M6|S0 M22|G0 X10 Y50"},
        {999, NoSettings, NoState, " X10 Y50", "G0 Z10|G0 X10 Y50"},
        // The option rows choose the order of the change words and a tool called by its name.
        {27, [](TNcOutputSettings& g) { g.OptionRows[27].ToolChangeCode = 4; }, NoState, " X10 Y50",
         "G0 Z10. M5|M9|M00|T7|G43 H7 Z10.|S18000 M3|G0 X10. Y50. Z2."},
        {81,
         [](TNcOutputSettings& g) {
             g.ControllerIndex = 81;
             g.OptionRows[81].ToolChangeCode = 2;
         },
         [](NcWriterState& s) {
             s.ToolName = Str255("V-CUTTER 60   ");
             s.ToolDownActive = 1;
             s.CompensationActive = 1;
         },
         " X10 Y50",
         "G40|G00 Z-10.|M22|G00 CV-CUTTER 60|G97 S18000|G00 X10. Y50. Z-10.|G00 X10 Y50"},
        // With an axis wrapped onto the rotary axis.
        {2, [](TNcOutputSettings& g) { g.StartY = 5; },
         [](NcWriterState& s) { s.RotaryActive = 1; }, " X10 Y50",
         "G0 Z10|T7|S18000|G0 X10 Y5|G0 X10 A50|G1 X10 Y50 F850"},
        {7, NoSettings, [](NcWriterState& s) { s.RotaryActive = 1; }, " X10 Y50",
         "G0 Z10|T7 M6|G188 G79|S18000 M3|G0 Y0|G0 X10 A50|G0 X10 Y50"},
        {99, NoSettings,
         [](NcWriterState& s) {
             s.RotaryActive = 1;
             s.RotaryWrapAxis = 2;
         },
         " X10 Y50",
         "L Z10 FMAX|TOOL CALL 7 Z S18000|M3|M8|L Y0 FMAX|L X10 A50 FMAX|L X10 Y50 FMAX"},
        {110, NoSettings, [](NcWriterState& s) { s.RotaryActive = 1; }, " X10 Y50",
         "G0 Z10|T7 S18000 M6|G0 Z10|G0 X0 Y0|G0 X10 Y50 M3"},
        {106, NoSettings, [](NcWriterState& s) { s.CoolantState = 1; }, "",
         "COOLANT OFF|FASTABS Z10000|GETTOOL 7|SPINDLE CW RPM18000 TIME2000|"
         "FASTABS X10000 Y50000|FASTABS Z2000|COOLANT ON"},
        {108, NoSettings,
         [](NcWriterState& s) {
             s.Op131Seen = 1;
             s.CurrentZ() = -10.0005f;
         },
         " X10 Y50", "M05|M09|T7 M6|G114 K=P781 B0 L2|E18000 M3|G0 X0 Y0|G0 Z10 B0|G0 X10 Y50|M8"},
        {70, NoSettings, NoState, " X10 Y50",
         "L Z10 F5000 M9|TOOL DEF 7 L0 R0|L M06|TOOL CALL 7 W S18000|L X10 Y50 F5000 M03|M8"},
        {73, NoSettings, NoState, " X10 Y50",
         "L Z10 F MAX|TOOL CALL 7 W S18000|L M6|L X10 Y50 M13|L X10 Y50 F MAX M03"},
        // Sequences without a positioning block of their own are followed by the dialect's.
        {45, NoSettings, NoState, " X10 Y50", "G00 Z-10.|G00 T7|S18000|G00 X10 Y50"},
        {93, NoSettings, NoState, " X10 Y50",
         "TOOL DEF 7 L0 R0|TOOL CALL 7 W S18000|L M06|M13|L X10 Y50 F MAX"},
        {23, NoSettings, NoState, " X10 Y50", "G0 X10 Y50"},
        {36, NoSettings, NoState, " X10 Y50", "G00 X10 Y50"},
    };
    for (const ChangeCase& c : cases) {
        TNcOutputSettings g = Settings();
        g.BlockNumbering = 0;
        c.settings(g);
        auto s = Changing(c.code, g);
        c.state(*s);
        WriteToolChange(*s, c.words);
        EXPECT_EQ(Out(*s), Blocks(c.code, c.blocks)) << "code " << c.code << c.words;
    }
}

TEST_F(NcTest, ToolChangeState) {
    TNcOutputSettings g = Settings();
    // The standard update: new tool and speed, the spindle-on word due, feed written again.
    auto s = Changing(0, g);
    s->CoolantPending = 0;
    s->CurrentFeed = 0.6f;
    WriteToolChange(*s, " X10 Y50");
    EXPECT_EQ(s->CurrentTool, 7);
    EXPECT_EQ(s->CurrentSpindleSpeed, 18000.0f);
    EXPECT_EQ(s->CoolantPending, 1);
    EXPECT_EQ(s->CurrentFeed, 0.6f);
    s = Changing(56, g);
    s->CurrentFeed = 0.6f;
    WriteToolChange(*s, " X10 Y50");
    EXPECT_EQ(s->CurrentFeed, 0.0f); // feed reset
    EXPECT_EQ(s->CoolantPending, 0); // its spindle-on word was written
    // Dialect 2 approaches at 0.85 m/min and keeps that feed as the one written.
    s = Changing(2, g);
    WriteToolChange(*s, " X10 Y50");
    EXPECT_EQ(s->CurrentFeed, 0.85f);
    // Coolant off: the word stays due for the first feed move.
    g.CoolantOn = 0;
    s = Changing(24, g);
    WriteToolChange(*s, " X10 Y50");
    EXPECT_EQ(s->CoolantPending, 1);
    // Rows that position themselves leave the position at the path start.
    EXPECT_EQ(s->CurrentX(), 10.0f);
    EXPECT_EQ(s->CurrentY(), 50.0f);
    EXPECT_EQ(s->CurrentZ(), -2.0f);
    // Dialects that keep their tool number: the next call changes again.
    for (int32_t code : {23, 36, 38, 44, 122}) {
        s = Changing(code, g);
        WriteToolChange(*s, " X10 Y50");
        EXPECT_EQ(s->CurrentTool, 3) << code;
        Out(*s);
        WriteToolChange(*s, " X12");
        EXPECT_NE(Out(*s), "") << code;
    }
    // Same tool, no words: nothing, but the next block is numbered in numbering mode 2.
    s = Changing(0, g);
    s->RequestedTool = 3;
    s->NumberNextBlock = 0;
    WriteToolChange(*s, "");
    EXPECT_EQ(Out(*s), "");
    EXPECT_EQ(s->NumberNextBlock, 1);
}

TEST_F(NcTest, PositioningBlocksOfTheSameTool) {
    const ChangeCase cases[] = {
        {0, NoSettings, NoState, " X10 Y50", "G0 X10 Y50"},
        {1, NoSettings, NoState, " X10 Y50", "G00 X10 Y50"},
        {4, NoSettings, NoState, " X10 Y50", "R X10 Y50"},
        {5, NoSettings, [](NcWriterState& s) { s.CompensationActive = 1; }, " X10 Y50",
         "G40|G0 X10 Y50"},
        {9, NoSettings, NoState, " X10 Y50", "FASTABS X10 Y50"},
        {106, NoSettings, [](NcWriterState& s) { s.CoolantState = 1; }, " X10 Y50",
         "COOLANT OFF|FASTABS X10 Y50"},
        {12, NoSettings,
         [](NcWriterState& s) {
             s.CompensationActive = 1;
             s.CoolantPending = 1;
         },
         " X10 Y50", "N1 M36|N2 G0 G40 X10 Y50"},
        {22, NoSettings, NoState, " X10 Y50", "L X10 Y50 R FMAX M"},
        {31, NoSettings, [](NcWriterState& s) { s.SciWritten = 1; }, " X10 Y50", "HCI|MOV X10 Y50"},
        {40, NoSettings, NoState, " X10 Y50", "G0 Z10|G0 X10 Y50|G0 X10 Y50"},
        {44, NoSettings, NoState, "X 10, Y 50", "PTP {X 10, Y 50}"},
        {55, [](TNcOutputSettings& g) { g.RetractByZWord = 1; }, NoState, " X10 Y50",
         "G0 Z10|G0 X10 Y50|G0 X10 Y50"},
        {55, [](TNcOutputSettings& g) { g.RetractByZWord = 0; }, NoState, " X10 Y50", "G0 X10 Y50"},
        {69, NoSettings, NoState, " X10 Y50", "L X10 Y50 F MAX"},
        {70, NoSettings, NoState, " X10 Y50", "L X10 Y50 F5000"},
        {81, NoSettings, [](NcWriterState& s) { s.CompensationActive = 1; }, " X10 Y50",
         "G40|G00 X10 Y50"},
        {99, NoSettings, NoState, " X10 Y50", "L X10 Y50 FMAX"},
        {101, NoSettings, [](NcWriterState& s) { s.M14Written = 1; }, " X10 Y50", "M15|G0 X10 Y50"},
        {102, NoSettings, NoState, " X10 Y50", "G01 X10 Y50 F12000"},
        // A park move that also lifts the tool out of the work lifts it first.
        {23, NoSettings, [](NcWriterState& s) { s.CurrentZ() = -10; }, " X0.0 Y0.0 Z10.0",
         "G0 Z10.0|G0 X0.0 Y0.0"},
        {50, NoSettings, [](NcWriterState& s) { s.CurrentZ() = -10; }, " X0 Z10", "G0 Z10|G0 X0"},
        {50, NoSettings, [](NcWriterState& s) { s.CurrentZ() = 0.5f; }, " X0 Z-0.5", "G0 X0 Z-0.5"},
        {50, NoSettings, NoState, " X0 Y10", "G0 X0 Y10"},
        // The program end of dialect 39 hands over the B angle alone.
        {39, NoSettings, NoState, " B0", "G0 B0"},
    };
    for (const ChangeCase& c : cases) {
        TNcOutputSettings g = Settings();
        g.BlockNumbering = 0;
        c.settings(g);
        auto s = Changing(c.code, g);
        s->RequestedTool = 3;
        s->CurrentFeed = 0.6f;
        s->CoolantPending = 0;
        c.state(*s);
        WriteToolChange(*s, c.words);
        EXPECT_EQ(Out(*s), Blocks(c.code, c.blocks)) << "code " << c.code;
        EXPECT_EQ(s->CompensationActive, 0) << "code " << c.code;
        const bool resetsFeed = c.code == 22 || c.code == 39 || c.code == 55 || c.code == 69 ||
                                c.code == 70 || c.code == 99;
        EXPECT_EQ(s->CurrentFeed, resetsFeed ? 0.0f : 0.6f) << "code " << c.code;
    }
}

TEST_F(NcTest, ApproachAndRetractOfTheDialects) {
    const ChangeCase cases[] = {
        {0, NoSettings, NoState, "", "G0 Z2|G0 X10 Y50|G1 Z-0.5 F300"},
        // Compensation inside the rapid, as a block of its own, or on request.
        {5, NoSettings, [](NcWriterState& s) { s.CompensationSide = 3; }, "",
         "G0 Z2|G0 G42 X10 Y50|G1 Z-0.5 F300"},
        {81, NoSettings, [](NcWriterState& s) { s.CompensationSide = 2; }, "",
         "G00 Z-2.|G00 X10. Y50.|G41|M12|G01 Z0.5 F5"},
        {12, NoSettings, [](NcWriterState& s) { s.G41OnApproach = 1; }, "",
         "N1 G0 Z2|N2 G0 G41 X10 Y50 Z2|N3 G1 X10 Y50 Z-0.5 G27 F300"},
        {11, NoSettings, NoState, "", "N1 G0 Y2|N2 G0 X-10 Z50|N3 G1 Y-0.5 F300"},
        // The tool down word at the first plunge and up at the next retract.
        {25, NoSettings, [](NcWriterState& s) { s.ToolDownActive = 1; }, "",
         "G00 Z-2.|M22|G00 X10. Y50.|M12|G01 Z0.5 F5"},
        {113, NoSettings, [](NcWriterState& s) { s.RequestedTool = s.CurrentTool = 1003; }, "",
         "G00 Z-2.|G00 X10. Y50.|G01 Z0.5 F5"},
        {107, NoSettings, NoState, "", "S0|G0 X10 Y50|G1 S7500 F5"},
        {38, NoSettings, NoState, "", "G0 X10. Y50."},
        {44, NoSettings, NoState, "", "PTP {Z 2}|PTP {X 10, Y 50}|LIN {Z -0.5}"},
        {87, NoSettings, NoState, "", "G00 Z+2000 D+03|G00 X+10000 Y+50000|G01 Z-500 D+03 F300"},
        {100, NoSettings, NoState, "", "G0 Z2|G0 X10|G1 Z50 F5"},
        {102, NoSettings, NoState, "", "G01 X2 F12000|G01 Z10 C50 F12000|G01 X-0.5 F300"},
        {121, NoSettings, NoState, "", "M5|G0 Z2|G0 X10 Y50|G1 Z-0.5 F300|S1000 M3"},
        {122, NoSettings, NoState, "", "M5|G0 Z2|G0 X10 Y50|S1000 M3|G1 Z-0.5 F300"},
        // A new tool: the tool change comes at the retract, the rapid to the start after it.
        {0, NoSettings, [](NcWriterState& s) { s.RequestedTool = 7; }, "",
         "G0 Z10|T7|S18000 M3|G0 Z2|G0 X10 Y50|G1 Z-0.5 F300 M8"},
        // Weihong changes at the retract height and goes down to the clearance afterwards.
        {123, NoSettings, [](NcWriterState& s) { s.RequestedTool = 7; }, "",
         "G0 Z10|T7 M6|S18000 M3|G43 H7|G0 X10 Y50|M8|G0 Z2|G1 Z-0.5 F300"},
        // A change that parks at the start position: the path start is rapided to again.
        {84, NoSettings,
         [](NcWriterState& s) {
             s.RequestedTool = 7;
             s.CurrentPos = R(0, 10, 20, -2);
         },
         "",
         "G53 Z100. M5|T7 M6|S18000 M3|G90 G0 X0. Y0. Z10.|G0 Y50.|G0 X10. Y50. Z2.|G1 Z-0.5 "
         "F300."},
        // The lathe changes at the depth it stands at and then retracts.
        {102, NoSettings, [](NcWriterState& s) { s.RequestedTool = 7; }, "",
         "T0707|G98|S18000 M23 M7|M60|G107 C0|G01 Z10 C50 F12000|G01 X2 F12000|"
         "G01 X-0.5 F300"},
    };
    for (const ChangeCase& c : cases) {
        TNcOutputSettings g = Settings();
        g.BlockNumbering = 0;
        c.settings(g);
        auto s = Approaching(c.code, g);
        c.state(*s);
        ApproachPathStart(*s, 0.5f);
        EXPECT_EQ(Out(*s), Blocks(c.code, c.blocks)) << "code " << c.code;
        EXPECT_EQ(s->ApproachPending, 0);
        EXPECT_EQ(s->ResumeDepth, s->SurfaceDepth);
    }
}

TEST_F(NcTest, ApproachEdgeCases) {
    TNcOutputSettings g = Settings();
    g.BlockNumbering = 0;
    // A path start at the current point still retracts and plunges again.
    auto s = Approaching(0, g);
    s->PathStart = R(11, 40, 20, -2);
    ApproachPathStart(*s, 0.5f);
    EXPECT_EQ(Out(*s), Blocks(0, "G0 Z2|G1 Z-0.5 F300"));
    // Two approaches without a cut between: one retract.
    s = Approaching(0, g);
    ApproachPathStart(*s, -2.0f);
    s->ApproachPending = 1;
    s->PathStart = R(11, 30, 30, -2);
    ApproachPathStart(*s, 0.5f);
    EXPECT_EQ(Out(*s), Blocks(0, "G0 Z2|G0 X10 Y50|G0 X30 Y30|G1 Z-0.5 F300"));
    // A depth at or above the approach depth writes no plunge.
    s = Approaching(0, g);
    ApproachPathStart(*s, -2.0f);
    EXPECT_EQ(Out(*s), Blocks(0, "G0 Z2|G0 X10 Y50"));
    // After a 3D line the next 2D line goes straight down at the current point.
    s = Approaching(0, g);
    s->ApproachPending = 0;
    s->ZChangePending = 1;
    s->CurrentPos = R(0, 40, 20, 0.2f);
    ApproachPathStart(*s, 0.5f);
    EXPECT_EQ(Out(*s), Blocks(0, "G1 Z-0.5 F300"));
    EXPECT_EQ(s->ZChangePending, 0);
    // Nothing is due: nothing happens.
    s = Approaching(0, g);
    s->ApproachPending = 0;
    ApproachPathStart(*s, 0.5f);
    EXPECT_EQ(Out(*s), "");
    // Going down to a depth above the surface is no plunge: the cutting feed, here unchanged.
    s = Approaching(0, g);
    s->SurfaceDepth = 1.0f;
    ApproachPathStart(*s, 0.5f);
    EXPECT_EQ(Out(*s), Blocks(0, "G0 Z2|G0 X10 Y50|G1 Z-0.5"));
    EXPECT_EQ(s->PlungeMoveFlag, 0);
    // The spindle-as-Z dialects retract with S0 alone and still count as retracted.
    s = Approaching(117, g);
    RetractToClearance(*s);
    EXPECT_EQ(Out(*s), Blocks(117, "S0"));
    EXPECT_EQ(s->CurrentZ(), -2.0f);
    EXPECT_EQ(s->ApproachDepth(), -2.0f);
    RetractToClearance(*s);
    EXPECT_EQ(Out(*s), "");
}

TEST_F(NcTest, CuttingLengthAndTheSisterTool) {
    TNcOutputSettings g = Settings();
    g.SisterToolStep = 10;
    auto s = Approaching(0, g);
    s->ApproachPending = 0;
    s->CurrentPos = R(0, 0, 0, 0.5f);
    s->ToolLifeLength = 100;
    AddLineLength(*s, R(OpLine, 30, 40)); // 50, Z not counted
    EXPECT_DOUBLE_EQ(s->PathLength, 50.0);
    CheckToolLife(*s);
    EXPECT_EQ(s->RequestedTool, 3);
    s->CurrentPos = R(0, 30, 40, 0.7f);
    AddLineLength(*s, R(OpLine, 60, 80));
    EXPECT_DOUBLE_EQ(s->PathLength, 100.0);
    static std::vector<std::string> marks;
    marks.clear();
    NcUi.ToolLifeMark = [](const std::string& status, float x, float y) {
        marks.push_back(status + "@" + std::to_string(x) + "," + std::to_string(y));
    };
    s->CurrentPos = R(0, 60, 80, 0.7f);
    CheckToolLife(*s); // reached exactly: the change is due
    EXPECT_EQ(s->RequestedTool, 13);
    EXPECT_EQ(s->ApproachPending, 1);
    EXPECT_EQ(s->ToolLifeChange, 1);
    EXPECT_EQ(s->ResumeDepth, 0.7f);
    EXPECT_EQ(+s->PathStart.X, 60.0f);
    EXPECT_EQ(+s->PathStart.Y, 80.0f);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], GetText(3213, -39).str() + "  13@60.000000,80.000000");
    // While the approach is due, or without a step, nothing more happens.
    CheckToolLife(*s);
    EXPECT_EQ(s->RequestedTool, 13);
    g.SisterToolStep = 0;
    s = Approaching(0, g);
    s->ApproachPending = 0;
    s->PathLength = 1e10;
    CheckToolLife(*s);
    EXPECT_EQ(s->ApproachPending, 0);
    EXPECT_EQ(s->RequestedTool, 3);
    // A tool without a life never changes, however long it cuts, and its lengths are not added.
    g.SisterToolStep = 10;
    s = Approaching(0, g);
    s->ApproachPending = 0;
    s->ToolLifeLength = kNoToolLife;
    AddLineLength(*s, R(OpLine, 30, 40));
    EXPECT_EQ(s->PathLength, 0.0);
    s->PathLength = 1e10;
    CheckToolLife(*s);
    EXPECT_EQ(s->ApproachPending, 0);
    EXPECT_EQ(s->RequestedTool, 3);
}

TEST_F(NcTest, TheWindowShowsTheSisterToolInTheStatusRow) {
    OpenWindow();
    const auto rowPixels = [this] {
        std::vector<uint32_t> px;
        for (int y = 20; y < 32; ++y)
            for (int x = 8; x < 8 + 8 * 30; ++x) px.push_back(Host().Fb().At(x, y));
        return px;
    };
    const std::vector<uint32_t> before = rowPixels();
    InstallToolLifeMark(NcUi);
    NcUi.ToolLifeMark("Tool life reached  11", 10, 10);
    EXPECT_NE(rowPixels(), before);
    // The preview goes on in copy mode with the path colour.
    EXPECT_EQ(Gfx.rop, 13);
    EXPECT_EQ(CurrentColour(), 13);
}

// A path file of one tool with its tool life: a 2D path and a 3D path.
std::vector<TVectorRecord> ToolLifeFile(float life) {
    std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
    f.back().Y = life;
    const std::vector<TVectorRecord> paths = {
        R(OpMove, 0, 0, 0),        R(OpLine, 100, 0),         R(OpLine, 100, 20),
        R(OpMove, 0, 40, 0),       R(OpLine3D, 0, 40, 0.8f),  R(OpLine3D, 60, 40, 0.8f),
        R(OpLine3D, 90, 40, 1.2f), R(OpLine3D, 90, 60, 1.2f), R(OpToolEnd),
    };
    f.insert(f.end(), paths.begin(), paths.end());
    return f;
}

TEST_F(NcTest, TheSisterToolTakesOverWhereTheToolLifeEnds) {
    TNcOutputSettings g = Settings();
    g.SisterToolStep = 10;
    Store(g);
    static std::vector<std::pair<float, float>> marks;
    marks.clear();
    NcUi.ToolLifeMark = [](const std::string&, float x, float y) { marks.push_back({x, y}); };
    WriteRecords(kVekAR1, ToolLifeFile(80));
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    // 100 mm of the first line use up tool 1; tool 11 goes on from (100, 0). Tool 11 cuts
    // 20 + 60 (the plunges of the 3D path count nothing) and is used up at (60, 40) at depth
    // 0.8; tool 21 re-enters there and at that depth.
    ASSERT_EQ(marks.size(), 2u) << program;
    EXPECT_EQ(marks[0], std::make_pair(100.0f, 0.0f));
    EXPECT_EQ(marks[1], std::make_pair(60.0f, 40.0f));
    EXPECT_NE(program.find("G1 X100 F600\r\nG0 Z10\r\nN2 T11\r\nS12000 M3\r\nG0 Z2\r\n"
                           "G1 Z-0.5 F300 M8\r\nG1 Y20 F600\r\n"),
              std::string::npos)
        << program;
    EXPECT_NE(program.find("G1 X60 F600\r\nG0 Z10\r\nN3 T21\r\nS12000 M3\r\nG0 Z2\r\n"
                           "G1 Z-0.8 F300 M8\r\nG1 X90 Z-1.2 F600\r\n"),
              std::string::npos)
        << program;
    const TReplay replay = Replay(program, 0, true);
    EXPECT_TRUE(replay.rapidsInTheWork.empty()) << program;
    // The cuts at one depth are those of the input: nothing is cut twice or left out.
    ASSERT_EQ(replay.cuts.size(), 4u) << program;
    const double cuts[4][4] = {
        {0, 0, 100, 0}, {100, 0, 100, 20}, {0, 40, 60, 40}, {90, 40, 90, 60}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(replay.cuts[k].x0, cuts[k][0], 1e-6) << k;
        EXPECT_NEAR(replay.cuts[k].y0, cuts[k][1], 1e-6) << k;
        EXPECT_NEAR(replay.cuts[k].x1, cuts[k][2], 1e-6) << k;
        EXPECT_NEAR(replay.cuts[k].y1, cuts[k][3], 1e-6) << k;
    }
    EXPECT_EQ(replay.plunges.size(), 4u) << program;

    // In every dialect that speaks plain G-code the new tool comes in above the work and goes
    // down where the old one stopped (46 turns its input and is left out).
    for (int32_t code : AllToolChangeCodes()) {
        if (!IsIsoLike(code) || code == 46) continue;
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code), NcRunResult::Written);
        const std::string text = ReadFile("OUT.NC");
        const TReplay r = Replay(text, code, RelativeCentre(code, 2));
        EXPECT_TRUE(r.rapidsInTheWork.empty()) << "code " << code << "\n" << text;
        ASSERT_EQ(r.cuts.size(), 4u) << "code " << code << "\n" << text;
        // The controls that keep their tool number restart the count at each path start.
        if (code == 23 || code == 36 || code == 38 || code == 44 || code == 122) continue;
        const double at[4][3] = {{0, 0, 0.5}, {100, 0, 0.5}, {0, 40, 0.8}, {60, 40, 0.8}};
        ASSERT_EQ(r.plunges.size(), 4u) << "code " << code << "\n" << text;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(r.plunges[k][i], at[k][i], 1e-3) << "code " << code << " plunge " << k;
    }

    // Without a step the tool goes on; the default life never ends.
    g.SisterToolStep = 0;
    Store(g);
    marks.clear();
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    EXPECT_TRUE(marks.empty());
    g.SisterToolStep = 10;
    Store(g);
    WriteRecords(kVekAR1, ToolLifeFile(0));
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    EXPECT_TRUE(marks.empty());
}

// Two tools, each changed between its paths.
TEST_F(NcTest, ControlsWithoutToolChangeStillReachEachPathStart) {
    for (int32_t code : {23, 36, 122}) {
        WriteRecords(kVekAR1, PathFile());
        ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, code), NcRunResult::Written);
        const std::string program = ReadFile("OUT.NC");
        const TReplay replay = Replay(program, code, RelativeCentre(code, 2));
        EXPECT_TRUE(replay.rapidsInTheWork.empty()) << "code " << code << "\n" << program;
        ASSERT_EQ(replay.plunges.size(), 3u) << "code " << code << "\n" << program;
        EXPECT_NEAR(replay.plunges[2][0], 10, 1e-6) << "code " << code;
        EXPECT_NEAR(replay.plunges[2][1], 50, 1e-6) << "code " << code;
        EXPECT_NEAR(replay.plunges[2][2], 1.5, 1e-6) << "code " << code;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
