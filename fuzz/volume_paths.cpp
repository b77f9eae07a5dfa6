// Path files read for their volume relief: the records (tool blocks, lines, arcs, points in any
// order and with any values) turned into point runs and stamped with their tools into a grid.
#include "fuzz/FuzzTarget.h"
#include "kernel/ToolBlocks.h"
#include "relief/generators/ToolStamping.h"

namespace vumo::fuzz::volume_paths {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.RO1", data, size);
    TGeneratorGrid grid;
    BuildReliefHeader(grid.Header, 40, 40, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "");
    grid.Rows = grid.Columns = 40;
    grid.Cells.assign(1600, kEmptyReliefHeight);
    TToolRecord tool;
    InitToolRecord(tool, 1);
    const TExtentsPair box{{OpExtentsMin, 0, 0, 0}, {OpExtentsMax, 20, 20, 5}};
    TNoProgress none;
    RasterizeVectorFileIntoGrid(grid, tool, "FUZZ.RO1", true, 1, box, none);
}

std::vector<TSeed> Seeds() {
    // A tool block with a pocket line, a 3D line, an arc and a point.
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = 1, t.SnR = 2, t.FWi = 30, t.FEt = 1, t.WSt = 1;
    TToolBlock b;
    FillToolBlock(1, t, b, PathKindContour);
    std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
    const TVectorRecord path[] = {{OpMove, 2, 2, 0},   {OpLine, 15, 2, 0}, {OpLine3D, 15, 15, 2},
                                  {OpArc, 3, 0, 1.5f}, {OpPoint, 8, 8, 0}, {OpLine, 4, 12, 0}};
    v.insert(v.end(), std::begin(path), std::end(path));
    v.push_back(b.Rec[12]);
    return {{"pocket.ro1", std::string(reinterpret_cast<const char*>(v.data()),
                                       v.size() * sizeof(TVectorRecord))}};
}

VUMO_FUZZ_TARGET(volume_paths)

} // namespace vumo::fuzz::volume_paths
