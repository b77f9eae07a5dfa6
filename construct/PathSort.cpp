#include "construct/PathSort.h"

#include "kernel/PathOrder.h"
#include "kernel/paths/SpatialIndex.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HToolBar.h"
#include "platform/host/HostMemory.h"
#include "platform/host/LargeArray.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>

namespace vumo {

int16_t SortPathsShortestTravel(TPath& records, int* winner) {
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const int16_t code = SortPathsShortestTravel(records, progress, winner);
    ClearProgressBar();
    return code;
}

void AutoSortPaths(std::string_view file) {
    PendingErrorCode = Code(ErrorCode::None);
    TPath records;
    LoadRecords(file, records);
    int winner = 0;
    const int16_t code = SortPathsShortestTravel(records, &winner);
    ResultCode = code == 1 ? 0 : code;
    PendingErrorCode = code;
    if (code != 0 || winner == 0) return;
    static const char* const kCandidates[] = {"", kVekAR7, kVekAR3, kVekAR4, kVekAR5, kVekAR6};
    const Str255 candidate = WorkFile(kCandidates[winner]);
    if (SaveRecords(candidate.view(), records, false))
        RenameFileIfExists(candidate.view(), file);
    else
        ShowErrorByNumber(8);
}

bool ReversePathOrder(TPath& records) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    int32_t head = static_cast<int32_t>(records.size());
    const int32_t n = static_cast<int32_t>(records.size());
    for (int32_t k = 0; k < n; ++k) {
        if (records[k].Op != OpMove) continue;
        if (head == n) head = k;
        int32_t e = k + 1;
        while (e < n && records[e].Op != OpMove) ++e;
        if (e - k > 1 || e == n) ranges.push_back({k, e - 1});
        k = e - 1;
    }
    if (static_cast<int64_t>(ranges.size()) > kReverseMaxPaths) {
        PendingErrorCode = Code(ErrorCode::ChainTooManyPieces);
        return false;
    }
    TPath out;
    host::ReserveLarge(out, records.size());
    out.assign(records.begin(), records.begin() + head);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        out.insert(out.end(), records.begin() + it->first, records.begin() + it->second + 1);
    records.swap(out);
    return true;
}

void ReversePathOrder(std::string_view file) {
    TPath records;
    LoadRecords(file, records);
    if (!ReversePathOrder(records)) return;
    const Str255 backup = BackupFileName(file);
    if (SaveRecords(backup.view(), records, false))
        RenameFileIfExists(backup.view(), file);
    else
        ShowErrorByNumber(8);
}

