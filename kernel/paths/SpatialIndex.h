// Spatial indexes over the records of a drawing, so that the steps that look for the paths or
// edges near a place cost the logarithm of the drawing's size rather than its whole size: the
// intervals that hold a value (edges by their Y range for an even-odd count along a line, paths
// by their height), the boxes that hold a point (paths whose box a test point lies in), and the
// nearest of a set of points taken one by one (path starts for a sort), and the numbers near a
// value (record heights near a test line). Each answers exactly what a scan over every item would,
// ties included.
#pragma once

#include "platform/host/LargeArray.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vumo {

// The distance that the path sorts measure between two points: the length in double precision,
// rounded to float.
float PlaneDistance(float x0, float y0, float x1, float y1);

// Sorts the numbers rising in time linear in their count (a radix sort by their bits): the
// indexes below sort the heights of every record of a drawing, and a comparison sort of a
// million of them cost more than building the rest. None may be NaN; -0 and +0 keep no order.
void SortNumbers(std::vector<float>& values);

// Sorts the entries by their high 32 bits (unsigned) in time linear in their count, stably, so
// that entries with equal high halves keep their order: a key in the high half, an id in the low.
void SortByHighHalf(TLargeArray<uint64_t>& entries);

// Numbers each with an id (the heights of a drawing's records, each with its path), sorted once
// in time linear in their count (a radix sort by their bits: a comparison sort of a million
// heights cost more than building the rest of an index), then asked for the ids of the numbers
// near a value. Add every number, Build once, then ask.
class TNumberIds {
  public:
    void Reserve(std::size_t n);
    // A NaN is left out: it is near no value.
    void Add(float v, int32_t id);
    void Build();
    // Calls f(id) for every number h with |h - v| <= d (measured in double precision as
    // h - v above v and v - h below it), in rising order of the numbers, the ids of equal
    // numbers in the order they were added.
    template <class F> void ForEachNear(double v, double d, F&& f) const {
        for (std::size_t k = First(v, d); k < entries_.size(); ++k) {
            const double h = Number(entries_[k]);
            if (h > v && !(h - v <= d)) return;
            if (h >= v ? h - v <= d : v - h <= d)
                f(static_cast<int32_t>(entries_[k] & 0xFFFFFFFFu));
        }
    }
    bool AnyNear(double v, double d) const;
    // Calls f(id) for every number in rising order.
    template <class F> void ForEachInOrder(F&& f) const {
        for (const uint64_t entry : entries_) f(static_cast<int32_t>(entry & 0xFFFFFFFFu));
    }

  private:
    static float Number(uint64_t entry);
    // The first entry that may be near v: none before it is.
    std::size_t First(double v, double d) const;

    // The number's bits as a key in the numbers' order in the high half, the id in the low one.
    TLargeArray<uint64_t> entries_;
    // The key of every kBlock-th entry: small enough to stay in the cache.
    static constexpr std::size_t kBlock = 32;
    std::vector<uint32_t> directory_;
};

// The cell of a place along one axis of a grid of count cells of 1 / scale from origin, rising
// with the place (a place beyond the grid in the nearest cell), so that an interval lies in every
// cell from that of its low end to that of its high one.
inline std::size_t GridCell(double v, double origin, double scale, int32_t count) {
    // Not negative, the place rounds down as it is cut to a whole number: no call of floor,
    // which a build for every x86-64 makes a call of the C library.
    const double t = (v - origin) * scale;
    if (!(t >= 0)) return 0;
    return t < count ? static_cast<std::size_t>(t) : static_cast<std::size_t>(count - 1);
}

