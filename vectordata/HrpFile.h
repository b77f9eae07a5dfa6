// Packed relief files (".HRP"): a tagged header, then the rows, each a repeat of the previous
// row, raw heights, or runs of byte deltas and repeated values.
#pragma once

#include "state/Progress.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

struct TReliefHeader;

enum class THrpError : uint8_t {
    None,
    CannotOpen,   // the source cannot be opened
    NoRelief,     // a relief file shorter than its header, or a packed file of 1 byte or less
    CannotCreate, // the target cannot be created
    Truncated,    // a packed file that ends within a row or before its last row ("Fehler!")
    Cancelled,    // the user stopped it; the target holds the rows finished so far
    WriteFailed,  // the target could not be written whole (a full disk); it stays as it was
    TooLarge,     // the header declares more than one relief can hold; nothing is written
    NoDiskSpace,  // the declared relief does not fit the free disk; nothing is written
    Stopped,      // the row reader had all it needed
    // Found by the check of a file before it is loaded:
    Empty,     // a header without rows or columns
    ShortFile, // an unpacked relief file that holds fewer rows than its header declares
    NoHeights, // a relief file of float heights none of which is a number
};

// Writes the packed file of the int16 relief file (128-byte header, rows top row first). Only the
// complete rows of the relief file are packed; a relief file without a whole header gives no
// packed file. A header whose highest height lies below its lowest is packed as of unknown range
// (kind 255). The packed file is one the user keeps: it is written whole or not at all, a file of
// that name staying as it was after a failed write (WriteFailed) or a cancel.
THrpError PackHrpFile(std::string_view reliefFile, std::string_view packedFile,
                      TProgress& progress);

// Writes the int16 relief file of the packed file. A packed file of 1 byte or less writes nothing.
// A header marked as of unknown range (kind 255) gets its lowest and highest heights from the
// rows. Values beyond a row's width and rows beyond the header's count are dropped. Whatever ends
// the rows early, the header written counts only the rows that were written whole.
THrpError UnpackHrpFile(std::string_view packedFile, std::string_view reliefFile,
                        TProgress& progress);
THrpError UnpackHrpFile(std::string_view packedFile, std::string_view reliefFile);

// The tagged header of a packed file, repaired as the unpacker repairs it; false when the file
// cannot be opened or holds 1 byte or less.
bool ReadHrpFileHeader(std::string_view packedFile, TReliefHeader& header);

// Decodes a packed file's rows one at a time without keeping them: Header gets the repaired header
// first (a result other than None ends there with that result), then Row gets each whole row in
// file order (false ends the decoding with Stopped). A header of more than 32768 columns gives
// TooLarge before Header is called.
struct THrpRowSink {
    std::function<THrpError(TReliefHeader& header)> Header;
    std::function<bool(int32_t row, const int16_t* heights)> Row;
};
THrpError DecodeHrpRows(std::string_view packedFile, const THrpRowSink& sink, TProgress& progress);

} // namespace vumo
