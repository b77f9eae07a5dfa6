// Packed relief files (".HRP"): a tagged header, then the rows, each a repeat of the previous
// row, raw heights, or runs of byte deltas and repeated values.
#pragma once

#include <string_view>

namespace vumo {

// Writes the int16 relief file (128-byte header, rows top row first) of the packed file. A packed
// file of 1 byte or less writes nothing. A header marked as of unknown range (kind 255) gets its
// lowest and highest heights from the rows. A packed row that ends early shows "Fehler!" and ends
// the unpacking; values beyond a row's width are dropped.
void UnpackHrpFile(std::string_view packedFile, std::string_view reliefFile);

} // namespace vumo
