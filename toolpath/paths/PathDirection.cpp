/*
 * Turns paths around: the records of a file are loaded whole, gathered path by path, reversed in
 * memory and saved back under the same name with the paths in their old order. A path ends where
 * the next move begins, and leading lines without a move form a path of their own. A failure to
 * hold a long path is reported only after saving.
 */
#include "toolpath/paths/PathDirection.h"

#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "toolpath/PathOptimise.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <vector>

namespace vumo {

void ReversePathInMemory(TVectorRecord* records, int32_t n, int32_t colour) {
    if (n <= 0) return;
    const float startZ = records[0].Z;
    std::reverse(records, records + n);
    for (int32_t i = 0; i < n; ++i) records[i].Op = OpLine;
    // The mark in the move's Z stays at the path's start; the old start keeps its own Z.
    records[0].Op = OpMove;
    records[0].Z = startZ;
    if (static_cast<int16_t>(colour & 0xFFFF) < 0) return;
    SetDrawModeColour(13, static_cast<TColourCode>(colour & 0xFFFF));
    for (int32_t i = 0; i < n; ++i) DrawVectorRecord(records[i]);
}

void ReversePaths(std::string_view file, int32_t colour) {
    ResultCode = 0;
    const std::vector<TVectorRecord> in = LoadPathRecords(file);
    std::vector<TVectorRecord> out, path;
    out.reserve(in.size());
    bool tooLong = false;
    auto flush = [&] {
        if (path.empty()) return;
        ReversePathInMemory(path.data(), static_cast<int32_t>(path.size()), colour);
        out.insert(out.end(), path.begin(), path.end());
        path.clear();
    };
    auto add = [&](const TVectorRecord& r) {
        // Once 200,001 records are held, each further one replaces the last, so the reversed path
        // still starts at the true end point.
        if (path.size() > static_cast<size_t>(kLongestReversedPath)) {
            path.back() = r;
            tooLong = true;
        } else {
            path.push_back(r);
        }
    };
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            flush();
            path.push_back(r);
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            add(r);
        }
    }
    flush();
    SavePathRecords(file, out);
    if (tooLong) ResultCode = 1101;
}

} // namespace vumo
