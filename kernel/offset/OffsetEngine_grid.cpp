// The edge grid of stage 1: a uniform grid of at most 126 x 126 cells over the swept areas of
// all edges, each cell listing the edges whose area passes through it, so that each edge meets
// only its neighbours. A cell's list lives in a fixed share of one memory block and spills into
// the store's overflow file.
#include "kernel/offset/OffsetEngine_internal.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"

#include <new>

namespace vumo::offset {

namespace {

// Cells along a span: the span's whole cells and two spare ones on each side, plus one.
double CellsAlong(double span, double cell) {
    return std::trunc(span / cell) + 5;
}

void AddToCell(TStage1& s, int32_t cell, int32_t g) {
    TEdgeGrid& grid = s.Grid;
    const size_t i = static_cast<size_t>(cell);
    const int32_t k = grid.Counts[i];
    // Numbers arrive in ascending order: a repeat is always the cell's last entry.
    if (k > 0 && grid.LastAdded[i] == g) return;
    if (k < grid.Cap) {
        grid.Slots[i * static_cast<size_t>(grid.Cap) + static_cast<size_t>(k)] = g;
    } else {
        if (k >= grid.Cap + grid.Ovf - 1) {
            s.Error = ErrorCode::OffsetRecursionTooDeep;
            return;
        }
        if (!grid.OverflowUsed) {
            grid.OverflowUsed = true;
            if (!grid.Overflow.Create(s.Files->Overflow.view())) {
                s.Error = ErrorCode::FileCreateRecords;
                return;
            }
        }
        grid.Overflow.Seek(cell * grid.Ovf + (k - grid.Cap));
        grid.Overflow.Write(&g, 1);
        if (!grid.Overflow.Ok()) {
            s.Error = ErrorCode::FileBlockReadWrite;
            return;
        }
    }
    grid.LastAdded[i] = g;
    ++grid.Counts[i];
}

} // namespace

void BuildGrid(TStage1& s) {
    TEdgeGrid& grid = s.Grid;
    double c = s.Cell;
    const double spanX = s.MaxX - s.MinX, spanY = s.MaxY - s.MinY;
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || s.ContourCount() == 0) {
        grid.Columns = grid.Rows = 0;
        return;
    }
    double columns = CellsAlong(spanX, c);
    while (columns >= 127) {
        c *= (columns + 5) / 128;
        columns = CellsAlong(spanX, c);
    }
    double rows = CellsAlong(spanY, c);
    while (rows >= 127) {
        c *= (rows + 4) / 128;
        columns = CellsAlong(spanX, c);
        rows = CellsAlong(spanY, c);
    }
    s.Cell = c;
    grid.Columns = static_cast<int32_t>(columns);
    grid.Rows = static_cast<int32_t>(rows);
    grid.OriginX = s.MinX - 2 * c;
    grid.OriginY = s.MinY - 2 * c;
    const int32_t cells = grid.Columns * grid.Rows;
    grid.Cap = kOffsetGridMemoryBytes / (cells * 4);
    grid.Ovf = kOffsetGridOverflowBytes / (cells * 4);
    if (grid.Ovf >= 8192 - grid.Cap) grid.Ovf = grid.Cap > 8191 ? 0 : 8191 - grid.Cap;
    grid.Counts.assign(static_cast<size_t>(cells), 0);
    grid.LastAdded.assign(static_cast<size_t>(cells), -1);
    grid.Slots.reset(new (std::nothrow)
                         int32_t[static_cast<size_t>(cells) * static_cast<size_t>(grid.Cap)]);
    if (!grid.Slots) {
        s.Error = ErrorCode::OffsetOutOfMemory;
        return;
    }

    for (int32_t ci = 0; ci < s.ContourCount() && !s.Failed(); ++ci) {
        const int32_t first = s.Store.First[static_cast<size_t>(ci)];
        const int32_t n = static_cast<int32_t>(s.Store.Prepared[static_cast<size_t>(ci)].size());
        for (int32_t k = 0; k < n && !s.Failed(); ++k) {
            const int32_t g = first + k;
            WalkSweptArea(s, g, [&](int32_t col, int32_t row) {
                if (!s.Failed()) AddToCell(s, col + row * grid.Columns, g);
            });
        }
        s.Progress->Step(first + n);
        SetDrawModeColour(7, 12);
        if (s.Progress->Cancelled()) s.Error = ErrorCode::Cancelled;
    }
    if (grid.OverflowUsed && !s.Failed()) {
        grid.Overflow.Close();
        if (!grid.Overflow.Open(s.Files->Overflow.view())) s.Error = ErrorCode::FileOpenRecords;
    }
}

void CellEntries(TStage1& s, int32_t cell, std::vector<int32_t>& out) {
    TEdgeGrid& grid = s.Grid;
    const size_t i = static_cast<size_t>(cell);
    const int32_t k = grid.Counts[i];
    const int32_t inMemory = std::min(k, grid.Cap);
    const int32_t* slots = grid.Slots.get() + i * static_cast<size_t>(grid.Cap);
    out.assign(slots, slots + inMemory);
    if (k > grid.Cap && grid.OverflowUsed) {
        const size_t from = out.size();
        out.resize(static_cast<size_t>(k));
        if (!grid.Overflow.ReadAt(cell * grid.Ovf, out.data() + from, k - grid.Cap))
            out.resize(from);
    }
}

} // namespace vumo::offset