namespace {

using pathsort::CollectPaths;
using pathsort::TSortPath;
using pathsort::TSortPaths;

// The contours as the parent search reads them, in the order it takes them: a contour whose
// records after its start are all lines (every closed contour of a drawing) has the places of its
// records copied, 8 bytes a record where the records take 13, so that the scans and the indexes
// read less memory; any other contour is read from the input.
struct TXY {
    float X, Y;
};
struct TNestPath {
    int32_t first, last; // records [first, last] of the copy, or [-1 - first, last] of the input
    float box[4];
};
struct TNestPaths {
    TNestPath* path = nullptr;
    size_t count = 0;
    TXY* xy = nullptr; // the copy, filled contour by contour (not zeroed first)
    const TVectorRecord* input = nullptr;
    TLargeArray<TNestPath> own; // the contours, where the room of the copy does not hold them
    size_t size() const { return count; }
};

// Calls f(records, first, last, isLine) over contour j's records, from the copy or the input.
template <class F> decltype(auto) WithRecords(const TNestPaths& c, int32_t j, F&& f) {
    const TNestPath& q = c.path[static_cast<size_t>(j)];
    if (q.first >= 0) return f(c.xy, q.first, q.last, [](const TXY&) { return true; });
    return f(c.input, -1 - q.first, q.last,
             [](const TVectorRecord& rec) { return IsLineOp(rec.Op); });
}

// The crossings of one path's segments with the line at y: the leftmost kind (smallest X) or
// the left-of kind (counted strictly left of refX, the largest kept). A vertex on the line moves
// the line up by 0.00002 and the scan starts again.
struct TScan {
    int count = 0;
    double x = 0;
};

TScan ScanPath(const TNestPaths& c, int32_t j, double y, bool leftmost, double refX) {
    const TNestPath& p = c.path[static_cast<size_t>(j)];
    if (y < p.box[1] || y > p.box[3]) return {};
    return WithRecords(c, j, [&](const auto* r, int32_t first, int32_t last, auto isLine) {
        TScan s;
        for (int pass = 0; pass < 1000; ++pass) {
            s.count = 0;
            s.x = leftmost ? 10000 : -10000;
            bool again = false;
            for (int32_t k = first + 1; k <= last && !again; ++k) {
                const auto &a = r[k - 1], &b = r[k];
                if (a.Y == y || b.Y == y) {
                    again = true;
                    break;
                }
                if (!isLine(b) || b.Y == a.Y) continue;
                // A segment with both ends on one side of the line gives no t in (0, 1): the
                // rounded differences keep their order. Most segments are passed over so,
                // without the division.
                if ((a.Y < y) == (b.Y < y)) continue;
                const double t = (y - a.Y) / (static_cast<double>(b.Y) - a.Y);
                if (!(t > 0 && t < 1)) continue;
                const double cx = a.X + t * (static_cast<double>(b.X) - a.X);
                if (leftmost) {
                    s.x = std::min(s.x, cx);
                } else if (cx < refX) {
                    ++s.count;
                    s.x = std::max(s.x, cx);
                }
            }
            if (!again) break;
            y += 0.00002;
        }
        if (leftmost) s.x -= 0.0005;
        return s;
    });
}

// Every crossing of one path with the line at y, found as ScanPath finds them (the line moved
// off the path's vertices the same way), sorted, those that are not numbers left out (they are
// never counted): ScanPath's left-of count for any refX is the number of them below refX, and
// its X the largest of those (at least -10000).
void Crossings(const TNestPaths& c, int32_t j, double y, std::vector<double>& xs) {
    xs.clear();
    const TNestPath& p = c.path[static_cast<size_t>(j)];
    if (y < p.box[1] || y > p.box[3]) return;
    WithRecords(c, j, [&](const auto* r, int32_t first, int32_t last, auto isLine) {
        for (int pass = 0; pass < 1000; ++pass) {
            xs.clear();
            bool again = false;
            for (int32_t k = first + 1; k <= last; ++k) {
                const auto &a = r[k - 1], &b = r[k];
                if (a.Y == y || b.Y == y) {
                    again = true;
                    break;
                }
                if (!isLine(b) || b.Y == a.Y || (a.Y < y) == (b.Y < y)) continue;
                const double t = (y - a.Y) / (static_cast<double>(b.Y) - a.Y);
                if (!(t > 0 && t < 1)) continue;
                const double cx = a.X + t * (static_cast<double>(b.X) - a.X);
                if (cx == cx) xs.push_back(cx);
            }
            if (!again) break;
            y += 0.00002;
        }
    });
    std::sort(xs.begin(), xs.end());
}

// The contours looked up by place for the parent search. A contour can hold the test point's
// crossing left of it only if it reaches the point (its box holds the point's height and spans
// from left of the point to beyond it), or if it lies wholly left of the point and the line
// crosses it an odd number of times. Along a run of line records the number of crossings is odd
// exactly when the line passes between the heights of the run's ends, as long as the line meets
// none of the contour's record heights and passes none so closely that the crossing test could
// round it away; so a contour wholly left whose runs all end at one height (a closed contour) is
// no parent unless the line comes that close to one of its own records. Those contours are found
// by their records' heights and scanned as before; where a coordinate is not finite, every
// contour the line meets is.
struct TNestIndex {
    TNumberIds heights; // of every contour's records, each with its contour, built when asked
    bool heightsBuilt = false;
    // Which contours' records lie near each contour's test line, found without the index above
    // except for a line beyond every single-precision number.
    std::unique_ptr<TValuesNearNumbers> lines;
    double near = 0;         // closer to a record's height than this is too close
    TIntervalIndex byHeight; // every contour by its height, built when first asked
    bool byHeightBuilt = false;
    TBoxIndex reaching;      // contours from their left edge to their rightmost point
    TIntervalIndex openRuns; // runs of line records ending at different heights
    std::vector<int32_t> met;
    // Lines too close to a record's height for the index above, each by its height: such a line
    // is often the test line of many contours (a row of equal circles has its middle on their
    // vertices), so from its second use on, the crossings of every contour it meets are put in a
    // table once, if its first use met kRowMet contours or more. (A line that meets a few is
    // scanned each time: in a traced field, where equal lines are a coincidence, the table and
    // the index by height it needs cost more than the scans.) A contour crosses an
    // odd number of times left of refX exactly when refX lies in one of its spans from an
    // even-numbered crossing (counting from 0 on the left) to the next one, or beyond the last
    // crossing of an odd number.
    struct TSpan {
        double from, to; // refX in (from, to]
        int32_t contour;
    };
    struct TRow {
        std::vector<TSpan> spans;
        TIntervalIndex index;
    };
    static constexpr size_t kRowMet = 8;
    static constexpr int32_t kFewMet = -1, kManyMet = -2;
    std::unordered_map<double, int32_t> rowAt; // the table's place, or kFewMet or kManyMet
    std::vector<TRow> rows;
    std::vector<double> crossings;
};

// The contours of c by place, and the records near each contour's test line (at lineHeights);
// index.near, the nearness of record heights, is set.
void BuildNestIndex(const TNestPaths& c, std::vector<double> lineHeights, TNestIndex& index) {
    // The test lines near a record's height are found in the same pass over the records as the
    // contours' places, with no sort of the records' heights.
    index.lines = std::make_unique<TValuesNearNumbers>(std::move(lineHeights), index.near);
    TValuesNearNumbers& lines = *index.lines;
    const double inf = std::numeric_limits<double>::infinity();
    index.reaching.Reserve(c.size());
    for (int32_t j = 0; j < static_cast<int32_t>(c.size()); ++j) {
        const float* box = c.path[static_cast<size_t>(j)].box;
        WithRecords(c, j, [&](const auto* r, int32_t first, int32_t last, auto isLine) {
            double right = -inf;
            bool finite = true;
            for (int32_t k = first; k <= last; ++k) {
                finite = finite && std::isfinite(r[k].X) && std::isfinite(r[k].Y);
                right = std::max(right, static_cast<double>(r[k].X));
                lines.Offer(r[k].Y, j);
            }
            if (!finite) {
                index.reaching.Add(inf, inf, inf, inf, j); // not finite: always scanned
                return;
            }
            // A crossing lies at most a rounding beyond the rightmost point.
            right += 1e-9 * std::fabs(right) + 1e-300;
            index.reaching.Add(box[0], box[1], right, box[3], j);
            for (int32_t k = first + 1; k <= last;) {
                if (!isLine(r[k])) {
                    ++k;
                    continue;
                }
                int32_t e = k;
                while (e + 1 <= last && isLine(r[e + 1])) ++e;
                if (r[k - 1].Y != r[e].Y) index.openRuns.Add(r[k - 1].Y, r[e].Y, j);
                k = e + 1;
            }
        });
    }
    index.reaching.Build();
    index.openRuns.Build();
}

// The contours by their height: asked for only where a test line comes near a record's height
// or a coordinate is not finite, which in a traced drawing is seldom.
const TIntervalIndex& ByHeight(TNestIndex& index, const TNestPaths& c) {
    if (!index.byHeightBuilt) {
        index.byHeight.Reserve(c.size());
        for (int32_t j = 0; j < static_cast<int32_t>(c.size()); ++j)
            index.byHeight.Add(c.path[static_cast<size_t>(j)].box[1],
                               c.path[static_cast<size_t>(j)].box[3], j);
        index.byHeight.Build();
        index.byHeightBuilt = true;
    }
    return index.byHeight;
}

// The records' heights: asked for only where a test line beyond every single-precision number
// comes near one of them, which needs a nearness without bound.
const TNumberIds& Heights(TNestIndex& index, const TNestPaths& c) {
    if (!index.heightsBuilt) {
        size_t records = 0;
        for (const TNestPath& q : std::span(c.path, c.count))
            records += static_cast<size_t>(q.last - (q.first >= 0 ? q.first : -1 - q.first) + 1);
        index.heights.Reserve(records);
        for (int32_t j = 0; j < static_cast<int32_t>(c.size()); ++j)
            WithRecords(c, j, [&](const auto* r, int32_t first, int32_t last, auto) {
                for (int32_t k = first; k <= last; ++k)
                    if (std::isfinite(r[k].Y)) index.heights.Add(r[k].Y, j);
            });
        index.heights.Build();
        index.heightsBuilt = true;
    }
    return index.heights;
}

// The contours that may hold the line's crossing left of refX, in file order; close: the line
// is near a record's height.
const std::vector<int32_t>& MetContours(TNestIndex& index, const TNestPaths& c, int32_t i, double y,
                                        double refX, bool close) {
    index.met.clear();
    auto take = [&](int32_t j) { index.met.push_back(j); };
    if (!std::isfinite(y) || !std::isfinite(refX)) {
        ByHeight(index, c).ForEachHolding(y, take);
    } else {
        index.reaching.ForEachHolding(refX, y, take);
        index.openRuns.ForEachHolding(y, take);
        if (close && index.lines->Listed(static_cast<size_t>(i)))
            index.lines->ForEachNear(static_cast<size_t>(i), take);
        else if (close)
            Heights(index, c).ForEachNear(y, index.near, take);
    }
    std::sort(index.met.begin(), index.met.end());
    index.met.erase(std::unique(index.met.begin(), index.met.end()), index.met.end());
    return index.met;
}

// The row table of the line at y (near a record's height) over every contour it meets, or
// nullptr where the line is met the first time (a table costs more than one scan), where it met
// few contours, or where a coordinate is not finite.
const TNestIndex::TRow* RowTable(TNestIndex& index, const TNestPaths& c, double y, double refX) {
    if (!std::isfinite(y) || !std::isfinite(refX)) return nullptr;
    const auto [seen, first] = index.rowAt.try_emplace(y, TNestIndex::kFewMet);
    if (first) return nullptr;
    if (seen->second >= 0) return &index.rows[static_cast<size_t>(seen->second)];
    if (seen->second != TNestIndex::kManyMet) return nullptr;
    seen->second = static_cast<int32_t>(index.rows.size());
    const TIntervalIndex& byHeight = ByHeight(index, c);
    TNestIndex::TRow& row = index.rows.emplace_back();
    const double inf = std::numeric_limits<double>::infinity();
    const double most = std::numeric_limits<double>::max();
    byHeight.ForEachHolding(y, [&](int32_t j) {
        std::vector<double>& xs = index.crossings;
        Crossings(c, j, y, xs);
        for (size_t k = 0; k < xs.size(); k += 2) {
            const double to = k + 1 < xs.size() ? xs[k + 1] : inf;
            if (!(xs[k] < to)) continue;
            // The contour is passed over where its box begins at or right of refX.
            double from = xs[k];
            const double left = c.path[static_cast<size_t>(j)].box[0];
            if (left > from) from = left;
            if (!(from < to)) continue;
            row.index.Add(std::max(from, -most), std::min(to, most),
                          static_cast<int32_t>(row.spans.size()));
            row.spans.push_back({xs[k], to, j});
        }
    });
    row.index.Build();
    return &row;
}

// The parent that the scan of every contour met gives: the one whose nearest crossing left of
// refX is nearest, the first in the file of equally near ones, none beyond 10000.
int32_t ParentInRow(const TNestIndex::TRow& row, const TNestPaths& c, const int32_t* fileOrder,
                    int32_t i, double refX) {
    int32_t parent = -1;
    double bestGap = 10000;
    row.index.ForEachHolding(refX, [&](int32_t s) {
        const TNestIndex::TSpan& span = row.spans[static_cast<size_t>(s)];
        const int32_t j = span.contour;
        if (j == i || c.path[static_cast<size_t>(j)].box[0] >= refX) return;
        if (!(span.from < refX && refX <= span.to)) return;
        const double gap = refX - std::max(-10000.0, span.from);
        if (gap < bestGap || (gap == bestGap && parent >= 0 && fileOrder[j] < fileOrder[parent]))
            bestGap = gap, parent = j;
    });
    return parent;
}

// The contours in the order of their places along a curve that fills the plane (a Z order of
// their boxes' centres), so that contours taken one after the other look up the same part of the
// indexes and the same neighbours: in file order a large drawing's lookups leap over all of it.
// The parent of each contour does not depend on the order they are taken in.
std::vector<int32_t> NearbyOrder(const TSortPaths& p) {
    const double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    auto centre = [&](const TSortPath& q, double& x, double& y) {
        x = (static_cast<double>(q.box[0]) + q.box[2]) / 2;
        y = (static_cast<double>(q.box[1]) + q.box[3]) / 2;
        return std::isfinite(x) && std::isfinite(y);
    };
    for (const TSortPath& q : p) {
        double x, y;
        if (!centre(q, x, y)) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Spreads the low 16 bits of v to the even bits.
    auto spread = [](uint64_t v) {
        v &= 0xffff;
        v = (v | (v << 8)) & 0x00ff00ff;
        v = (v | (v << 4)) & 0x0f0f0f0f;
        v = (v | (v << 2)) & 0x33333333;
        v = (v | (v << 1)) & 0x55555555;
        return v;
    };
    auto cell = [](double v, double lo, double hi) {
        const double t = hi > lo ? (v - lo) / (hi - lo) * 65535.0 : 0.0;
        return static_cast<uint64_t>(std::clamp(t, 0.0, 65535.0));
    };
    // The places' codes (32 bits) as the high halves of the entries, their ids as the low ones,
    // sorted by their bits: a comparison sort of a large drawing's contours cost more than the
    // lookups it serves. The sort is stable, so equal places keep the file order.
    TLargeArray<uint64_t> keyed;
    keyed.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        double x, y;
        const uint64_t key = centre(p[i], x, y)
                                 ? spread(cell(x, x0, x1)) | spread(cell(y, y0, y1)) << 1
                                 : uint64_t{0xFFFFFFFF};
        keyed.push_back(key << 32 | static_cast<uint32_t>(i));
    }
    SortByHighHalf(keyed);
    std::vector<int32_t> order(p.size());
    for (size_t i = 0; i < p.size(); ++i) order[i] = static_cast<int32_t>(keyed[i] & 0xFFFFFFFFu);
    return order;
}

} // namespace

