// The DATRON export: tool paths as a macro program (".MCR") for DATRON milling machines: a
// commented header, the tools used, the workpiece, rapid and feed moves in Z measured from the
// material surface, circles, tool changes with feed and spindle speed, and a park move.
#pragma once

#include "state/VecRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace vumo {

// A number as the macro program writes it: four decimals at most, no trailing zeros, no point
// without decimals.
std::string DatronNumber(double value);

// Writes the macro file from the source vector file. Start and end are the moves before the
// first and after the last path (none: no start move, and "Park" at the end); an end record
// whose X and Y are not above -9999 only lifts. With toolNumbers off every tool change calls
// tool 0. The start and end heights come from the settings (parameter group 2). False when the
// file could not be written whole or the user cancelled with Esc.
bool WriteDatron(std::string_view source, std::string_view macro,
                 const std::optional<TVectorRecord>& start, bool toolNumbers,
                 const std::optional<TVectorRecord>& end);

// Command 3117: the file name (folder of parameter group 11), the settings dialog, the export.
void ExportDatronCommand(std::string_view source);

} // namespace vumo
