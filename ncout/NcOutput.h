// Naming of NC output: the default extension of each controller, the check and storing of a
// chosen output name, and the output with the stored controller and file name.
#pragma once

#include "platform/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The default extension with its point, or empty (codes outside 0-124 included).
ShortString<4> DefaultNcExtension(int32_t code);
// Whether a chosen output path may be used for the controller; a refused or doubtful name is
// explained in an information box.
bool CheckNcOutputName(int32_t code, std::string_view path);
// Keeps an accepted output path: its folder as the export folder (group 11) and the path as
// the stored output file name (group 14).
void StoreNcOutputName(std::string_view path);
// "DIN/ISO auto": writes with the stored controller and output file name and asks nothing.
void OutputNcAuto(std::string_view inputFile);

} // namespace vumo
