// The edge grid of stage 1: a uniform grid over the swept boxes of all edges, its cells about as
// large as the boxes and as many as the edges allow, each cell listing the edges whose boxes
// reach into it, so that each edge meets only its neighbours. The lists are filled by counting:
// the entries of each cell counted, their places summed up, then the numbers written in
// ascending order into one array.
#include "kernel/offset/OffsetEngine_internal.h"

#include "platform/H3SYS_draw.h"
#include "state/ErrorCodes.h"

#include <cmath>

namespace vumo::offset {

namespace {

// Cells per edge at most: enough for boxes on sparse strokes, few enough for the lists' starts.
constexpr double kCellsPerEdge = 1.0;
// A box reaching into more cells than this is not entered: it is looked at by every query.
constexpr int64_t kWideBoxCells = 256;

int64_t CellsOf(const TEdgeGrid& grid, const TBox& b) {
    return (static_cast<int64_t>(grid.Column(b.x1)) - grid.Column(b.x0) + 1) *
           (static_cast<int64_t>(grid.Row(b.y1)) - grid.Row(b.y0) + 1);
}

} // namespace

void BuildGrid(TStage1& s) {
    TEdgeGrid& grid = s.Grid;
    grid.Columns = grid.Rows = 0;
    grid.Start.clear();
    grid.Entries.clear();
    grid.Wide.clear();
    const TLargeArray<TBox>& boxes = s.Store.Boxes;
    if (boxes.empty()) return;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL, sides = 0;
    for (const TBox& b : boxes) {
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
        sides += std::max(b.x1 - b.x0, b.y1 - b.y0);
    }
    // Coordinates that are not numbers give no grid, and no boundaries.
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || !std::isfinite(sides)) return;
    // Cells about as large as the average box, but no more of them than the edges allow.
    const double edges = static_cast<double>(boxes.size());
    const double most = kCellsPerEdge * edges + 64;
    double cell = std::max({sides / edges, std::sqrt((x1 - x0) * (y1 - y0) / most), 1e-6});
    auto along = [&](double span) { return std::floor(span / cell) + 1; };
    while (along(x1 - x0) * along(y1 - y0) > most) cell *= 1.25;
    grid.Cell = cell;
    grid.OriginX = x0, grid.OriginY = y0;
    grid.Columns = static_cast<int32_t>(along(x1 - x0));
    grid.Rows = static_cast<int32_t>(along(y1 - y0));

    // Counting, then the places, then the numbers.
    const size_t cells = static_cast<size_t>(grid.Columns) * static_cast<size_t>(grid.Rows);
    grid.Start.assign(cells + 1, 0);
    auto each = [&](const TBox& b, auto visit) {
        const int32_t c0 = grid.Column(b.x0), c1 = grid.Column(b.x1);
        const int32_t r0 = grid.Row(b.y0), r1 = grid.Row(b.y1);
        for (int32_t r = r0; r <= r1; ++r) {
            const size_t row = static_cast<size_t>(r) * static_cast<size_t>(grid.Columns);
            for (int32_t c = c0; c <= c1; ++c) visit(row + static_cast<size_t>(c));
        }
    };
    for (size_t g = 0; g < boxes.size(); ++g) {
        if (CellsOf(grid, boxes[g]) > kWideBoxCells) {
            grid.Wide.push_back(static_cast<int32_t>(g));
            continue;
        }
        each(boxes[g], [&](size_t c) { ++grid.Start[c + 1]; });
    }
    // Each cell's end, then its numbers placed from the end down, the highest first: every
    // list comes out ascending, and its end has moved to its start, one place on.
    for (size_t c = 1; c <= cells; ++c) grid.Start[c] += grid.Start[c - 1];
    const int64_t total = grid.Start[cells];
    grid.Entries.resize(static_cast<size_t>(total));
    for (size_t g = boxes.size(); g-- > 0;) {
        if (CellsOf(grid, boxes[g]) > kWideBoxCells) continue;
        each(boxes[g], [&](size_t c) {
            grid.Entries[static_cast<size_t>(--grid.Start[c + 1])] = static_cast<int32_t>(g);
        });
    }
    for (size_t c = 0; c < cells; ++c) grid.Start[c] = grid.Start[c + 1];
    grid.Start[cells] = total;
    if (s.Progress->Cancelled()) s.Error = ErrorCode::Cancelled;
}

void Neighbours(const TStage1& s, int32_t g, TLargeArray<int32_t>& stamp,
                std::vector<int32_t>& out) {
    const TEdgeGrid& grid = s.Grid;
    const TLargeArray<TBox>& boxes = s.Store.Boxes;
    const TBox& box = boxes[static_cast<size_t>(g)];
    out.clear();
    auto take = [&](int32_t j) {
        if (j == g || stamp[static_cast<size_t>(j)] == g) return;
        stamp[static_cast<size_t>(j)] = g;
        if (box.Meets(boxes[static_cast<size_t>(j)])) out.push_back(j);
    };
    if (CellsOf(grid, box) > kWideBoxCells) {
        // A box over much of the drawing: every edge is looked at, which gives them in order.
        for (int32_t j = 0; j < static_cast<int32_t>(boxes.size()); ++j)
            if (j != g && box.Meets(boxes[static_cast<size_t>(j)])) out.push_back(j);
        return;
    }
    for (int32_t j : grid.Wide) take(j);
    const int32_t c0 = grid.Column(box.x0), c1 = grid.Column(box.x1);
    const int32_t r0 = grid.Row(box.y0), r1 = grid.Row(box.y1);
    const bool single = grid.Wide.empty() && c0 == c1 && r0 == r1;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const size_t cell =
                static_cast<size_t>(r) * static_cast<size_t>(grid.Columns) + static_cast<size_t>(c);
            const int64_t end = grid.Start[cell + 1];
            for (int64_t k = grid.Start[cell]; k < end; ++k)
                take(grid.Entries[static_cast<size_t>(k)]);
        }
    // One cell's list is in order already.
    if (!single) std::sort(out.begin(), out.end());
}

} // namespace vumo::offset
