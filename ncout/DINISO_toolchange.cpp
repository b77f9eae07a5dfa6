// The tool change of the NC writer: the sequence that puts a new tool into the spindle, or the
// rapid positioning block of a dialect when the tool stays. Both are written from the block
// templates of the dialect tables below.
//
// A template is a list of blocks separated by " | ". A block may start with conditions
// ("?coolant ", "?~comp " for a negated one); it is written only when all of them hold. Words
// in braces are filled in: values ({rh} the retract height), the word emitters ({tc} the tool
// call), the block emitters ({@RapidXY}, which write their own block and give no text) and state
// changes ({=comp0}, which give no text). A block whose text ends up empty writes nothing.
#include "ncout/DINISO.h"

#include "platform/HFields.h"
#include "platform/HGRAF.h"

#include <array>
#include <cmath>
#include <string>

namespace vumo {

// Each row holds a code list, a template and flags. The template gives the blocks in the order
// they go out, while the flags tell WriteToolChange which state to update around it. The vector is
// built on the first call and stays unchanged, which keeps the row pointers from ToolChangeRowOf
// valid. A row with an empty template still counts as a row: codes 23, 36 and 122 write no
// sequence, but their flags bring the tool to the position.
const std::vector<TBlockTemplateRow>& NcToolChangeSequences() {
    // The order inside a template matters, because state changes act on the blocks after them.
    // With ToolMeasuring 1 and WorkOffsetChoice 3, the row of codes 77 and 120 writes G383, G79
    // and G54 P1 after the tool call; with a choice of 0 it writes ";G59 P3" in place of G54 P1,
    // and without measuring none of these blocks appear.
    static const std::vector<TBlockTemplateRow> rows = {
        {"0, 15, 94-96", "G0 Z{rh} | {tc}{tw} | {sw} M3 | G0{pos}", 0},
        {"1", "G00 Z{rh} | {tc} G17{sw}{tw} | G00 G40 G90{posy}", SeqFeedReset},
        {"2, 78",
         "G0 Z{rh} | {tc} | {sw} | ?rotary G0 X{psx} Y{sy} | ?rotary G0{xyraw} | "
         "?~rotary G0 X{psx} Y{psy} | {=xystart}{=feed085} | G1{pos}{fw}",
         0},
        {"3, 13", "G0 Z{rh} | {tc} {sw} | G0{pos}", 0},
        {"4", "R Z10. | M05 | G49 R | {tc} M06 | G48 R | M03{sw} R{pos}", 0},
        {"5", "?comp G40 | {=comp0} | G0 Z{rh} | {tc}{tw} | {sw} M3 | {@Dwell} | G0{pos}", 0},
        {"6", "G0 Z{rh} | {tc}{sw}{tw} | G0{pos} M3", 0},
        {"7", "G0 Z{rh} | {tc}{tw} | {@G188} | {sw} M3 | ?rotary G0 Y{sy} | G0{xy} | G0{pos}", 0},
        {"8", "G0 Z{rh} | {tc}{sw} M3 | G0{pos}", 0},
        {"9, 106",
         "?c106 {@CoolantOff} | ?~zat01 FASTABS Z{rh}{=zretract} | {tc} | {sw} | FASTABS{xy} | "
         "{=posstart} | FASTABS Z{pszraw} | ?c106 {@CoolantOn}",
         SeqFeedReset},
        {"10", "G0 Z{rh} | ?~skipword {tw} | {=skipword0} | {tc}{sw} M3 | G0{pos}", 0},
        {"11", "G0 Y{rh} | {tc} {sw}{tw} | G0{pos}", 0},
        {"12",
         "?comp G0 G40 Z{rh} | ?~comp G0 Z{rh} | {=comp0} | ?coolant M37 | M5 S0 | h0 | G79 Z0 | "
         "{tc}{tw} | h{tn} | M3 {sw} | {on} | G0{pos}",
         0},
        {"14", "G0 Z{rh} | {tc} L31 | M3 {sw} | G0{pos}", 0},
        {"16, 17", "G0 Z{rh} | {tc} | {sw} | G0{pos} | {on}", 0},
        {"18", "G0 Z{rh} | {tc} | {tw} | G43 | G0{pos} | {sw} M3", 0},
        {"19",
         "{tw} {tc} | {=tool} | G0 Z{rh} | {tw} {tc} | M101 {tc} | {=comp1} | G56 | {sw} | "
         "G0{pos}",
         0},
        {"20",
         "G0 Z{rh} | M05 | M09 | {np}{tc}{tw} | {sw} M03 | {@SpindleRange} | ?used G0 X0 Y0 | "
         "{@CylinderAxis} | {@RapidXY} | G0{pos} | {on}",
         SeqFeedReset},
        {"21", "G0 Z{rh} | {tc}{tw} | {on} | {sw} M3", SeqThenPosition},
        {"22", "L Z{rh} R FMAX M | {tc} {sw} | L R F{tw} | L{posy} R FMAX M", SeqFeedReset},
        // These controls take their tools outside the program; a new tool number still gets
        // the rapid, so that no path is plunged at the end of the one before.
        {"23, 36, 122", "", SeqNoStateChange | SeqThenPosition},
        {"24",
         "G0 Z{rh} M5 | ?coolant M9 | G49{tw} {tc} | G43 H{tn} Z{rh} | ?coolant {on} | {sw} M3 | "
         "G0{xy} Z{psz} | {=posstart}",
         0},
        {"25, 113",
         "{=speed} | ?t1000 {=tool} | ?t1000 G00 Z{nrh} | ?t1000 ?down M22 | ?t1000 {=down0} | "
         "?t1000 ?named G00 C{name} | ?t1000 ?~named {tc} | ?t1000 G97 {sw} | ?t1000 {on} | "
         "G00{spos} | G00{pos}",
         SeqNoPending},
        {"26", "G0 Z{rh} G49 M9 | {tc}{tw} | G43H{tn} | {sw} M3 | G0{pos} {on}", SeqFeedReset},
        {"27",
         "G0 Z{rh} M5 | ?coolant M9 | ?own4 {tw} | ?own4 {tc} | ?~own4 {tw} {tc} | "
         "G43 H{tn} Z{rh} | ?coolant {on} | {sw} M3 | G0{xy} Z{psz} | {=posstart}",
         0},
        {"28, 89", "G0 Z{rh} | {tc} {sw}{tw} | G0 G90{posy}", 0},
        {"29, 30", "G00{pos}", SeqToolOnly},
        {"31", "?sci HCI | {=sci0} | MOV{pos}", SeqToolOnly},
        {"32",
         "?cyl G0 X{rh} | ?~cyl G0 Z{rh} | M212 | ?cyl G50 W0. H0. U0. | ?cyl G0 C0. | "
         "?~cyl G13.1 | G28 U0. | G28 W0. | {tc} {sw} M203 | ?cyl G50 W0. H0. U-{adia} | "
         "?cyl G0 C0. | ?cyl G0 X{rh} | ?~cyl G0 Z{rh} | ?~cyl G50 H0. | ?~cyl G0 C0. | "
         "?~cyl G12.1 | M211",
         SeqThenPosition},
        {"33, 34", "G00 Z{rh} | {tc}{tw} | {on} | {sw}", SeqThenPosition},
        {"35", "{tc}{tw} | {on} | {sw}", SeqThenPosition},
        {"37", "M5 | G0 Z{rh} | {tc}{tw} | {sw} M3 | G0{pos}", SeqFeedReset},
        {"38", "M21M24 | G0{pos}", SeqNoStateChange},
        {"39",
         "?~zat001 G0 Z{rh} | M05 | M09 | {np}{tc}{tw} | M114 | {sw} M03 | {@SpindleRange} | "
         "G0 X{sx} Y{sy}{=xystartpos} | G0 Z{rh} B0 | ?pos G0{pos} | {on}",
         SeqFeedReset},
        {"40",
         "G0 Z{rh} | ?coolant M9 | Xcall $kontroll | EndIf | {@PartLoop} | {tc}{tw} | {sw} M3 | "
         "{@ToolVariables} | IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 )) | "
         "  Xcall $laenge | ENDIF | SH | G0{xy} | G0{pos}",
         0},
        {"41", "G0 Z{rh} | {tc} {sw}{tw} | G0{pos} M3", 0},
        {"42",
         "G00 G91 G30Z0 | ?coolant M09 | G30X0Y0 | G00 Z{rh} M05 | M01 | {tc}{tw} | G90 G54 | "
         "G00{xy} Z{psz} {sw} M03 | {=posstart} | G43 H{tn2} Z{rh} | ?coolant {on}",
         0},
        {"43",
         "G0 Z{rh} | ?coolant M9 | {tc}{tw} | M3 {sw} | H{tn} Z{rh} | E1 G0{xy} Z{psz} | "
         "{=posstart} | ?coolant {on}",
         0},
        {"44", "PTP {lb}{pos}{rb}", SeqNoStateChange},
        {"45", "G00 Z{nrh} | G00 {tc} | {sw}", SeqNoPending | SeqThenPosition},
        {"46", "G0 Z{rh} | {tc} {sw} M3 | G0{pos}", 0},
        {"47",
         "L Z{rh} R FMAX M | TOOL DEF {tn} L0 R0 | {tc} {sw} | L R F{tw} | "
         "L{posy} R FMAX M03",
         SeqFeedReset},
        {"48",
         "M10 O6.0 | M10 O2.0 | G0 Z{rh} | M06 {tc} | M25 {sw} | M10 O6.1 | M10 O2.1 | G0{pos}", 0},
        {"49", "G0 Z{rh} | {tc} | {tw} | {sw} M3 | G0{pos}", 0},
        {"50", "G0 Z{rh} | {tc} | {tw} | {sw} M3 | G0{xy} | G0{pos}", 0},
        {"51", "G00 Z{rh} | S0 | {tc}{tw} | {on} | {sw}", SeqThenPosition},
        {"52", "G00 Z{rh} | {tc}{tw} | {on} | {sw} M3", SeqThenPosition},
        {"53, 97", "G0 Z{rh} | {tc} {sw}{tw} | {@RapidXY} | G0{pos}", 0},
        {"54", "L Z{rh} R FMAX M | {tc} {sw} | L{posy} R FMAX M03", SeqFeedReset},
        {"55",
         "G0 Z{rh} | M05 | M09 | {tc}{tw} | {sw} M03 | ?used G0 X0 Y0 | ?~part1 {@CylinderAxis} | "
         "{@RapidXY} | G0{pos} | {on}",
         SeqFeedReset},
        {"56", "G0 Z{rh} | M9 | {tc}{tw} | {sw} M3 | G0{pos} | {on}", SeqFeedReset},
        {"57", "G0 Z{rh} | {coff} | {tc}{tw} | {sw} M3 | G0{pos} | {on}", SeqFeedReset},
        {"58, 100", "G0 Z{rh} | {tc} {sw}{tw} | G0{pos} M3 | {on}", 0},
        {"59",
         "G0 Z{rh} | G115 | M05 | M09 | M11 | {tc}{tw} | G0{sw} M3 | {@SpindleRange} | "
         "?used G0 X0 Y0{=xy0} | {@CylinderAxis} | {@RapidXY} | G0{pos} | {on} | M10",
         SeqFeedReset},
        {"60", "G0 Z{rh} | {sw}{tw} | G0 G90{posy} | {on}", 0},
        {"61",
         "G0 Z{rh} | M9 | G00 G28 G91 Z0 | {tw} | G40 G49 G80 G90 | {sw} M3 | {on} | "
         "G00 G58 G43{pos} H{tn} {pre} {on}",
         SeqFeedReset},
        {"62",
         "G0 G53 Z0 | ?coolant M9 | G0 X0 Y0{=xy0} | M5 | {tc} | {tw} | {sw} M3 | G0{pos} | {on}",
         SeqFeedReset},
        {"63", "G0 Z{rh} | ?coolant M9 | {tc}{tw} | {sw} M3 | {@RapidXY} | G0{pos} | {on} | M62",
         SeqFeedReset},
        {"64", "G0 Z{rh} | ?coolant M9 | {tc} D1 | L06 | {sw} M3 | {@RapidXY} | G0{pos} | {on}",
         SeqFeedReset},
        {"65",
         "G0 Z{rh} | ?coolant M9 | {tc}{tw} | {sw} M3 | G0 X0 Y0 | G43 Z3 H{tn} | {on} | "
         "{@RapidXY} | G0{pos}",
         SeqFeedReset},
        {"66",
         "G0 Z{rh} | {tc}{tw} | G0{sw} M3 | {@SpindleRange} | ?used G0 X0 Y0{=xy0} | "
         "{@RapidXY} | G0{pos} | {on}",
         SeqFeedReset},
        {"67", "G0 Z{rh} | M5 | {tc}{tw} | {sw} M3 | {@RapidXY} | G0{pos} | {on}", SeqFeedReset},
        {"68", "L Z{rh} FMAX | {tc} {sw} | M3 | {@LinearFmax} | L{posy} FMAX | {on}", SeqFeedReset},
        {"69", "L Z{rh} F MAX | TOOL DEF {tn} L0 R0 | {tc} {sw} | L{tw} | L{posy} F MAX M03 | {on}",
         SeqFeedReset},
        {"70, 71",
         "L Z{rh} F5000 M9 | TOOL DEF {tn} L0 R0 | L{tw} | {tc} {sw} | L{posy} F5000 M03 | {on}",
         SeqFeedReset},
        {"72", "M9 | G00 Z{rh} | S0 | {tc} | {tw} | {on} | {sw} M3 | G00{pos}", 0},
        {"73", "L Z{rh} F MAX | {tc} {sw} | ?tw L{tw} | L{xy} M13 | L{posy} F MAX M03",
         SeqFeedReset | SeqPendingCleared},
        {"74",
         "G0 X{rh} | DIAMON | TRANS | TRAFOOF | SETMS() | G54 | G0 G95 X300 D0 | G0 Z150 D0 | "
         "G19 {tc} D1 M7 | SPOS[1]=0 | TRACYL({dia}) | G54 | TRANS X{hdia} | DIAMOF | "
         "G0 G40 G90 G94 Z0 Y0 {sw} M2=3 | {on} | G0{pos}",
         0},
        {"75",
         "G0 Z{rh} | TRAFOOF | TRANS | DIAMON | SETMS() | G54 | G0 G95 X300 D0 | G0 Z150 D0 | "
         "G17 {tc} D1 M7 | SPOS[1]=0 | DIAMOF | TRANSMIT | G54 | "
         "G0 G40 G90 G94 Z5 {sw} M2=3 | {on} | G0{pos}",
         0},
        {"76", "?coolant M9 | G0 Z{rh} | {tc}{tw} | {sw} | G0{pos} | ?coolant {on}", 0},
        {"77, 120",
         "?coolant M9 | G0 Z{rh} | {tc}{tw} | ?meas1 G383 | ?meas2 G188 | ?measured G79 | "
         "?measured ?offset1 G59 P3 | ?measured ?offset3 G54 P1 | "
         "?measured ?~offset1 ?~offset3 ;G59 P3 | {sw} M3 | ?rotary G0 Y{sy} | G0{xy} | G0{pos}",
         0},
        {"79", "G0 Z{rh} | G67 P3 | {tc} {sw} | G68 P3 | G0{pos}", 0},
        {"80", "G0 Z{nrh} | M22 | {tc} | M12 | G0{pos}", 0},
        {"81",
         "?comp G40 | {=comp0} | G00 Z{nrh} | ?down M22 | {=down0} | ?named G00 C{name} | "
         "?~named {tc} | G97 {sw} | {on} | G00{spos} | G00{pos}",
         0},
        // Step Four writes heights: the retract goes up like its own retract does.
        {"82", "G00 Z{rh} | {sw} | {on} | G0{pos}", 0},
        {"83",
         "?coolant M9 | G0 Z{rh} | M20 | {tc} | {tw} | D1 | M46 M21 | M3 {sw} | G0{pos} | "
         "?coolant {on}",
         0},
        {"84",
         "G53 Z100. M5 | {tc}{tw} | {sw} M3 | G90 G0 X{sx} Y{sy} Z{rh}{=xystartpos}{=zretract} | "
         "G0{pos}",
         SeqNoPending},
        {"85, 116",
         "G0 Z{rh} | ?coolant M9 | {tc}{tw} | {sw} M3 | {@RapidXY} | G43 Z3 H{tn} | {on} | "
         "G0{pos}",
         SeqFeedReset},
        {"86", "G0 Z{rh} | ?coolant M9 | {tc}{tw} | {sw} M3 | {on} | G0{pos}", SeqFeedReset},
        {"87", "G00 Z{rh}{d+} | {=tool} | ?coolant M9 | {tc}{tw} | {sw} | {on} | G00{pos}",
         SeqFeedReset},
        {"88",
         "G0 Z{rh} | M9 | {tc}{tw} | {sw} M3 | M13 | ?used G0 X0 Y0 | {@RapidXY} | G0{pos} | "
         "{on}",
         SeqFeedReset},
        {"90",
         "G0 Z{rh} | M05 | M09 | G91 G28 Z0. | G49 | {tc}{tw} | {sw} M03 | "
         "G0 G43 G90 Z{rh} H{tn} | G0{posy}",
         0},
        {"91",
         "G0 Z{rh} | G0 X{px} Y{py}{=xyparkpos} | G115 | M05 | M09 | M11 | {tc}{tw} | G17 | G60 X0 "
         "| G40 | "
         "G90 | G0{sw} M3 | {on} | {@SpindleRange} | G0 X{sx} Y{sy}{=xystartpos} | M10 | G0 Z{rh} "
         "| "
         "?used G0 X0 Y0{=xy0} | {@CylinderAxis} | G0{pos}",
         SeqFeedReset},
        {"92",
         "G0 Z{rh} | ?coolant M22 | M05 | G04 Q9 | {tc}{tw} | {sw} M03 | G04 Q8 | G0{pos} | "
         "?coolant {on}",
         0},
        {"93", "TOOL DEF {tn} L0 R0 | {tc} {sw} | L M06 | {on}", SeqFeedReset | SeqThenPosition},
        {"98", "?coolant M9 | G00 Z{rh} | {tc}{tw} | G00 Z{rh} {sw} | {on} | G00{pos}",
         SeqFeedReset},
        {"99",
         "L Z{rh} FMAX | {tc} {sw} | M3 | {on} | ?rotary ?wrap1 L X0 FMAX | "
         "?rotary ?wrap2 L Y0 FMAX | ?rotary ?~wrap1 ?~wrap2 L X0 Y0 FMAX | {@LinearFmax} | "
         "L{pos} FMAX",
         SeqFeedReset},
        {"101", "?m14 M15 | {=m14off} | G0{pos}", SeqNoPending},
        {"102",
         "?~skipunload G01 X{rhd} F12000 | ?~skipunload M61 | ?~skipunload M9 | "
         "?~skipunload G107 C0 | ?~skipunload G01 X250 T00 F12000 | ?~skipunload G01 Z150 | "
         "?~skipunload M25 | {=skipunload0} | {tc} | G98 | {sw} M23 {on} | M60 | G107 C{hadia} | "
         "G01{pos} F12000",
         0},
        {"103",
         "?~skipunload G01 Z{rh} F12000 | ?~skipunload G113 | ?~skipunload M61 | "
         "?~skipunload M9 | ?~skipunload G01 X250 T00 F12000 | ?~skipunload G01 Z150 | "
         "?~skipunload M25 | {=skipunload0} | {tc} | G98 | {sw} M23 {on} | M60 | G112 | "
         "G01{pos} F12000",
         0},
        {"104", "G0 Z{rh} | {sw} M13", SeqThenPosition},
        {"105", "L Z{rh} F MAX | TOOL DEF {tn} L0 R0 | {tc} {sw} | L{posy} F MAX M03 | {on}",
         SeqFeedReset},
        {"107", "{tc} {sw}{tw} | G0{pos} M3 | {on}", 0},
        {"108, 109",
         "?~zat001 G0 Z{rh} | M05 | ?coolant M09 | {tc}{tw} | ?c108 ?op131 G114 K=P781 B0 L2 | "
         "{sw} M3 | G0 X{sx} Y{sy}{=xystartpos} | G0 Z{rh} B0 | ?pos G0{pos} | {on}",
         SeqFeedReset},
        {"110, 124",
         "G0 Z{rh} | {tc} {sw}{tw} | ?rotary G0 Z{rh} | ?rotary G0 X0 Y0{=xy0} | ?~rotary "
         "{@RapidXY} | "
         "G0{pos} M3",
         0},
        {"111", "{tc}{tw} | {sw} M3 | {on} | G0{pos}", SeqFeedReset},
        {"112",
         "G0 Z{rh} | ?from0 M23 | {tc}{tw} | ?from0 {sw} M3 | ?~from0 ?speed {sw} M3 | "
         "?~from0 ?~speed {sw} | G0{pos}",
         0},
        {"114", "L Z{rh} F MAX | TOOL DEF {tn} L0 R0 | {tc} {sw} | L{posy} F MAX M3 | {on}",
         SeqFeedReset},
        {"115, 121", "G0 Z{rh} | {tc} {sw}{tw} | {@RapidXY} | G0{pos} M3 | {on}", 0},
        {"117", "{tc} {sw}{tw} | {@RapidXY} | G0{pos} M3 | {on}", 0},
        {"118", "M05 M09 | G0 Z{rh} | {tc}{tw} | G43 | {sw} M03 | G0{pos} M3 | {on}", 0},
        {"119",
         "G0 Z{rh} M5 | ?coolant M9 | G49 {tc}{tw} | G43 H{tn} Z{rh} | ?coolant {on} | {sw} M3 | "
         "G0{xy} Z{psz} | {=posstart}",
         0},
        {"123", "G0 Z{rh} | {tc}{tw} | {sw} M3 | G43 H{tn} | G0{pos} | {on}", 0},
        {"999", "G0 Z{rh} | G0{pos}", 0},
    };
    return rows;
}

// WriteToolChange uses these rows twice: alone when the tool stays, and after a sequence flagged
// SeqThenPosition. Their flags are not read there. A block that clears a state must follow the
// blocks that test it: in the row of code 12, {=comp0} stands last, since clearing between "?comp"
// and "?~comp" would write the move twice.
const std::vector<TBlockTemplateRow>& NcPositioningBlocks() {
    static const std::vector<TBlockTemplateRow> rows = {
        {"0, 2, 3, 6-8, 10, 11, 13-19, 21, 24, 26-29, 32, 34, 35, 37, 38, 41, 43, 46, 48, 49, "
         "53, 57-67, 74-80, 82-86, 88-92, 94-97, 100, 104, 107, 110-112, 115-124, 999",
         "G0{pos}", 0},
        // These end their programs without a retract of their own: a move that also lifts the
        // tool lifts it first.
        {"23, 50", "?zfirst G0{zword} | ?zfirst G0{sidewords} | ?~zfirst G0{pos}", 0},
        {"1, 25, 30, 33, 36, 42, 45, 51, 52, 72, 87, 98, 113", "G00{pos}", 0},
        {"4", "R{pos}", 0},
        {"5", "?comp G40 | {=comp0} | G0{pos}", 0},
        {"9", "FASTABS{pos}", 0},
        {"106", "{@CoolantOff} | FASTABS{pos}", 0},
        {"12", "?pending {on} | ?comp G0 G40{pos} | ?~comp G0{pos} | {=comp0}", 0},
        {"20, 39, 56, 108, 109", "{=feed0} | G0{pos}", 0},
        {"22, 47, 54", "L{pos} R FMAX M | {=feed0}", 0},
        {"31", "?sci HCI | {=sci0} | MOV{pos}", 0},
        {"40", "G0 Z{rh} | G0{xy} | G0{pos}", 0},
        {"44", "PTP {lb}{pos}{rb}", 0},
        {"55", "?zword G0 Z{rh} | ?zword G0{xy} | {=feed0} | G0{pos}", 0},
        {"68, 69, 73, 93, 105, 114", "L{pos} F MAX | {=feed0}", 0},
        {"70, 71", "L{pos} F5000 | {=feed0}", 0},
        {"81", "?comp G40 | {=comp0} | G00{pos}", 0},
        {"99", "L{pos} FMAX | {=feed0}", 0},
        {"101", "?m14 M15 | {=m14off} | G0{pos}", 0},
        {"102, 103", "G01{pos} F12000", 0},
    };
    return rows;
}

namespace {

// Column 125 holds the extra dialect 999.
using TRowIndex = std::array<int16_t, 126>;

// Turns the code lists into a direct lookup from dialect code to row number, with -1 for a code
// that no row names. Rows are entered from top to bottom, so a code listed twice would get the
// later row.
TRowIndex IndexRows(const std::vector<TBlockTemplateRow>& rows) {
    TRowIndex index;
    index.fill(-1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int32_t code : ParseDialectCodes(rows[r].codes)) {
            const int32_t i = code == 999 ? 125 : code;
            // Codes outside the 126 columns are dropped here, which keeps a wrong list entry from
            // writing past the array.
            if (i >= 0 && i < 126) index[static_cast<size_t>(i)] = static_cast<int16_t>(r);
        }
    return index;
}

// The result points into the vector passed in, so that vector must outlive the pointer and must
// not grow. Callers have to handle nullptr, which stands for a code that no row names.
const TBlockTemplateRow* RowOf(const std::vector<TBlockTemplateRow>& rows, const TRowIndex& index,
                               int32_t code) {
    const int32_t i = code == 999 ? 125 : code;
    // Only 999 may reach column 125. A plain code 125 also gives i = 125, but its limit is 124, so
    // it gets nullptr and not the row of dialect 999.
    if (i < 0 || i > 124 + (code == 999 ? 1 : 0)) return nullptr;
    const int16_t r = index[static_cast<size_t>(i)];
    return r < 0 ? nullptr : &rows[static_cast<size_t>(r)];
}

// One call of a template: the position text, the speed before the change and what was done.
struct TTemplateRun {
    // Held by reference and changed while the template runs, so a condition or word sees what the
    // earlier blocks of the same template did.
    NcWriterState& s;
    // Only a reference: the string must live as long as the run. It is made before the template
    // starts, so state changes in the template do not alter its words.
    const std::string& position;
    // Taken before UpdateTool overwrites the current speed; the "from0" condition could not tell a
    // spindle start from a speed change without it.
    float oldSpeed;
    // Set by {on} and read by WriteToolChange after the run, which then leaves CoolantPending as
    // the template left it.
    bool spindleOnWritten = false;
};

std::string Num(const NcWriterState& s, float v) {
    return FormatNcNumber(s.Code, v);
}

// Uses CurrentTool, so the number depends on whether the tool was already taken over: normally
// WriteToolChange does that before the template runs. Code 123 writes the full 32-bit number; the
// other dialects format the low 16 bits as a signed number, which leaves 0 to 32767 unchanged.
std::string ToolNumber(const NcWriterState& s) {
    if (s.Code == 123) return IntToStr32(s.CurrentTool, 0).str();
    return IntToStr16(static_cast<int16_t>(s.CurrentTool & 0xFFFF), 0).str();
}

// The tolerance itself still counts as near. It is needed because heights are floats that may have
// been rounded on the way, so an exact comparison could miss a tool that already stands at the
// retract height.
bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// The X and Y of the path start rounded in place, as the tool change positions itself there.
std::string PathStartXYWords(NcWriterState& s) {
    // The rounded values are stored back, so a later {=posstart} or {@RapidXY} in the template
    // works with the same start that these words show, and no rounding rest remains between them.
    s.PathStart.X = RoundedToDialectStep(s.Code, s.PathStart.X);
    s.PathStart.Y = RoundedToDialectStep(s.Code, s.PathStart.Y);
    return NcXYWords(s, s.PathStart);
}

// Tool and speed are taken over together. Once this has run, WriteToolChange sees the tool as
// unchanged and writes only positioning blocks until another tool is requested. Templates with
// {=tool} choose the moment themselves: code 87 writes {d+} before it, so that word still carries
// the number of the outgoing tool.
void UpdateTool(NcWriterState& s) {
    s.CurrentTool = s.RequestedTool;
    s.CurrentSpindleSpeed = s.RequestedSpindleSpeed;
}

// The Z word of position words and the others, when the words hold both and the Z word goes
// to a height (not below the surface).
bool SplitLiftWords(NcWriterState& s, const std::string& words, std::string& z, std::string& side) {
    // Expects each word to begin with a blank, so the letter is at index 1. For " X10 Y5 Z2" the
    // words are " X10", " Y5" and " Z2"; z becomes " Z2" and side " X10 Y5". The blanks stay with
    // the words, which lets a template write "G0{zword}" without a separator.
    z.clear(), side.clear();
    size_t i = 0;
    while (i < words.size()) {
        // The search starts one past i because i is the word's own leading blank, which would
        // otherwise be found again and give an empty word without end.
        const size_t next = words.find(' ', i + 1);
        const std::string word = words.substr(i, next == std::string::npos ? next : next - i);
        (word.size() > 1 && word[1] == 'Z' ? z : side) += word;
        if (next == std::string::npos) break;
        i = next;
    }
    // Both strings stay filled when the answer is false, so a caller that ignores the result must
    // have asked the "zfirst" condition first. With only one kind of word there is nothing to put
    // in order, and one block is enough.
    if (z.empty() || side.empty()) return false;
    // The Z word carries the height: minus the depth the words went to.
    return s.CurrentZ() <= 0.0f;
}

// A condition of a block: 1 holds, 0 does not, -1 an unknown name.
int Condition(TTemplateRun& run, std::string_view name) {
    // Evaluated when its block is reached, after the state changes of the blocks before it. A
    // comparison comes back as exactly 1 or 0, which RunTemplate relies on when it compares the
    // result with the negation. Conditions are also evaluated in a check run, so a new one must
    // not change the writer state.
    NcWriterState& s = run.s;
    const TNcOutputSettings& g = s.Group14;
    if (name == "coolant") return g.CoolantOn != 0;
    if (name == "rotary") return s.RotaryActive != 0;
    if (name == "used") return s.RotaryAxisUsed != 0;
    if (name == "cyl") return s.CylinderSurface != 0;
    if (name == "comp") return s.CompensationActive != 0;
    if (name == "down") return s.ToolDownActive != 0;
    if (name == "sci") return s.SciWritten != 0;
    // Holds for the value 1 alone, unlike the conditions around it, which accept any value other
    // than 0.
    if (name == "m14") return s.M14Written == 1;
    if (name == "pending") return s.CoolantPending != 0;
    if (name == "skipword") return s.SkipFirstChangeWord != 0;
    if (name == "skipunload") return s.SkipFirstUnload != 0;
    // In the row of codes 25 and 113 this guards {=tool} as well. For a requested tool of 1001 the
    // change blocks are left out and CurrentTool keeps its old value; just the speed is taken over
    // and the two G00 positioning blocks are run.
    if (name == "t1000") return s.RequestedTool <= 1000;
    if (name == "named") return s.StoredRow().ToolChangeCode == 2;
    if (name == "own4") return s.OwnRow().ToolChangeCode == 4;
    if (name == "pos") return !run.position.empty();
    if (name == "tw") return !NcToolChangeMWord(s).empty();
    // CurrentZ counts depth downwards, so a retract height of 5 is a CurrentZ of -5. The condition
    // holds when the tool is already up there, and the template can leave out a needless retract.
    if (name == "zat01") return Near(s.CurrentZ(), -g.RetractHeight, 0.01f);
    if (name == "zat001") return Near(s.CurrentZ(), -g.RetractHeight, 0.001f);
    if (name == "meas1") return g.ToolMeasuring == 1;
    if (name == "meas2") return g.ToolMeasuring == 2;
    if (name == "measured") return g.ToolMeasuring == 1 || g.ToolMeasuring == 2;
    if (name == "offset1") return g.WorkOffsetChoice == 1;
    if (name == "offset3") return g.WorkOffsetChoice == 3;
    if (name == "part1") return g.PartMode == 1;
    if (name == "zword") return g.RetractByZWord == 1;
    if (name == "op131") return s.Op131Seen != 0;
    if (name == "c106") return s.Code == 106;
    if (name == "c108") return s.Code == 108;
    if (name == "wrap1") return s.RotaryWrapAxis == 1;
    if (name == "wrap2") return s.RotaryWrapAxis == 2;
    // Holds when the spindle stood still and now gets a speed. In the row of code 112, going from
    // 0 to 8000 writes M23 and then the speed with M3; from 8000 to 6000 there is M3 but no M23;
    // from 8000 to 0 the speed word stands without M3.
    if (name == "from0") return run.oldSpeed == 0.0f && run.oldSpeed != s.RequestedSpindleSpeed;
    if (name == "speed") return s.RequestedSpindleSpeed != 0.0f;
    // The split is worked out afresh here and again for {zword} and {sidewords}. The three agree
    // as long as no block between them changes CurrentZ, because the answer depends on the current
    // depth.
    if (name == "zfirst") {
        std::string z, side;
        return SplitLiftWords(s, run.position, z, side);
    }
    // Must stay distinct from 0 and 1: RunTemplate stops at a negative value and hands the name
    // back, which is how CheckBlockTemplate finds a misspelt condition.
    return -1;
}

// The text of a word, or "?" for an unknown name. Emitters and state changes give "".
std::string Word(TTemplateRun& run, std::string_view name) {
    // Called only for blocks that are wanted and never in a check run, because many names here
    // write blocks or change state. A new name must also go into IsKnownTemplateWord, or the check
    // will report it; a name missing here would put a "?" into the NC text.
    NcWriterState& s = run.s;
    const TNcOutputSettings& g = s.Group14;
    // Values
    if (name == "rh") return Num(s, g.RetractHeight);
    if (name == "nrh") return Num(s, -g.RetractHeight);
    // The retract height on top of the whole diameter, for templates that retract along X with
    // diameter values: a height of 5 and a RotaryDiameter of 40 give 45.
    if (name == "rhd") return Num(s, g.RetractHeight + g.RotaryDiameter);
    if (name == "sx") return Num(s, g.StartX);
    if (name == "sy") return Num(s, g.StartY);
    if (name == "px") return Num(s, g.ParkX);
    if (name == "py") return Num(s, g.ParkY);
    if (name == "psx") return Num(s, s.PathStart.X);
    if (name == "psy") return Num(s, s.PathStart.Y);
    // Rounds the stored start depth as {xy} does for X and Y, then changes the sign: PathStart.Z
    // is a depth, while the Z word points up, so a depth of 3 is written as -3.
    if (name == "psz") {
        s.PathStart.Z = RoundedToDialectStep(s.Code, s.PathStart.Z);
        return Num(s, -s.PathStart.Z);
    }
    // The same value without rounding PathStart.Z in the state. In the row of code 9 it follows
    // {=posstart}, so the word and CurrentPos come from the same unrounded depth.
    if (name == "pszraw") return Num(s, -s.PathStart.Z);
    if (name == "pos") return run.position;
    // The result of the split is ignored; the positioning row of codes 23 and 50 uses these two
    // words only in blocks guarded by "?zfirst".
    if (name == "zword" || name == "sidewords") {
        std::string z, side;
        SplitLiftWords(s, run.position, z, side);
        return name == "zword" ? z : side;
    }
    if (name == "posy")
        return s.RotaryActive ? " Y" + Num(s, g.StartY) + run.position : run.position;
    if (name == "xy") return PathStartXYWords(s);
    // Unlike {xy}, this leaves the start unrounded and moves the current X and Y there itself,
    // before the words are made.
    if (name == "xyraw") {
        s.CurrentX() = s.PathStart.X, s.CurrentY() = s.PathStart.Y;
        return NcXWord(s, s.PathStart.X) + NcYWord(s, s.PathStart.Y);
    }
    if (name == "tn") return ToolNumber(s);
    // Pads a single digit: tool 5 becomes "05", while 12 stays "12".
    if (name == "tn2") {
        const std::string n = ToolNumber(s);
        return n.size() == 1 ? "0" + n : n;
    }
    // The number in this prefix is the tool number, not a block count: tool 5 gives "N5 " in front
    // of the tool call. Any BlockNumbering other than 0 leaves it out.
    if (name == "np") return g.BlockNumbering == 0 ? "N" + ToolNumber(s) + " " : "";
    // The blanks are trimmed from a local name, and the cut to 40 characters comes after that, so
    // trailing blanks do not use up the length.
    if (name == "name") {
        Str255 n = s.ToolName;
        TrimTrailingBlanks(n);
        return std::string(n.view().substr(0, 40));
    }
    // Formatted with FormatFloat directly and not through Num, so the dialect's number format does
    // not apply to {dia} and {hdia}. They also keep the sign of the diameter, which {adia} and
    // {hadia} drop.
    if (name == "dia") return FormatFloat(0, 3, g.RotaryDiameter).str();
    if (name == "hdia") return FormatFloat(0, 3, g.RotaryDiameter / 2).str();
    if (name == "adia") return Num(s, std::fabs(g.RotaryDiameter));
    if (name == "hadia") return Num(s, std::fabs(g.RotaryDiameter) / 2);
    // Braces mark words in a template, so a literal brace has to come from a word. Word texts are
    // not scanned again, so "PTP {lb}{pos}{rb}" with the position " X10 Y5" gives "PTP { X10 Y5}".
    if (name == "lb") return "{";
    if (name == "rb") return "}";
    // Words of the dialect
    if (name == "tc") return NcToolCall(s);
    if (name == "tw") return NcToolChangeMWord(s);
    if (name == "sw") return NcSpindleWord(s);
    if (name == "fw") return NcFeedWord(s);
    if (name == "pre") return NcToolPreselect(s);
    if (name == "spos") return NcStartPositionWords(s);
    if (name == "coff") return NcCoolantWord(s, false);
    if (name == "d+") return NcTwoDigitWord(s.CurrentTool);
    // The flag is set before NcSpindleOnWord is called, so whatever that call or a later block
    // does to CoolantPending is not overwritten here.
    if (name == "on") {
        s.CoolantPending = 1;
        run.spindleOnWritten = true;
        return NcSpindleOnWord(s);
    }
    // Block emitters
    if (name == "@RapidXY") return EmitRapidXYBlock(s, s.PathStart), "";
    // These emitters write at once, while the text around them goes out only when the whole block
    // has been read. An emitter sharing a block with text would therefore come before that text,
    // which is why the templates give each one a block of its own.
    if (name == "@LinearFmax") return EmitLinearFmaxBlock(s, s.PathStart), "";
    if (name == "@Dwell") return EmitDwellBlock(s), "";
    if (name == "@G188") return EmitG188Block(s), "";
    if (name == "@SpindleRange") return EmitSpindleRangeBlock(s), "";
    if (name == "@CylinderAxis") return EmitCylinderAxisBlock(s), "";
    if (name == "@PartLoop") return EmitPartLoopBlock(s), "";
    if (name == "@ToolVariables") return EmitToolVariablesBlock(s), "";
    if (name == "@CoolantOff") return EmitCoolantOff(s), "";
    if (name == "@CoolantOn") return EmitCoolantOn(s), "";
    // State changes
    if (name == "=tool") return UpdateTool(s), "";
    // Takes over the speed without the tool. Codes 25 and 113 need this because their {=tool}
    // depends on a condition, whereas the speed is to be updated for any tool number.
    if (name == "=speed") return s.CurrentSpindleSpeed = s.RequestedSpindleSpeed, "";
    if (name == "=comp0") return s.CompensationActive = 0, "";
    if (name == "=comp1") return s.CompensationActive = 1, "";
    if (name == "=down0") return s.ToolDownActive = 0, "";
    if (name == "=sci0") return s.SciWritten = 0, "";
    if (name == "=m14off") return s.M14Written = 0, "";
    if (name == "=skipword0") return s.SkipFirstChangeWord = 0, "";
    if (name == "=skipunload0") return s.SkipFirstUnload = 0, "";
    if (name == "=feed0") return s.CurrentFeed = 0, "";
    if (name == "=feed085") return s.CurrentFeed = 0.85f, "";
    // Where the sequence's own moves leave the tool, so that the rapid to the path start
    // that follows is written whole.
    if (name == "=xy0") return s.CurrentX() = 0, s.CurrentY() = 0, "";
    if (name == "=xystartpos") return s.CurrentX() = g.StartX, s.CurrentY() = g.StartY, "";
    if (name == "=xyparkpos") return s.CurrentX() = g.ParkX, s.CurrentY() = g.ParkY, "";
    if (name == "=xystart") return s.CurrentX() = s.PathStart.X, s.CurrentY() = s.PathStart.Y, "";
    // Takes over X, Y and Z together, for sequences whose own moves have already reached the path
    // start in all three.
    if (name == "=posstart") return s.CurrentPos = s.PathStart, "";
    // Stored with the sign changed because CurrentZ is a depth. This is the value that "zat01" and
    // "zat001" compare with.
    if (name == "=zretract") return s.CurrentZ() = -g.RetractHeight, "";
    return "?";
}

// Runs a template; with check set nothing is written and the first unknown name is returned.
std::string RunTemplate(TTemplateRun& run, std::string_view text, bool check) {
    // Goes through the template once from left to right: cut out a block, settle its conditions,
    // fill in its words, write it. Blocks before an error have then already been written in a real
    // run, and WriteToolChange ignores the returned name, so a template should pass
    // CheckBlockTemplate first.
    size_t start = 0;
    // The comparison includes the end, so an empty template still makes one pass with an empty
    // block.
    while (start <= text.size()) {
        size_t end = text.find(" | ", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view block = text.substr(start, end - start);
        // The separator " | " is three characters long. A bar without blanks on both sides is
        // ordinary text.
        start = end + 3;
        bool wanted = true;
        // Several conditions may follow one another, and the first that fails settles the block.
        // The rest are still read, because they must be cut off the text and their names checked.
        while (!block.empty() && block[0] == '?') {
            const size_t blank = block.find(' ');
            const bool negated = block.size() > 1 && block[1] == '~';
            // For "?~comp G0 Z{rh}" the blank is at index 6 and the name starts at 2, so its
            // length is 6 - 2 = 4, "comp". Without the negation the name starts at 1 and one
            // character less is taken off.
            const std::string_view name = block.substr(
                negated ? 2 : 1,
                (blank == std::string_view::npos ? block.size() : blank) - (negated ? 2 : 1));
            const int value = Condition(run, name);
            if (value < 0) return "?" + std::string(name);
            // A plain condition fails on 0 and a negated one on 1. The flag is never set back to
            // true inside a block, which makes the conditions an "and".
            if (value == (negated ? 1 : 0)) wanted = false;
            // Just one blank is removed with the condition; what remains is the next condition or
            // the block text. A block made of conditions alone becomes empty.
            block = blank == std::string_view::npos ? "" : block.substr(blank + 1);
        }
        std::string out;
        for (size_t i = 0; i < block.size(); ++i) {
            if (block[i] != '{') {
                out += block[i];
                continue;
            }
            const size_t close = block.find('}', i);
            // An opening brace without its partner in the same block is reported as "{". The
            // search is limited to the block, so a separator inside braces leads here too.
            if (close == std::string_view::npos) return "{";
            const std::string_view name = block.substr(i + 1, close - i - 1);
            i = close;
            // Words in blocks whose conditions fail are checked as well, so one check covers the
            // whole template whatever the current settings are.
            if (check) {
                if (!IsKnownTemplateWord(name)) return std::string(name);
                continue;
            }
            // An unwanted block does not call Word at all, so its state changes and emitters do
            // not happen either: "?t1000 {=tool}" leaves the tool alone when the condition fails.
            if (wanted) out += Word(run, name);
        }
        // Words can make a block longer than expected, so its text is cut to 255 characters here.
        // A block of state changes or emitters has an empty text at this point.
        if (!check && wanted) EmitNcBlock(run.s, out.substr(0, 255));
        if (end == text.size()) break;
    }
    return "";
}

} // namespace

// The names that Word understands, kept apart so that a template can be checked without running
// the emitters. Both lists must agree. Condition names do not belong here, as Condition reports
// unknown ones itself.
bool IsKnownTemplateWord(std::string_view name) {
    static const char* const known[] = {"rh",
                                        "nrh",
                                        "rhd",
                                        "sx",
                                        "sy",
                                        "px",
                                        "py",
                                        "psx",
                                        "psy",
                                        "psz",
                                        "pszraw",
                                        "pos",
                                        "zword",
                                        "sidewords",
                                        "posy",
                                        "xy",
                                        "xyraw",
                                        "tn",
                                        "tn2",
                                        "np",
                                        "name",
                                        "dia",
                                        "hdia",
                                        "adia",
                                        "hadia",
                                        "lb",
                                        "rb",
                                        "tc",
                                        "tw",
                                        "sw",
                                        "fw",
                                        "pre",
                                        "spos",
                                        "coff",
                                        "d+",
                                        "on",
                                        "@RapidXY",
                                        "@LinearFmax",
                                        "@Dwell",
                                        "@G188",
                                        "@SpindleRange",
                                        "@CylinderAxis",
                                        "@PartLoop",
                                        "@ToolVariables",
                                        "@CoolantOff",
                                        "@CoolantOn",
                                        "=tool",
                                        "=speed",
                                        "=comp0",
                                        "=comp1",
                                        "=down0",
                                        "=sci0",
                                        "=m14off",
                                        "=skipword0",
                                        "=skipunload0",
                                        "=feed0",
                                        "=feed085",
                                        "=xy0",
                                        "=xystart",
                                        "=xystartpos",
                                        "=xyparkpos",
                                        "=posstart",
                                        "=zretract"};
    // Compares the characters, upper and lower case distinct, and the whole name must match, so
    // "rh" does not accept "rhd".
    for (const char* k : known)
        if (name == k) return true;
    return false;
}

// Returns an empty string for a good template, otherwise the first unknown word, an unknown
// condition with its leading "?", or "{" for a missing closing brace. The cast is needed because a
// run holds the state by plain reference; a check run calls neither Word nor EmitNcBlock, and uses
// the state only to evaluate conditions.
std::string CheckBlockTemplate(const NcWriterState& s, std::string_view text) {
    NcWriterState& state = const_cast<NcWriterState&>(s);
    const std::string none;
    TTemplateRun run{state, none, 0.0f};
    return RunTemplate(run, text, true);
}

// The index is built on the first call and kept, so later lookups cost one array access. It holds
// row numbers and therefore belongs to this table alone; the positioning rows have an index of
// their own.
const TBlockTemplateRow* ToolChangeRowOf(int32_t code) {
    static const TRowIndex index = IndexRows(NcToolChangeSequences());
    return RowOf(NcToolChangeSequences(), index, code);
}

const TBlockTemplateRow* PositioningRowOf(int32_t code) {
    static const TRowIndex index = IndexRows(NcPositioningBlocks());
    return RowOf(NcPositioningBlocks(), index, code);
}

// Takes the position as finished words, each with its leading blank. If the tool stays, only the
// positioning block goes out. Otherwise the order is: take over tool and speed, run the sequence,
// settle coolant, path length and feed, and finally position if the row asks for it.
void WriteToolChange(NcWriterState& s, std::string_view positionWords) {
    s.NumberNextBlock = 1;
    // This copy owns the text that the template runs refer to, so it must be declared before them
    // and live to the end of the call.
    const std::string position(positionWords.substr(0, 255));
    const TBlockTemplateRow* positioning = PositioningRowOf(s.Code);
    if (s.CurrentTool == s.RequestedTool) {
        // Without position words the template would leave a bare "G0", so nothing is written. The
        // same test guards the positioning at the end.
        if (!position.empty() && positioning) {
            TTemplateRun run{s, position, s.CurrentSpindleSpeed};
            RunTemplate(run, positioning->blocks, false);
        }
        return;
    }
    const TBlockTemplateRow* row = ToolChangeRowOf(s.Code);
    // A code without a row leaves CurrentTool as it is, so the next call with the same request
    // arrives here again.
    if (!row) return;
    TTemplateRun run{s, position, s.CurrentSpindleSpeed};
    const std::string_view blocks = row->blocks;
    // Looks only at the text, not at the conditions: one {=tool} or {=speed} anywhere hands the
    // update over to the template, even if its block is then left out. Codes 25 and 113 rely on
    // this for tools above 1000.
    const bool ownUpdate = blocks.find("{=tool}") != std::string_view::npos ||
                           blocks.find("{=speed}") != std::string_view::npos;
    // Comes before the run so that {tn} already gives the new number. SeqToolOnly keeps the old
    // speed as current. With SeqNoStateChange the tool stays different from the requested one, so
    // each further call goes through the sequence again; for code 23 that again means just the
    // positioning block.
    if (row->flags & SeqToolOnly)
        s.CurrentTool = s.RequestedTool;
    else if (!(row->flags & SeqNoStateChange) && !ownUpdate)
        UpdateTool(s);
    RunTemplate(run, blocks, false);
    // Marks the coolant as pending after a sequence that did not write {on}. Three flags keep the
    // old state instead: no state change, tool only, and no pending.
    if (!(row->flags & (SeqNoStateChange | SeqToolOnly | SeqNoPending)) && !run.spindleOnWritten)
        s.CoolantPending = 1;
    // Must come after the line above, since the row of code 73 has no {on} and would otherwise be
    // left marked as pending.
    if (row->flags & SeqPendingCleared) s.CoolantPending = 0;
    // The tool call restarts the cutting length; the rows without one do so here, or a used-up
    // tool life would interrupt the path after every move.
    s.PathLength = 0;
    // Done after the sequence, so a feed that its words or emitters left behind is forgotten too.
    if (row->flags & SeqFeedReset) s.CurrentFeed = 0;
    // A row without a positioning block of its own still brings the tool to the position, so
    // that the next path is not cut from where the tool was changed.
    if ((row->flags & SeqThenPosition) && !position.empty() && positioning) {
        // A separate run that starts from the state the sequence left: the pending flag and the
        // feed are already settled, and oldSpeed is now the current speed. For code 21 this adds
        // "G0{pos}" from the positioning table after the spindle block.
        TTemplateRun then{s, position, s.CurrentSpindleSpeed};
        RunTemplate(then, positioning->blocks, false);
    }
}

} // namespace vumo