int16_t SortInsideFirst(const TPath& closed, const TPath& open, uint8_t mode, TPath& out) {
    out.clear();
    int32_t head = 0;
    const TSortPaths p = closed.size() < 4 ? TSortPaths{} : CollectPaths(closed, head);
    if (p.empty()) return 1103;
    const int32_t n = static_cast<int32_t>(p.size());
    if (n > kSortMaxPaths) return 1101;
    if (n > 32001)
        ShowStatusMessage(0, Str255(std::to_string(n) + " Konturen, das dauert..."), 261, 274);
    // The contours and their records copied in the order of their places (NearbyOrder), and
    // the parents looked up in that order: the contour taken next, its neighbours and the parts
    // of the indexes they touch then lie close together in memory, where in file order nearly
    // every lookup of a large drawing misses the cache. Ids below are places in that order;
    // ties between contours are still settled by their places in the file.
    const std::vector<int32_t> order = NearbyOrder(p);
    TLargeArray<int32_t> zparent(static_cast<size_t>(n), -1);
    // The copy lies in the room of the output, which is as large as the input and is written
    // over it once the parents are found: its pages are faulted in once for both, asked for large
    // before they are, and no room of the copy is given back to the system between calls.
    host::ReserveLarge(out, closed.size() + open.size());
    {
        TNestPaths c;
        c.input = closed.data();
        c.count = static_cast<size_t>(n);
        std::byte* room = reinterpret_cast<std::byte*>(out.data());
        const size_t roomBytes = out.capacity() * sizeof(TVectorRecord);
        // The places of every record fit (8 bytes of 13); the contours after them where they fit.
        const size_t xyBytes = closed.size() * sizeof(TXY);
        auto objects = [](auto* at, size_t count) { // begun in the room (no code: plain data)
            std::uninitialized_default_construct_n(at, count);
            return std::launder(at);
        };
        c.xy = objects(reinterpret_cast<TXY*>(room), closed.size());
        if (xyBytes + c.count * sizeof(TNestPath) <= roomBytes) {
            c.path = objects(reinterpret_cast<TNestPath*>(room + xyBytes), c.count);
        } else {
            c.own.resize(c.count);
            c.path = c.own.data();
        }
        // The records are copied in two passes: the contours' places in the copy are counted out
        // in the order taken, then the input is read front to back and each contour written to
        // its place. A large drawing's records read in the order taken would leap over all of it
        // and wait for every read; scattered writes do not hold the copy up.
        struct TPlace {
            int32_t z, first; // in the order taken, and its first record in the copy
        };
        std::vector<TPlace> place(static_cast<size_t>(n)); // of each contour in file order
        int32_t filled = 0;
        constexpr int32_t kAhead = 16; // the contours asked for ahead of their turn
        for (int32_t z = 0; z < n; ++z) {
            if (z + kAhead < n) __builtin_prefetch(&p[order[static_cast<size_t>(z + kAhead)]]);
            const auto i = static_cast<size_t>(order[static_cast<size_t>(z)]);
            const TSortPath& q = p[i];
            const int32_t count = q.last - q.first + 1;
            c.path[z] = {filled, filled + count - 1, {q.box[0], q.box[1], q.box[2], q.box[3]}};
            place[i] = {z, filled};
            filled += count;
        }
        // The same pass finds the largest record height of the drawing, records outside the
        // contours included: it sets how near a record's height is too near a test line.
        float most = 0; // the largest size of a finite height
        auto fold = [&most](float y) {
            const float size = std::fabs(y);
            most = size > most && size <= std::numeric_limits<float>::max() ? size : most;
        };
        int32_t done = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const TSortPath& q = p[i];
            for (int32_t k = done; k < q.first; ++k) fold(closed[static_cast<size_t>(k)].Y);
            TXY* xy = c.xy + place[i].first;
            const TVectorRecord* rec = &closed[static_cast<size_t>(q.first)];
            *xy++ = {rec->X, rec->Y};
            fold(rec->Y);
            bool others = false; // records other than lines after the start
            for (int32_t k = q.first + 1; k <= q.last; ++k) {
                ++rec;
                *xy++ = {rec->X, rec->Y};
                fold(rec->Y);
                others |= !IsLineOp(rec->Op);
            }
            if (others) {
                TNestPath& to = c.path[static_cast<size_t>(place[i].z)];
                to.first = -1 - q.first, to.last = q.last;
            }
            done = q.last + 1;
        }
        for (size_t k = static_cast<size_t>(done); k < closed.size(); ++k) fold(closed[k].Y);
        auto lineHeight = [&](int32_t i) {
            const TNestPath& q = c.path[static_cast<size_t>(i)];
            return (static_cast<double>(q.box[1]) + q.box[3]) / 2;
        };
        TNestIndex index;
        index.near = 1e-14 * static_cast<double>(most) + 1e-300;
        {
            std::vector<double> ys(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) ys[static_cast<size_t>(i)] = lineHeight(i);
            BuildNestIndex(c, std::move(ys), index);
        }
        // Whether each contour's test line comes near a record's height.
        std::vector<uint8_t> closeAt(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            closeAt[static_cast<size_t>(i)] = index.lines->Near(static_cast<size_t>(i));
        BeginProgress(n);
        for (int32_t i = 0; i < n; ++i) {
            const double y = lineHeight(i);
            const double refX = ScanPath(c, i, y, true, 0).x;
            const bool close = closeAt[static_cast<size_t>(i)] != 0;
            const TNestIndex::TRow* row = close ? RowTable(index, c, y, refX) : nullptr;
            if (row) {
                zparent[static_cast<size_t>(i)] = ParentInRow(*row, c, order.data(), i, refX);
            } else {
                double bestGap = 10000;
                int32_t best = -1;
                const std::vector<int32_t>& met = MetContours(index, c, i, y, refX, close);
                if (close && met.size() >= TNestIndex::kRowMet) {
                    const auto line = index.rowAt.find(y);
                    if (line != index.rowAt.end() && line->second == TNestIndex::kFewMet)
                        line->second = TNestIndex::kManyMet;
                }
                // Of equal gaps the contour first in the file is the parent.
                for (const int32_t j : met) {
                    if (j == i || c.path[static_cast<size_t>(j)].box[0] >= refX) continue;
                    const TScan s = ScanPath(c, j, y, false, refX);
                    if (s.count % 2 == 0) continue;
                    const double gap = refX - s.x;
                    if (gap < bestGap || (gap == bestGap && best >= 0 && order[j] < order[best]))
                        bestGap = gap, best = j;
                }
                zparent[static_cast<size_t>(i)] = best;
            }
            StepProgress(i);
            if (CheckEscCancel()) {
                ClearProgressBar();
                return 1;
            }
        }
    }
    std::vector<int32_t> parent(static_cast<size_t>(n));
    for (int32_t z = 0; z < n; ++z) {
        const int32_t j = zparent[static_cast<size_t>(z)];
        parent[order[static_cast<size_t>(z)]] = j < 0 ? -1 : order[static_cast<size_t>(j)];
    }
    ClearProgressBar();
    // The children of every contour in file order, all in one list: those of i at
    // childAt[i] .. childAt[i + 1].
    std::vector<int32_t> childAt(static_cast<size_t>(n) + 1, 0), childList;
    for (int32_t i = 0; i < n; ++i)
        if (parent[i] >= 0) ++childAt[static_cast<size_t>(parent[i]) + 1];
    for (int32_t i = 0; i < n; ++i) childAt[i + 1] += childAt[i];
    childList.resize(static_cast<size_t>(childAt[n]));
    {
        std::vector<int32_t> fill(childAt.begin(), childAt.end() - 1);
        for (int32_t i = 0; i < n; ++i)
            if (parent[i] >= 0) childList[static_cast<size_t>(fill[parent[i]]++)] = i;
    }
    std::vector<uint8_t> taken(static_cast<size_t>(n), 0);
    auto append = [&](int32_t i, bool outermost) {
        const size_t at = out.size();
        out.insert(out.end(), closed.begin() + p[i].first, closed.begin() + p[i].last + 1);
        if (outermost) out[at].Z = 10009.0f;
        taken[i] = 255;
    };
    if (mode == 0) {
        // Depth first from every outermost contour; contours caught in a cycle of parents start
        // their own tree afterwards, so none is lost.
        auto walk = [&](int32_t root) {
            std::vector<int32_t> stack{root};
            while (!stack.empty()) {
                const int32_t i = stack.back();
                stack.pop_back();
                if (taken[i]) continue;
                append(i, i == root);
                for (int32_t k = childAt[i + 1]; k-- > childAt[i];)
                    if (!taken[childList[k]]) stack.push_back(childList[k]);
            }
        };
        for (int32_t i = 0; i < n; ++i)
            if (!taken[i] && parent[i] == -1) walk(i);
        for (int32_t i = 0; i < n; ++i)
            if (!taken[i]) walk(i);
        out.insert(out.end(), open.begin(), open.end());
        ReversePathOrder(out);
        return 0;
    }
    // Level by level straight into the output, each level joined into one path.
    // Each level is the outermost contours left: first those without a parent, then the children
    // of the level before, in file order.
    std::vector<int32_t> level, next;
    for (int32_t i = 0; i < n; ++i)
        if (parent[i] == -1) level.push_back(i);
    for (;;) {
        const size_t at = out.size();
        next.clear();
        for (const int32_t i : level) {
            if (taken[i] || parent[i] != -1) continue;
            // The start of every contour but the level's first joins it to the one before, marked
            // as the records are written rather than in a pass over the level afterwards.
            const size_t start = out.size();
            out.insert(out.end(), closed.begin() + p[i].first, closed.begin() + p[i].last + 1);
            if (start > at) out[start].Op = OpLine, out[start].Z = kJoinedPathZ;
            taken[i] = 255;
            next.insert(next.end(), childList.begin() + childAt[i],
                        childList.begin() + childAt[i + 1]);
        }
        for (int32_t c : next) parent[c] = -1;
        if (out.size() - at < 4) break;
        std::sort(next.begin(), next.end());
        level.swap(next);
    }
    // Contours never reached from an outermost one (a cycle of parents) keep their place behind.
    for (int32_t i = 0; i < n; ++i)
        if (!taken[i])
            out.insert(out.end(), closed.begin() + p[i].first, closed.begin() + p[i].last + 1);
    out.insert(out.end(), open.begin(), open.end());
    return 0;
}

