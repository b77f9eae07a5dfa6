#include "kernel/paths/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vumo {

float PlaneDistance(float x0, float y0, float x1, float y1) {
    return static_cast<float>(
        std::hypot(static_cast<double>(x1) - x0, static_cast<double>(y1) - y0));
}

// ---- Sorting numbers ----------------------------------------------------------------------------

void SortNumbers(std::vector<float>& values) {
    const size_t n = values.size();
    if (n < 512) {
        std::sort(values.begin(), values.end());
        return;
    }
    // As unsigned keys in the order of the numbers: the sign bit set on positive numbers, every
    // bit turned on negative ones. The keys take the numbers' own place (copied in and out as
    // bytes), so that the sort asks for one more buffer only: on a large drawing fresh memory
    // costs more than the sort.
    static_assert(sizeof(float) == sizeof(uint32_t));
    auto get = [](const unsigned char* at, size_t i) {
        uint32_t u;
        std::memcpy(&u, at + 4 * i, 4);
        return u;
    };
    auto put = [](unsigned char* at, size_t i, uint32_t u) { std::memcpy(at + 4 * i, &u, 4); };
    std::vector<uint32_t> spare(n);
    unsigned char* from = reinterpret_cast<unsigned char*>(values.data());
    unsigned char* to = reinterpret_cast<unsigned char*>(spare.data());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = get(from, i);
        put(from, i, (u & 0x80000000u) ? ~u : u | 0x80000000u);
    }
    for (const int shift : {0, 11, 22}) {
        size_t count[2049] = {};
        for (size_t i = 0; i < n; ++i) ++count[((get(from, i) >> shift) & 2047u) + 1];
        for (size_t d = 1; d < 2049; ++d) count[d] += count[d - 1];
        for (size_t i = 0; i < n; ++i) {
            const uint32_t k = get(from, i);
            put(to, count[(k >> shift) & 2047u]++, k);
        }
        std::swap(from, to);
    }
    // After three passes the sorted keys lie in the spare buffer.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t k = get(from, i);
        put(to, i, (k & 0x80000000u) ? k & 0x7FFFFFFFu : ~k);
    }
}

// ---- Numbers near a value -----------------------------------------------------------------------

void TNumberIds::Reserve(size_t n) {
    entries_.reserve(n);
}

// The bits of a number as an unsigned key in the numbers' order: the sign bit set on positive
// numbers, every bit turned on negative ones.
static uint32_t NumberKey(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return (u & 0x80000000u) ? ~u : u | 0x80000000u;
}

