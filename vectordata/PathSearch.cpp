// Picking on the vector files themselves: the distance rules, the nearest record, segment and
// path searches, and the extraction of one path at a point, of all paths in a window and of the
// path whose start or end is nearest.

#include "vectordata/PathSearch.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {
using Ext = long double;

// The arguments are widened from float before they are squared, so large coordinates do not
// overflow.
Ext Dist(Ext ax, Ext ay, Ext bx, Ext by) {
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// A move can only begin a segment. OpSmooth belongs to a path, as ContinuesPath shows, but no
// segment is measured to it.
bool EndsSegment(uint8_t op) {
    return op == OpLine || op == OpLine3D || op == OpSmoothPoint;
}
bool IsVertex(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D || op == OpSmoothPoint;
}
// PathEnd relies on this list: an op that is missing here ends the path, so a new kind of path
// record must be added or extraction will cut paths short.
bool ContinuesPath(uint8_t op) {
    return op == OpLine || op == OpLine3D || op == OpSmooth || op == OpSmoothPoint || op == 255;
}

// Start value of the searches and thereby their reach: a record at this distance or beyond is not
// found.
constexpr float kFar = 10000.0f;
} // namespace

float VertexDistance(const TH2RRecord& q, const TVectorRecord& r, bool withMoveAddition) {
    Ext d = Dist(q.X, q.Y, r.X, r.Y);
    // Where a path ends on another's start, the end wins.
    if (withMoveAddition && r.Op == OpMove) d += 0.0002L;
    return static_cast<float>(d);
}

// Distance to the line where q lies beside the segment, else to the nearer end. For a (0, 0), b
// (10, 0) and q (3, 4), da is 5, l is 10 and cross is 40, so the result is 5 x 40 / 50 = 4.
float SegmentDistance(const TH2RRecord& q, const TVectorRecord& a, const TVectorRecord& b) {
    const Ext l = Dist(a.X, a.Y, b.X, b.Y);
    const Ext da = Dist(a.X, a.Y, q.X, q.Y);
    const Ext db = Dist(b.X, b.Y, q.X, q.Y);
    // Past this test neither end is farther away than the segment is long, so the foot of the
    // perpendicular lies on the segment. With the same a and b, q (12, 1) has da = 12.04 and gets
    // the distance to b, 2.236.
    if (da > l || l < db) return static_cast<float>(std::min(da, db));
    const Ext cross =
        std::fabs((Ext(a.Y) - q.Y) * (Ext(b.X) - a.X) - (Ext(a.X) - q.X) * (Ext(b.Y) - a.Y));
    // da cancels out and leaves cross / l. The floor prevents a division by zero when q lies on a;
    // cross is zero there too, and so is the result.
    Ext div = da * l;
    if (div < 0.0001L) div = 0.0001L;
    return static_cast<float>(da * cross / div);
}

// The radius shrinks in drawing units as the view is magnified: a scale of 4 gives 5. A scale of
// zero or less counts as 1.
float PickRadius() {
    return 20.0f / (View.ViewScaleX > 0 ? View.ViewScaleX : 1.0f);
}

// Gives the index one past the path. The record at start is not tested, so a lone move gives start
// + 1; move, line, line, move from 0 gives 3.
int32_t PathEnd(const TVectorRecord* a, int32_t count, int32_t start) {
    int32_t i = start + 1;
    while (i < count && ContinuesPath(a[i].Op)) ++i;
    return i;
}

namespace {
// The nearest vertex or segment of a record array; best stays at its start value when nothing
// is nearer.
void SearchArray(const std::vector<TVectorRecord>& v, const TH2RRecord& q, bool segments,
                 bool moveAddition, bool prevOnAll, float& best, int32_t& index) {
    TVectorRecord prev{};
    bool havePrev = false;
    for (int32_t i = 0; i < static_cast<int32_t>(v.size()); ++i) {
        const TVectorRecord& r = v[static_cast<size_t>(i)];
        if (segments) {
            if (EndsSegment(r.Op) && havePrev) {
                const float d = SegmentDistance(q, prev, r);
                // best is both the limit on entry and the result. Only a smaller distance replaces
                // it, so the earlier of two equal segments stays.
                if (d < best) {
                    best = d;
                    index = i;
                }
            }
            // Updated after the test, so a record is measured against the one before it. With
            // prevOnAll any record but 255 can begin a segment, otherwise only a vertex can.
            if (prevOnAll ? r.Op != 255 : IsVertex(r.Op)) {
                prev = r;
                havePrev = true;
            }
        } else if (IsVertex(r.Op)) {
            const float d = VertexDistance(q, r, moveAddition);
            if (d < best) {
                best = d;
                index = i;
            }
        }
    }
}
} // namespace