void SortInsideFirst(std::string_view file, std::string_view, uint8_t mode) {
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 closedName = WorkFile(kVekAR2), openName = WorkFile(kVekAR3);
    for (const char* f : {kVekAR2, kVekAR3, kVekAR4, kVekAR5}) CreateEmptyFile(WorkFile(f).view());
    bool failed = false;
    SplitOpenClosed(failed, file, closedName.view(), 13, openName.view(), 14);
    TPath closed, open, out;
    LoadRecords(closedName.view(), closed);
    LoadRecords(openName.view(), open);
    const int16_t code = failed ? 1 : SortInsideFirst(closed, open, mode, out);
    if (code == 0) {
        const Str255 target = WorkFile(mode == 0 ? kVekAR4 : kVekAR5);
        if (SaveRecords(target.view(), out, false))
            RenameFileIfExists(target.view(), file);
        else
            ShowErrorByNumber(8);
    }
    CreateEmptyFile(closedName.view());
    CreateEmptyFile(openName.view());
    PendingErrorCode = Code(code == 1 ? ErrorCode::Cancelled : ErrorCode::None);
    if (code == 1101) ShowInfo(Str255("Zu viele Konturen!"));
    if (code == 1103) ShowInfo(GetText(62, -40));
    BuildGraphicsToolbar();
}

