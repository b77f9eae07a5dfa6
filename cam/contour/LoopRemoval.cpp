/*
 * Reduces the source's records to moves followed by lines, has them cut through an index built
 * over that same list, and reports through the shared ResultCode, which the checked variant turns
 * into a status.
 */
#include "cam/contour/LoopRemoval.h"

#include "construct/ContourMerge.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecStatus.h"

namespace vumo {

void RemoveContourLoops(std::string_view source, std::string_view target) {
    ResultCode = 0;
    TPath in, out;
    LoadRecords(source, in);
    // Only path records take part; a move without lines behind it is dropped.
    TPath paths;
    // Of several moves in a row the last one counts, and lines ahead of the first move are left
    // out.
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            if (!paths.empty() && paths.back().Op == OpMove)
                paths.back() = r;
            else
                paths.push_back(r);
        } else if (IsLineOp(r.Op)) {
            if (!paths.empty()) paths.push_back(r);
        }
    }
    if (!paths.empty() && paths.back().Op == OpMove) paths.pop_back();
    const TContourIndex index(paths);
    if (!SplitRecordsAtSelfCrossings(index, paths, out)) {
        ResultCode = 1;
        // The records as loaded go back, not the filtered list.
        SaveRecords(target, in, false);
        return;
    }
    SaveRecords(target, out, false);
}

void RemoveContourLoopsChecked(std::string_view source, std::string_view target, uint8_t& status) {
    RemoveContourLoops(source, target);
    status = ResultCode > 0 ? 3 : 0;
}

} // namespace vumo
