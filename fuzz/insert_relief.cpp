// Relief files placed on a generator grid: the work copy with its height range narrowed, the
// mirror flags, the extents at zero, the two-row sampler walked over the relief and the placed
// relief rasterised turned and scaled, partly off the grid.
#include "fuzz/ReliefSeeds.h"
#include "relief/generators/InsertRelief.h"

namespace vumo::fuzz::insert_relief {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRL", data, size);
    TNoProgress none;
    if (MakeReliefWorkCopy("FUZZ.HRL", "FUZZ2.TMR", none) == TReliefKernelError::None)
        ApplyReliefMirrorFlags("FUZZ2.TMR", 7, none);
    TExtentsPair extents{};
    if (GetReliefFileExtentsAtZero("FUZZ.HRL", extents) != TReliefKernelError::None) return;
    TInsertedReliefSampler sampler;
    if (sampler.Open("FUZZ.HRL") == TReliefKernelError::None)
        for (double v = 5; v >= -1; v -= 0.7)
            for (double u = -1; u <= 5; u += 0.9) sampler.Sample(u, v, 1.5);
    TGeneratorGrid grid;
    BuildReliefHeader(grid.Header, 24, 20, 0, 0, 0.25f, 0.25f, 0.01f, 0, 0, 0, "grid");
    grid.Rows = 24, grid.Columns = 20;
    grid.Cells.assign(size_t(24 * 20), kEmptyReliefHeight);
    TReliefPlacement p;
    p.Position = {10, 1, 1, 0.3f};
    p.Scale = {10, 1.5f, 0.5f, 2};
    p.Angle = 0.6f;
    RasterizePlacedRelief(grid, p, extents, "FUZZ.HRL", none);
    RasterizeCentredRelief(grid, p, extents, "FUZZ.HRL", none);
}

std::vector<TSeed> Seeds() {
    return DomeReliefSeeds();
}

VUMO_FUZZ_TARGET(insert_relief)

} // namespace vumo::fuzz::insert_relief
