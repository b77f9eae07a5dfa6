#include "kernel/paths/Intersections.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"
#include "vectordata/Extents.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Splits of a crowded cell at most; a cell whose records still overflow the buffer after them is
// refused. A cell of more records than kSplitRecords is split as well: the pairwise tests grow
// with the square of a cell's records, and a drawing much longer than wide crowds its cells.
constexpr int kMaxCellSplits = 24;
constexpr size_t kSplitRecords = 200;

// A cell of the grid with the part of the plane it owns: a find is counted in the one cell that
// owns its point, so that what lies near a cell border is counted once.
struct TCell {
    double left, bottom, w, h;
    double ownX0, ownX1, ownY0, ownY1; // [x0, x1) x [y0, y1)
    bool Owns(double x, double y) const {
        return x >= ownX0 && x < ownX1 && y >= ownY0 && y < ownY1;
    }
};

// A segment of the file as the search clips it: from the point before to the record's point
// (points within a thousandth of the one before left out), and whether a move starts it.
struct TSegment {
    float x0, y0, x1, y1;
    bool startsPath;
};

// The file's segments in the order of its records, as the clip walks them.
std::vector<TSegment> FileSegments(const TRecordArray& records) {
    std::vector<TSegment> segs;
    bool have = false;
    float px = 0, py = 0;
    uint8_t prevOp = 0;
    for (int32_t k = 0; k < records.Count; ++k) {
        const TH2RRecord r = VectorToH2RRecord(records.Items[k]);
        if (r.Op == OpMove) {
            have = true, prevOp = OpMove;
            px = r.X, py = r.Y;
            continue;
        }
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        if (!have) {
            have = true, prevOp = r.Op;
            px = r.X, py = r.Y;
            continue;
        }
        // A point within a thousandth of the one before continues it.
        if (std::fabs(static_cast<double>(r.X) - px) <= 0.001 &&
            std::fabs(static_cast<double>(r.Y) - py) <= 0.001)
            continue;
        segs.push_back({px, py, r.X, r.Y, prevOp == OpMove});
        px = r.X, py = r.Y, prevOp = OpLine;
    }
    return segs;
}

struct TFinder {
    const std::vector<TSegment>& segments;
    TIntersectionMarkers& markers;
    bool stopAtFirst, progress;
    TProgress& run; // asked between the segments whether to stop
    bool stopped = false;
    int32_t crossings = 0, repeats = 0;
    std::vector<TH2RRecord> cell; // the records of the cell being searched
    // The segments that may reach into the top cell being searched (numbers into segments, in
    // their order), so that no cell walks the whole file.
    const uint32_t* topBegin = nullptr;
    const uint32_t* topEnd = nullptr;

    int Outcode(const TCell& c, double x, double y) const {
        int code = y < c.bottom ? 1 : y > c.bottom + c.h ? 2 : 0;
        code += x < c.left ? 4 : x > c.left + c.w ? 8 : 0;
        return code;
    }
    // The records whose segments reach into the cell, from the file or from the records of the
    // cell it was split from; false when more than the buffer holds.
    bool Clip(const TCell& c, const std::vector<TH2RRecord>* from);
    bool AddMarker(double x, double y);
    void Crossings(const TCell& c);
    void Repeats(const TCell& c);
    void Search(const TCell& c, int depth, const std::vector<TH2RRecord>* from);
};

