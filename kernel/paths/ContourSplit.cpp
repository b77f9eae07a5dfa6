/*
 * Contour segments are sorted into a grid once, and queries then return the segments near a box or
 * a leftward ray. The inside test counts ray crossings from such a query, while splitting
 * intersects each source line with the segments its box meets and starts a new path at each
 * crossing. Filtering decides a whole path by one midpoint, so it relies on paths having been
 * split at the same contours before. The contour list is only referenced by the index and must
 * outlive it unchanged.
 */
#include "kernel/paths/ContourSplit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

// ---- The index -----------------------------------------------------------------------------

struct TContourIndex::TGrid {
    double x0 = 0, y0 = 0, cellW = 1, cellH = 1;
    int nx = 1, ny = 1;
    // One entry more than there are cells: the items of cell c run from start[c] up to, but not
    // including, start[c + 1].
    std::vector<int32_t> start; // per cell, into items (CSR)
    std::vector<int32_t> items;
    // Per row, the segments that reach into it in the order of their least X, with their boxes'
    // spans in X and Y: a ray from the left ends where the least X passes its end.
    struct TRowItem {
        float MinX, MinY, MaxY;
        int32_t K;
    };
    std::vector<int32_t> rowStart;
    std::vector<TRowItem> rowItems;
    // Per record, the number of the last query that met it, so a segment lying in several cells is
    // reported once. Const queries write here, so two threads must not query the same index at
    // once.
    mutable std::vector<uint32_t> stamp;
    mutable uint32_t query = 0;

    static int Cell(double v, int n) {
        // Clamped before the cast, since a value such as -1e30 does not fit an int. Points outside
        // the grid fall into its border cells, both when segments are entered and when they are
        // looked up.
        return static_cast<int>(std::clamp(std::floor(v), 0.0, static_cast<double>(n - 1)));
    }
    int CellX(double x) const { return Cell((x - x0) / cellW, nx); }
    int CellY(double y) const { return Cell((y - y0) / cellH, ny); }
};

// Built in two passes: the first counts how many segments fall into each cell and row, the counts
// are summed into start offsets, and the second writes the segments to their places.
TContourIndex::TContourIndex(const TPath& contours) : contours_(contours), grid_(new TGrid) {
    TGrid& g = *grid_;
    const int32_t n = static_cast<int32_t>(contours.size());
    g.stamp.assign(static_cast<size_t>(n), 0);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    int32_t segments = 0;
    for (int32_t k = 0; k < n; ++k) {
        minX = std::min<double>(minX, float(contours[k].X)),
        maxX = std::max<double>(maxX, float(contours[k].X));
        minY = std::min<double>(minY, float(contours[k].Y)),
        maxY = std::max<double>(maxY, float(contours[k].Y));
        // A segment needs record k - 1 as its start, so record 0 is never one.
        if (k > 0 && IsLineOp(contours[k].Op)) ++segments;
    }
    // With no segments the item lists stay empty, which both queries check before they use the
    // grid.
    if (segments == 0) {
        g.start.assign(2, 0);
        return;
    }
    // Gives about two segments per cell: 200 segments make a side of 10, so 100 cells. The upper
    // limit bounds the memory of a large list.
    const int side = std::clamp(static_cast<int>(std::sqrt(segments / 2.0)), 1, 2048);
    g.nx = g.ny = side;
    g.x0 = minX, g.y0 = minY;
    // The least size keeps the division in CellX and CellY from being by zero when all points
    // share one X or one Y.
    g.cellW = std::max((maxX - minX) / side, 1e-9);
    g.cellH = std::max((maxY - minY) / side, 1e-9);
    // Each segment's cells, worked out once for the cells and the rows.
    struct TSpan {
        int32_t K;
        int Cx0, Cx1, Cy0, Cy1;
    };
    std::vector<TSpan> spans;
    spans.reserve(static_cast<size_t>(segments));
    // Counts are entered one place further on, so that summing turns them into offsets: cells with
    // 2, 0 and 3 items give 0, 2, 0, 3 and then 0, 2, 2, 5.
    std::vector<int32_t> counts(static_cast<size_t>(side) * side + 1, 0);
    g.rowStart.assign(static_cast<size_t>(side) + 1, 0);
    for (int32_t k = 1; k < n; ++k) {
        if (!IsLineOp(contours[k].Op)) continue;
        const TVectorRecord &a = contours[k - 1], &b = contours[k];
        const TSpan sp{
            k, g.CellX(std::min(float(a.X), float(b.X))), g.CellX(std::max(float(a.X), float(b.X))),
            g.CellY(std::min(float(a.Y), float(b.Y))), g.CellY(std::max(float(a.Y), float(b.Y)))};
        spans.push_back(sp);
        for (int cy = sp.Cy0; cy <= sp.Cy1; ++cy) {
            ++g.rowStart[static_cast<size_t>(cy) + 1];
            for (int cx = sp.Cx0; cx <= sp.Cx1; ++cx)
                ++counts[static_cast<size_t>(cy * side + cx) + 1];
        }
    }
    for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
    // Copied before the second pass, which uses counts as the write position of each cell and so
    // advances it.
    g.start = counts;
    g.items.resize(static_cast<size_t>(counts.back()));
    // The rows: each segment in every row its box spans, sorted by least X within a row.
    for (size_t r = 1; r < g.rowStart.size(); ++r) g.rowStart[r] += g.rowStart[r - 1];
    g.rowItems.resize(static_cast<size_t>(g.rowStart.back()));
    // The write position of each row; rowStart itself must stay as it is for the queries.
    std::vector<int32_t> fill(g.rowStart.begin(), g.rowStart.end() - 1);
    for (const TSpan& sp : spans) {
        const TVectorRecord &a = contours[sp.K - 1], &b = contours[sp.K];
        const TGrid::TRowItem item{std::min(float(a.X), float(b.X)),
                                   std::min(float(a.Y), float(b.Y)),
                                   std::max(float(a.Y), float(b.Y)), sp.K};
        for (int cy = sp.Cy0; cy <= sp.Cy1; ++cy) {
            g.rowItems[static_cast<size_t>(fill[static_cast<size_t>(cy)]++)] = item;
            for (int cx = sp.Cx0; cx <= sp.Cx1; ++cx)
                g.items[static_cast<size_t>(counts[static_cast<size_t>(cy * side + cx)]++)] = sp.K;
        }
    }
    // RaySegments stops at the first segment that begins right of its end, so it depends on this
    // order. Equal X values are ordered by K, which makes the result the same on each run.
    for (int r = 0; r < side; ++r)
        std::sort(g.rowItems.begin() + g.rowStart[static_cast<size_t>(r)],
                  g.rowItems.begin() + g.rowStart[static_cast<size_t>(r) + 1],
                  [](const TGrid::TRowItem& p, const TGrid::TRowItem& q) {
                      return p.MinX < q.MinX || (p.MinX == q.MinX && p.K < q.K);
                  });
}

