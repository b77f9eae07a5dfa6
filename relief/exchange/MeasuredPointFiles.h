// Measured point files that become reliefs: the measuring file of WinPC-NC (".MES"), the IBL and
// MF files of Kuhlmann machines, and the support points of a DXF drawing. Each reader turns its
// points into 3D lines: a path opens with a move {11, X, Y, 0} and a line {12, X, Y, Z} at its
// first point and goes on with lines {12, X, Y, Z}.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

enum class TMeasureFileError : int16_t {
    None = 0,
    Cancelled = 1,
    TooShort = 2, // at most 1 byte
    NoHeader = 3, // a measuring file whose first line is empty
    CannotOpen = 1001,
    WriteFailed = 1011,
};

struct TMeasureFileResult {
    TMeasureFileError Error = TMeasureFileError::None;
    int32_t Records = 0; // 0 after an error: nothing read is to be used then
    // The header of a measuring file: the grid steps of the measurement and the height that its
    // Z values are measured down from, in mm.
    float StepX = 0, StepY = 0, ZReference = 0;
};

// The line files are written through a buffer of this many records.
constexpr size_t kLineRecordBuffer = 5000;

// The number at the front of a text, after whatever precedes it: a run of "+-" and digits (and
// "." for a decimal). When no run starts before the last character, the last character is where
// it starts. The text loses the number and the one character behind it (the separator). A
// number that does not convert, or no number, is 0.
int32_t TakeMesInteger(std::string_view& text);
double TakeDecimal(std::string_view& text);

// The readers on text in memory; the records are those of the whole text, or none after an
// error or a cancel.
TMeasureFileResult ParseWinPcNcMes(std::string_view text, std::vector<TVectorRecord>& records,
                                   TProgress& progress);
TMeasureFileResult ParseKuhlmannIbl(std::string_view text, std::vector<TVectorRecord>& records,
                                    TProgress& progress);
TMeasureFileResult ParseKuhlmannMf(std::string_view text, std::vector<TVectorRecord>& records,
                                   TProgress& progress);

// The readers of files: the line file (13-byte records) is created in every case and holds the
// records only when the whole file was read.
TMeasureFileResult ReadWinPcNcMesFile(std::string_view mesFile, std::string_view lineFile,
                                      TProgress& progress);
TMeasureFileResult ReadKuhlmannIblFile(std::string_view file, std::string_view lineFile,
                                       TProgress& progress);
TMeasureFileResult ReadKuhlmannMfFile(std::string_view file, std::string_view lineFile,
                                      TProgress& progress);

// Writes records as a new line file, a buffer of kLineRecordBuffer records at a time; false when
// the file could not be written whole.
bool WriteLineRecordFile(std::string_view lineFile, const std::vector<TVectorRecord>& records);

// The support points of a DXF read (the first line point after each move) joined into
// polylines: neighbours closer than 2 x the grid diagonal are joined, a point with no neighbour
// that close is dropped. Depths come positive in the DXF and leave negated.
std::vector<TVectorRecord> ChainDxfSupportPoints(const std::vector<TVectorRecord>& source,
                                                 float pitchX, float pitchY);

} // namespace vumo