// Flag 1 searches segments instead of vertices, 2 boxes the hit and 4 drops the addition for
// moves. For a segment the record at its end is returned, not the nearest point on it. Since index
// 0 is also a valid hit, point.Op = 0 is what tells that nothing was found.
void FindNearestRecord(std::string_view file, TH2RRecord& point, int32_t& index, uint8_t flags) {
    std::vector<TVectorRecord> v;
    index = 0;
    const TH2RRecord q = point;
    point.Op = 0;
    if (!LoadRecords(file, v) || v.empty()) return;
    float best = kFar;
    int32_t found = -1;
    SearchArray(v, q, flags & 1, !(flags & 4), true, best, found);
    if (found < 0) return;
    const TVectorRecord& r = v[static_cast<size_t>(found)];
    point = TH2RRecord{r.Op, r.X, r.Y};
    index = found;
    if (flags & 2) {
        SetDrawModeColour(13, 13);
        DrawWorldBox(2, r.X, r.Y);
    }
}

// Searches through FindNearestRecord and loads the file again to fetch the whole record, since
// TH2RRecord carries only op, X and Y. Op becomes 0 only when the file cannot be loaded or is
// empty.
void FindNearestRecordFull(std::string_view file, TVectorRecord& rec, int32_t& index,
                           uint8_t flags) {
    TH2RRecord p{rec.Op, rec.X, rec.Y};
    FindNearestRecord(file, p, index, flags);
    std::vector<TVectorRecord> v;
    if (!LoadRecords(file, v) || v.empty()) {
        rec.Op = 0;
        return;
    }
    // Nothing nearer than 10000 mm gives the first record.
    rec = v[static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(v.size()) - 1))];
}

namespace {
// The files the layer searches look at: the shown layers (flags 8) or the tool-path files (0x10).
std::vector<Str255> SearchFiles(uint8_t flags) {
    std::vector<Str255> files;
    for (int n = 0; n <= LayerFiles.HighestLayer; ++n) {
        // The two bits are compared together: with both set, or neither, no file is listed and the
        // layer searches find nothing.
        if ((flags & 0x18) == 8 && LayerReliefFlag(static_cast<int16_t>(n)))
            files.push_back(LayerFileName(n));
        else if ((flags & 0x18) == 0x10)
            files.push_back(WLayerFileName(n));
    }
    return files;
}
} // namespace

// Each file is searched from the original point, and the nearest of the hits wins. With no hit the
// result is 0 and point keeps its value.
uint8_t FindNearestOnLayers(TH2RRecord& point, uint8_t flags) {
    const TH2RRecord q = point;
    float best = kFar;
    uint8_t op = 0;
    for (const Str255& f : SearchFiles(flags)) {
        TH2RRecord p = q;
        int32_t index;
        FindNearestRecord(f.view(), p, index, flags & 7);
        if (p.Op == 0) continue;
        // The files are compared by the plain distance to the record found, so in a segment search
        // it is the distance to the segment's end that decides between them.
        const float d = static_cast<float>(Dist(q.X, q.Y, p.X, p.Y));
        if (d < best) {
            best = d;
            point = p;
            op = p.Op;
        }
    }
    return op;
}

void FindNearestRecordOnLayers(TVectorRecord& rec, uint8_t flags) {
    const TVectorRecord q = rec;
    float best = kFar;
    for (const Str255& f : SearchFiles(flags)) {
        TVectorRecord r = q;
        int32_t index;
        FindNearestRecordFull(f.view(), r, index, flags & 7);
        if (r.Op == 0) continue;
        const float d = static_cast<float>(Dist(q.X, q.Y, r.X, r.Y));
        if (d < best) {
            best = d;
            rec = r;
        }
    }
}

// Reads block by block, so the file need not fit in memory. index counts from the start of the
// file; when nothing is nearer than kFar it stays 0 and distance stays kFar.
void NearestSegmentInFile(std::string_view file, const TH2RRecord& point, int32_t& index,
                          float& distance) {
    index = 0;
    distance = kFar;
    TRecordReader rd(file);
    if (!rd.Ok()) return;
    std::vector<TVectorRecord> buf(kTransferBlock);
    TVectorRecord prev{};
    bool havePrev = false;
    int32_t at = 0;
    for (size_t n; (n = rd.Next(buf.data(), buf.size())) > 0; at += static_cast<int32_t>(n)) {
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord& r = buf[i];
            if (EndsSegment(r.Op) && havePrev) {
                const float d = SegmentDistance(point, prev, r);
                if (d < distance) {
                    distance = d;
                    index = at + static_cast<int32_t>(i);
                }
            }
            // prev is a copy and not a reference into buf, so a segment whose ends fall into two
            // blocks is still measured after the buffer is refilled.
            prev = r;
            havePrev = true;
        }
    }
}

