// Relief files of either kind loaded as grids (int16 ".HRL" and float ".HRS" reliefs), a float
// relief as int16 steps, and a loaded grid written back and loaded again.
#include "fuzz/FuzzTarget.h"
#include "vectordata/ReliefGrid.h"

#include <cstdlib>

namespace vumo::fuzz::relief_grids {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRL", data, size);
    TReliefGrid grid;
    if (LoadAnyReliefGrid("FUZZ.HRL", grid) == TReliefLoadError::None) {
        RecomputeGridRange(grid);
        FillGridGapsAlongRows(grid, 3);
        FillGridGapsAlongColumns(grid, 3);
        if (!WriteAnyReliefGrid(grid, "FUZZ2.HRL", false)) std::abort();
        TReliefGrid again;
        if (LoadAnyReliefGrid("FUZZ2.HRL", again) != TReliefLoadError::None ||
            again.Rows != grid.Rows || again.FloatRows.size() != grid.FloatRows.size())
            std::abort();
    }
    TReliefGrid steps;
    LoadFloatReliefAsInt16Grid("FUZZ.HRL", steps);
}

std::vector<TSeed> Seeds() {
    TReliefGrid grid;
    BuildReliefHeader(grid.Header, 6, 5, 0, 40, 0.5f, 0.5f, 0.01f, 0, 0, 0, "dome");
    for (int r = 0; r < 6; ++r) {
        grid.Rows.emplace_back();
        for (int c = 0; c < 5; ++c)
            grid.Rows.back().push_back(
                r == c ? kEmptyReliefHeight
                       : static_cast<int16_t>(40 - (r - 3) * (r - 3) - (c - 2) * (c - 2)));
    }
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

VUMO_FUZZ_TARGET(relief_grids)

} // namespace vumo::fuzz::relief_grids