float TNumberIds::Number(uint64_t entry) {
    const auto k = static_cast<uint32_t>(entry >> 32);
    const uint32_t u = (k & 0x80000000u) ? k & 0x7FFFFFFFu : ~k;
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void TNumberIds::Add(float v, int32_t id) {
    if (v == v)
        entries_.push_back(static_cast<uint64_t>(NumberKey(v)) << 32 | static_cast<uint32_t>(id));
}

void SortByHighHalf(TLargeArray<uint64_t>& entries) {
    // In three passes of 11 bits, each stable; the one buffer beside the entries is freed at the
    // end.
    const size_t n = entries.size();
    TLargeArray<uint64_t> spare(n);
    uint64_t* from = entries.data();
    uint64_t* to = spare.data();
    for (const int shift : {32, 43, 54}) {
        size_t count[2049] = {};
        for (size_t i = 0; i < n; ++i) ++count[((from[i] >> shift) & 2047u) + 1];
        for (size_t d = 1; d < 2049; ++d) count[d] += count[d - 1];
        for (size_t i = 0; i < n; ++i) to[count[(from[i] >> shift) & 2047u]++] = from[i];
        std::swap(from, to);
    }
    // After three passes the sorted entries lie in the spare buffer.
    entries.swap(spare);
}

void TNumberIds::Build() {
    // Stable, so that equal numbers keep their ids in the order they came.
    SortByHighHalf(entries_);
    const size_t n = entries_.size();
    directory_.clear();
    directory_.reserve(n / kBlock + 1);
    for (size_t k = 0; k < n; k += kBlock)
        directory_.push_back(static_cast<uint32_t>(entries_[k] >> 32));
}

size_t TNumberIds::First(double v, double d) const {
    if (v != v || d != d) return entries_.size();
    // Below the lowest that can be near: v - h rounds to d for an h below v - d by less than a
    // few roundings of v and d, and the bound is rounded to a float. The test that follows is
    // exact; the bound only has to be low enough.
    const double margin = (std::fabs(v) + std::fabs(d)) * 0x1p-50;
    const float low =
        std::nextafter(static_cast<float>(v - d - margin), -std::numeric_limits<float>::infinity());
    if (low != low) return 0; // an infinite value within an infinite distance
    // The block of the directory first, then the entries of that block only: a search over all
    // of them misses the cache at nearly every step on a large drawing.
    const uint32_t key = NumberKey(low);
    const auto block = static_cast<size_t>(
        std::lower_bound(directory_.begin(), directory_.end(), key) - directory_.begin());
    if (block == 0) return 0;
    const auto from = entries_.begin() + static_cast<std::ptrdiff_t>((block - 1) * kBlock);
    const auto to =
        entries_.begin() + static_cast<std::ptrdiff_t>(std::min(block * kBlock, entries_.size()));
    return static_cast<size_t>(std::lower_bound(from, to, static_cast<uint64_t>(key) << 32) -
                               entries_.begin());
}

bool TNumberIds::AnyNear(double v, double d) const {
    // No number is nearer to v than the float nearest to it, and the distances are rounded
    // alike: when that float is not near, none is, and the search is spared. (Beyond the
    // largest float, the nearest one is not what the conversion gives.)
    if (std::fabs(v) <= std::numeric_limits<float>::max()) {
        const auto nearest = static_cast<double>(static_cast<float>(v));
        if (!((nearest >= v ? nearest - v : v - nearest) <= d)) return false;
    }
    for (size_t k = First(v, d); k < entries_.size(); ++k) {
        const double h = Number(entries_[k]);
        if (h >= v ? h - v <= d : v - h <= d) return true;
        if (h > v) return false;
    }
    return false;
}

// ---- Values near numbers -------------------------------------------------------------------

TValuesNearNumbers::TValuesNearNumbers(std::vector<double> values, double d)
    : values_(std::move(values)), d_(d), kind_(values_.size(), kNone), slotOf_(values_.size(), 0) {
    // The numbers next to a finite one, up and down, by its bits.
    auto next = [](float f, bool up) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        if ((u & 0x7FFFFFFFu) == 0)
            u = up ? 1u : 0x80000001u; // either 0
        else if ((u >> 31 == 0) == up)
            ++u;
        else
            --u;
        std::memcpy(&f, &u, sizeof u);
        return f;
    };
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < values_.size(); ++i) {
        const double y = values_[i];
        if (y != y) continue;
        if (!(std::fabs(y) <= kFloatMax)) {
            kind_[i] = kBeyond;
            beyond_ = true;
            continue;
        }
        const auto f = static_cast<float>(y);
        if (!Close(f, y)) continue;
        if (Close(next(f, true), y) || Close(next(f, false), y)) {
            // A number near y lies within twice d of it.
            kind_[i] = kDense;
            smallest_ = std::max(smallest_, (std::fabs(y) + 2 * d) * (1 + 1e-9));
            continue;
        }
        kind_[i] = kKey;
        keys.push_back(Key(f));
    }
    while ((size_t{1} << bits_) < 2 * keys.size()) ++bits_;
    mask_ = (size_t{1} << bits_) - 1;
    slots_.assign(mask_ + 1, kEmpty);
    filter_.assign(mask_ + 1, 0);
    size_t k = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        if (kind_[i] != kKey) continue;
        const uint32_t key = keys[k++];
        const size_t at = Slot(key);
        slots_[at] = key;
        slotOf_[i] = static_cast<uint32_t>(at);
        const uint64_t hash = Hash(key);
        filter_[hash >> (64 - bits_)] |= static_cast<uint8_t>(1u << (hash >> (61 - bits_) & 7));
    }
}