// Which of some values (the heights of test lines) come near which of many numbers (the
// heights of a drawing's records, each with an id), as TNumberIds::ForEachNear measures it,
// without sorting the numbers: give the values, offer every number once, then ask. A value that
// no single-precision number comes near is near none. A value near one such number only (the
// usual case) is near the numbers offered at exactly that number: those numbers lie in a set,
// which each offered number looks up (a filter of a few bits for each first, small enough to stay
// in the cache, which most numbers pass by). A value that more numbers come near (so close to 0
// that they lie closer together there than d) is compared with the offered numbers as small as
// it, which are kept: they are few. A value beyond the largest single-precision number is
// compared with the largest and the smallest offered; which ones are near it is not kept.
// Numbers that are not finite are left out; d is not negative.
class TValuesNearNumbers {
  public:
    TValuesNearNumbers(std::vector<double> values, double d);
    void Offer(float h, int32_t id) {
        if (!(std::fabs(h) <= kFloatMax)) return;
        if (beyond_) most_ = std::max(most_, h), least_ = std::min(least_, h);
        if (std::fabs(h) <= smallest_) small_.push_back({h, id});
        const uint32_t k = Key(h);
        const uint64_t hash = Hash(k);
        if (!(filter_[hash >> (64 - bits_)] & 1u << (hash >> (61 - bits_) & 7))) return;
        const std::size_t at = Slot(k);
        if (slots_[at] != kEmpty) met_.push_back({static_cast<uint32_t>(at), id});
    }
    // Whether value i is near an offered number; every number offered before the first asking.
    bool Near(std::size_t i);
    // Whether the ids near value i can be listed: all but a value beyond the largest number.
    bool Listed(std::size_t i) const { return kind_[i] != kBeyond; }
    // Calls f(id) for every offered number near value i (Listed), in no particular order.
    template <class F> void ForEachNear(std::size_t i, F&& f) {
        Settle();
        const double y = values_[i];
        if (kind_[i] == kKey) {
            const uint32_t at = slotOf_[i];
            for (auto m = std::lower_bound(met_.begin(), met_.end(), TMet{at, INT32_MIN});
                 m != met_.end() && m->slot == at; ++m)
                f(m->id);
        } else if (kind_[i] == kDense) {
            for (auto h = std::lower_bound(small_.begin(), small_.end(), TSmall{y - 2 * d_});
                 h != small_.end() && h->h <= y + 2 * d_; ++h)
                if (Close(h->h, y)) f(h->id);
        }
    }

  private:
    static constexpr float kFloatMax = 3.40282347e38f;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu; // a NaN's bits: never a key
    enum : uint8_t { kNone, kKey, kDense, kBeyond };
    struct TMet {
        uint32_t slot;
        int32_t id;
        bool operator<(const TMet& o) const {
            return slot < o.slot || (slot == o.slot && id < o.id);
        }
    };
    struct TSmall {
        double h;
        int32_t id = 0;
        bool operator<(const TSmall& o) const { return h < o.h; }
    };
    bool Close(double h, double y) const { return h >= y ? h - y <= d_ : y - h <= d_; }
    // The bits of a number as its key, -0 as +0 (they are equally near).
    static uint32_t Key(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u == 0x80000000u ? 0u : u;
    }
    static uint64_t Hash(uint32_t k) { return k * uint64_t{0x9E3779B97F4A7C15u}; }
    // Open addressing, at most half full, by the high bits of the hash.
    std::size_t Slot(uint32_t k) const {
        auto at = static_cast<std::size_t>(Hash(k) >> (64 - bits_));
        while (slots_[at] != k && slots_[at] != kEmpty) at = (at + 1) & mask_;
        return at;
    }
    // The numbers kept, sorted once the offers are over, and a bit for each slot that they met.
    void Settle() {
        if (settled_) return;
        std::sort(met_.begin(), met_.end());
        std::sort(small_.begin(), small_.end());
        metSlots_.assign(mask_ / 64 + 1, 0);
        for (const TMet& m : met_) metSlots_[m.slot / 64] |= uint64_t{1} << (m.slot % 64);
        settled_ = true;
    }

    std::vector<double> values_;
    double d_;
    std::vector<uint8_t> kind_;
    std::vector<uint32_t> slotOf_; // of a value near one number only
    int bits_ = 4;
    std::size_t mask_ = 0;
    std::vector<uint32_t> slots_;
    std::vector<uint8_t> filter_; // a bit for each eighth of a slot: set where a key's hash lies
    std::vector<TMet> met_;       // the offered numbers at a key: its slot, their ids
    // Whether an offered number met each slot: a value near one number is asked about by a bit
    // (a set small enough to stay in the cache) rather than by a search of met_.
    std::vector<uint64_t> metSlots_;
    double smallest_ = -1; // numbers up to this are kept for the dense values
    std::vector<TSmall> small_;
    bool settled_ = false;
    bool beyond_ = false; // a value lies beyond the largest number
    float most_ = -kFloatMax, least_ = kFloatMax;
};

