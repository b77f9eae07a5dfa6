// Scanner point files (".DAT"): a key=value header ended by "**", then one measured distance per
// line, scan line after scan line, each a whole number of 1/32767 of the file's full measuring
// range. Read into an int16 relief of distances and written from one.
#pragma once

#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// The codes the import reports.
enum class TScannerError : int16_t {
    None = 0,
    DataShort = 1,    // the file ended before rows x columns values were read
    Missing = 2,      // the file is missing or shorter than 2 bytes
    BadHeader = 3,    // a header value out of range, or rows, columns or full range missing
    CannotCreate = 4, // the relief file cannot be written
    NoRange = 5,      // export: the relief's highest point is not above 0, so no scale
    Cancelled = 6,
    CannotOpen = 1001,
};

// The text of a scanner point file into a relief of distances (row 0 the first scan line): steps
// of ChooseZStep of the full range, the value v read as v x range / 32767 mm, values limited to
// 0 .. 32767. On an error the grid holds what was read so far.
TScannerError ParseScannerPointText(std::string_view text, TReliefGrid& grid, TProgress& progress);
// The file into the relief file; the relief file is written only when the whole file was read.
TScannerError ReadScannerPointFile(std::string_view scannerFile, std::string_view reliefFile,
                                   TProgress& progress);

// Date "DD.MM.YYYY" and time "HH:MM:SS" of the export.
struct TScannerStamp {
    std::string Date, Time;
};
// The full range in whole µm of a relief of distances: its highest step in mm, rounded up.
int32_t ScannerFullRangeMicrons(const TReliefHeader& header);
// Writes the relief of distances (steps from 0 up) as a scanner point file. An empty point is
// written as the farthest distance, so that it never comes back as the highest point. The file is
// written whole or not at all: after a cancel or a failure a file of that name stays as it was.
TScannerError WriteScannerPointFile(const TReliefGrid& distances, std::string_view fileName,
                                    const TScannerStamp& stamp, TProgress& progress);

} // namespace vumo