bool TValuesNearNumbers::Near(size_t i) {
    const double y = values_[i];
    if (kind_[i] == kBeyond)
        // Beyond every number: the nearest is the largest or the smallest.
        return least_ <= most_ && (y > 0 ? Close(most_, y) : Close(least_, y));
    if (kind_[i] == kKey) {
        Settle();
        return (metSlots_[slotOf_[i] / 64] >> (slotOf_[i] % 64) & 1) != 0;
    }
    bool any = false;
    ForEachNear(i, [&](int32_t) { any = true; });
    return any;
}

// ---- Intervals ----------------------------------------------------------------------------------

void TIntervalIndex::Reserve(size_t n) {
    items_.reserve(n);
}

void TIntervalIndex::Add(double lo, double hi, int32_t id) {
    if (std::isfinite(lo) && std::isfinite(hi))
        items_.push_back({std::min(lo, hi), std::max(lo, hi), id});
    else
        odd_.push_back(id);
}

void TIntervalIndex::Build() {
    nodes_.clear(), byLo_.clear(), byHi_.clear();
    BuildGrid();
    nodes_.reserve(items_.size() / 2 + 1);
    byLo_.reserve(items_.size()), byHi_.reserve(items_.size());
    root_ = BuildNode(0, items_.size());
    items_.clear();
    items_.shrink_to_fit();
}

// The short intervals move from items_ to the grid, in the order they came; the others stay for
// the tree. No grid where the intervals' extent is a point or too large for a number.
void TIntervalIndex::BuildGrid() {
    short_.clear(), cellAt_.clear(), inCells_.clear();
    cells_ = 0;
    const size_t count = items_.size();
    if (count == 0 || count > UINT32_MAX / kMostCells) return;
    double low = items_[0].lo, high = items_[0].hi;
    std::vector<double> lengths(count);
    for (size_t k = 0; k < count; ++k) {
        low = std::min(low, items_[k].lo), high = std::max(high, items_[k].hi);
        lengths[k] = items_[k].hi - items_[k].lo;
    }
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    const double n = static_cast<double>(count), extent = high - low;
    const double width = std::max(*middle, extent / n);
    if (!(width > 0) || !std::isfinite(width) || !std::isfinite(extent) ||
        !std::isfinite(1 / width))
        return;
    origin_ = low, scale_ = 1 / width;
    cells_ = static_cast<int32_t>(std::min(std::floor(extent * scale_), n + 1)) + 1;
    cellAt_.assign(static_cast<size_t>(cells_) + 1, 0);
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k) {
        const TItem& item = items_[k];
        const size_t c0 = GridCell(item.lo, origin_, scale_, cells_);
        const size_t c1 = GridCell(item.hi, origin_, scale_, cells_);
        if (static_cast<int64_t>(c1 - c0 + 1) > kMostCells) {
            items_[kept++] = item;
            continue;
        }
        for (size_t c = c0; c <= c1; ++c) ++cellAt_[c + 1];
        short_.push_back(item);
    }
    items_.resize(kept);
    for (size_t c = 0; c < static_cast<size_t>(cells_); ++c) cellAt_[c + 1] += cellAt_[c];
    inCells_.resize(cellAt_[static_cast<size_t>(cells_)]);
    TLargeArray<uint32_t> fill(cellAt_.begin(), cellAt_.end() - 1);
    for (size_t k = 0; k < short_.size(); ++k) {
        const size_t c0 = GridCell(short_[k].lo, origin_, scale_, cells_);
        const size_t c1 = GridCell(short_[k].hi, origin_, scale_, cells_);
        for (size_t c = c0; c <= c1; ++c) inCells_[fill[c]++] = static_cast<uint32_t>(k);
    }
}

