// Stray stubs: the offset of a tool can leave short three-record paths (a move, a 3D line and a
// line) where it grazes a corner. A stub that continues a path at either end is part of the cut
// and stays; one that touches nothing is stray and goes, each on its own.
#include "cam/milling/MultiToolClearing.h"

#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/paths/Intersections.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr float kTouch = 0.001f;

struct TStubEntry {
    int32_t Pos; // file position of the stub's move
    float StartX, StartY, EndX, EndY;
    bool InUse;
};

bool Near(float x0, float y0, float x1, float y1) {
    return std::fabs(x0 - x1) <= kTouch && std::fabs(y0 - y1) <= kTouch;
}

bool IsDrawing(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// Removes the stubs of the records (behind the tool block) that touch no other path; their
// start points go to the markers. Returns how many went.
int32_t RemoveIsolatedStubs(std::vector<TVectorRecord>& recs, TIntersectionMarks& marks) {
    const int32_t n = static_cast<int32_t>(recs.size());
    std::vector<TStubEntry> table;
    table.reserve(kStubTableEntries);
    for (int32_t i = kToolBlockHead; i + 2 < n; ++i) {
        if (recs[i].Op != OpMove || recs[i + 1].Op != OpLine3D || recs[i + 2].Op != OpLine ||
            (i + 3 < n && IsDrawing(recs[i + 3].Op)))
            continue;
        const TVectorRecord &s = recs[i], &e = recs[i + 2];
        // A stub that repeats one in the table cancels it: the two together are no stray.
        bool cancelled = false;
        for (TStubEntry& t : table)
            if (t.InUse && Near(t.StartX, t.StartY, s.X, s.Y) && Near(t.EndX, t.EndY, e.X, e.Y)) {
                t.InUse = false;
                cancelled = true;
                break;
            }
        if (cancelled) continue;
        TStubEntry entry{i, s.X, s.Y, e.X, e.Y, true};
        bool placed = false;
        for (TStubEntry& t : table)
            if (!t.InUse) {
                t = entry;
                placed = true;
                break;
            }
        if (!placed && static_cast<int>(table.size()) < kStubTableEntries) table.push_back(entry);
    }

    // The ends of every path: its first point (a move) and its last (the drawing record before
    // a move, or the file's last record).
    std::vector<int32_t> firsts, lasts;
    for (int32_t i = kToolBlockHead; i < n; ++i) {
        if (recs[i].Op == OpMove) {
            firsts.push_back(i);
            if (i > kToolBlockHead && IsDrawing(recs[i - 1].Op)) lasts.push_back(i - 1);
        }
    }
    if (n > kToolBlockHead && IsDrawing(recs[n - 1].Op)) lasts.push_back(n - 1);

    std::vector<bool> blank(static_cast<size_t>(n), false);
    int32_t removed = 0;
    for (const TStubEntry& t : table) {
        if (!t.InUse) continue;
        bool touches = false;
        for (int32_t k : lasts)
            if ((k < t.Pos || k > t.Pos + 2) && Near(recs[k].X, recs[k].Y, t.StartX, t.StartY)) {
                touches = true;
                break;
            }
        for (int32_t k : firsts) {
            if (touches) break;
            if (k != t.Pos && Near(recs[k].X, recs[k].Y, t.EndX, t.EndY)) touches = true;
        }
        if (touches) continue;
        ++removed;
        if (marks.Count < kStoredIntersectionMarks) {
            marks.X[marks.Count] = t.StartX;
            marks.Y[marks.Count] = t.StartY;
            ++marks.Count;
            SetDrawModeColour(13, 13);
            DrawMarker(1, t.StartX, t.StartY);
        }
        // The move, then the next record unless it is a move, and when that went, the one after
        // it unless it is a move.
        int32_t k = t.Pos;
        if (recs[k].Op != OpMove) continue;
        blank[static_cast<size_t>(k)] = true;
        for (int more = 0; more < 2; ++more) {
            if (++k >= n || recs[k].Op == OpMove) break;
            blank[static_cast<size_t>(k)] = true;
        }
    }
    if (removed > 0) {
        size_t w = 0;
        for (size_t i = 0; i < recs.size(); ++i)
            if (!blank[i]) recs[w++] = recs[i];
        recs.resize(w);
    }
    return removed;
}

int32_t RemoveStubsOfFile(std::string_view file, TIntersectionMarks& marks) {
    std::vector<TVectorRecord> recs;
    if (!LoadWholeFile<CheckedIo>(file, recs) || recs.size() <= static_cast<size_t>(kToolBlockHead))
        return 0;
    const int32_t removed = RemoveIsolatedStubs(recs, marks);
    if (removed == 0) return 0;
    // Compacted in place and cut behind the last record kept.
    TGuardedFile<TVectorRecord> f(5000);
    if (!f.Open(file)) return 0;
    f.Write(recs.data(), static_cast<int32_t>(recs.size()));
    f.TruncateHere();
    f.Close();
    return removed;
}

} // namespace

int32_t RemoveStrayStubsFromFile(std::string_view file) {
    TIntersectionMarks marks{};
    ReadParamGroup(kIntersectionMarksGroup, marks);
    marks.Count = std::clamp<int16_t>(marks.Count, 0, kStoredIntersectionMarks);
    const int32_t removed = RemoveStubsOfFile(file, marks);
    WriteParamGroup(kIntersectionMarksGroup, marks);
    return removed;
}

void RemoveStrayStubs() {
    TIntersectionMarks marks{};
    ReadParamGroup(kIntersectionMarksGroup, marks);
    marks.Count = std::clamp<int16_t>(marks.Count, 0, kStoredIntersectionMarks);
    for (int n = 0; n < kToolSetSlots; ++n) {
        const Str255 name = WLayerFileName(n);
        if (FileExistsWild(name.view()) && VectorFileRecordCount(name.view()) > kToolBlockHead)
            RemoveStubsOfFile(name.view(), marks);
    }
    WriteParamGroup(kIntersectionMarksGroup, marks);
}

} // namespace vumo
