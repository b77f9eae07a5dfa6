// The ASCII vector format: the program's own plain-text form of a vector file, one record a line,
// a two-letter keyword for the record's kind followed by its three values ("PE 12.5 3 0").
// The writer and reader work on records and text in memory; the commands bring the files in
// and out (export 3105, import 3016).
#pragma once

#include "state/VecRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// A value as the format writes it: three decimals, trailing zeros and then the point dropped
// in the format's own way (12.5, 3, -0.25, 100000.).
std::string FormatAsciiVectorNumber(float value);

// Writes records as lines (CR LF after each). The op-152 record of a tool name only keeps its
// part; the op-153 record writes the name line.
class TAsciiVectorWriter {
  public:
    // The line of one record; empty when the kind is not written.
    std::string Line(const TVectorRecord& r);

  private:
    std::string namePart_;
};
std::string AsciiVectorTextOfRecords(const std::vector<TVectorRecord>& records);

struct TAsciiVectorRead {
    std::vector<TVectorRecord> Records;
    bool BadNumber = false; // an unreadable number stopped the reading after its line
};
// Reads the text of a file; unknown keywords and short lines are passed over.
TAsciiVectorRead ReadAsciiVectorText(std::string_view text);

// Writes the vector file as an ASCII vector file; false when a write came up short (message 8
// was shown).
bool WriteAsciiVectorFile(std::string_view source, std::string_view target);
// Reads an ASCII vector file and appends its drawing records (curves as lines, without header
// and tool records) to the target vector file.
void ImportAsciiVectorFile(std::string_view source, std::string_view target);

// Command 3105: asks for the ".TXT" file (folder of parameter group 11) and writes it; a source
// of fewer than 2 records writes nothing.
void ExportAsciiVectors(std::string_view source);
// Command 3016: asks for the ".TXT" file (folder of parameter group 50) and imports it.
void ImportAsciiVectors(std::string_view target);

} // namespace vumo
