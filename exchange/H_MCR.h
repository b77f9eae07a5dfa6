// Generic CADD macro files (".MCR"): text lines of two-letter commands with comma-separated
// parameters closed by ";", which the Generic CADD drawing program replays. The export writes
// the lines of a vector file as "LI" pairs (with "YC" for the layer markers); the import reads
// lines, points, circles and three-point arcs back. Writer and reader work on records and text
// in memory; the commands bring the files in and out (import 3017, export 3124).
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// A coordinate as the macro writes it: three decimals, trailing zeros and then a trailing point
// dropped (10.5, 10, 0.125).
std::string FormatMcrNumber(float value);

// Writes the records between the header and the closing lines.
class TMcrWriter {
  public:
    static const char* const kHeader[6];
    static const char* const kTrailer[6];
    // The lines of one record (none, one "YC" line or an "LI" pair).
    std::vector<std::string> Lines(const TVectorRecord& r);

  private:
    float lastX_ = 0, lastY_ = 0;
    int layer_ = 0;
};
// The whole macro of records in memory, header and closing lines included.
std::string McrTextOfRecords(const std::vector<TVectorRecord>& records);

// Reads the text of a macro into moves and lines; arcs and circles are flattened with the arc
// resolution (steps per radian). The first element always starts with a move.
std::vector<TVectorRecord> ReadMcrText(std::string_view text, int16_t arcResolution);

// Writes the vector file as a macro; false when a write came up short (message 8 was shown).
bool WriteMcr(std::string_view mcrFile, std::string_view source);
// Reads a macro and appends what it holds to the target vector file.
void ImportMcr(std::string_view mcrFile, std::string_view target);

// Command 3017: asks for the ".MCR" file (folder of parameter group 50) and imports it.
void ImportMcrCommand(std::string_view target);
// Command 3124: a source of at least 2 records; asks for the ".MCR" file (folder of parameter
// group 11) and writes it.
void ExportMcrCommand(std::string_view source);

} // namespace vumo
