// The walk of a segment through the cells of the offset engine's edge grid: a steep segment
// column by column, any other row by row, each column (or row) visited from the row (or column)
// where the segment entered it to the one where it leaves it.
#pragma once

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vumo::offset {

namespace walk {
// The cell index of a scaled coordinate (cells centre on whole numbers), kept inside the grid.
inline int32_t CellIndex(double v, int32_t cells) {
    v = std::clamp(v, -1.0, static_cast<double>(cells));
    return std::clamp(static_cast<int32_t>(RoundEven(v)), 0, cells - 1);
}
} // namespace walk

template <class Visit>
void WalkCells(const TEdgeGrid& g, double cell, double px, double py, double qx, double qy,
               Visit visit) {
    const double uP = (px - g.OriginX) / cell, vP = (py - g.OriginY) / cell;
    const double uQ = (qx - g.OriginX) / cell, vQ = (qy - g.OriginY) / cell;
    const bool steep = std::fabs(qy - py) >= std::fabs(qx - px);
    // Along the walk axis (columns of a steep segment, rows of a flat one) and across it.
    double alongP = steep ? uP : vP, acrossP = steep ? vP : uP;
    double alongQ = steep ? uQ : vQ, acrossQ = steep ? vQ : uQ;
    const int32_t alongCells = steep ? g.Columns : g.Rows;
    const int32_t acrossCells = steep ? g.Rows : g.Columns;
    const double dAlong = alongQ - alongP, dAcross = acrossQ - acrossP;
    const float slope = dAcross != 0 ? static_cast<float>(dAlong / dAcross) : 0.0f;
    int32_t first = walk::CellIndex(alongP, alongCells), last = walk::CellIndex(alongQ, alongCells);
    int32_t rowFirst = walk::CellIndex(acrossP, acrossCells);
    int32_t rowLast = walk::CellIndex(acrossQ, acrossCells);
    if (first > last) {
        std::swap(first, last);
        std::swap(rowFirst, rowLast);
        std::swap(alongP, alongQ);
        std::swap(acrossP, acrossQ);
    }
    auto run = [&](int32_t b, int32_t r0, int32_t r1) {
        if (r0 > r1) std::swap(r0, r1);
        for (int32_t r = r0; r <= r1; ++r) steep ? visit(b, r) : visit(r, b);
    };
    if (slope == 0) {
        // Parallel to the walk axis within float precision: the few cells between the ends.
        for (int32_t b = first; b <= last; ++b) run(b, rowFirst, rowLast);
        return;
    }
    const double a = alongP - acrossP * static_cast<double>(slope);
    int32_t previous = rowFirst;
    for (int32_t b = first; b < last; ++b) {
        const int32_t row =
            walk::CellIndex((b + 0.5 - a) / static_cast<double>(slope), acrossCells);
        run(b, previous, row);
        previous = row;
    }
    run(last, previous, rowLast);
}

} // namespace vumo::offset