bool TFinder::Clip(const TCell& c, const std::vector<TH2RRecord>* from) {
    cell.clear();
    if (from == nullptr) {
        // The top cell's segments; one continues the cell's path when the one before it in the
        // file reached into the cell too.
        int64_t lastEmitted = -2;
        for (const uint32_t* it = topBegin; it != topEnd; ++it) {
            const TSegment& g = segments[*it];
            const int a = Outcode(c, g.x0, g.y0), b = Outcode(c, g.x1, g.y1);
            if ((a & b) != 0) continue;
            const bool emitted = lastEmitted + 1 == static_cast<int64_t>(*it);
            if (a != 0 || g.startsPath || !emitted) {
                if (cell.size() >= static_cast<size_t>(kIntersectionCellRecords)) return false;
                cell.push_back({OpMove, g.x0, g.y0});
            }
            if (cell.size() >= static_cast<size_t>(kIntersectionCellRecords)) return false;
            cell.push_back({OpLine, g.x1, g.y1});
            lastEmitted = *it;
        }
        return true;
    }
    bool have = false, emitted = false;
    double px = 0, py = 0;
    uint8_t prevOp = 0;
    for (const TH2RRecord& r : *from) {
        if (r.Op == OpMove) {
            have = true, emitted = false, prevOp = OpMove;
            px = r.X, py = r.Y;
            continue;
        }
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        if (!have) {
            have = true, emitted = false, prevOp = r.Op;
            px = r.X, py = r.Y;
            continue;
        }
        // A point within a thousandth of the one before continues it.
        if (std::fabs(r.X - px) <= 0.001 && std::fabs(r.Y - py) <= 0.001) continue;
        const int a = Outcode(c, px, py), b = Outcode(c, r.X, r.Y);
        if ((a & b) == 0) {
            if (a != 0 || prevOp == OpMove || !emitted) {
                if (cell.size() >= static_cast<size_t>(kIntersectionCellRecords)) return false;
                cell.push_back({OpMove, static_cast<float>(px), static_cast<float>(py)});
            }
            if (cell.size() >= static_cast<size_t>(kIntersectionCellRecords)) return false;
            cell.push_back({OpLine, r.X, r.Y});
            emitted = true;
        } else {
            emitted = false;
        }
        px = r.X, py = r.Y, prevOp = OpLine;
    }
    return true;
}

bool TFinder::AddMarker(double x, double y) {
    if (markers.Count() >= kMaxIntersectionMarkers) {
        stopped = true;
        return false;
    }
    markers.X.push_back(static_cast<float>(x));
    markers.Y.push_back(static_cast<float>(y));
    if (progress) DrawMarker(1, static_cast<float>(x), static_cast<float>(y));
    return true;
}

void TFinder::Crossings(const TCell& c) {
    const int32_t n = static_cast<int32_t>(cell.size());
    for (int32_t i = 1; i <= n - 3 && !stopped; ++i) {
        if (cell[static_cast<size_t>(i)].Op == OpMove) continue;
        const TH2RRecord &a0 = cell[static_cast<size_t>(i - 1)], &a1 = cell[static_cast<size_t>(i)];
        const double dAx = static_cast<double>(a1.X) - a0.X, dAy = static_cast<double>(a1.Y) - a0.Y;
        for (int32_t j = i + 2; j <= n - 1; ++j) {
            if (cell[static_cast<size_t>(j)].Op == OpMove) continue;
            const TH2RRecord &b0 = cell[static_cast<size_t>(j - 1)],
                             &b1 = cell[static_cast<size_t>(j)];
            const double ex = static_cast<double>(b0.X) - b1.X,
                         ey = static_cast<double>(b0.Y) - b1.Y;
            const double d = dAy * ex - dAx * ey;
            if (d == 0) continue;
            const double rx = static_cast<double>(b0.X) - a0.X,
                         ry = static_cast<double>(b0.Y) - a0.Y;
            const double s = (ry * ex - rx * ey) / d;
            const double t = (rx * dAy - ry * dAx) / d;
            if (!(s > 0.00001 && s < 0.999999 && t > 0.00001 && t < 0.999999)) continue;
            const double x = a0.X + s * dAx, y = a0.Y + s * dAy;
            if (!c.Owns(x, y)) continue;
            if (!AddMarker(x, y)) return;
            ++crossings;
            if (stopAtFirst) {
                stopped = true;
                return;
            }
        }
        if (run.Cancelled()) stopped = true;
    }
}

void TFinder::Repeats(const TCell& c) {
    const size_t n = cell.size();
    for (size_t i = 0; i + 1 < n && !stopped; ++i) {
        if (cell[i].Op == OpMove) continue;
        for (size_t j = i + 1; j < n; ++j) {
            if (cell[j].Op == OpMove) continue;
            const double dx = static_cast<double>(cell[i].X) - cell[j].X;
            const double dy = static_cast<double>(cell[i].Y) - cell[j].Y;
            if (!(dx * dx + dy * dy < 0.000001)) continue;
            if (!c.Owns(cell[j].X, cell[j].Y)) continue;
            if (!AddMarker(cell[j].X, cell[j].Y)) return;
            ++repeats;
        }
        if (run.Cancelled()) stopped = true;
    }
}

