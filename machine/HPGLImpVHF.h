// The import of HP-GL files in the dialect of the vhf CNC 950 machine software (command 3030):
// positioning and cutting moves with Z, tool blocks made from the tool numbers, and the tool
// data read back from the tool description lines that the vhf output writes. Coordinates are
// micrometres in the file and millimetres in the records, taken as they stand (the vhf output
// negates Y, so its streams come back mirrored in Y).
#pragma once

#include "state/VecRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// What one conversion produced for its two targets. The items "GA,,,18000" and "GA,,,0" send
// what follows to the second and to the first target; the second one receives the records
// first. With one target for both, everything goes to the first, in order.
struct TVhfImport {
    std::vector<TVectorRecord> First, Second;
};
void ReadVhfHpglText(std::string_view bytes, bool oneTarget, TVhfImport& out);

// Reads the input file into the two targets (the first is made empty, the second rewritten);
// false when the input cannot be read or a target not written.
bool ConvertVhfHpgl(std::string_view input, std::string_view first, std::string_view second);
// Asks for the file (folder of parameter group 50), converts it and shows the drawing.
void ImportVhfHpgl(std::string_view first, std::string_view second);

} // namespace vumo