bool MovePathOneStep(TPath& r, int32_t recordIndex, bool later) {
    if (recordIndex < 1 || recordIndex >= static_cast<int32_t>(r.size())) return false;
    std::vector<int32_t> starts;
    for (int32_t k = 0; k < static_cast<int32_t>(r.size()); ++k)
        if (r[k].Op == OpMove) starts.push_back(k);
    const int32_t end = static_cast<int32_t>(r.size());
    int32_t k = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(starts.size()); ++i)
        if (starts[i] <= recordIndex) k = i;
    if (k < 0) return false;
    auto at = [&](int32_t i) { return i < static_cast<int32_t>(starts.size()) ? starts[i] : end; };
    const int32_t a = at(k), c = at(k + 1);
    TPath out;
    out.reserve(r.size());
    auto put = [&](int32_t from, int32_t to) {
        out.insert(out.end(), r.begin() + from, r.begin() + to);
    };
    if (!later) {
        if (k == 0) return false;
        const int32_t b = at(k - 1);
        put(0, b), put(a, c), put(b, a), put(c, end);
    } else {
        if (c >= end) return false;
        const int32_t d = at(k + 2);
        put(0, a), put(c, d), put(a, c), put(d, end);
    }
    r.swap(out);
    return true;
}

void MovePathOneStep(std::string_view file, bool later) {
    TH2RRecord point{};
    InputPoint(TrimTrailingSpaces(GetText(32, -39).view()), point);
    int32_t index = -1;
    FindNearestRecord(file, point, index, 0);
    TPath r;
    LoadRecords(file, r);
    if (!MovePathOneStep(r, index, later)) return;
    const Str255 backup = BackupFileName(file);
    if (SaveRecords(backup.view(), r, false))
        RenameFileIfExists(backup.view(), file);
    else
        ShowErrorByNumber(8);
}

