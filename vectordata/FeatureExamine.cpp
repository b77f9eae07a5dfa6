/*
 * Reads vector files in blocks of records and splits them into paths, each begun by a move, to
 * tell closed, open and point paths apart and to read the id held in the start record's Z. The
 * ends of the current path are kept outside the block loop, so a path may run across two blocks. A
 * path is judged only when the next start arrives, which is why both scans finish the last one
 * after the loop.
 */
#include "vectordata/FeatureExamine.h"

#include "platform/Geometry.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"

#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr size_t kBlock = 5000;

// The start record and the last line record of the path being read, with their numbers.
struct TPathEnds {
    TVectorRecord start{}, last{};
    int64_t startAt = -1, lastAt = -1;

    // A point is a move followed directly by one line to the same X and Y. The record numbers
    // matter, since last may still belong to an earlier path.
    bool IsPoint() const {
        return start.Op == OpMove && last.Op == OpLine && lastAt == startAt + 1 &&
               start.X == last.X && start.Y == last.Y;
    }
};

// Finishes a path for ScanPathFeatureIds.
void FinishPath(const TPathEnds& p, uint8_t& flags, int32_t& id) {
    if (p.startAt < 0 || p.lastAt < 0 || p.start.Op != OpMove || p.last.Op != OpLine) return;
    if (p.IsPoint()) {
        const int32_t f = DecodeFeatureId(p.start.Z);
        if (f > 0) id = f;
        flags |= PathKindsPoints;
        return;
    }
    // After a start without lines, last is left over from the path before; its number is then
    // below startAt and the path is dropped.
    if (p.lastAt < p.startAt + 1) return;
    flags |= SamePointXY(p.last, p.start) ? PathKindsClosed : PathKindsOpen;
    // The flags add up over the whole file, so a closed path followed by an open one gives 5 and
    // the id stays that of the first.
    if (flags != PathKindsClosed && flags != PathKindsOpen) return;
    const long code = std::lround(p.start.Z);
    if (code == -4 || code == -2 || code == -1) {
        id = static_cast<int32_t>(code);
    } else {
        const int32_t f = DecodeFeatureId(p.start.Z);
        if (f > 0) id = f;
    }
}

} // namespace

uint8_t ScanPathFeatureIds(std::string_view file, int mode, int32_t& id) {
    uint8_t flags = 0;
    id = 0;
    TPathEnds p;
    TRecordReader in(file);
    std::vector<TVectorRecord> buf(kBlock);
    int64_t number = 0;
    for (;;) {
        const size_t n = in.Next(buf.data(), buf.size());
        for (size_t i = 0; i < n; ++i) {
            TVectorRecord r = buf[i];
            ++number;
            if (r.Op == OpMove || (r.Op == OpLine && r.Z <= -10000)) {
                // A pen-up line inside a file ends the path; what follows it up to the next move
                // is no path (its start is no move).
                FinishPath(p, flags, id);
                p.start = r;
                p.startAt = number;
            } else if (r.Op == OpLine) {
                p.last = r;
                p.lastAt = number;
            } else if (r.Op == OpLine3D) {
                if (mode == 0) {
                    // The kinds found so far are dropped, but the path being read goes on and can
                    // still set a flag when it ends.
                    flags = 0;
                } else {
                    r.Op = OpLine;
                    p.last = r;
                    p.lastAt = number;
                }
            }
        }
        if (n < kBlock || flags == (PathKindsClosed | PathKindsPoints)) break;
    }
    FinishPath(p, flags, id);
    return flags;
}

int IsSinglePathFile(std::string_view file) {
    TRecordReader in(file);
    std::vector<TVectorRecord> buf(kBlock);
    const size_t n = in.Next(buf.data(), buf.size());
    // Three records give 0, and so does a single one.
    int result = n > 3 && n < 32766 ? 1 : n == 2 ? 2 : 0;
    if (result == 0) return 0;
    bool seenStart = false;
    for (size_t i = 0; i < n; ++i) {
        if (buf[i].Op != OpMove) continue;
        if (seenStart) return 0;
        seenStart = true;
    }
    return result;
}

bool FindPointFeatureId(std::string_view file, int32_t& id) {
    id = -1;
    TRecordReader in(file);
    std::vector<TVectorRecord> buf(kBlock);
    TPathEnds p;
    int64_t number = 0;
    const auto finish = [&] {
        // Once an id is found later points are ignored, though the loop still reads to the end of
        // the file.
        if (id >= 0 || !p.IsPoint()) return;
        const int32_t f = DecodeFeatureId(p.start.Z);
        if (f > 0) id = f;
    };
    for (;;) {
        const size_t n = in.Next(buf.data(), buf.size());
        // Only the first block can prove the file too short; a later empty block just ends the
        // scan.
        if (number == 0 && n <= 1) return false;
        for (size_t i = 0; i < n; ++i) {
            ++number;
            if (buf[i].Op == OpMove) {
                finish();
                p.start = buf[i];
                p.startAt = number;
            } else if (buf[i].Op == OpLine) {
                p.last = buf[i];
                p.lastAt = number;
            }
        }
        if (n < kBlock) break;
    }
    finish();
    return true;
}

} // namespace vumo