// The centre is the median of the intervals' middles: those wholly below it and those wholly
// above are each at most half, so the tree is of logarithmic depth.
int32_t TIntervalIndex::BuildNode(size_t begin, size_t end) {
    if (begin >= end) return -1;
    const auto first = items_.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = items_.begin() + static_cast<std::ptrdiff_t>(end);
    auto middle = [](const TItem& a) { return a.lo * 0.5 + a.hi * 0.5; };
    const auto median = first + static_cast<std::ptrdiff_t>((end - begin) / 2);
    std::nth_element(first, median, last,
                     [&](const TItem& a, const TItem& b) { return middle(a) < middle(b); });
    const double centre = middle(*median);
    const auto below = std::partition(first, last, [&](const TItem& a) { return a.hi < centre; });
    const auto holding =
        std::partition(below, last, [&](const TItem& a) { return !(a.lo > centre); });
    const int32_t self = static_cast<int32_t>(nodes_.size());
    const uint32_t from = static_cast<uint32_t>(byLo_.size());
    for (auto it = below; it != holding; ++it) {
        byLo_.push_back({it->lo, it->id});
        byHi_.push_back({it->hi, it->id});
    }
    std::sort(byLo_.begin() + from, byLo_.end(),
              [](const TEnd& a, const TEnd& b) { return a.key < b.key; });
    std::sort(byHi_.begin() + from, byHi_.end(),
              [](const TEnd& a, const TEnd& b) { return a.key > b.key; });
    nodes_.push_back({centre, -1, -1, from, static_cast<uint32_t>(byLo_.size())});
    const size_t lowEnd = begin + static_cast<size_t>(below - first);
    const size_t highBegin = begin + static_cast<size_t>(holding - first);
    const int32_t left = BuildNode(begin, lowEnd);
    const int32_t right = BuildNode(highBegin, end);
    nodes_[static_cast<size_t>(self)].left = left;
    nodes_[static_cast<size_t>(self)].right = right;
    return self;
}

// ---- Boxes --------------------------------------------------------------------------------------

void TBoxIndex::Reserve(size_t n) {
    boxes_.reserve(n);
}

void TBoxIndex::Add(double minX, double minY, double maxX, double maxY, int32_t id) {
    if (std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY))
        boxes_.push_back({{minX, minY, maxX, maxY}, id});
    else
        odd_.push_back(id);
}

void TBoxIndex::Build() {
    BuildGrid();
    bounds_.assign(4 * large_.size(), 0.0);
    BuildRange(0, static_cast<int32_t>(large_.size()));
}

