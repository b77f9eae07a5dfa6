// The drill file imports: Excellon and Gerber NC drill files list the holes of a printed circuit
// board tool by tool. Every hole becomes a point mark (a move and a line to the same point), and
// the holes of each tool go to their own layer (tool n to layer n - 1).
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// What a file given to a drill import holds. Board programs write their Gerber artwork (copper,
// masks, drill drawings) beside the drill file and under similar names; read as drill files,
// their drawing commands would become holes scattered far over the board.
enum class TDrillFileKind : uint8_t {
    Drill,
    GerberRs274X, // artwork with parameter blocks such as %FSLAX24Y24*% and %ADD10C,0.5*%
    GerberRs274D, // artwork of bare data blocks ended by "*" with draw and flash codes (D01*)
};
TDrillFileKind DrillFileKindOf(std::string_view text);

// The slots of an Excellon file are not holes: only their number and the lines where the first
// ones begin are kept, so that the user learns what was left out.
constexpr size_t kSlotLinesKept = 8;

// The holes read, with a layer marker (128, k) at each change of tool; the records before the
// first marker belong to the target file. A file that is no drill file gives no records.
struct TDrillImport {
    std::vector<TVectorRecord> Records;
    int32_t Holes = 0;
    TDrillFileKind Kind = TDrillFileKind::Drill;
    int32_t Slots = 0;
    std::vector<int32_t> SlotLines; // the first kSlotLinesKept, numbered from 1
};

// Excellon: METRIC and INCH (also M71 and M72; without either the format's default, inch) with
// their zero suppression (LZ: leading zeros kept, TZ: trailing zeros kept) and number format
// (for example 000.000), and coordinates with a decimal point. Slots, routed (G00 to a start,
// M15 down, G01 .. moves, M16 or M17 up, until G05 returns to drilling) or drilled with G85,
// make no holes and are counted.
void ReadExcellonText(std::string_view text, int16_t highestLayer, TDrillImport& out);
// Whether a drill file is written in Excellon: it states its units (METRIC, INCH, M71, M72) or
// its tools' sizes (T1C0.8), or gives a coordinate with a decimal point or a Y alone, none of
// which the Gerber NC drill format has. Read in that format, such a file's holes would land far
// from where they belong.
bool IsExcellonText(std::string_view text);

// Gerber NC drill: coordinates of three whole millimetre digits and up to four of their fraction,
// with their signs. Starts on layer 0. An Excellon file is read by the Excellon reader, also from
// layer 0.
void ReadGerberDrillText(std::string_view text, int16_t highestLayer, TDrillImport& out);

// The lines of a drill file with their numbers in the file (from 1; CR LF, LF and CR each end a
// line): at most 255 characters each, leading blanks removed, empty lines left out.
void ForEachDrillLine(std::string_view text,
                      const std::function<void(std::string_view, int32_t)>& f);

// Command 3023: asks for the ".NCD" file (folder of parameter group 50) and imports it.
void ImportExcellon(std::string_view target);
// Command 3009: the same for a Gerber NC drill file, into the layer files.
void ImportGerberDrill();
void ImportDrillFile(std::string_view file, std::string_view target, bool gerber);

} // namespace vumo
