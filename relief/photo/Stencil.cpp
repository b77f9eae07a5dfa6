/*
 * Turns a two-level height grid into engraving records: the tool block, then a dot or a peck for
 * each point above the middle height, then a closing display move. StencilRecords chooses the
 * serpentine order and hands the points one by one to TStencilTrace::Visit, which appends to the
 * caller's vector and remembers the last position for the closing record. The tool and grid
 * helpers share no state with that walk.
 */
#include "relief/photo/Stencil.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {

constexpr uint8_t kOpMove = 11, kOpLine = 10, kOpLineZ = 12, kOpDisplayMove = 28;
constexpr float kDotDepth = 0.1f;
constexpr int16_t kHighestTableTool = 199;

struct TStencilTrace {
    const TReliefGrid& grid;
    TStencilMode mode;
    int16_t middle;
    std::vector<TVectorRecord>& out;
    bool first = true; // no dark point yet: the peck path starts with a move to it
    float x = 0, y = 0;

    void Visit(int32_t row, int32_t column) {
        const TReliefHeader& h = grid.Header;
        // The position is stored before the height test, so light points move it too and the
        // closing record lands on the last point visited, dark or not.
        x = float(h.OriginX + column * double(h.PitchX));
        // Row 0 is the top row: with 5 rows, pitch 2 and origin 10 it lies at Y 18, and row 4 lies
        // at Y 10.
        const double top = (h.Rows - 1) * double(h.PitchY) + h.OriginY;
        y = float(top - row * double(h.PitchY));
        if (grid.Rows[size_t(row)][size_t(column)] <= middle) return;
        if (mode == StencilDots) {
            out.push_back({kOpMove, x, y, 0});
            out.push_back({kOpLine, x, y, kDotDepth});
        } else {
            if (first) out.push_back({kOpDisplayMove, x, y, -kDotDepth});
            // No move comes between two pecks, so this record also carries the path over from the
            // previous dark point.
            out.push_back({kOpLineZ, x, y, -kDotDepth});
            out.push_back({kOpLineZ, x, y, kDotDepth});
        }
        first = false;
    }
};

} // namespace

TToolRecord StoneBlastTool() {
    TToolRecord t;
    InitToolRecord(t, 7);
    t.Name = "";
    t.FEt = 0.1f;
    t.Off = 0.1f;
    t.FrS = 0.001f;
    t.FWi = 30.0f;
    t.FrK = 0;
    t.SnR = 2.0f;
    t.VXY = 5.0f;
    t.EVZ = 5.0f;
    t.Spd = 20000;
    t.StZ = 0;
    t.WSt = 1;
    t.Far = 7;
    return t;
}

bool StencilTool(int16_t index, TToolRecord& tool) {
    // Tested before the range check below, which would refuse 1002.
    if (index == kStoneBlastToolIndex) {
        tool = StoneBlastTool();
        return true;
    }
    if (index < 0 || index > kHighestTableTool) return false;
    GetTool(index, tool);
    return true;
}

int16_t StencilToolProblem(const TToolRecord& tool) {
    const int16_t missing = ToolIncompleteMessage(CheckToolValues(tool, 30));
    if (missing != 0) return missing;
    // Negated so that an angle that is not a number is refused as well.
    if (!(tool.FWi >= 5)) return kStencilAngleMessage;
    return 0;
}

int16_t StencilMiddleLevel(const TReliefHeader& h) {
    // Added in 32 bits, because the sum of two int16 heights can leave the int16 range.
    return int16_t((int32_t(h.MinHeight) + int32_t(h.MaxHeight)) / 2);
}

void InvertPictureGridHeights(TReliefGrid& grid) {
    const int32_t lo = grid.Header.MinHeight, hi = grid.Header.MaxHeight;
    const bool fits = hi - lo < 32768;
    for (auto& row : grid.Rows)
        for (int16_t& v : row) v = int16_t(fits ? lo + hi - v : -int32_t(v));
}

int CountGridHeights(const TReliefGrid& grid, int limit) {
    std::vector<int16_t> seen;
    for (const auto& row : grid.Rows)
        for (int16_t v : row) {
            // The search is linear, so its cost grows with limit: a small limit keeps it short on
            // a large grid.
            if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
            seen.push_back(v);
            if (int(seen.size()) > limit) return int(seen.size());
        }
    return int(seen.size());
}

std::vector<TVectorRecord> StencilRecords(const TReliefGrid& grid, TStencilMode mode,
                                          int16_t direction, const TToolRecord& tool) {
    TToolBlock block;
    FillToolBlock(0, tool, block, PathKindRelief);
    std::vector<TVectorRecord> out(block.Rec, block.Rec + kToolBlockHead);
    const int32_t rows = int32_t(grid.Rows.size());
    // The loop limits come from the stored rows while Visit takes positions from the header, so
    // both must describe the same grid, and no row may be shorter than the first.
    const int32_t columns = rows > 0 ? int32_t(grid.Rows[0].size()) : 0;
    if (rows == 0 || columns == 0 || (direction != 0 && direction != 1)) return out;
    TStencilTrace t{grid, mode, StencilMiddleLevel(grid.Header), out};
    if (direction == 0) {
        // Odd rows run backwards, so a row change steps to the neighbouring point: with 4 columns,
        // row 0 visits 0 1 2 3 and row 1 visits 3 2 1 0.
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t k = 0; k < columns; ++k) t.Visit(i, i % 2 == 0 ? k : columns - 1 - k);
    } else {
        for (int32_t i = 0; i < columns; ++i)
            for (int32_t k = 0; k < rows; ++k) t.Visit(i % 2 == 0 ? k : rows - 1 - k, i);
    }
    out.push_back({kOpDisplayMove, t.x, t.y, 0});
    return out;
}

} // namespace vumo
