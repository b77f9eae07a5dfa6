// 3D lines and point lists on their way into a relief: the box a line file spans, the grid pitch
// its points suggest (a histogram of the steps between them), the clean-up of the pitches, the
// gap width of row-wise point lists and the reading rules of the point list formats. Pure: files
// and records in, values and a named error out.
#pragma once

#include "relief/exchange/PointTextFile.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The box of a line file: X and Y over moves, lines and points (ops 10, 11, 12, 27), Z over the 3D
// line records (op 12); a tool record (op 156) raises the Z maximum by its Y field. Z starts at
// +9999 (minimum) and -9999 (maximum), X and Y at the first counted record.
TExtentsPair LineRecordsExtents(const std::vector<TVectorRecord>& records);
// The same for a file; false when it cannot be read.
bool LineFileExtents(std::string_view lineFile, TExtentsPair& extents);

// The grid pitches the steps between consecutive points suggest: the most frequent X step and Y
// step (within 0.001 mm, at most 100 distinct values each, 0 never counted). 0 when no step.
struct TPointSpacing {
    float PitchX = 0, PitchY = 0;
};
TPointSpacing DetectPointSpacingOfRecords(const std::vector<TVectorRecord>& records);
// The same for a line file; a file that cannot be read gives 0 and 0.
void DetectPointSpacing(std::string_view lineFile, float& pitchX, float& pitchY);

// A pitch below 0.0005 mm becomes 0.0005; two pitches less than 10 % apart both take the smaller.
void CleanUpImportPitches(float& pitchX, float& pitchY);

// The gap width (grid points) of a row-wise point list: 2 x (extent div spacing) + 1, with a
// spacing below 1 taken as 1, so that no spacing divides by zero.
int32_t RowPointGap(int32_t extentPixels, int32_t spacing);

// The point list formats read into 3D lines.
enum class TPointListFormat : uint8_t {
    Ascii,         // the path-break rule chosen by the user
    Acsys,         // a new path whenever Y increases
    Mach3,         // one path
    KuhlmannAscii, // one path, Z inverted
    GaussKrueger,  // row-wise: the chosen axis, all coordinates scaled by the tolerance
};
// The reading rules of a format. rule: the user's path-break rule (Ascii) or axis 1 or 2
// (GaussKrueger); factor: the scale of GaussKrueger.
TPointTextRules PointListRules(TPointListFormat format, int rule = 1, float factor = 1);

} // namespace vumo