// Intervals, each looked up by the value it holds: cells of about the intervals' middle length
// (no fewer than one for each interval's worth of the whole extent) hold every interval that
// spans a few of them, so that a value finds its cell at once and building is linear; the
// intervals that span more lie in a static interval tree. Add every interval, Build once, then
// ask which intervals hold a value.
class TIntervalIndex {
  public:
    // Room for n intervals, so that adding them does not copy them over and over.
    void Reserve(std::size_t n);
    void Add(double lo, double hi, int32_t id);
    void Build();
    // Calls f(id) once for every interval with lo <= v <= hi, and for every interval with a bound
    // that is not a finite number (the caller tests those itself), in no particular order.
    template <class F> void ForEachHolding(double v, F&& f) const {
        for (int32_t id : odd_) f(id);
        if (v != v) return;
        if (cells_ > 0) {
            const std::size_t c = GridCell(v, origin_, scale_, cells_);
            for (uint32_t k = cellAt_[c]; k < cellAt_[c + 1]; ++k) {
                const TItem& item = short_[inCells_[k]];
                if (item.lo <= v && v <= item.hi) f(item.id);
            }
        }
        for (int32_t n = root_; n >= 0;) {
            const TNode& node = nodes_[static_cast<size_t>(n)];
            if (v < node.centre) {
                for (uint32_t k = node.first; k < node.last && byLo_[k].key <= v; ++k)
                    f(byLo_[k].id);
                n = node.left;
            } else if (v > node.centre) {
                for (uint32_t k = node.first; k < node.last && byHi_[k].key >= v; ++k)
                    f(byHi_[k].id);
                n = node.right;
            } else {
                for (uint32_t k = node.first; k < node.last; ++k) f(byLo_[k].id);
                return;
            }
        }
    }

  private:
    struct TItem {
        double lo, hi;
        int32_t id;
    };
    struct TEnd {
        double key;
        int32_t id;
    };
    struct TNode {
        double centre;
        int32_t left, right;
        uint32_t first, last; // the node's intervals in byLo_ and byHi_
    };
    void BuildGrid();
    int32_t BuildNode(std::size_t begin, std::size_t end);

    // An interval spanning more cells than this goes to the tree.
    static constexpr int64_t kMostCells = 8;
    TLargeArray<TItem> short_;      // the grid's intervals
    TLargeArray<uint32_t> cellAt_;  // those of cell c at inCells_[cellAt_[c] .. cellAt_[c + 1]]
    TLargeArray<uint32_t> inCells_; // places in short_
    double origin_ = 0, scale_ = 0; // the grid's low end, and cells per unit
    int32_t cells_ = 0;

    TLargeArray<TItem> items_;
    TLargeArray<TNode> nodes_;
    TLargeArray<TEnd> byLo_; // each node's intervals by rising lower bound
    TLargeArray<TEnd> byHi_; // each node's intervals by falling upper bound
    std::vector<int32_t> odd_;
    int32_t root_ = -1;
};

// Boxes, each looked up by the point it holds: a grid of square cells, about one for each box,
// holds every box that spans a few cells (a drawing's contours are mostly small beside the
// drawing, and a cell is found at once where a tree is descended at every lookup); the boxes
// that span more lie in a static tree. Add every box, Build once, then ask which boxes hold a
// point.
class TBoxIndex {
  public:
    // Room for n boxes, so that adding them does not copy them over and over.
    void Reserve(std::size_t n);
    void Add(double minX, double minY, double maxX, double maxY, int32_t id);
    void Build();
    // Calls f(id) once for every box with minX <= x <= maxX and minY <= y <= maxY, and for every
    // box with a bound that is not a finite number (the caller tests those itself).
    template <class F> void ForEachHolding(double x, double y, F&& f) const {
        for (int32_t id : odd_) f(id);
        if (!cellAt_.empty() && x == x && y == y) {
            const std::size_t c = Column(x) + static_cast<std::size_t>(columns_) * Row(y);
            for (uint32_t k = cellAt_[c]; k < cellAt_[c + 1]; ++k) {
                const TBox& box = boxes_[inCells_[k]];
                if (Holds(box.b, x, y)) f(box.id);
            }
        }
        Visit(x, y, 0, static_cast<int32_t>(large_.size()), f);
    }