void MovePathToStartOrEnd(bool toStart) {
    TH2RRecord point{};
    if (!PickEditPoint(1168, point)) return;
    SaveUndoSnapshot(1);
    TPath path;
    if (!TakePathAtPoint(point, 7, path)) return;
    const Str255 layer = CurrentLayerFileName();
    if (!toStart) {
        AppendToActiveLayer(path);
        return;
    }
    TPath rest;
    LoadRecords(layer.view(), rest);
    path.insert(path.end(), rest.begin(), rest.end());
    const Str255 work = WorkFile(kVekAR2);
    if (SaveRecords(work.view(), path, false)) {
        RenameFileIfExists(work.view(), layer.view());
        DrawRecordsInColour(path, CurrentLayerColour());
    } else {
        ShowErrorByNumber(8);
        AppendToActiveLayer(TPath(path.begin(), path.end() - rest.size()));
    }
}

void DrawPathNumbers(std::string_view file) {
    TPath r;
    LoadRecords(file, r);
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    int32_t number = 0;
    for (const TVectorRecord& rec : r) {
        if (rec.Op != OpMove) continue;
        ++number;
        int16_t x = 0, y = 0;
        WorldToScreen(rec.X, rec.Y, x, y);
        SetPenColour(12);
        DrawFrame(static_cast<int16_t>(x - 2), static_cast<int16_t>(y - 2),
                  static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2));
        const Str255 label(std::to_string(number).substr(0, 10));
        const int16_t w = TextWidthSmall(label);
        if (x + w > area.right) x = static_cast<int16_t>(x - w);
        if (y + 11 > area.bottom) y = static_cast<int16_t>(y - 9);
        SetFillStyle(1, 261);
        DrawRectangle(static_cast<int16_t>(x + 1), y, static_cast<int16_t>(x + w + 2),
                      static_cast<int16_t>(y + 9));
        SetPenColour(13);
        DrawTextSmall(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 1), label);
    }
}