void TFinder::Search(const TCell& c, int depth, const std::vector<TH2RRecord>* from) {
    const bool fits = Clip(c, from);
    if (fits && (cell.size() <= kSplitRecords || depth >= kMaxCellSplits)) {
        Crossings(c);
        if (!stopped) Repeats(c);
        return;
    }
    if (depth >= kMaxCellSplits) {
        // More records meet here than any split separates: the search cannot be completed.
        stopped = true;
        return;
    }
    // Halves across the longer side, each owning its share of the cell.
    const bool acrossX = c.w >= c.h;
    TCell lo = c, hi = c;
    if (acrossX) {
        const double mx = c.left + c.w / 2;
        lo.w = hi.w = c.w / 2;
        hi.left = mx;
        lo.ownX1 = hi.ownX0 = mx;
    } else {
        const double my = c.bottom + c.h / 2;
        lo.h = hi.h = c.h / 2;
        hi.bottom = my;
        lo.ownY1 = hi.ownY0 = my;
    }
    // A cell that overflowed is split from the file again; else from its own records.
    std::vector<TH2RRecord> mine;
    if (fits) mine.swap(cell);
    Search(lo, depth + 1, fits ? &mine : from);
    if (!stopped) Search(hi, depth + 1, fits ? &mine : from);
}

} // namespace

namespace {

// The segments reaching into each top cell of a grid (cols x rows, the first column at x0 and
// the first row at y1 going down, cells w x h), as numbers into segs in their order: counted
// once and laid out cell after cell. A segment is listed in every cell its box touches, with a
// millionth of a cell to spare for the rounding of the cells' edges: the cell's own test decides.
struct TCellSegments {
    std::vector<size_t> start; // per cell, where its numbers begin in list (one more at the end)
    std::vector<uint32_t> list;
    bool whole = false; // too many listings: every cell walks all the segments
};

// Listings of segments in cells at most, as a multiple of the segments: long segments across a
// fine grid would be listed in a great many cells.
constexpr size_t kCellListingsPerSegment = 16;

TCellSegments BucketSegments(const std::vector<TSegment>& segs, size_t cols, size_t rows, double x0,
                             double y1, double w, double h) {
    TCellSegments b;
    const size_t cells = cols * rows;
    auto range = [](double lo, double hi, size_t count, size_t& first, size_t& last) {
        const double top = static_cast<double>(count - 1);
        if (!(lo == lo) || !(hi == hi)) {
            // A point that is not a number is in no side's range: every cell tests it.
            first = 0, last = count - 1;
            return;
        }
        first = static_cast<size_t>(std::clamp(std::floor(lo - 1e-6), 0.0, top));
        last = static_cast<size_t>(std::clamp(std::floor(hi + 1e-6), 0.0, top));
    };
    auto forCells = [&](const TSegment& g, auto&& visit) {
        size_t q0, q1, r0, r1;
        range((std::min(g.x0, g.x1) - x0) / w, (std::max(g.x0, g.x1) - x0) / w, cols, q0, q1);
        range((y1 - std::max(g.y0, g.y1)) / h, (y1 - std::min(g.y0, g.y1)) / h, rows, r0, r1);
        for (size_t r = r0; r <= r1; ++r)
            for (size_t q = q0; q <= q1; ++q) visit(r * cols + q);
    };
    b.start.assign(cells + 1, 0);
    for (const TSegment& g : segs) forCells(g, [&](size_t k) { ++b.start[k + 1]; });
    for (size_t k = 0; k < cells; ++k) b.start[k + 1] += b.start[k];
    if (b.start[cells] > kCellListingsPerSegment * segs.size() + cells) {
        b.whole = true;
        return b;
    }
    b.list.resize(b.start[cells]);
    std::vector<size_t> fill(b.start.begin(), b.start.end() - 1);
    for (size_t i = 0; i < segs.size(); ++i)
        forCells(segs[i], [&](size_t k) { b.list[fill[k]++] = static_cast<uint32_t>(i); });
    return b;
}

} // namespace