float NearestContourDistance(std::string_view file, const TH2RRecord& point, bool& found) {
    int32_t index = 0;
    float distance = kFar;
    NearestSegmentInFile(file, point, index, distance);
    // NearestSegmentInFile leaves distance at kFar when it finds nothing, so this is the only sign
    // needed.
    found = distance < kFar;
    return distance;
}

namespace {
int16_t ExtractColour(uint8_t flags) {
    return (flags & 8) ? Display.ForegroundColor : 12;
}

// Appends records [from, to) of v to the selection file, drawing them when asked; removes them
// from v (and rewrites the source) when remove is set. False on a short write.
bool MovePathToSelection(std::string_view source, std::vector<TVectorRecord>& v, int32_t from,
                         int32_t to, uint8_t flags) {
    const bool draw = flags & (2 | 8);
    if (draw) {
        HideMouseCursor();
        SetDrawModeColour(13, ExtractColour(flags));
        for (int32_t i = from; i < to; ++i)
            VecDrawRecord(v[static_cast<size_t>(i)], ExtractColour(flags));
        VecFlushFill();
    }
    // The path is appended to the selection before it is taken out of the source, so a failed
    // write here leaves the source complete.
    if (!SaveRecords(SelectionFileName().view(), v.data() + from, static_cast<size_t>(to - from),
                     true)) {
        ShowErrorByNumber(8);
        return false;
    }
    if (flags & 4) {
        v.erase(v.begin() + from, v.begin() + to);
        if (!SaveRecords(source, v, false)) {
            ShowErrorByNumber(8);
            return false;
        }
    }
    return true;
}
} // namespace

// Finds a hit within the pick radius, walks back to the move that opens its path and takes
// everything up to PathEnd. A hit with no move before it selects nothing. With flag 1 only
// vertices can begin a segment, unlike in FindNearestRecord.
void SelectPathAtPoint(std::string_view source, const TH2RRecord& point, uint8_t flags,
                       bool& found) {
    found = false;
    std::vector<TVectorRecord> v;
    if (!LoadRecords(source, v) || v.empty()) return;
    float best = PickRadius();
    int32_t hit = -1;
    SearchArray(v, point, flags & 1, true, false, best, hit);
    if (hit < 0) return;
    int32_t start = hit;
    while (start >= 0 && v[static_cast<size_t>(start)].Op != OpMove) --start;
    if (start < 0) return;
    const int32_t end = PathEnd(v.data(), static_cast<int32_t>(v.size()), start);
    // The hit may lie beyond the part of the path that extraction takes (behind an arc).
    found = MovePathToSelection(source, v, start, end, flags);
}