// Defaulted here because unique_ptr needs the complete TGrid to delete it, and the header only
// declares that type.
TContourIndex::~TContourIndex() = default;

// Expects x0 <= x1 and y0 <= y1. The cells only give candidates; the box test afterwards drops
// those that share a cell but miss the box, while a segment that just touches it is kept.
void TContourIndex::Segments(double x0, double y0, double x1, double y1,
                             std::vector<int32_t>& out) const {
    out.clear();
    const TGrid& g = *grid_;
    if (g.items.empty()) return;
    // When the counter wraps to 0, old stamps could match new query numbers, so all are cleared
    // and counting restarts at 1.
    if (++g.query == 0) {
        std::fill(g.stamp.begin(), g.stamp.end(), 0);
        g.query = 1;
    }
    const int cx0 = g.CellX(x0), cx1 = g.CellX(x1), cy0 = g.CellY(y0), cy1 = g.CellY(y1);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const int c = cy * g.nx + cx;
            for (int32_t i = g.start[c]; i < g.start[c + 1]; ++i) {
                const int32_t k = g.items[i];
                if (g.stamp[k] == g.query) continue;
                g.stamp[k] = g.query;
                const TVectorRecord &a = contours_[k - 1], &b = contours_[k];
                if (std::max(float(a.X), float(b.X)) < x0 ||
                    std::min(float(a.X), float(b.X)) > x1 ||
                    std::max(float(a.Y), float(b.Y)) < y0 || std::min(float(a.Y), float(b.Y)) > y1)
                    continue;
                out.push_back(k);
            }
        }
}

void TContourIndex::RaySegments(double x1, double y0, double y1, std::vector<int32_t>& out) const {
    const TGrid& g = *grid_;
    const int cy0 = g.CellY(y0), cy1 = g.CellY(y1);
    // A band across two rows: the cells find each segment once.
    if (cy0 != cy1 || g.rowItems.empty()) {
        Segments(-1e30, y0, x1, y1, out);
        return;
    }
    out.clear();
    for (int32_t i = g.rowStart[static_cast<size_t>(cy0)];
         i < g.rowStart[static_cast<size_t>(cy0) + 1]; ++i) {
        const TGrid::TRowItem& r = g.rowItems[static_cast<size_t>(i)];
        // Sorted by least X, so the remaining segments of the row begin even further right.
        if (r.MinX > x1) break;
        if (r.MaxY < y0 || r.MinY > y1) continue;
        out.push_back(r.K);
    }
}

