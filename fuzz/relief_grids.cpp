// Relief files of either kind loaded as grids (int16 ".HRL" and float ".HRS" reliefs), a float
// relief as int16 steps, and a loaded grid written back and loaded again.
#include "fuzz/ReliefSeeds.h"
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
    return DomeReliefSeeds();
}

VUMO_FUZZ_TARGET(relief_grids)

} // namespace vumo::fuzz::relief_grids