void FindIntersections(const TRecordArray& records, TIntersectionMarkers& markers, bool stopAtFirst,
                       bool& stopped, int32_t& crossings, int32_t& repeats, bool showProgress,
                       bool /*strict*/, TProgress& progress) {
    markers.X.clear(), markers.Y.clear();
    const std::vector<TSegment> segments = FileSegments(records);
    TFinder f{segments, markers, stopAtFirst, showProgress, progress, false, 0, 0, {}};
    const double inf = HUGE_VAL;
    const int32_t n = records.Count;
    int64_t c = n < 10000 ? RoundEven(std::sqrt(n / 80.0)) : RoundEven(std::sqrt(n / 100.0));
    c = std::max<int64_t>(c, 1);
    TExtentsPairH2R box{};
    if (c >= 2) RecordArrayExtents2D(records, box);
    const double x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
    const double w = (x1 - x0) / static_cast<double>(c), h = (y1 - y0) / static_cast<double>(c);
    std::vector<uint32_t> all;
    auto walkAll = [&] {
        if (all.empty())
            for (size_t i = 0; i < segments.size(); ++i) all.push_back(static_cast<uint32_t>(i));
        f.topBegin = all.data(), f.topEnd = all.data() + all.size();
    };
    if (c < 2 || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        walkAll();
        f.Search({-10000, -10000, 20000, 20000, -inf, inf, -inf, inf}, 0, nullptr);
    } else {
        std::vector<double> lefts, bottoms;
        for (double left = x0; left <= x1 - w / 2 && static_cast<int64_t>(lefts.size()) <= c;
             left += w)
            lefts.push_back(left);
        for (double bottom = y1 - h;
             bottom + h / 2 >= y0 && static_cast<int64_t>(bottoms.size()) <= c; bottom -= h)
            bottoms.push_back(bottom);
        const TCellSegments buckets =
            lefts.empty() || bottoms.empty()
                ? TCellSegments{}
                : BucketSegments(segments, lefts.size(), bottoms.size(), x0, y1, w, h);
        if (showProgress) progress.Begin(static_cast<int32_t>(c * c));
        int32_t done = 0;
        for (size_t r = 0; r < bottoms.size() && !f.stopped; ++r) {
            for (size_t q = 0; q < lefts.size() && !f.stopped; ++q) {
                TCell cell{lefts[q],
                           bottoms[r],
                           w,
                           h,
                           q == 0 ? -inf : lefts[q],
                           q + 1 == lefts.size() ? inf : lefts[q + 1],
                           r + 1 == bottoms.size() ? -inf : bottoms[r],
                           r == 0 ? inf : bottoms[r - 1]};
                const size_t k = r * lefts.size() + q;
                if (buckets.whole) {
                    walkAll();
                } else {
                    f.topBegin = buckets.list.data() + buckets.start[k];
                    f.topEnd = buckets.list.data() + buckets.start[k + 1];
                }
                f.Search(cell, 0, nullptr);
                if (showProgress) progress.Step(++done);
            }
        }
    }
    stopped = f.stopped;
    crossings = f.crossings;
    repeats = f.repeats;
}

bool HasSelfIntersections(std::string_view file, int16_t showProgress, TProgress& progress) {
    TRecordArray a;
    LoadRecordArray(file, a);
    if (a.Count <= 0) {
        FreeRecordArray(a);
        return false;
    }
    TIntersectionMarkers markers;
    bool stopped = false;
    int32_t crossings = 0, repeats = 0;
    FindIntersections(a, markers, false, stopped, crossings, repeats, showProgress != 0, true,
                      progress);
    FreeRecordArray(a);
    return crossings > 0 || repeats > 0;
}

bool MarkIntersections(std::string_view file, bool stopAtFirst, bool redraw, bool showProgress,
                       TProgress& progress, TIntersectionReport report) {
    TRecordArray a;
    LoadRecordArray(file, a);
    TIntersectionMarkers markers;
    bool stopped = false;
    int32_t crossings = 0, repeats = 0;
    if (a.Count > 0)
        FindIntersections(a, markers, stopAtFirst, stopped, crossings, repeats,
                          showProgress || a.Count > 100000, true, progress);
    FreeRecordArray(a);
    TIntersectionMarks marks{};
    marks.Count =
        static_cast<int16_t>(std::min<int32_t>(markers.Count(), kStoredIntersectionMarks));
    for (int16_t i = 0; i < marks.Count; ++i)
        marks.X[i] = markers.X[static_cast<size_t>(i)],
        marks.Y[i] = markers.Y[static_cast<size_t>(i)];
    WriteParamGroup(kIntersectionMarksGroup, marks);
    if (redraw) RedrawViewKind(2);
    if (report != nullptr) report(crossings, repeats, stopAtFirst);
    return markers.Count() > 0 || stopped;
}