// Cells of the side that makes their number about that of the boxes over the boxes' extent
// (no more than three times as many where the extent is long and thin); none where the extent
// is a point or too large for a number. The boxes that span at most kMostCells cells stay in
// boxes_, in the order they came, the others go to the tree.
void TBoxIndex::BuildGrid() {
    cellAt_.clear(), inCells_.clear(), large_.clear();
    columns_ = rows_ = 0;
    const double inf = std::numeric_limits<double>::infinity();
    double b[4] = {inf, inf, -inf, -inf};
    for (const TBox& q : boxes_) {
        b[0] = std::min(b[0], q.b[0]), b[1] = std::min(b[1], q.b[1]);
        b[2] = std::max(b[2], q.b[2]), b[3] = std::max(b[3], q.b[3]);
    }
    const double n = static_cast<double>(boxes_.size());
    const double w = b[2] - b[0], h = b[3] - b[1];
    const double side = std::max(std::sqrt(w) * std::sqrt(h / n), std::max(w, h) / n);
    const bool countable = n <= static_cast<double>(UINT32_MAX / kMostCells);
    if (boxes_.empty() || !countable || !(side > 0) || !std::isfinite(side) ||
        !std::isfinite(1 / side)) {
        large_.swap(boxes_);
        return;
    }
    x0_ = b[0], y0_ = b[1], scale_ = 1 / side;
    columns_ = static_cast<int32_t>(std::min(std::floor(w * scale_), n + 1)) + 1;
    rows_ = static_cast<int32_t>(std::min(std::floor(h * scale_), n + 1)) + 1;
    const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    cellAt_.assign(cells + 1, 0);
    // Counted first, then each box put at its cells' places; the boxes for the tree moved out.
    size_t kept = 0;
    for (size_t k = 0; k < boxes_.size(); ++k) {
        const TBox& q = boxes_[k];
        const size_t c0 = Column(q.b[0]), c1 = Column(q.b[2]), r0 = Row(q.b[1]), r1 = Row(q.b[3]);
        if (static_cast<int64_t>((c1 - c0 + 1) * (r1 - r0 + 1)) > kMostCells) {
            large_.push_back(q);
            continue;
        }
        for (size_t r = r0; r <= r1; ++r)
            for (size_t c = c0; c <= c1; ++c) ++cellAt_[r * static_cast<size_t>(columns_) + c + 1];
        boxes_[kept++] = q;
    }
    boxes_.resize(kept);
    for (size_t c = 0; c < cells; ++c) cellAt_[c + 1] += cellAt_[c];
    inCells_.resize(cellAt_[cells]);
    TLargeArray<uint32_t> fill(cellAt_.begin(), cellAt_.end() - 1);
    for (size_t k = 0; k < boxes_.size(); ++k) {
        const TBox& q = boxes_[k];
        const size_t c0 = Column(q.b[0]), c1 = Column(q.b[2]), r0 = Row(q.b[1]), r1 = Row(q.b[3]);
        for (size_t r = r0; r <= r1; ++r)
            for (size_t c = c0; c <= c1; ++c)
                inCells_[fill[r * static_cast<size_t>(columns_) + c]++] = static_cast<uint32_t>(k);
    }
}

// Splits each range at the middle of its boxes' centres along the longer side, then sets the
// bounds of every node from its own box and its halves'.
void TBoxIndex::BuildRange(int32_t lo, int32_t hi) {
    if (lo >= hi) return;
    const int32_t m = lo + (hi - lo) / 2;
    double b[4] = {large_[lo].b[0], large_[lo].b[1], large_[lo].b[2], large_[lo].b[3]};
    for (int32_t k = lo; k < hi; ++k) {
        const double* c = large_[k].b;
        b[0] = std::min(b[0], c[0]), b[1] = std::min(b[1], c[1]);
        b[2] = std::max(b[2], c[2]), b[3] = std::max(b[3], c[3]);
    }
    if (hi - lo > 1) {
        const int axis = b[2] - b[0] >= b[3] - b[1] ? 0 : 1;
        std::nth_element(large_.begin() + lo, large_.begin() + m, large_.begin() + hi,
                         [&](const TBox& p, const TBox& q) {
                             return p.b[axis] * 0.5 + p.b[axis + 2] * 0.5 <
                                    q.b[axis] * 0.5 + q.b[axis + 2] * 0.5;
                         });
        BuildRange(lo, m);
        BuildRange(m + 1, hi);
    }
    std::copy(b, b + 4, &bounds_[4 * size_t(m)]);
}

// ---- Nearest points -----------------------------------------------------------------------------

namespace {
constexpr int32_t kNoId = std::numeric_limits<int32_t>::max();
}