int16_t GetSortState() {
    return ResultCode;
}

void ClearSortState() {
    ResultCode = 0;
}

void SortPathsCommand() {
    if (!PrepareActiveLayerForOperation(7)) return;
    static const struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{1490, "SortAuto"},     {1491, "KopAusLayer"}, {1492, "LayVersc"},
                    {1500, "Sort1Vor"},     {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                    {1503, "SortBahnStre"}, {1504, "SortInnAuss"}, {2308, "SortInnAuss"}};
    for (;;) {
        const Str255 layer = CurrentLayerFileName();
        DrawPathNumbers(layer.view());
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = Win.ScreenMaxX;
        m.y = ScreenLayout.GraphicArea.top;
        m.title = ShortString<49>(TrimTrailingSpaces(GetText(1443, -16).view()).view());
        for (int i = 0; i < 9; ++i) {
            m.texts[i] =
                ShortString<49>(TrimTrailingSpaces(GetText(kEntries[i].text, -20).view()).view());
            m.keys[i] = ShortString<20>(kEntries[i].key);
        }
        SetIconMenuStates(m, 1);
        m.states[0] = 2; // the first entry is preselected
        ShowIconMenu(m);
        WaitMouseRelease();
        const int choice = m.result;
        if (choice < 1 || choice > 9) break;
        switch (choice) {
        case 1:
            SaveUndoSnapshot(1);
            AutoSortPaths(layer.view());
            break;
        case 2:
        case 3:
            MovePathToStartOrEnd(choice == 2);
            break;
        case 4:
        case 5:
            SaveUndoSnapshot(1);
            MovePathOneStep(layer.view(), choice == 5);
            break;
        case 6:
            SaveUndoSnapshot(1);
            ReversePathOrder(layer.view());
            break;
        case 7:
            SplitOpenClosedToLayers();
            break;
        default:
            SaveUndoSnapshot(1);
            SortInsideFirst(layer.view(), "", choice == 8 ? 0 : 1);
            break;
        }
        if (choice != 7) RefreshCurrentLayerCount();
        PendingErrorCode = Code(ErrorCode::None);
        RedrawFile(Str255(""), 2);
    }
    PressMarkButton();
}

} // namespace vumo
