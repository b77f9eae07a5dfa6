// The relief every relief reader is seeded with: a small dome as the program writes it, in int16
// steps (".HRL") and in float heights (".HRS"), with the cells of its diagonal empty.
#pragma once

#include "fuzz/FuzzTarget.h"
#include "vectordata/ReliefGrid.h"

#include <vector>

namespace vumo::fuzz {

inline TReliefGrid DomeReliefGrid() {
    TReliefGrid grid;
    BuildReliefHeader(grid.Header, 6, 5, 0, 40, 0.5f, 0.5f, 0.01f, 0, 0, 0, "dome");
    for (int r = 0; r < 6; ++r) {
        grid.Rows.emplace_back();
        for (int c = 0; c < 5; ++c)
            grid.Rows.back().push_back(
                r == c ? kEmptyReliefHeight
                       : static_cast<int16_t>(40 - (r - 3) * (r - 3) - (c - 2) * (c - 2)));
    }
    return grid;
}

// The dome written by the program's own writers: "dome.hrl" and "dome.hrs".
inline std::vector<TSeed> DomeReliefSeeds() {
    const TReliefGrid grid = DomeReliefGrid();
    WriteAnyReliefGrid(grid, "SEED.HRL", false);
    TReliefGrid f = grid;
    f.Header.Format = f.Header.Kind = kFloatReliefKind;
    f.FloatRows.clear();
    for (const auto& row : grid.Rows) {
        f.FloatRows.emplace_back();
        for (int16_t v : row)
            f.FloatRows.back().push_back(v == kEmptyReliefHeight ? kEmptyFloatHeight : v * 0.01f);
    }
    RecomputeGridRange(f);
    WriteAnyReliefGrid(f, "SEED.HRS", false);
    return {{"dome.hrl", GetFile("SEED.HRL")}, {"dome.hrs", GetFile("SEED.HRS")}};
}

} // namespace vumo::fuzz