TNearestPoints::TNearestPoints(const std::vector<TPoint>& points, bool exact)
    : nodes_(points.size()), where_(points.size()), exact_(exact) {
    std::vector<int32_t> order(points.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    BuildRange(points, order, 0, static_cast<int32_t>(order.size()));
    for (size_t k = 0; k < order.size(); ++k) {
        const int32_t id = order[k];
        TNode& n = nodes_[k];
        n.x = points[static_cast<size_t>(id)].x, n.y = points[static_cast<size_t>(id)].y;
        n.id = id;
        where_[static_cast<size_t>(id)] = static_cast<int32_t>(k);
    }
    Refresh(0, static_cast<int32_t>(nodes_.size()));
}

// Splits each range at its middle along the longer side of its points' box.
void TNearestPoints::BuildRange(const std::vector<TPoint>& points, std::vector<int32_t>& order,
                                int32_t lo, int32_t hi) {
    if (hi - lo <= 1) return;
    const TPoint& first = points[static_cast<size_t>(order[lo])];
    float b[4] = {first.x, first.y, first.x, first.y};
    for (int32_t k = lo; k < hi; ++k) {
        const TPoint& p = points[static_cast<size_t>(order[k])];
        b[0] = std::min(b[0], p.x), b[1] = std::min(b[1], p.y);
        b[2] = std::max(b[2], p.x), b[3] = std::max(b[3], p.y);
    }
    const bool alongX = static_cast<double>(b[2]) - b[0] >= static_cast<double>(b[3]) - b[1];
    const int32_t m = lo + (hi - lo) / 2;
    std::nth_element(
        order.begin() + lo, order.begin() + m, order.begin() + hi, [&](int32_t a, int32_t c) {
            const TPoint &p = points[static_cast<size_t>(a)], &q = points[static_cast<size_t>(c)];
            return alongX ? p.x < q.x : p.y < q.y;
        });
    BuildRange(points, order, lo, m);
    BuildRange(points, order, m + 1, hi);
}

// Sets the box, the count and the lowest id of every node of the range from its children.
void TNearestPoints::Refresh(int32_t lo, int32_t hi) {
    if (lo >= hi) return;
    const int32_t m = lo + (hi - lo) / 2;
    Refresh(lo, m);
    Refresh(m + 1, hi);
    TNode& n = nodes_[static_cast<size_t>(m)];
    n.box[0] = n.box[2] = n.x, n.box[1] = n.box[3] = n.y;
    n.alive = n.taken ? 0 : 1;
    n.lowest = n.taken ? kNoId : n.id;
    for (const int32_t c :
         {lo < m ? lo + (m - lo) / 2 : -1, m + 1 < hi ? m + 1 + (hi - m - 1) / 2 : -1}) {
        if (c < 0) continue;
        const TNode& child = nodes_[static_cast<size_t>(c)];
        n.box[0] = std::min(n.box[0], child.box[0]), n.box[1] = std::min(n.box[1], child.box[1]);
        n.box[2] = std::max(n.box[2], child.box[2]), n.box[3] = std::max(n.box[3], child.box[3]);
        n.alive += child.alive;
        n.lowest = std::min(n.lowest, child.lowest);
    }
}

void TNearestPoints::Take(int32_t id) {
    SetTaken(id, 1);
}

void TNearestPoints::PutBack(int32_t id) {
    SetTaken(id, 0);
}

void TNearestPoints::SetTaken(int32_t id, uint8_t taken) {
    if (id < 0 || static_cast<size_t>(id) >= where_.size()) return;
    const int32_t at = where_[static_cast<size_t>(id)];
    if (nodes_[static_cast<size_t>(at)].taken == taken) return;
    nodes_[static_cast<size_t>(at)].taken = taken;
    // The nodes from the root down to the point's own, then their counts and lowest ids again
    // from the bottom up.
    int32_t path[64][2];
    int depth = 0;
    for (int32_t lo = 0, hi = static_cast<int32_t>(nodes_.size());;) {
        const int32_t m = lo + (hi - lo) / 2;
        path[depth][0] = lo, path[depth][1] = hi, ++depth;
        if (m == at) break;
        if (at < m)
            hi = m;
        else
            lo = m + 1;
    }
    while (depth-- > 0) {
        const int32_t lo = path[depth][0], hi = path[depth][1], m = lo + (hi - lo) / 2;
        TNode& n = nodes_[static_cast<size_t>(m)];
        n.alive += taken ? -1 : 1;
        int32_t least = n.taken ? kNoId : n.id;
        if (lo < m) least = std::min(least, nodes_[static_cast<size_t>(lo + (m - lo) / 2)].lowest);
        if (m + 1 < hi)
            least = std::min(least, nodes_[static_cast<size_t>(m + 1 + (hi - m - 1) / 2)].lowest);
        n.lowest = least;
    }
}

struct TNearestPoints::TSearch {
    float x, y, maxX, minY;
    int32_t best = -1;
    double bestD = 0;
};

int32_t TNearestPoints::Nearest(float x, float y) const {
    const float inf = std::numeric_limits<float>::infinity();
    return Nearest(x, y, inf, -inf);
}

int32_t TNearestPoints::Nearest(float x, float y, float maxX, float minY) const {
    TSearch s{x, y, maxX, minY};
    Search(s, 0, static_cast<int32_t>(nodes_.size()));
    return s.best;
}

void TNearestPoints::Search(TSearch& s, int32_t lo, int32_t hi) const {
    if (lo >= hi) return;
    const int32_t m = lo + (hi - lo) / 2;
    const TNode& n = nodes_[static_cast<size_t>(m)];
    if (n.alive == 0) return;
    const float* b = n.box;
    if (!(b[0] <= s.maxX) || !(b[3] >= s.minY)) return;
    if (s.best >= 0) {
        // A lower bound of the distance to anything in the box, a little below the exact one;
        // the margins above allow for the rounding of the distance to float.
        const double gx = std::max({0.0, double(b[0]) - s.x, double(s.x) - b[2]});
        const double gy = std::max({0.0, double(b[1]) - s.y, double(s.y) - b[3]});
        const double bound = std::sqrt(gx * gx + gy * gy) * (1 - 1e-12);
        if (bound > s.bestD * (1 + 1e-6) + 1e-44) return;
        if (bound >= s.bestD && n.lowest > s.best) return;
    }
    if (!n.taken && n.x <= s.maxX && n.y >= s.minY) {
        const double d =
            exact_ ? std::hypot(static_cast<double>(n.x) - s.x, static_cast<double>(n.y) - s.y)
                   : PlaneDistance(s.x, s.y, n.x, n.y);
        if (s.best < 0 || d < s.bestD || (d == s.bestD && n.id < s.best))
            s.best = n.id, s.bestD = d;
    }
    // The nearer half first, so that the other one is more often passed over.
    const int32_t l0 = lo, l1 = m, r0 = m + 1, r1 = hi;
    auto gap = [&](int32_t a, int32_t c) {
        if (a >= c) return std::numeric_limits<double>::infinity();
        const float* cb = nodes_[static_cast<size_t>(a + (c - a) / 2)].box;
        const double gx = std::max({0.0, double(cb[0]) - s.x, double(s.x) - cb[2]});
        const double gy = std::max({0.0, double(cb[1]) - s.y, double(s.y) - cb[3]});
        return gx * gx + gy * gy;
    };
    // Among halves equally near, the one holding the lower id first: equal distances are common
    // (repeated starts), and the lowest id among them is then found at once.
    auto least = [&](int32_t a, int32_t c) {
        return a < c ? nodes_[static_cast<size_t>(a + (c - a) / 2)].lowest : kNoId;
    };
    const double gl = gap(l0, l1), gr = gap(r0, r1);
    if (gr < gl || (gr == gl && least(r0, r1) < least(l0, l1))) {
        Search(s, r0, r1);
        Search(s, l0, l1);
    } else {
        Search(s, l0, l1);
        Search(s, r0, r1);
    }
}

} // namespace vumo
