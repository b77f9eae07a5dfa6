/*
 * Cuts the line paths of a vector file where their segments cross and writes the result to a
 * target file. The records are loaded and cleaned, the box around them is divided into cells, each
 * cell gathers the segments that may touch it, and only pairs within a cell are tested. Crossings
 * name their segments by the index of the end record, so the cleaned vector must not change
 * between the search and the rebuild. ResultCode carries a cancel or an overflow out to the
 * callers, and the selection command then keeps the selection as it is.
 */
#include "construct/CrossingSplit.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr double kMinSegment = 0.002;    // shorter segments are cleaned away
constexpr double kCrossingSame = 0.0002; // a crossing this near a point is that point
constexpr double kSamePoint = 0.001;
constexpr size_t kMaxCellEntries = 200001;

// Starts inverted, so that the first record within these limits sets all four sides.
struct TBox {
    double xmin = 100000, ymin = 100000, xmax = -100000, ymax = -100000;
};

// One entry of a cell's segment table: op 11 starts a chain, op 10 ends a segment.
struct TCellSegment {
    // The end record of the segment. A chain's start entry carries the index of the segment it
    // begins, not that of its own point.
    int32_t index;
    uint8_t op;
    double x, y;
};

// A crossing on the segment being rebuilt.
struct Pt2 {
    double x, y;
    bool used;
};

// First is the lower index, because the table is filled in record order. A pair that shares
// several cells is listed once for each of them.
struct TCrossing {
    int32_t first, second; // the end records of the two segments
    double x, y;
};

