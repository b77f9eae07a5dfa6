// Nearest-neighbour path order: the paths of a file appended to another in the order that keeps
// the tool's travel short, joined by a feed move where the gap is short and the link stays clear
// of the part's contours.
#pragma once

#include "state/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
struct TPathEntry {
    int32_t FirstRecord; // record number of the path's op-11 record in the source file
    int32_t LastRecord;
    int32_t Reserved;
    float StartX, StartY;
    float EndX, EndY;
    float Box[4]; // Xmin, Ymin, Xmax, Ymax over the path's points
    float MiddleHeight;
    float LinkDistance; // the largest gap a feed move into this path may bridge
    uint8_t SideMark;   // 252 outer contour mark (-4), 251 hole mark (-5), else 0
};
#pragma pack(pop)
static_assert(sizeof(TPathEntry) == 53 && offsetof(TPathEntry, StartX) == 12 &&
                  offsetof(TPathEntry, Box) == 28 && offsetof(TPathEntry, MiddleHeight) == 44 &&
                  offsetof(TPathEntry, LinkDistance) == 48 && offsetof(TPathEntry, SideMark) == 52,
              "TPathEntry is 53 bytes");

constexpr int32_t kPathTablePages = 848;
constexpr int32_t kPathTablePageEntries = 309;
constexpr int32_t kPathTableEntries = kPathTablePages * kPathTablePageEntries; // 262,032

// A paged table of path descriptors: pages are allocated on first store.
struct TPathTable {
    int32_t Current = 0;
    TPathEntry Entry{};
    bool Missing = false; // the current entry was loaded from a page never stored
    TExtentsPairH2R Extents{};
    std::unique_ptr<TPathEntry[]> Pages[kPathTablePages];
};

void InitPathTable(TPathTable& table);
void FreePathTable(TPathTable& table);
// Makes entry n current (nothing when it already is).
void LoadPathEntry(TPathTable& table, int32_t n);
// Stores the current entry as entry n; false when n is outside the table or no memory is left.
bool StorePathEntry(TPathTable& table, int32_t n);
// Stores the current entry at the current index, then loads entry n.
void SwitchPathEntry(TPathTable& table, int32_t n);
// One entry per path of the records. ResultCode 1103 for fewer than 4 records, 1101 for more
// paths than the table holds; lastIndex is the number of paths less one.
void BuildPathTable(const TRecordArray& source, int32_t& lastIndex, TPathTable& table,
                    float linkDistance);

// Appends the paths of A to B (which must exist) in nearest-neighbour order and deletes A. A
// path whose start lies closer than 0.7 d to the end of the one before (or any path with always
// link) is joined by a feed move, unless the link crosses a contour of C. Only moves and lines
// are copied. ResultCode 1103 (fewer than 4 records: nothing written, A deleted) or 1101 (too
// many paths: nothing written, A kept).
void OrderPathsNearest(std::string_view source, std::string_view target, std::string_view contours,
                       float linkDistance, int16_t colour, bool alwaysLink, bool forward);
// The same with the contours already in memory.
void OrderPathsNearestWithArray(std::string_view source, std::string_view target,
                                const TRecordArray& contours, float linkDistance, int16_t colour,
                                bool alwaysLink, bool forward);

} // namespace vumo
