// Kuhlmann SOR programs (".SOR"): the program text of Kuhlmann engraving machines. The export
// writes a path file as such a program, in a 2D form (moves, lines, arcs, points) or a 3D form
// ("D3A" lines with the depth, tool changes); the import runs a program through the shape-macro
// interpreter and appends what it draws to the layers (import 3022, export 3118).
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Three decimals, trailing zeros and then a trailing point dropped: 1.5, 2, -0.125.
std::string FormatSorNumber(double value);
// The same; "360" is written "0".
std::string FormatSorAngle(double degrees);

struct TSorOptions {
    bool ReRa = true;    // "RE" and "RA" around the program
    int16_t ZFactor = 1; // -1 .. 1; multiplies the depths; 0: no 3D form, no tool changes
    bool ThreeD = false; // the path file holds depths or tools
};

// The lines of a program of the records, CR LF after each.
std::string SorTextOfRecords(const std::vector<TVectorRecord>& records, const TSorOptions& options);

// True when a line (op 10 or 12) lies above Z 0 at other than exactly 1, or the file holds tool
// records.
bool PathFileHas3DData(std::string_view pathFile);
// Writes the program; false when it failed (a short write or Esc).
bool WriteSorProgram(std::string_view pathFile, std::string_view sorFile, TSorOptions options);
// Command 3118: asks for the file and the options, then writes.
void ExportSorProgram(std::string_view pathFile);

// Appends the lines and moves of the interpreter's output to the layers: what comes before the
// first layer change to the target, then to the layer named (wrapped at the layer count, so that
// the top layer is reachable). False when a write came up short.
bool AppendMacroOutputToLayers(std::string_view vectorFile, std::string_view target);
// Runs a SOR program into the layers and reports what went wrong.
void RunSorImport(std::string_view sorFile, std::string_view target);
// Command 3022.
void ImportSorProgram(std::string_view target);

} // namespace vumo