// ---- The inside test -------------------------------------------------------------------------

bool InsideContours(const TContourIndex& index, double x, double y, bool anyVertex) {
    const TPath& c = index.Contours();
    if (c.empty()) return false;
    // Kept between calls so that the buffer need not be allocated for each point.
    thread_local std::vector<int32_t> segs;
    int count = 0;
    for (int pass = 0; pass < 10; ++pass) {
        count = 0;
        bool degenerate = false;
        auto onLine = [&](const TVectorRecord& v) {
            return std::fabs(v.Y - y) < 0.00001 && (anyVertex || v.X < x);
        };
        // The loop below checks only the end point of each segment, and the first record is not
        // the end of one.
        if (onLine(c[0])) degenerate = true;
        // Vertices right of the point matter only with anyVertex, hence the ray without an end
        // there. The band is wider than the 0.00001 vertex tolerance, so segments ending close to
        // the line are found too.
        index.RaySegments(anyVertex ? 1e30 : x, y - 0.00002, y + 0.00002, segs);
        for (int32_t k : segs) {
            const TVectorRecord &a = c[k - 1], &b = c[k];
            if (onLine(b)) degenerate = true;
            // A level segment has no single crossing with the ray, and the division below would be
            // by zero.
            if (b.Y == a.Y) continue;
            const double t = (y - a.Y) / (static_cast<double>(b.Y) - a.Y);
            if (t > 0 && t < 1 && a.X + t * (static_cast<double>(b.X) - a.X) < x) ++count;
        }
        if (!degenerate) break;
        // A ray through a vertex could count both segments meeting there, or neither, so the line
        // is moved down a little and counted again. After ten passes the last count stands.
        y -= 0.00001;
    }
    return count % 2 == 1;
}

// ---- Splitting ------------------------------------------------------------------------------

namespace {

// The ops that splitting and filtering copy unchanged. A record that is neither one of these nor
// handled by its own branch is dropped from the result.
bool PassesThrough(uint8_t op) {
    return op == 1 || op == 5 || op == 6 || op == 7 || op == 9 || (op >= 150 && op <= 157);
}

struct TCrossing {
    double d; // distance from the segment's start
    double x, y;
};

// The crossings of s-e with the contour segments (both parameters in [0, 1]), nearest first.
void FindCrossings(const TContourIndex& index, const TVectorRecord& s, const TVectorRecord& e,
                   std::vector<int32_t>& segs, std::vector<TCrossing>& out) {
    out.clear();
    const TPath& c = index.Contours();
    index.Segments(std::min(float(s.X), float(e.X)), std::min(float(s.Y), float(e.Y)),
                   std::max(float(s.X), float(e.X)), std::max(float(s.Y), float(e.Y)), segs);
    const double px = s.X, py = s.Y, rx = e.X - px, ry = e.Y - py;
    double len = -1; // the segment's length, worked out at its first crossing
    for (int32_t k : segs) {
        const double qx = c[k - 1].X, qy = c[k - 1].Y;
        const double sx = c[k].X - qx, sy = c[k].Y - qy;
        const double den = rx * sy - ry * sx;
        // Parallel segments, overlapping ones included, give no crossing.
        if (den == 0) continue;
        const double wx = qx - px, wy = qy - py;
        // t runs along s-e, u along the contour segment. From (0, 0) to (10, 0) against (4, -5) to
        // (4, 5), den is 100, t is 0.4 and u is 0.5: a crossing at (4, 0), 4 from the start.
        const double t = (wx * sy - wy * sx) / den;
        const double u = (wx * ry - wy * rx) / den;
        if (t < 0 || t > 1 || u < 0 || u > 1) continue;
        if (len < 0) len = std::hypot(rx, ry);
        const double d = t * len;
        if (d < 10000) out.push_back({d, px + t * rx, py + t * ry});
    }
    std::sort(out.begin(), out.end(),
              [](const TCrossing& a, const TCrossing& b) { return a.d < b.d; });
}

// Writes the segment as pieces, each crossing ending one path and starting the next. With
// crossings at 4 and 7 on a length of 10: line to 4, move, line to 7, move, line to 10.
void SplitSegment(const TContourIndex& index, const TVectorRecord& s0, const TVectorRecord& e,
                  const TCrossingShown& shown, std::vector<int32_t>& segs,
                  std::vector<TCrossing>& crossings, TPath& out) {
    FindCrossings(index, s0, e, segs, crossings);
    // Most segments cross nothing: the length (for the heights of 3D lines) only where they do.
    const double len = crossings.empty() ? 0
                                         : std::hypot(static_cast<double>(e.X) - s0.X,
                                                      static_cast<double>(e.Y) - s0.Y);
    double pos = 0, least = 0; // the current start along the segment, the least gap from it
    TVectorRecord s = s0;
    for (const TCrossing& c : crossings) {
        const double d = c.d - pos;
        // A crossing exactly at the start is passed over. After the first one, others within 0.001
        // of the current start are too, such as the second hit where two contour segments share a
        // vertex.
        if (!(d > least)) continue;
        if (shown) shown(static_cast<float>(c.x), static_cast<float>(c.y));
        least = 0.001;
        TVectorRecord p{e.Op, static_cast<float>(c.x), static_cast<float>(c.y), 0.0f};
        // The height in proportion to the distance: from 0 to 5 over a length of 10, a crossing at
        // 4 gets height 2.
        if (e.Op == OpLine3D)
            p.Z = static_cast<float>(s0.Z + (e.Z - s0.Z) * (len > 0 ? c.d / len : 0));
        // Nearer than this, no tiny line is written: the new path simply starts again from the
        // current start.
        if (d > 0.001) {
            out.push_back(p);
            s = p;
            pos = c.d;
        }
        out.push_back({OpMove, s.X, s.Y, 0.0f});
        // The move carries height 0, so a 3D line to the crossing itself follows to give its
        // height.
        if (e.Op == OpLine3D) out.push_back(p);
    }
    out.push_back(e);
}

} // namespace