bool IsPoint(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// Keeps moves and segments of at least the minimum length; a move directly after a move drops
// the earlier one; everything before the first path record and every other op goes.
TBox CleanContours(std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> kept;
    TBox box;
    size_t k = 0;
    while (k < recs.size() && !IsPoint(recs[k].Op) && recs[k].Op != OpMove) ++k;
    if (k < recs.size()) kept.push_back(recs[k++]);
    for (; k < recs.size(); ++k) {
        const TVectorRecord& r = recs[k];
        const TVectorRecord& last = kept.back();
        if (IsPoint(r.Op)) {
            // The distance runs from the last kept record, not the last one read, so short steps
            // add up: of points 0.0015 apart on a line the first is dropped and the second, 0.003
            // away, is kept.
            if (PointDistance(r.X, r.Y, last.X, last.Y) >= kMinSegment) kept.push_back(r);
        } else if (r.Op == OpMove) {
            if (last.Op == OpMove) kept.pop_back();
            kept.push_back(r);
        }
    }
    for (const TVectorRecord& r : kept) {
        box.xmin = std::min<double>(box.xmin, r.X), box.xmax = std::max<double>(box.xmax, r.X);
        box.ymin = std::min<double>(box.ymin, r.Y), box.ymax = std::max<double>(box.ymax, r.Y);
    }
    recs.swap(kept);
    return box;
}

// One bit for each side the point lies beyond; a point on the border counts as inside. Two ends
// sharing a bit cannot reach the cell. For a cell from 0,0 to 10,10 the ends -3,9 and 5,15 give 1
// and 8, share nothing and are kept although the segment misses the corner, which only costs time.
int Outcode(double x, double y, double x0, double y0, double w, double h) {
    return (x < x0 ? 1 : 0) | (x > x0 + w ? 2 : 0) | (y < y0 ? 4 : 0) | (y > y0 + h ? 8 : 0);
}

void GatherCellSegments(const std::vector<TVectorRecord>& recs, double x0, double y0, double w,
                        double h, std::vector<TCellSegment>& table) {
    table.clear();
    bool havePrevious = false, previousWasMove = false;
    double px = 0, py = 0;
    // A segment may add two entries, its start and its end, so room for both is asked before each
    // record.
    for (size_t k = 0; k < recs.size() && table.size() + 2 <= kMaxCellEntries; ++k) {
        const TVectorRecord& r = recs[k];
        if (r.Op == OpMove) {
            px = r.X, py = r.Y, havePrevious = true, previousWasMove = true;
            continue;
        }
        if (!IsPoint(r.Op)) continue;
        if (havePrevious) {
            const int a = Outcode(px, py, x0, y0, w, h), b = Outcode(r.X, r.Y, x0, y0, w, h);
            if ((a & b) == 0) {
                // The table joins neighbouring segments through one shared point. A start entry is
                // needed wherever the entry before is not this segment's start: after a move, on
                // coming from outside the cell, or when the previous record's segment was not
                // gathered.
                const bool startsChain = a != 0 || previousWasMove || table.empty() ||
                                         table.back().index != static_cast<int32_t>(k) - 1;
                if (startsChain) table.push_back({static_cast<int32_t>(k), OpMove, px, py});
                table.push_back({static_cast<int32_t>(k), OpLine, r.X, r.Y});
            }
        }
        px = r.X, py = r.Y, havePrevious = true, previousWasMove = false;
    }
}

// Pairs of segments of the cell that cross; false when the search must end (ResultCode set).
bool TestCellCrossings(const std::vector<TCellSegment>& t, std::vector<TCrossing>& crossings) {
    const size_t count = t.size();
    for (size_t i = 1; i + 2 < count; ++i) {
        if (t[i].op == OpMove) continue;
        const TCellSegment &p1 = t[i - 1], &p2 = t[i];
        // Entry i + 1 is either the next segment of the chain, which shares a point with this one,
        // or a chain start, so the partners begin at i + 2.
        for (size_t j = i + 2; j < count; ++j) {
            if (t[j].op == OpMove) continue;
            const TCellSegment &q1 = t[j - 1], &q2 = t[j];
            // Solves p1 + s(p2 - p1) = q1 + u(q2 - q1). For 0,0 to 10,0 against 4,-2 to 4,6, v is
            // 80, s is 0.4 and u is 0.25, which gives the crossing 4,0. Ends count as part of a
            // segment, so a mere touch passes too.
            const double tx = p2.x - p1.x, hy = p2.y - p1.y, g = q1.x - q2.x, o = q1.y - q2.y;
            const double v = g * hy - o * tx;
            // Parallel segments, also those lying on one another, give no crossing.
            if (v == 0) continue;
            const double s = (g * (q1.y - p1.y) - o * (q1.x - p1.x)) / v;
            const double u = (hy * (q1.x - p1.x) - tx * (q1.y - p1.y)) / v;
            if (s < 0 || s > 1 || u < 0 || u > 1) continue;
            if (crossings.size() >= static_cast<size_t>(kMaxCrossings)) {
                ResultCode = kTooManyCrossings;
                return false;
            }
            const TCrossing c{p2.index, q2.index, p1.x + s * tx, p1.y + s * hy};
            // A joint of the cell's chains is no crossing.
            bool counted = true;
            // Such joints arise where a closed path returns to its start, and where a path bends
            // outside the cell so that its next segment opens a new chain.
            if (p1.op == OpMove && PointDistance(c.x, c.y, p1.x, p1.y) <= kCrossingSame)
                counted = false;
            else if (q1.op == OpMove)
                counted = PointDistance(c.x, c.y, q1.x, q1.y) > kCrossingSame;
            if (counted) crossings.push_back(c);
        }
        if (EscapeAbortQ()) {
            ResultCode = 1;
            return false;
        }
    }
    return true;
}

void FindCrossings(const std::vector<TVectorRecord>& recs, const TBox& box,
                   std::vector<TCrossing>& crossings) {
    const double n = static_cast<double>(recs.size());
    const double b = n < 10000 ? 80 : 100;
    // Cells per side, chosen for about b records per cell: 5000 records give the root of 62.5,
    // rounded to 8, so 64 cells. Under 180 records the result is 1 and a single table does.
    const int c = std::max(1, static_cast<int>(std::lround(std::sqrt(n / b))));
    std::vector<TCellSegment> table;
    if (c == 1) {
        GatherCellSegments(recs, -10000, -10000, 20000, 20000, table);
        TestCellCrossings(table, crossings);
        return;
    }
    const double w = (box.xmax - box.xmin) / c, h = (box.ymax - box.ymin) / c;
    // Rows run from the top down. The half cell in the test absorbs the rounding that repeated
    // subtraction of h builds up, so the bottom row is neither lost nor doubled.
    for (double y0 = box.ymax - h; y0 + h / 2 >= box.ymin; y0 -= h) {
        for (double x0 = box.xmin; x0 <= box.xmax - w / 2; x0 += w) {
            GatherCellSegments(recs, x0, y0, w, h, table);
            if (!TestCellCrossings(table, crossings)) return;
        }
        // With all records at one height y0 would never move on, so one row is enough.
        if (h <= 0) break;
    }
}

// Writes the records with every segment that crosses another ended at its crossings, the path
// going on from each as a new one.
std::vector<TVectorRecord> SplitAtCrossings(const std::vector<TVectorRecord>& recs,
                                            const std::vector<TCrossing>& crossings) {
    // For each record, the crossings on the segment that ends there. A bow tie 0,0 10,10 10,0 0,10
    // 0,0 has one crossing at 5,5 on segments 1 and 3 and comes out as three paths: 0,0 to 5,5;
    // the loop 5,5 10,10 10,0 5,5; and 5,5 0,10 0,0.
    std::vector<std::vector<size_t>> at(recs.size());
    for (size_t k = 0; k < crossings.size(); ++k) {
        at[static_cast<size_t>(crossings[k].first)].push_back(k);
        if (crossings[k].second != crossings[k].first)
            at[static_cast<size_t>(crossings[k].second)].push_back(k);
    }
    std::vector<TVectorRecord> out;
    // The newest record is held back, so that a cut falling on it can use it instead of adding a
    // second point there. Writing does not clear it: each write but the last is followed by a new
    // pending record.
    bool havePending = false;
    TVectorRecord pending{}, previous{}, start{};
    const auto write = [&] {
        if (havePending) out.push_back(pending);
    };
    const auto near = [](double x, double y, const TVectorRecord& r, double d) {
        return PointDistance(x, y, r.X, r.Y) <= d;
    };
    for (size_t k = 0; k < recs.size(); ++k) {
        const TVectorRecord& r = recs[k];
        if (r.Op == OpMove) {
            previous = start = r;
            write();
            pending = r, havePending = true;
            continue;
        }
        if (!IsPoint(r.Op)) continue;
        // The crossings of this segment, each once (a crossing may come from several cells).
        std::vector<Pt2> list;
        for (const size_t c : at[k]) {
            const Pt2 p{crossings[c].x, crossings[c].y, false};
            if (std::none_of(list.begin(), list.end(), [&](const Pt2& q) {
                    return PointDistance(p.x, p.y, q.x, q.y) <= kCrossingSame;
                }))
                list.push_back(p);
        }
        const double sx = previous.X, sy = previous.Y, dx = r.X - sx, dy = r.Y - sy;
        const double len2 = dx * dx + dy * dy;
        // Takes the unused crossing nearest to the segment's start each time, so the cuts follow
        // the direction of travel whatever order the cells found them in.
        for (;;) {
            Pt2* best = nullptr;
            double bestDist = 0;
            for (Pt2& c : list) {
                if (c.used) continue;
                bool on = near(c.x, c.y, r, kSamePoint);
                if (!on && len2 > 0) {
                    const double t = ((c.x - sx) * dx + (c.y - sy) * dy) / len2;
                    const double fx = sx + t * dx - c.x, fy = sy + t * dy - c.y;
                    // The crossing must project onto the segment and lie within 0.0011 of it, as
                    // 1.21e-6 is that distance squared.
                    on = t >= -0.0001 && t <= 1 && fx * fx + fy * fy < 1.21e-6;
                }
                const double d = PointDistance(c.x, c.y, sx, sy);
                if (on && (best == nullptr || d < bestDist)) best = &c, bestDist = d;
            }
            if (best == nullptr) break;
            // A crossing at the path's own start makes no cut.
            if (!near(best->x, best->y, start, kCrossingSame)) {
                // The cut and the move after it both carry Z 0, whatever the segment or the start
                // of the contour had.
                const TVectorRecord cut{OpLine, static_cast<float>(best->x),
                                        static_cast<float>(best->y), 0};
                if (!(havePending && near(cut.X, cut.Y, pending, kCrossingSame))) {
                    write();
                    pending = cut, havePending = true;
                }
                write();
                pending = TVectorRecord{OpMove, cut.X, cut.Y, 0};
            }
            best->used = true;
        }
        if (!(havePending && pending.Op != OpMove && near(r.X, r.Y, pending, kCrossingSame))) {
            write();
            pending = r, havePending = true;
        }
        previous = r;
    }
    write();
    return out;
}

} // namespace

