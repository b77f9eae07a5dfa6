// Relief files turned into slope reliefs in every mode, into level curves and into wire meshes.
#include "fuzz/ReliefSeeds.h"
#include "relief/core/ReliefContours.h"

namespace vumo::fuzz::relief_contours {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRL", data, size);
    TNoProgress none;
    for (int16_t mode = 0; mode <= 2; ++mode) ReliefSlopeRelief("FUZZ.HRL", "FUZZ.OUT", mode, none);
    const TLevelCurveFiles files{"FUZZ.HRL",  "FUZZ.VEK",  "FUZZS.BMP", "FUZZW.BMP",
                                 "FUZZL.VEK", "FUZZ1.VEK", "FUZZ2.VEK"};
    WriteReliefLevelCurves(files, 3, true, none);
    TReliefGrid grid;
    if (LoadAnyReliefGrid("FUZZ.HRL", grid) == TReliefLoadError::None &&
        size_t(grid.Header.Rows) * grid.Header.Columns < (1u << 20))
        ReliefMeshLines(grid, 1.5f, 0.7f);
}

std::vector<TSeed> Seeds() {
    return DomeReliefSeeds();
}

VUMO_FUZZ_TARGET(relief_contours)

} // namespace vumo::fuzz::relief_contours
