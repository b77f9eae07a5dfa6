/*
 * Cuts a vector record file into paths, each a move with the lines after it, and appends them to a
 * target file in nearest-neighbour order. BuildPathTable makes one pass over the records and fills
 * a paged table through its single working entry; the ordering code then copies the table into a
 * flat array and frees it. A greedy loop picks the unwritten path that starts nearest to the tool,
 * tests the link by length and against the contours, and either joins the path or begins a new
 * run. ResultCode carries the outcome of the table build.
 */
#include "kernel/PathOrder.h"

#include "kernel/EngineFiles.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace vumo {

// ---- The table ---------------------------------------------------------------------------------

void InitPathTable(TPathTable& table) {
    table.Current = 0;
    table.Entry = {};
    table.Missing = false;
    InitExtentsPairH2R(table.Extents);
    for (auto& page : table.Pages) page.reset();
}

void FreePathTable(TPathTable& table) {
    for (auto& page : table.Pages) page.reset();
}

// Entry works as a one-entry cache of the pages. Changes to it are not written back here, so they
// must be stored first if they are to be kept. When n is already current, the working entry stays
// as it is and no page is read.
void LoadPathEntry(TPathTable& table, int32_t n) {
    if (n == table.Current) return;
    table.Current = n;
    const int32_t page = n / kPathTablePageEntries;
    // Entry 1000 is slot 73 of page 3, as 3 * 309 = 927. The test for n < 0 is needed beside the
    // page test, since -1 / 309 truncates to page 0.
    if (n < 0 || page >= kPathTablePages || !table.Pages[page]) {
        table.Entry = {};
        table.Missing = true;
        return;
    }
    table.Entry = table.Pages[page][n % kPathTablePageEntries];
    table.Missing = false;
}

bool StorePathEntry(TPathTable& table, int32_t n) {
    const int32_t page = n / kPathTablePageEntries;
    if (n < 0 || page >= kPathTablePages) return false;
    if (!table.Pages[page]) {
        // The trailing () zeroes the page, so slots not stored yet read as empty entries with
        // Missing false. Missing is set only for an absent page or a number outside the table.
        table.Pages[page].reset(new (std::nothrow) TPathEntry[kPathTablePageEntries]());
        if (!table.Pages[page]) return false;
    }
    table.Pages[page][n % kPathTablePageEntries] = table.Entry;
    return true;
}

// The store has to come first, as the load overwrites the working entry.
void SwitchPathEntry(TPathTable& table, int32_t n) {
    StorePathEntry(table, table.Current);
    LoadPathEntry(table, n);
}

// A path is opened by its move and stored only when the next move or the end of the records closes
// it. Until then it is built up in table.Entry, so the caller's working entry is lost.
void BuildPathTable(const TRecordArray& source, int32_t& lastIndex, TPathTable& table,
                    float linkDistance) {
    ResultCode = 0;
    lastIndex = -1;
    InitExtentsPairH2R(table.Extents);
    if (source.Count < 4 || !source.Items) {
        ResultCode = 1103;
        return;
    }
    float link = linkDistance;
    bool open = false, hasPoints = false;
    int32_t index = -1;
    TPathEntry& e = table.Entry;
    // Packed fields are read by value: the comparisons take no references to them.
    auto grow = [&](const TVectorRecord& r) {
        const float x = r.X, y = r.Y;
        if (x < e.Box[0]) e.Box[0] = x;
        if (y < e.Box[1]) e.Box[1] = y;
        if (x > e.Box[2]) e.Box[2] = x;
        if (y > e.Box[3]) e.Box[3] = y;
    };
    // Finishes the open path. A path without lines is not stored and counts as success; false
    // means that the store failed and ResultCode is set, so the pass must stop.
    auto close = [&]() -> bool {
        if (!open || !hasPoints) return true;
        e.MiddleHeight = (e.Box[1] + e.Box[3]) / 2.0f;
        table.Current = index;
        if (!StorePathEntry(table, index)) {
            ResultCode = 1101;
            return false;
        }
        TExtentsPairH2R& x = table.Extents;
        if (e.Box[0] < x.Min.X) x.Min.X = e.Box[0];
        if (e.Box[1] < x.Min.Y) x.Min.Y = e.Box[1];
        if (e.Box[2] > x.Max.X) x.Max.X = e.Box[2];
        if (e.Box[3] > x.Max.Y) x.Max.Y = e.Box[3];
        lastIndex = index;
        return true;
    };
    for (int32_t k = 0; k < source.Count; ++k) {
        const TVectorRecord& r = source.Items[k];
        if (r.Op == OpMove) {
            if (!close()) return;
            // A path that ended with its move alone gives its entry to the next one.
            if (!open || hasPoints) ++index;
            // The last slot stays unused: index 262,031 is refused, so the paths 0 to 262,030 fit.
            if (index >= kPathTableEntries - 1) {
                ResultCode = 1101;
                return;
            }
            e = {};
            e.FirstRecord = e.LastRecord = k;
            e.StartX = e.EndX = r.X;
            e.StartY = e.EndY = r.Y;
            e.Box[0] = e.Box[2] = r.X;
            e.Box[1] = e.Box[3] = r.Y;
            // The distance is fixed at the move, so a layer record affects only the paths that
            // begin after it.
            e.LinkDistance = link;
            const int64_t mark = RoundEven(r.Z);
            // The marks are kept as unsigned bytes: 256 - 4 = 252 and 256 - 5 = 251.
            e.SideMark = mark == -4 ? 252 : mark == -5 ? 251 : 0;
            open = true, hasPoints = false;
        } else if (r.Op == OpLayer) {
            // A layer record with Z 10 sets a link distance of 7; with Z 0 or less the distance
            // before it stays in force.
            if (r.Z > 0) link = 0.7f * r.Z;
        } else if (open && (r.Op == OpLine || r.Op == OpLine3D)) {
            // Only points of the path end it: a tool block behind a path is no place to go on
            // from, and the links are tested from where the tool really stands.
            e.EndX = r.X, e.EndY = r.Y;
            e.LastRecord = k;
            grow(r);
            hasPoints = true;
        }
    }
    // The last path has no move behind it that would close it.
    close();
}

