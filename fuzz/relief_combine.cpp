// The generator framework's readers of stored data: a relief object's grid cache replayed into a
// working relief (the input is both, so that the cache fits the relief), and a selection file
// read with its bounds and filled into a small grid inside and outside its contours.
#include "fuzz/FuzzTarget.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "vectordata/ReliefFile.h"

#include <cstdlib>
#include <cstring>

namespace vumo::fuzz::relief_combine {

void RunInput(const uint8_t* data, size_t size) {
    TNoProgress none;
    PutFile("FUZZ.TMR", data, size);
    PutFile("FUZZC.TMR", data, size);
    const TGeneratorFiles files{"FUZZ.TMR", "FUZZ.NEU", "FUZZS.TMR"};
    const TReliefLogic code = size > 0 ? data[size - 1] : 0;
    const TMergeResult m = MergeCachedGrid("FUZZC.TMR", code, files, none);
    // A combine either went through or left the relief as it was.
    if (m.Found && m.Combine.Error != TCombineError::None &&
        GetFile("FUZZ.TMR") != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();

    PutFile("FUZZ.SEL", data, size);
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds;
    if (ReadSelectionWithBounds("FUZZ.SEL", records, bounds) != TGeneratorInputError::None) return;
    TGeneratorGrid grid;
    BuildReliefHeader(grid.Header, 24, 20, 0, 0, 0.5f, 0.5f, 0.01f, -1, -1, 0, "fuzz");
    grid.Rows = 24, grid.Columns = 20;
    grid.Cells.assign(24 * 20, kEmptyReliefHeight);
    for (bool noFrame : {true, false})
        FillBetweenContours(grid, records.data(), int32_t(records.size()), bounds,
                            int16_t(noFrame ? 7 : 9), noFrame, none);
    FillGapsAlongRows(grid, 3);
    FillGapsAlongColumns(grid, 3);
    FillSinglePointGaps(grid);
    SmoothGeneratorGrid(grid, 4);
}

std::vector<TSeed> Seeds() {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, 3, 4, -2, 9, 0.5f, 0.5f, 0.01f, 0, 0, 0, "seed");
    std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
    const int16_t heights[12] = {0, 1, 2, 3, kEmptyReliefHeight, 9, -2, 4, 4, 4, 5, 6};
    relief.append(reinterpret_cast<const char*>(heights), sizeof heights);
    relief.push_back(char(4)); // a byte behind the rows: the combine code (ADD)
    const std::vector<TVectorRecord> contours = {
        {OpMove, 1, 1, 0}, {OpLine, 8, 1, 0},      {OpLine, 8, 9, 0},
        {OpLine, 1, 9, 0}, {OpLine, 1, 1, 0},      {OpMove, 3, 3, 0},
        {OpLine, 5, 3, 0}, {OpLine, 4, 6, -10000}, {OpLine3D, 3, 3, 2}};
    return {{"relief.tmr", relief}, {"contours.sel", RecordBytes(contours)}};
}

VUMO_FUZZ_TARGET(relief_combine)

} // namespace vumo::fuzz::relief_combine