// Sorts the source into two files in one pass: chosen groups are appended to the selection, the
// rest goes to the work file. With flag 1 one point inside the window is enough, otherwise all
// points of the group must be inside. Points on the window's edge count as inside.
void SelectPathsInWindow(std::string_view source, const TExtentsPairH2R& window, uint8_t flags,
                         bool& found) {
    found = false;
    const bool touch = flags & 1;
    const Str255 sel = SelectionFileName(), rest = WorkFile(kVekAR2);
    TRecordReader rd(source);
    TRecordWriter chosen(sel.view(), true);
    // The count has to be taken before the first Put: it marks where this call's records begin,
    // both for undoing them and for drawing them.
    const int64_t chosenStart = chosen.Ok() ? VectorFileRecordCount(sel.view()) : 0;
    TRecordWriter others(rest.view(), false);
    if (!rd.Ok() || !chosen.Ok() || !others.Ok()) {
        ShowErrorByNumber(8);
        return;
    }
    const float x0 = window.Min.X, y0 = window.Min.Y, x1 = window.Max.X, y1 = window.Max.Y;
    std::vector<TVectorRecord> buf(kTransferBlock), group;
    bool any = false, all = true;
    // Decides on the collected group and resets the flags. all starts as true so that a single
    // point outside can clear it, any as false for the opposite reason.
    auto finish = [&] {
        if (group.empty()) return;
        if (touch ? any : all) {
            chosen.Put(group.data(), group.size());
            found = true;
        } else {
            others.Put(group.data(), group.size());
        }
        group.clear();
        any = false;
        all = true;
    };
    for (size_t n; (n = rd.Next(buf.data(), buf.size())) > 0;) {
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord& r = buf[i];
            // Any record other than a line starts a new group: move, line, line, move, line makes
            // two groups, of three and two records. The group is closed before the record is
            // added, so its point counts for the new one.
            if (r.Op != OpLine && r.Op != OpLine3D) finish();
            group.push_back(r);
            const bool in = r.X >= x0 && r.X <= x1 && r.Y >= y0 && r.Y <= y1;
            any = any || in;
            all = all && in;
        }
    }
    finish();
    // The source is released here because the work file may be renamed onto it below.
    rd.Close();
    // Both files are closed, whichever fails.
    const bool chosenClosed = chosen.Close();
    const bool othersClosed = others.Close();
    const bool ok = chosenClosed && othersClosed;
    if (!ok) {
        ShowErrorByNumber(8);
        // The source stays as it was; the selection loses what this call added to it.
        std::vector<TVectorRecord> v;
        // Cutting back to the old count also removes a group that was only partly written.
        if (LoadRecords(sel.view(), v) && static_cast<int64_t>(v.size()) > chosenStart) {
            v.resize(static_cast<size_t>(chosenStart));
            SaveRecords(sel.view(), v, false);
        }
        found = false;
        return;
    }
    if (found) {
        // The chosen paths are drawn in the highlight colour.
        HideMouseCursor();
        const int16_t colour = ExtractColour(flags);
        SetDrawModeColour(13, colour);
        // The chosen records were not kept in memory, so they are read back from the selection,
        // skipping those that stood there before this call.
        TRecordReader again(sel.view());
        int64_t at = 0;
        for (size_t n; (n = again.Next(buf.data(), buf.size())) > 0; at += static_cast<int64_t>(n))
            for (size_t i = 0; i < n; ++i)
                if (at + static_cast<int64_t>(i) >= chosenStart) VecDrawRecord(buf[i], colour);
        VecFlushFill();
    }
    // Without flag 4 the chosen paths leave the source, which is replaced by the remaining
    // records; with it the source keeps them. In MovePathToSelection the same flag removes the
    // path.
    if (!(flags & 4)) {
        RenameFileIfExists(rest.view(), source);
        // The rename takes the work file away, so an empty one is put back under its name.
        CreateEmptyFile(rest.view());
    }
}

// Compares only the two ends of each path but extracts the whole path. found gets the op of the
// nearer end, so OpMove means the start was nearest, and 0 means no end lay within maxDistance.
void ExtractNearestPath(std::string_view source, std::string_view target, const TH2RRecord& point,
                        float maxDistance, uint8_t flags, uint8_t& found) {
    found = 0;
    std::vector<TVectorRecord> v;
    if (!LoadRecords(source, v) || v.empty()) return;
    float best = maxDistance;
    int32_t start = -1;
    const auto n = static_cast<int32_t>(v.size());
    for (int32_t i = 0; i < n; ++i) {
        if (v[static_cast<size_t>(i)].Op != OpMove) continue;
        const int32_t end = PathEnd(v.data(), n, i);
        auto consider = [&](const TVectorRecord& r) {
            // The sum of the X and Y differences, not the straight distance: 3 and 4 count as 7.
            // maxDistance is measured in the same way.
            const float d = std::fabs(point.X - r.X) + std::fabs(point.Y - r.Y);
            if (d < best) {
                best = d;
                start = i;
                found = r.Op;
            }
        };
        consider(v[static_cast<size_t>(i)]);
        // Walks back from the end to the last record that ends a segment, since a path may close
        // with records that do not. A lone move has no such record and is judged by its start
        // alone.
        for (int32_t k = end - 1; k > i; --k)
            if (EndsSegment(v[static_cast<size_t>(k)].Op)) {
                consider(v[static_cast<size_t>(k)]);
                break;
            }
        // The loop's increment then lands on the first record after the path.
        i = end - 1;
    }
    if (start < 0) return;
    const int32_t end = PathEnd(v.data(), n, start);
    // Overwrites the target, unlike the selection, which is appended to. A failed write returns
    // before the source is touched.
    if (!SaveRecords(target, v.data() + start, static_cast<size_t>(end - start), false)) {
        ShowErrorByNumber(8);
        return;
    }
    if (flags & 4) {
        v.erase(v.begin() + start, v.begin() + end);
        if (!SaveRecords(source, v, false)) ShowErrorByNumber(8);
    }
}

} // namespace vumo