// ---- Small loops
// ---------------------------------------------------------------------------------

namespace {

bool SegmentsCross(const TVectorRecord& a0, const TVectorRecord& a1, const TVectorRecord& b0,
                   const TVectorRecord& b1, double& x, double& y) {
    const double dx = static_cast<double>(a1.X) - a0.X, dy = static_cast<double>(a1.Y) - a0.Y;
    const double ex = static_cast<double>(b1.X) - b0.X, ey = static_cast<double>(b1.Y) - b0.Y;
    const double det = dx * ey - dy * ex;
    if (det == 0) return false;
    const double rx = static_cast<double>(b0.X) - a0.X, ry = static_cast<double>(b0.Y) - a0.Y;
    const double s = (rx * ey - ry * ex) / det, t = (rx * dy - ry * dx) / det;
    if (!(s > 0 && s < 1 && t > 0 && t < 1)) return false;
    x = a0.X + s * dx, y = a0.Y + s * dy;
    return true;
}

// The loops of one path (its move first): a segment that crosses one of the three segments after
// the next one cuts off the points between.
void RemovePathLoops(std::vector<TVectorRecord>& path, std::vector<TVectorRecord>& out) {
    const int32_t n = static_cast<int32_t>(path.size());
    const bool closed = n >= 2 && path[0].X == path.back().X && path[0].Y == path.back().Y;
    if (n >= 4 && n <= kSmallLoopPathRecords) {
        // Indices wrap past the closing point onto the first line point; the move is never tested.
        auto at = [&](int32_t k) -> TVectorRecord& {
            int32_t m = k % (n - 1);
            return path[static_cast<size_t>(m == 0 ? n - 1 : m)];
        };
        auto wrap = [&](int32_t k) {
            const int32_t m = k % (n - 1);
            return m == 0 ? n - 1 : m;
        };
        auto adjacent = [&](int32_t k, int32_t b) {
            return wrap(k) == wrap(b) || wrap(k) == wrap(b + 1) || wrap(k) == wrap(b + n - 2);
        };
        for (int32_t b = 1; b <= n - 1; ++b) {
            double x, y;
            for (int32_t reach = 1; reach <= 3; ++reach) {
                if (reach > 1 && adjacent(b + reach + 1, b)) break;
                if (!SegmentsCross(at(b - 1), at(b), at(b + reach), at(b + reach + 1), x, y))
                    continue;
                at(b).X = static_cast<float>(x), at(b).Y = static_cast<float>(y);
                for (int32_t d = 1; d <= reach; ++d) at(b + d).Op = OpEmpty;
                break;
            }
        }
    }
    const size_t first = out.size();
    for (const TVectorRecord& r : path)
        if (r.Op != OpEmpty) out.push_back(r);
    // A closed path whose closing point moved starts there again, so that it stays closed.
    if (closed && out.size() > first) {
        const TVectorRecord last = out.back();
        out[first].Op = OpMove;
        out[first].X = last.X, out[first].Y = last.Y;
    }
}

} // namespace

void RemoveSmallLoops(std::string_view file) {
    TRecordArray a;
    LoadRecordArray(file, a);
    // A file that could not be read whole is left as it is.
    if (a.Count != VectorFileRecordCount(file)) {
        FreeRecordArray(a);
        return;
    }
    std::vector<TVectorRecord> out, path;
    out.reserve(static_cast<size_t>(std::max(a.Count, 0)));
    for (int32_t k = 0; k < a.Count; ++k) {
        const TVectorRecord& r = a.Items[k];
        if (r.Op == OpMove) {
            if (!path.empty()) RemovePathLoops(path, out);
            path.assign(1, r);
        } else if ((r.Op == OpLine || r.Op == OpLine3D) && !path.empty()) {
            path.push_back(r);
        }
    }
    if (!path.empty()) RemovePathLoops(path, out);
    FreeRecordArray(a);
    TRecordArray result{out.data(), static_cast<int32_t>(out.size()),
                        static_cast<int32_t>(out.size())};
    int32_t written = 0;
    SaveRecordArray(file, result, written);
}

} // namespace vumo
