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

// The holes read, with a layer marker (128, k) at each change of tool; the records before the
// first marker belong to the target file.
struct TDrillImport {
    std::vector<TVectorRecord> Records;
    int32_t Holes = 0;
};

// Excellon: METRIC and INCH (also M71 and M72) with their zero suppression (LZ: leading zeros
// kept, TZ: trailing zeros kept) and number format (for example 000.000), and coordinates with
// a decimal point.
void ReadExcellonText(std::string_view text, int16_t highestLayer, TDrillImport& out);
// Gerber NC drill: coordinates of three whole millimetre digits and up to four of their fraction,
// with their signs. Starts on layer 0.
void ReadGerberDrillText(std::string_view text, int16_t highestLayer, TDrillImport& out);

// The lines of a drill file: at most 255 characters each, leading blanks removed, empty lines
// left out.
void ForEachDrillLine(std::string_view text, const std::function<void(std::string_view)>& f);

// Command 3023: asks for the ".NCD" file (folder of parameter group 50) and imports it.
void ImportExcellon(std::string_view target);
// Command 3009: the same for a Gerber NC drill file, into the layer files.
void ImportGerberDrill();
void ImportDrillFile(std::string_view file, std::string_view target, bool gerber);

} // namespace vumo
