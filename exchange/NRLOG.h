// Nill & Ritz laser files (".LOG"): a header in braces (scale, size, offset, origin), then
// keyword lines that draw points, lines, arcs and curves and set tool values, grouped into
// objects. The import reads one into the active layer with a tool block for every tool change
// (command 3029); the export writes a path file (command 3129).
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TLogRead {
    std::vector<TVectorRecord> Records;
    // The lines of keywords the reader does not know, as the status line shows them.
    std::vector<std::string> Unknown;
};

// Reads the text of a LOG file; tool is the tool that tool changes start from (its colour and
// name set by the caller).
TLogRead ReadLogText(std::string_view text, const TToolRecord& tool);
// The file of the records: header (with the extents in the SIZE line) and body.
std::string LogTextOfRecords(const std::vector<TVectorRecord>& records,
                             const TExtentsPair& extents);

// Reads a LOG file into the target (the active layer's file).
void ReadLogFile(std::string_view logFile, std::string_view target);
// Writes the path file as a LOG file; false when a write came up short.
bool WriteLogFile(std::string_view pathFile, std::string_view logFile);
void ImportLogFile(std::string_view target);   // 3029
void ExportLogFile(std::string_view pathFile); // 3129

} // namespace vumo