void SplitContoursAtCrossings(std::string_view source, std::string_view target) {
    ResultCode = 0;
    std::vector<TVectorRecord> recs = LoadPathRecords(source);
    // Two segments of one path that are not neighbours need a move and three lines. Cleaning can
    // drop records, hence the second test below.
    if (recs.size() >= 4) {
        const TBox box = CleanContours(recs);
        if (recs.size() >= 4) {
            std::vector<TCrossing> crossings;
            FindCrossings(recs, box, crossings);
            // After a cancel or an overflow the list is incomplete, so none of it is used.
            if (ResultCode == 0 && !crossings.empty()) recs = SplitAtCrossings(recs, crossings);
        }
    }
    // Runs after a failed search as well; a caller that must keep its data has to check
    // ResultCode.
    SavePathRecords(target, recs);
}

void SplitContoursChecked(std::string_view source, std::string_view target, uint8_t& status) {
    SplitContoursAtCrossings(source, target);
    status = ResultCode > 0 ? 3 : 0;
}

void SplitSelectionAtCrossings() {
    const Str255 selection = SelectionFileName(), work = WorkFile(kVekAR3);
    SaveUndoSnapshot(UndoSelection | UndoActiveLayer);
    // Goes to a work file because the target is written even on failure; the selection is replaced
    // only once ResultCode is known to be 0.
    SplitContoursAtCrossings(selection.view(), work.view());
    if (ResultCode == 0) {
        CopyVectorFileEx(work.view(), selection.view(), CopyCreate, -1);
    } else {
        // Cancelled or too many crossings: a failure, and the selection stays as it was.
        ShowError(GetText(ResultCode == kTooManyCrossings ? 4206 : 4207, -40));
        ResultCode = 0;
    }
    RedrawViewKind(2);
}

} // namespace vumo