// ---- Ordering ----------------------------------------------------------------------------------

namespace {

// True when the straight link p -> q crosses a segment of the contours; touching within a
// thousandth of either line's length counts.
bool LinkCrossesContours(double px, double py, double qx, double qy, const TRecordArray& c) {
    // Solves p + u * l = a + v * s for each contour segment. A link from (0, 0) to (10, 0) and a
    // segment from (5, -5) to (5, 5) give det = 100, u = 50 / 100 and v = 50 / 100: they cross in
    // the middle of both.
    const double lx = qx - px, ly = qy - py;
    bool havePrev = false;
    double ax = 0, ay = 0;
    for (int32_t k = 0; k < c.Count; ++k) {
        const TVectorRecord& r = c.Items[k];
        if (r.Op == OpMove) {
            ax = r.X, ay = r.Y, havePrev = true;
            continue;
        }
        // Other records do not break the contour: the next line still starts from the last move or
        // line point.
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        const double bx = r.X, by = r.Y;
        if (havePrev) {
            const double sx = bx - ax, sy = by - ay;
            const double det = lx * sy - ly * sx;
            // det is 0 for parallel lines and for a link or segment without length, where the
            // division has no result.
            if (det != 0) {
                const double u = ((ax - px) * sy - (ay - py) * sx) / det; // along the link
                const double v = ((ax - px) * ly - (ay - py) * lx) / det; // along the contour
                // The margin grows with the line: a link 100 long is tested 0.1 beyond both ends.
                // A link that starts on a contour segment has u = 0 and so counts as crossing it.
                if (u >= -0.001 && u <= 1.001 && v >= -0.001 && v <= 1.001) return true;
            }
        }
        ax = bx, ay = by, havePrev = true;
    }
    return false;
}

} // namespace

