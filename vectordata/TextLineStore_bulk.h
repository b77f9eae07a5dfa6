// The text-line store read and written as a whole: for the operations that change many lines
// at once (a block reflowed, lines joined or removed), one pass over the file each way.
#pragma once

#include "state/TextRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// Every counted line in one pass over the file (parameter parts repaired, frames cleared).
std::vector<TTextLine> ReadAllTextLines();
// Lines first..last (1-based, also their places in the store) written in one pass, each forced
// into range, with an empty frame; the count is not changed.
void WriteTextLineRange(std::vector<TTextLine>& lines, int32_t first, int32_t last);
// The store holds exactly the lines given from index `from` on (those before stay): they are
// written, the count becomes their number and the file ends behind them.
void WriteTextLinesFrom(std::vector<TTextLine>& lines, int32_t from);

} // namespace vumo
