/*
 * Cuts a list of drawing records down to a rectangle and cleans up what the cut leaves behind.
 * ClipRecordsToWindow clips line by line and writes a new move wherever the visible part of a path
 * begins afresh. RemoveEmptyToolBlocks must run after it, since only then is it known which blocks
 * have lost their paths. CopyVectorFileClipped chains the two between loading and saving, and
 * draws in between if asked.
 */
#include "kernel/paths/ClippedCopy.h"

#include "vectordata/DrawingIo.h"

#include <string>

namespace vumo {

namespace {

struct TP3 {
    float x, y, z;
};

// One bit for each window edge the point lies beyond, 0 for inside or on the border. In a window
// from 0 to 10 the point (-1, 12) gives 1 | 8 = 9.
uint8_t Outcode(const TP3& p, const TClipWindow& w) {
    uint8_t c = 0;
    if (p.x < w.MinX) c |= 1;
    if (p.x > w.MaxX) c |= 2;
    if (p.y < w.MinY) c |= 4;
    if (p.y > w.MaxY) c |= 8;
    return c;
}

// Cohen-Sutherland on the copy of the segment; false when nothing of it lies in the window.
bool ClipSegment(TP3& p0, TP3& p1, const TClipWindow& w) {
    uint8_t c0 = Outcode(p0, w), c1 = Outcode(p1, w);
    while (c0 | c1) {
        // A shared bit puts both ends beyond the same edge. Past this test one end has the bit and
        // the other has not, so the divisors below cannot be zero.
        if (c0 & c1) return false;
        const bool first = c0 != 0;
        const uint8_t c = first ? c0 : c1;
        TP3 q;
        if (c & 3) {
            const float x = (c & 1) ? w.MinX : w.MaxX;
            const float t = (x - p0.x) / (p1.x - p0.x);
            // The cut coordinate is set to the edge itself, not computed, so its bit clears and
            // the loop ends. From (-5, 0, 0) to (5, 10, 20) with MinX 0, t is 0.5 and q is (0, 5,
            // 10).
            q = {x, p0.y + t * (p1.y - p0.y), p0.z + t * (p1.z - p0.z)};
        } else {
            const float y = (c & 4) ? w.MinY : w.MaxY;
            const float t = (y - p0.y) / (p1.y - p0.y);
            q = {p0.x + t * (p1.x - p0.x), y, p0.z + t * (p1.z - p0.z)};
        }
        if (first) {
            p0 = q;
            c0 = Outcode(p0, w);
        } else {
            p1 = q;
            c1 = Outcode(p1, w);
        }
    }
    return true;
}

bool PassesUnclipped(uint8_t op) {
    return op == 1 || op == 5 || op == 6 || op == 7 || op == 9 || (op >= 150 && op <= 157);
}

} // namespace

TPath ClipRecordsToWindow(const TPath& source, const TClipWindow& window, float dx, float dy) {
    TPath out;
    TP3 prev{0, 0, 0};
    bool pendingMove = false;
    auto emit = [&](uint8_t op, float x, float y, float z) {
        if (op == OpLine || op == OpMove || op == OpLine3D) {
            x -= dx;
            y -= dy;
        }
        out.push_back({op, x, y, z});
    };
    for (const TVectorRecord& r : source) {
        if (PassesUnclipped(r.Op)) {
            emit(r.Op, r.X, r.Y, r.Z);
        } else if (r.Op == OpMove) {
            // The move is held back until a visible line follows, so a path wholly outside leaves
            // no lone move.
            prev = {r.X, r.Y, 0};
            pendingMove = true;
        } else if (IsLineOp(r.Op)) {
            TP3 p0 = prev, p1{r.X, r.Y, r.Z};
            // Taken before the clipping, which alters p1: the next line starts at the true corner,
            // not at the cut.
            prev = p1;
            if (Outcode(p0, window)) pendingMove = true;
            if (!ClipSegment(p0, p1, window)) continue;
            if (pendingMove) {
                emit(OpMove, p0.x, p0.y, 0);
                pendingMove = false;
                // The move carries no height, so a 3D line of no length at the entry point
                // supplies it.
                if (r.Op == OpLine3D) emit(OpLine3D, p0.x, p0.y, p0.z);
            }
            emit(r.Op, p1.x, p1.y, p1.z);
        }
    }
    return out;
}

// Compacts in place: put cannot overtake the reading position, so no unread record is overwritten.
void RemoveEmptyToolBlocks(TPath& records) {
    size_t put = 0, blockStart = 0;
    bool inBlock = false, pathWritten = false;
    for (const TVectorRecord& r : records) {
        if (r.Op == OpToolEnd) {
            if (pathWritten || !inBlock)
                records[put++] = r;
            else
                put = blockStart; // the whole empty block disappears
            pathWritten = false;
            inBlock = false;
            continue;
        }
        if (r.Op == OpExtentsMin) {
            blockStart = put;
            inBlock = true;
        }
        if (IsNodeOp(r.Op)) pathWritten = true;
        records[put++] = r;
    }
    records.resize(put);
}

void RemoveEmptyToolBlocks(std::string_view file) {
    TPath v;
    if (!LoadRecords(file, v)) return;
    const size_t before = v.size();
    RemoveEmptyToolBlocks(v);
    if (v.size() != before) SaveRecords(file, v, false);
}

void CopyVectorFileClipped(std::string_view source, std::string_view target, bool draw,
                           const TClipWindow& window, float dx, float dy) {
    TPath in;
    if (!LoadRecords(source, in)) return;
    TPath out = ClipRecordsToWindow(in, window, dx, dy);
    if (draw) {
        TPath shown = out;
        for (TVectorRecord& r : shown)
            if (IsNodeOp(r.Op)) r.X += dx, r.Y += dy;
        DrawRecordsInColour(shown, 12);
    }
    RemoveEmptyToolBlocks(out);
    SaveRecords(target, out, false);
}

// A file that cannot be read gives 0 too. A first CR LF pair split after byte 255 counts as CR
// only.
uint8_t TextFileLineEnds(std::string_view file) {
    std::string bytes;
    if (!LoadBytes(file, bytes)) return 0;
    if (bytes.size() > 255) bytes.resize(255);
    uint8_t r = 0;
    if (bytes.find('\r') != std::string::npos) r |= 1;
    if (bytes.find('\n') != std::string::npos) r |= 2;
    return r;
}

} // namespace vumo