void OrderPathsNearestWithArray(std::string_view source, std::string_view target,
                                const TRecordArray& contours, float linkDistance, int16_t colour,
                                bool alwaysLink, bool forward) {
    ResultCode = 0;
    std::vector<TVectorRecord> a;
    if (!LoadWholeFile<QuietIo>(source, a)) return; // an unreadable source is kept
    // The array only points into a, so a must keep its size while the table is built. The entries
    // hold record numbers, and the records are read from a again when they are written.
    TRecordArray array{a.data(), static_cast<int32_t>(a.size()), static_cast<int32_t>(a.size())};
    auto table = std::make_unique<TPathTable>();
    InitPathTable(*table);
    int32_t last = -1;
    BuildPathTable(array, last, *table, 0.7f * linkDistance);
    if (ResultCode > 1) {
        // Too many paths: the source stays, so that nothing of it is lost.
        if (ResultCode == 1103) DeleteFileQ(source);
        FreePathTable(*table);
        return;
    }
    TQuietFile<TVectorRecord> out(5000);
    // The target is opened only after the table is built, so a refused source leaves it untouched.
    if (!out.Append(target)) {
        FreePathTable(*table);
        return;
    }
    const bool draw = colour > 0;
    if (draw) {
        SetDrawModeColour(13, static_cast<TColourCode>(colour));
        MoveToWorld(0, 0);
    }
    // Without a single move followed by a line, last is -1 and count 0: the loop below does not
    // run, and the source is still deleted at the end.
    const int32_t count = last + 1;
    std::vector<TPathEntry> paths(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        LoadPathEntry(*table, i);
        paths[static_cast<size_t>(i)] = table->Entry;
    }
    FreePathTable(*table);
    std::vector<uint8_t> used(static_cast<size_t>(count), 0);
    // With forward false only the search order of the paths is reversed; the records within a path
    // keep their order.
    auto scanIndex = [&](int32_t k) { return forward ? k : count - 1 - k; };
    auto firstUnwritten = [&]() -> int32_t {
        for (int32_t k = 0; k < count; ++k)
            if (!used[static_cast<size_t>(scanIndex(k))]) return scanIndex(k);
        return -1;
    };

    const int32_t first = forward ? 0 : count - 1;
    // Starting on the first path's own start gives it distance 0. The strict comparison in the
    // search keeps the first of equal distances in scan order, so this path is written first.
    double cx = paths.empty() ? 0 : paths[static_cast<size_t>(first)].StartX;
    double cy = paths.empty() ? 0 : paths[static_cast<size_t>(first)].StartY;
    bool runStart = true;
    // Each round searches all paths again, so the time grows with the square of their number.
    for (int32_t left = count; left > 0;) {
        int32_t best = -1;
        double bestD = std::numeric_limits<double>::infinity();
        for (int32_t k = 0; k < count; ++k) {
            const int32_t i = scanIndex(k);
            if (used[static_cast<size_t>(i)]) continue;
            const TPathEntry& p = paths[static_cast<size_t>(i)];
            const double d = std::hypot(p.StartX - cx, p.StartY - cy);
            if (d < bestD) bestD = d, best = i;
        }
        const TPathEntry& p = paths[static_cast<size_t>(best)];
        // The contours are walked only for a link that has passed the length test or is exempt
        // from it by alwaysLink. The path that begins a run is not tested, because its move stays
        // a move.
        if (!runStart && ((bestD >= p.LinkDistance && !alwaysLink) ||
                          LinkCrossesContours(cx, cy, p.StartX, p.StartY, contours))) {
            // Nothing is written in this round, so left stays the same. The next round finds the
            // chosen path at distance 0 and, with runStart set, writes it without a link test,
            // which keeps the loop going forward.
            const int32_t next = firstUnwritten();
            cx = paths[static_cast<size_t>(next)].StartX;
            cy = paths[static_cast<size_t>(next)].StartY;
            runStart = true;
            continue;
        }
        // LastRecord is the path's last line, so records between it and the next move are not
        // copied.
        for (int32_t k = p.FirstRecord; k <= p.LastRecord; ++k) {
            TVectorRecord r = a[static_cast<size_t>(k)];
            if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
            if (k == p.FirstRecord && !runStart) {
                // Joined: the move becomes a feed move from the end of the path before.
                const uint8_t next =
                    static_cast<size_t>(k) + 1 < a.size() ? a[static_cast<size_t>(k) + 1].Op : 0;
                if (next != OpLine && next != OpMove) continue;
                r.Op = OpLine;
            }
            out.Put(r);
            if (draw) DrawVectorRecord(r);
        }
        used[static_cast<size_t>(best)] = 255;
        cx = p.EndX, cy = p.EndY;
        runStart = false;
        --left;
    }
    out.Close();
    DeleteFileQ(source);
}

void OrderPathsNearest(std::string_view source, std::string_view target, std::string_view contours,
                       float linkDistance, int16_t colour, bool alwaysLink, bool forward) {
    std::vector<TVectorRecord> c;
    // An empty contour list blocks no link, so the length alone decides then.
    LoadWholeFile<QuietIo>(contours, c);
    const TRecordArray array{c.data(), static_cast<int32_t>(c.size()),
                             static_cast<int32_t>(c.size())};
    OrderPathsNearestWithArray(source, target, array, linkDistance, colour, alwaysLink, forward);
}

} // namespace vumo
