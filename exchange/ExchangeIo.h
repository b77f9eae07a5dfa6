// What the exchange readers and writers share: the record loop of the exports over a vector file
// (blocks, progress bar, Esc) and the way an import brings its records into the layer files. Their
// output and input files are created and read through vectordata/DrawingIo.h.
#pragma once

#include "platform/H3SYS_files.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/DrawingIo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Hands every record of a vector file to take, in blocks of 5000 records, with the progress bar;
// after each block, stop ends the loop (a failed write) and Esc asks whether to cancel. True when
// the user cancelled.
bool StreamVectorFile(std::string_view file, const std::function<void(const TVectorRecord&)>& take,
                      const std::function<bool()>& stop);
// The view follows an export as it is written: lines are drawn (a line back to its move marked as
// a point), moves move the pen.
void DrawExportedRecord(const TVectorRecord& r);

// The longest line a text import reads: a short string.
constexpr size_t kMaxLine = 255;
// A character of a number in the text of an import: a digit, a sign or the decimal point.
inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A name record: a short string of 11 characters, the first ten of chars (blank-padded) and a
// character of code 0.
TVectorRecord NameRecord(uint8_t op, std::string_view chars);

// Puts the records of an import into the layer files: the records before the first layer marker
// go to the target file, a marker (128, n) sends what follows to layer n (kept within the
// drawing's layers). Every record is drawn in its layer's colour. False when a write came up
// short (message 8 was shown).
bool AppendImportedRecords(std::string_view target, const std::vector<TVectorRecord>& records);
// The arc pre-pass of the text exports: with an arc tolerance in the general settings the path
// file is rebuilt with arc records into "VekAR2.TMP" (closed runs of arc pieces made full
// circles when asked), which is then exported instead; otherwise the path file itself.
Str255 PathFileWithArcs(std::string_view pathFile, bool fullCircles);

// The end of every import: the layer counts refreshed and the view zoomed to the drawing.
void FinishImport();

} // namespace vumo
