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
    NoRange = 5,      // export: every point of the relief is empty, so no scale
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
// The distances of a relief as the file holds them: from its nearest point (Lowest, in steps; empty
// points left out) over its full range in whole µm, rounded up (0 when every point is empty).
struct TScannerDistanceRange {
    int32_t Lowest = 0, Highest = 0;
    int32_t Microns = 0;
};
TScannerDistanceRange ScannerDistanceRange(const TReliefGrid& distances);
// Writes the relief of distances as a scanner point file, its nearest point at distance 0 (the
// file has no negative distances and no offset, so the level of the heights is not kept). An
// empty point is written as the farthest point, so that it comes back at the lowest height, never
// as the highest point. The file is written whole or not at all: after a cancel or a failure a
// file of that name stays as it was.
TScannerError WriteScannerPointFile(const TReliefGrid& distances, std::string_view fileName,
                                    const TScannerStamp& stamp, TProgress& progress);

} // namespace vumo