bool SplitRecordsAtContours(const TContourIndex& index, const TPath& source, TProgress& progress,
                            TPath& out, const TCrossingShown& shown) {
    out.clear();
    out.reserve(source.size());
    progress.Begin(static_cast<int32_t>(source.size()));
    std::vector<int32_t> segs;
    std::vector<TCrossing> crossings;
    // A line that comes before any move is taken to start at the origin.
    TVectorRecord prev{OpMove, 0, 0, 0};
    for (size_t i = 0; i < source.size(); ++i) {
        const TVectorRecord& r = source[i];
        progress.Step(static_cast<int32_t>(i));
        if (PassesThrough(r.Op)) {
            out.push_back(r);
        } else if (r.Op == OpMove) {
            prev = r;
            out.push_back(r);
        } else if (IsLineOp(r.Op)) {
            SplitSegment(index, prev, r, shown, segs, crossings, out);
            prev = r;
        }
        // 5000 is a multiple of 8, so cancelling is asked for at every eighth record: 0, 8, 16 and
        // so on.
        if (i % 5000 % 8 == 0 && progress.Cancelled()) return false;
    }
    return true;
}

// A move is held back until its first line decides the path, so moves without a line vanish. Lines
// before any move are dropped, as keep starts false.
TPath FilterRecordsByContours(const TContourIndex& index, const TPath& source,
                              const TSegmentShown& shown) {
    TPath out;
    bool pending = false, keep = false;
    TVectorRecord start{}, last{};
    // An index rather than a pointer, because out may move its records as it grows; -1 means no
    // block is open.
    std::ptrdiff_t blockStart = -1;
    for (const TVectorRecord& r : source) {
        if (r.Op == OpMove) {
            pending = true;
            start = r;
            last = r;
            continue;
        }
        if (IsLineOp(r.Op)) {
            if (pending) {
                keep = InsideContours(index, (static_cast<double>(start.X) + r.X) / 2,
                                      (static_cast<double>(start.Y) + r.Y) / 2, false);
                if (keep) out.push_back(start);
                pending = false;
            }
            if (keep) out.push_back(r);
            if (shown) shown(last, r, keep);
            last = r;
            continue;
        }
        if (r.Op == OpExtentsMin) {
            blockStart = static_cast<std::ptrdiff_t>(out.size());
            out.push_back(r);
        } else if (r.Op == OpToolEnd) {
            out.push_back(r);
            if (blockStart >= 0) {
                // Counts the records kept from the block's first to its end record, both included:
                // first at index 2 and end at index 7 give 6.
                const int32_t n =
                    static_cast<int32_t>(out.size()) - static_cast<int32_t>(blockStart);
                // The integer's bytes are stored in Z as they are; assigning it would convert the
                // value instead.
                std::memcpy(&out[blockStart].Z, &n, sizeof n);
                blockStart = -1;
            }
        } else if (PassesThrough(r.Op)) {
            out.push_back(r);
        }
    }
    return out;
}

} // namespace vumo
