// Point text files: one measured or milled point per line (X, Y and Z as the first three numbers,
// anything between them skipped), read into 3D lines (a move, then line records) that the relief
// import rasterises. A path-break rule decides where one polyline ends, so that the rows of a
// scanned surface are not joined across it; control lines ("M..", "NEWROW") break paths too.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

enum class TPointTextError : int16_t {
    None = 0,
    Cancelled = 1,
    TooShort = 2, // fewer than 2 bytes: no output is created
    BadLine = 3,  // a point line with fewer than three numbers: the import stops there
    CannotOpen = 1001,
    WriteFailed = 1011,
};

struct TPointTextRules {
    // 1 every point joined; 2 a break whenever X decreases, 3 whenever X increases, 4 whenever Y
    // decreases, 5 whenever Y increases. Row-wise: 1 a break when Y changes, 2 when X changes.
    int Rule = 1;
    bool RowWise = false;
    float FactorX = 1, FactorY = 1, FactorZ = 1;
};

struct TPointTextResult {
    TPointTextError Error = TPointTextError::None;
    int32_t Records = 0; // 0 after an error, so that the caller does not use them
    int32_t Paths = 0;   // the moves written
};

// The text into records: for the first point and after every break a move {11, X, Y, 0} and a
// line {12, X, Y, Z}, otherwise a line. A point that moved by no more than 0.001 in X and Y is
// dropped. Numbers are runs of "+-.0123456789Ee" ("1e3" is 1000); lines of blanks are skipped.
TPointTextResult ParsePointText(std::string_view text, const TPointTextRules& rules,
                                std::vector<TVectorRecord>& records, TProgress& progress);

// The file into a new vector file of 13-byte records; the records read before an error stay in
// it, but the count is 0.
TPointTextResult ImportPointTextFile(std::string_view textFile, std::string_view vectorFile,
                                     const TPointTextRules& rules, TProgress& progress);

} // namespace vumo
