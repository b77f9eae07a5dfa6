// The shaded display lit only where the view looks. Its grey ramp runs up to the largest shade of
// the whole relief, so that largest shade is found first in one quick pass over the heights, read
// a few rows at a time: a point's shade grows with the cosine of the angle between its normal and
// the way to the light, the pass takes that cosine in single precision for every point, and only
// the points whose cosine lies within the pass's rounding bound of the greatest met so far are lit
// exactly. The points the view shows are lit in the same pass; any other point is lit once, when
// a pixel first shows it, and kept. The picture is that of the whole relief lit point by point
// (ShadeReliefGrid) and drawn (MakeShadedGridLines).
#pragma once

#include "relief/core/ReliefDisplay.h"

#include "platform/host/LargeArray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vumo {

// The shades of a block: one large page, whatever the relief's width.
constexpr size_t kShadeBlockPoints = host::kLargePage / sizeof(int16_t);

// Reads `count` whole rows from file row `first` (0 the top row) into out; false when they cannot
// be read. Asked from several threads at once.
using TReliefRowsFetch = std::function<bool(int32_t first, int32_t count, int16_t* out)>;

struct TLitRelief {
    TReliefHeader Header{}; // its rows those the relief's storage holds whole
    TVectorRecord Light{};
    bool KeepZero = false;
    // Rows lit from the top: rows - 1 after a full pass, fewer after a cancel. The row at this
    // index repeats the one above it and the rows below it are shade 0, as after ShadeReliefGrid.
    int32_t LitRows = 0;
    int16_t Largest = 0; // the largest shade of the lit rows
    // The heights are not kept: they are read from the relief's storage a few rows at a time, and
    // again where a later view shows a point not lit yet. A read that failed leaves this set.
    bool Unreadable = false;
    // The shade of each point a pixel has shown, kUnlit where none has yet, kept only for the
    // rows shown: a row gets its place (all kUnlit) when a line first shows it, the next free
    // row of the blocks. A view shows at most a row per line, so a large relief needs a part of
    // rows x columns, and the rows never shown take no memory. The blocks are kept for the next
    // relief.
    std::vector<int32_t> ShadeRowAt; // per row: its place among the blocks' rows, -1 none yet
    // Blocks of large pages, left unfilled: a row is filled when a line first shows it.
    std::vector<TLargeBlock<int16_t>> ShadeBlocks;
    int32_t ShadeRowsUsed = 0;
    // The rows the pass holds at once, a few for each of its threads; kept for the next relief.
    TLargeArray<int16_t> ReadRoom;
};
constexpr int16_t kUnlit = INT16_MIN;

// Readies the lighting of the relief whose header is lit.Header and whose heights `read` gives:
// the largest shade, found in one pass over the rows a few at a time, and, where a view is given,
// the points it shows lit in the same pass. The result is ShadeReliefGrid's for the same heights:
// too large, one row or one column (not shaded), cancelled (asked after each few rows; the rows
// passed from the top stay lit) or shaded; Unreadable when a read failed (nothing to draw). The
// rows are split over `threads` (0: the machine's cores).
TShadeResult BeginLitRelief(TLitRelief& lit, const TReliefRowsFetch& read,
                            const TVectorRecord& light, bool keepZero, const TReliefCancel& cancel,
                            int threads = 0, const TReliefViewMapping* view = nullptr);
// The lines of the lit relief in the view, as MakeShadedGridLines draws the grid that
// ShadeReliefGrid makes of the same heights; the points the lines show are lit and kept. A row
// that cannot be read ends the lines there (and sets Unreadable).
bool MakeLitReliefLines(TLitRelief& lit, const TReliefRowsFetch& read,
                        const TReliefViewMapping& view, int32_t zeroColour,
                        const TReliefLineSink& sink);

} // namespace vumo
