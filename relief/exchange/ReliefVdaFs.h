// The relief written as a VDA-FS 2.0 surface file: bicubic Bezier patches fitted to the height
// field within a tolerance and subdivided where they do not fit, each written as a SURF entity in
// power form on 80-column cards. Every patch written is the one checked, at every grid point it
// covers, its boundary rows and columns included; blocks without extent and blocks that touch
// empty points are not written.
#pragma once

#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vumo {

// The sender of the long header; an empty company selects the short header.
struct TVdaSender {
    std::string Company;
    std::array<std::string, 4> Address;
    std::string System, DateTime;
};

enum class TVdaError : uint8_t { None, NoRelief, CannotCreate, WriteFailed, Cancelled };

// One card: the text (cut to 71 characters) padded with blanks, a blank, the card number as 7
// digits and "0", CR LF.
std::string VdaCard(std::string_view text, int32_t number);
// A number in the 16 characters of the format: " 1.5000000E+0000".
std::string VdaNumber(double value);

// Writes the grid (int16 heights, top row first). The divisor is 6 for every caller; patches
// receives the running count of patches after every block. The file is written whole or not at
// all: after a cancel or a failure a file of that name stays as it was.
TVdaError WriteReliefVdaFs(const TReliefGrid& grid, std::string_view outputFile, int32_t divisor,
                           TProgress& progress, const TVdaSender& sender, float tolerance,
                           const std::function<void(int32_t patches)>& patches = {});

} // namespace vumo
