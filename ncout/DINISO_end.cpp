// The program end in five stages: coolant, spindle and compensation off; the retract to the
// safe height; machine functions after the retract; the park position; the end code.
#include "ncout/DINISO_script.h"

namespace vumo {

// Runs the five tables of NcEndScripts in a fixed order against one writer state and one context.
// It leaves traces in s: RotaryActive is cleared and CurrentTool is set to RequestedTool, and
// neither is put back here, so the call belongs after the last machining block.
void WriteNcEnd(NcWriterState& s) {
    // The indices 0 to 4 used below are positions in this list, so the order of the tables and the
    // order of the calls have to be changed together.
    const std::vector<TNcScriptTable>& stages = NcEndScripts();
    // One context serves all stages, so a value stored in it between two stages reaches every
    // stage that runs later.
    TNcScriptContext context;
    // The end moves are written without wrapping an axis onto the rotary axis.
    context.RotaryAtEntry = s.RotaryActive;
    // Must follow the line above: with the two swapped, RotaryAtEntry would always be 0. From here
    // on a step can learn only from the context that the rotary axis was in use.
    s.RotaryActive = 0;
    // The captures are references on purpose. EndPoint is filled in after stage 0, and a capture
    // by value would hand the later stages the context as it was when the lambda was made.
    auto stage = [&](size_t n) {
        // A null result means that the table has no entry for this dialect. The stage then writes
        // nothing and the next one still runs.
        if (const auto* steps = NcScriptOf(stages[n], s.Code)) RunNcScript(s, *steps, context);
    };
    // Stands before the two assignments below. Its steps still see the tool number that the
    // machining left, and if a step changes CurrentPos, the end point is taken from the changed
    // position.
    stage(0);
    // The end moves pass the tool change without changing the tool.
    s.CurrentTool = s.RequestedTool;
    // X and Y stay where the tool stands, so the end point lies straight above the last position
    // and the retract needs no sideways travel.
    context.EndPoint = s.CurrentPos;
    // The retract height is stored as a positive number, while positions count negative above the
    // work. With a height of 50 and the tool at X10 Y20 Z3 the end point becomes X10 Y20 Z-50.
    // WriteNcHeader sets its start height with the same sign.
    context.EndPoint.Z = -s.Group14.RetractHeight;
    // Needs the complete EndPoint. Codes 12 and 101 have an empty list here; their Z moves, "G79
    // Z0" and "G0 Z0", are already among the steps of stage 0.
    stage(1);
    // Kept apart from stage 0 so that a dialect can leave the work before it stops the spindle:
    // codes 7 and 27, for example, write their M5 here and none before the retract.
    stage(2);
    // One coordinate of zero or more is enough, and 0 counts as a real park position. ParkX = -1
    // with ParkY = 0 runs the stage; -1 for both skips it.
    if (s.Group14.ParkX >= 0 || s.Group14.ParkY >= 0) stage(3);
    // Runs whether or not there was a park move, and has to be last because codes such as M30 end
    // the program on the controller.
    stage(4);
}

// Each table pairs a list of dialect codes, written as single numbers and ranges such as "13-15",
// with steps that run in list order. An empty list marks a dialect that writes nothing in that
// stage. Where a "?" test and an "off" step concern the same state, as in "?comp|G40" and
// "!compoff", the test comes first, so that it is decided before the state is changed.
const std::vector<TNcScriptTable>& NcEndScripts() {
    // Built once, on the first call, and shared by every later program end; the tables are
    // constant, so nothing that differs between programs may be stored in them.
    static const std::vector<TNcScriptTable> stages = {
        {"coolant, spindle and compensation off",
         {
             {"0, 13-15, 123", {"M9", "S0"}},
             {"3", {"?coolant|M9", "S0"}},
             {"4, 6, 7, 24, 33, 34, 36, 40, 41, 43, 51, 52, 65, 72, 77, 83, 85, 86, 89, 98, 99, "
              "108-111, 119, 120, 124",
              {"?coolant|M9"}},
             {"5", {"?comp|G40", "!compoff", "?coolant|M9"}},
             {"8, 10, 18, 19", {"M9", "M5"}},
             {"9, 106", {"!coolantoff"}},
             {"12",
              {"?comp|G0 G40 Z2", "?nocomp|G0 Z2", "!compoff", "?coolant|M37", "G79 Z0",
               "G0 M05 S0", "h0"}},
             {"16", {"M5", "M9"}},
             {"17", {"M9", "M5", "S0"}},
             {"28", {"!tool0", "{TC}{TW}", "?coolant|M9"}},
             {"31", {"?sci|HCI", "!scioff", "SEO 111"}},
             {"37, 58-64, 66, 68, 100, 107", {"?coolant|M9", "M5"}},
             {"39", {"?coolant|M9", "!rapid: B0"}},
             {"42", {"G00 G91 G30Z0", "?coolant|M09"}},
             {"46, 67, 121, 122", {"M5"}},
             {"48", {"M10 O6.0", "M10 O2.0"}},
             {"57", {"{C9}"}},
             {"76", {"G53"}},
             {"79", {"S0", "G67 P3"}},
             {"80", {"M22"}},
             {"81", {"?comp|G40", "!compoff"}},
             {"88", {"M9"}},
             {"90", {"?coolant|M09"}},
             {"92", {"?coolant|M22"}},
             {"101", {"?m14|M15", "!m14off", "?coolant|M71", "G1 E0", "G0 Z0"}},
             {"116", {"!nocoolant", "{SO}"}},
             {"1, 2, 11, 20-23, 25-27, 29, 30, 32, 35, 38, 44, 45, 47, 49, 50, 53-56, 69-71, "
              "73-75, 78, 82, 84, 87, 91, 93-97, 102-105, 112-115, 117, 118, 999",
              {}},
         }},
        {"retract",
         {
             // 23 and 50 retract too, so that neither the park move nor the end of the program
             // finds the tool in the work.
             {"0-11, 13-25, 27-34, 36-39, 41-54, 56-61, 63-69, 72, 76-87, 89-92, 94-100, "
              "102-107, 109-117, 119-124, 999",
              {"!retract:|"}},
             {"26", {"!retract:| M9 "}},
             {"55, 88", {"?noretz|!retract:|"}},
             {"62", {"G0 G53 Z0"}},
             {"70, 71", {"L M9", "!retract:|"}},
             {"73", {"!retract:|", "L M09"}},
             {"74, 75", {"!retract:| M27"}},
             {"108", {"?b|!retract:| B0", "?nob|!retract:|"}},
             {"118", {"!retract: G40|"}},
             {"12, 35, 40, 93, 101", {}},
         }},
        {"machine functions after the retract",
         {
             {"7, 27, 65, 77, 85, 86, 111, 116, 120", {"M5"}},
             {"20, 39", {"M05", "M09"}},
             {"25, 113", {"?ts25|M48", "!ts25off", "?tooldown|M22", "!tooldownoff"}},
             {"32", {"?coolant|M9", "M212"}},
             {"42", {"G30X0Y0 M05"}},
             {"56", {"M9"}},
             {"76, 115, 117", {"?coolant|M9", "M5"}},
             {"81", {"?tooldown|M22", "!tooldownoff"}},
             {"83", {"M5", "Z_HOCH", "M12 M47 M20", "G90 G40"}},
             {"88", {"M12", "M101"}},
             {"112", {"?nospin|M23"}},
             {"118", {"S0 M05 M09"}},
             {"0-6, 8-19, 21-24, 26, 28-31, 33-38, 40, 41, 43-55, 57-64, 66-75, 78-80, 82, 84, "
              "87, 89-110, 114, 119, 121-124, 999",
              {}},
         }},
        {"park position",
         {
             {"0-11, 13-29, 31-34, 36-49, 51-54, 56-59, 63, 65-84, 86-88, 90, 91, 93-99, "
              "104-107, 109-114, 118-120, 123, 999",
              {"!park"}},
             {"55, 62", {"!parkz"}},
             {"100", {"G0 X{PX} Y{PY}"}},
             {"115, 117, 121, 122", {"G28"}},
             {"12, 30, 35, 50, 60, 61, 64, 85, 89, 92, 101-103, 108, 116, 124", {}},
         }},
        {"end code",
         {
             {"0", {"M30", "{UET}"}},
             {"1", {"M30", "~N9999 %{PROG} G71{BE}"}},
             {"2, 78", {"!snippet:ErgaenzEnde.PGM", "M9", "M30"}},
             {"3", {"~#{BE}"}},
             {"4", {"M2"}},
             // 50 ends its program like most controllers.
             {"5, 7, 8, 10, 15, 17, 19, 24, 27, 28, 33, 50, 51, 57, 58, 65, 67, 72, 82, 83, 86, "
              "100, 104, 107, 111, 115, 117, 119, 121, 122, 999",
              {"M30"}},
             {"6, 41", {"M30", "~?{BE}", "~0000{BE}", "~\x04{BE}"}},
             {"9, 106", {"SPINDLE CW RPM0 TIME2000", "PROGEND"}},
             {"11", {"M30", "~\x04"}},
             {"12", {"G79 Y0", "M30"}},
             {"14", {"M02", "~!{BE}"}},
             {"16", {"~%1{CRLF}"}},
             {"18", {"G44", "M30"}},
             {"20, 39, 109", {"M101", "M30"}},
             {"22", {"L R F M30", "END PGM {PROG} MM", "~\x03{CRLF}", "~\x1a"}},
             {"23, 25, 29, 80, 81, 113", {"M02"}},
             {"26", {"G49", "M01", "M30"}},
             {"31", {"WTT 111", "@"}},
             {"32", {"?nocyl|G13.1", "G50 H0.", "G28 U0.", "G28 W0.", "M99"}},
             {"34", {"M11", "M30"}},
             {"36", {"L_ENDE", "M30"}},
             {"37, 77, 120", {"?pe2|M99", "?nope2|M30"}},
             {"38, 85, 94, 95, 110, 112, 116", {"M30", "~%{CRLF}"}},
             {"40", {"Xcall $kontroll", "EndIf", "M30"}},
             {"42", {"M01", "M30"}},
             {"43", {"M98 P98", "M2"}},
             {"44", {"~{CRLF}", "PTP HOME", "END"}},
             {"45", {"M30", "M02"}},
             {"46", {"M30", "~%%%%{CRLF}"}},
             {"47", {"L R F M30", "END PGM {PROG} MM"}},
             {"49", {"G0 G76 Z0 M5 M70", "G76 Y1100", "M30", "~\x03\r\r\n", "~R{CRLF}"}},
             {"52", {"M30", "  "}},
             {"53", {"G54", "T0 M66", "M30", "~\x04"}},
             {"54", {"L R F M30 M31", "END PGM {PROG} MM"}},
             {"55", {"M05", "M09", "M101", "M30"}},
             {"56", {"S0 M5", "M30"}},
             {"59", {"?axisused|G115", "M05", "M11", "G0 Z{RH}", "M101", "M99", "M30"}},
             {"60, 118, 123", {"M30", "%"}},
             {"61", {"G00 G28 G91 Z0 Y0", "M30", "%\x14"}},
             {"62", {"M5", "M9", "M30"}},
             {"63", {"M5", "M99"}},
             {"64", {"M17"}},
             {"66", {"M30", "M5", "M2"}},
             {"68",
              {"TOOL CALL0", "CYCL DEF 32.0 TOLERANZ", "CYCL DEF 32.1", "M30", "END PGM 9001 MM"}},
             {"69-71, 73, 93", {"L M30", "END PGM {PROG} MM"}},
             {"74",
              {"DIAMON", "TRANS", "TRAFOOF", "SETMS()", "G54", "G0 G95 X300 D0", "G0 Z150 D0",
               "M2=5", "M30"}},
             {"75",
              {"TRAFOOF", "TRANS", "DIAMON", "SETMS()", "G54", "G0 G95 X300 D0", "G0 Z150 D0",
               "M2=5", "M30"}},
             {"76", {"M2", "~{CRLF}"}},
             {"79", {"M02", "~]{CRLF}"}},
             {"84", {"M5", "M30", "~%{CRLF}"}},
             {"87, 98", {"M30", "~?{CRLF}", "~0000{CRLF}"}},
             {"88", {"M05", "M30"}},
             {"89", {"M99"}},
             {"90", {"M05", "G91 G28 Z0.", "G49", "M02", "~%{CRLF}"}},
             {"91", {"G115", "M05", "M09", "M11", "M101", "M99", "M30"}},
             {"92", {"M05", "G04 Q9", "M9", "M60", "M30"}},
             {"96", {"M30", "~%1{CRLF}"}},
             {"97", {"T0 M6", "G51", "M30", "~\x04"}},
             {"99", {"TOOL CALL0", "M30", "END PGM {PROG} MM"}},
             {"101", {"S2T0", "H52", "G0 X=P1778 Y-1", "G22 L9059", "M161", "M30"}},
             {"102",
              {"M61", "M9", "G107 C0", "G01 X250 T00 F12000", "G01 Z150", "M25", "G99", "M30",
               "~%{CRLF}"}},
             {"103",
              {"G113", "M61", "M9", "G01 X250 T00 F12000", "G01 Z150", "M25", "M30", "~%{CRLF}"}},
             {"105, 114", {"?wasrot|!rotzero", "L M30", "END PGM {PROG} MM"}},
             {"108", {"?op131|G114", "M101", "M30"}},
             {"124", {"G0 G53 Z-1", "G0 G53 X1020 Y700", "M30", "~%{CRLF}"}},
             {"13, 21, 30, 35, 48", {}},
         }},
    };
    // The static list lives until the process ends, so the reference stays valid for callers that
    // keep it, as WriteNcEnd does through all its stages.
    return stages;
}

} // namespace vumo