  private:
    struct TBox {
        double b[4]; // min X, min Y, max X, max Y
        int32_t id;
    };
    static bool Holds(const double b[4], double x, double y) {
        return b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3];
    }
    std::size_t Column(double x) const { return GridCell(x, x0_, scale_, columns_); }
    std::size_t Row(double y) const { return GridCell(y, y0_, scale_, rows_); }
    template <class F> void Visit(double x, double y, int32_t lo, int32_t hi, F& f) const {
        while (lo < hi) {
            const int32_t m = lo + (hi - lo) / 2;
            if (!Holds(&bounds_[4 * static_cast<std::size_t>(m)], x, y)) return;
            if (Holds(large_[static_cast<std::size_t>(m)].b, x, y))
                f(large_[static_cast<std::size_t>(m)].id);
            Visit(x, y, lo, m, f);
            lo = m + 1;
        }
    }
    void BuildGrid();
    void BuildRange(int32_t lo, int32_t hi);

    // A box spanning more cells than this goes to the tree.
    static constexpr int64_t kMostCells = 16;
    TLargeArray<TBox> boxes_;       // every box while they are added; the grid's once built
    TLargeArray<uint32_t> cellAt_;  // the boxes of cell c at inCells_[cellAt_[c] .. cellAt_[c + 1]]
    TLargeArray<uint32_t> inCells_; // places in boxes_
    double x0_ = 0, y0_ = 0, scale_ = 0; // the grid's low corner, and cells per unit
    int32_t columns_ = 0, rows_ = 0;
    // The tree is implicit like the points below: the range [lo, hi) is a node whose own box
    // sits at its middle; bounds_ holds, at that middle, the box around the whole range.
    TLargeArray<TBox> large_;
    TLargeArray<double> bounds_;
    std::vector<int32_t> odd_;
};

// Points taken one by one, each time the nearest to a place by PlaneDistance, the lowest id
// among equally near ones; with exact set, by the same length in double precision not rounded
// to float (the chaining's measure). Every coordinate must be a finite number.
class TNearestPoints {
  public:
    struct TPoint {
        float x, y;
    };
    explicit TNearestPoints(const std::vector<TPoint>& points, bool exact = false);
    // The id (index in the points given) of the nearest point not yet taken to (x, y) among
    // those with px <= maxX and py >= minY; -1 when there is none.
    int32_t Nearest(float x, float y, float maxX, float minY) const;
    int32_t Nearest(float x, float y) const;
    void Take(int32_t id);
    // A taken point back among the candidates.
    void PutBack(int32_t id);

  private:
    struct TSearch;
    // The tree is implicit: the range [lo, hi) of nodes_ is a node whose own point sits at its
    // middle, (lo + hi) / 2, and whose halves are its children. Each node keeps what a search
    // looks at together.
    struct TNode {
        float box[4];   // of the whole subtree
        float x, y;     // its own point
        int32_t id;     // its own point's id
        int32_t alive;  // points of the subtree not yet taken
        int32_t lowest; // the lowest id not yet taken in the subtree
        uint8_t taken;  // its own point
    };
    static void BuildRange(const std::vector<TPoint>& points, std::vector<int32_t>& order,
                           int32_t lo, int32_t hi);
    void Search(TSearch& s, int32_t lo, int32_t hi) const;
    void Refresh(int32_t lo, int32_t hi);
    void SetTaken(int32_t id, uint8_t taken);

    TLargeArray<TNode> nodes_;
    std::vector<int32_t> where_; // the node of each id
    bool exact_ = false;
};

} // namespace vumo
