// How a generator's grid goes into the working relief: the combine modes (`TReliefLogic`) with
// their texts and icons, the transition types of the blending generators, the combine itself, the
// grid cache that a relief object keeps, and the replay of such a cache.
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The combine mode of a generator object: the low seven bits the operation, bit 7 inactive.
using TReliefLogic = uint8_t;
inline constexpr TReliefLogic kLogicCopy = 0;
inline constexpr TReliefLogic kLogicOr = 1;     // the higher height
inline constexpr TReliefLogic kLogicAnd = 2;    // the lower height
inline constexpr TReliefLogic kLogicNegate = 3; // the grid's height negated
inline constexpr TReliefLogic kLogicAdd = 4;
inline constexpr TReliefLogic kLogicSub = 5;
inline constexpr TReliefLogic kLogicInvers = 6;  // the relief turned over where the grid covers it
inline constexpr TReliefLogic kLogicScale = 7;   // the product of the heights in mm
inline constexpr TReliefLogic kLogicMinusOr = 8; // the negated grid where it lies lower
inline constexpr TReliefLogic kLogicNegateToo = 19;
inline constexpr TReliefLogic kLogicAndClear = 20; // and every code above: empty grid points are 0
inline constexpr TReliefLogic kLogicInactive = 128;

inline bool IsReliefLogicInactive(TReliefLogic code) {
    return (code & kLogicInactive) != 0;
}

// The text and icon key of a code ("InActiv" for any inactive one); codes without either leave
// the caller's string as it was.
void GetReliefLogicText(TReliefLogic code, Str255& text);
void GetReliefLogicIcon(TReliefLogic code, Str255& key);

// The entries of the "Logik" menu in their order: ADD, SUB, COPY, AND, OR, -OR; then INVERS,
// SKAL and AND (Clr) when the flag bits 64, 128 and 256 ask for them; last kLogicInactive for
// "InActiv".
std::vector<TReliefLogic> ReliefLogicMenuEntries(uint16_t flags);
// The menu state of an entry for the current code: 257 the current mode (bit 7 aside), 258 the
// other modes, 52 "InActiv".
uint16_t ReliefLogicEntryState(TReliefLogic current, TReliefLogic entry);
// The code after choosing an entry: a mode replaces the whole byte (an inactive object becomes
// active again), "InActiv" toggles bit 7 and keeps the mode.
TReliefLogic ApplyReliefLogicEntry(TReliefLogic current, TReliefLogic entry);
// The types the "Verlaufstyp" menu offers, in order (7 is never offered).
inline constexpr uint8_t kReliefTransitionMenuTypes[] = {0, 1, 2, 4, 5};

// Transition types of the generators that blend between heights: 0 planar, 1 linear, 2 radius,
// 4 (and 7) parabola, 5 cubic. Other types leave the caller's string as it was.
void GetReliefTransitionText(uint8_t type, Str255& text);
void GetReliefTransitionIcon(uint8_t type, Str255& key);

// The files a generator run touches: the relief it combines into, the file the combined relief is
// written to before it replaces the relief, and the grid cache.
struct TGeneratorFiles {
    std::string Relief, Combined, Cache;
};
// "RELAR0.TMR", "RELAR0.NEU" and "ROSICH.TMR" in the work folder.
TGeneratorFiles WorkGeneratorFiles();

enum class TCombineError : uint8_t {
    None,
    Cancelled,   // the user stopped it: the relief is as it was
    NoRelief,    // the relief file is missing or holds no rows
    CannotWrite, // the combined relief could not be written whole: the relief is as it was
};

struct TCombineResult {
    TCombineError Error = TCombineError::None;
    // Heights that ADD, SUB, INVERS or SKAL would have taken beyond -32767 .. 32767 stopped there
    // (the range warning then tells the user).
    bool Saturated = false;
    // The relief's new lowest and highest heights, over every point of every row.
    int16_t MinHeight = 0, MaxHeight = 0;
    int32_t Rows = 0; // rows of the relief combined (a file shorter than its header: fewer)
};

// The grid row (bottom row 0) nearest to y, limited to the grid.
int32_t SelectGridRow(const TGeneratorGrid& grid, float y);

// Combines the grid (bottom row first) into the relief file point by point by the code: file row
// j with grid row Rows - 1 - j, the first min(columns) points of each. Empty grid points (at or
// below -32767) leave the relief alone except for codes of 20 and above, which first set them to
// 0 in the grid. An inactive code changes nothing. The combined relief is written to the
// Combined file and replaces the relief only when every row is done, so a cancel (asked every
// fourth row) or a failure leaves the relief as it was; its header's MinHeight and MaxHeight
// then hold the range of all its points.
TCombineResult CombineGridIntoWorkRelief(TGeneratorGrid& grid, TReliefLogic code,
                                         const TGeneratorFiles& files, TProgress& progress);

// The cache is skipped while the guard is above 0 and the free space of the current drive less
// 500 MiB is below it (the relief object rebuild sets it when the user lets it go on with little
// room left).
struct TGeneratorCacheState {
    int32_t ReliefBackupSizeGuard = 0;
    // The free bytes of the current drive; null asks the drive (tests give their own).
    int64_t (*FreeBytes)() = nullptr;
};
extern TGeneratorCacheState GeneratorCache;

// Writes the grid as the cache: the grid's header (the relief's header at the run, no memory
// address), then the rows bottom first, empty points -32767. False when the guard skipped it or
// the file could not be written whole (a half-written cache is removed).
bool SaveGeneratorGrid(const TGeneratorGrid& grid, std::string_view fileName);

struct TGeneratorEnd {
    TCombineResult Combine;
    bool CacheWritten = false; // only then is the cache this run's grid
};
// The end of a successful generator run: combines the grid and, when backup is 0 or more and the
// combine went through, saves it as the cache. The grid is freed in every case. A run that failed
// or was cancelled before this point only frees its grid (`FreeGeneratorGrid`).
TGeneratorEnd EndReliefGenerator(TGeneratorGrid& grid, int32_t backup, TReliefLogic code,
                                 const TGeneratorFiles& files, TProgress& progress);
void FreeGeneratorGrid(TGeneratorGrid& grid);

struct TMergeResult {
    bool Found = false; // the cache was there and fits the relief; Combine says how it went
    TCombineResult Combine;
};
// Combines a relief object's cache into the relief without recomputing the object and without
// saving a cache again. A missing cache, or one made for a relief of another size, position,
// pitch or height step, is not found (the object is then computed afresh).
TMergeResult MergeCachedGrid(std::string_view cacheFile, TReliefLogic code,
                             const TGeneratorFiles& files, TProgress& progress);
// The cache of the object number n: "RO" + n in six digits + ".TMR" in the work folder; empty for
// a number of 0 or below.
std::string ReliefObjectCacheName(int32_t n);
// MergeCachedGrid on the object's cache and the working relief; not found for a number of 0 or
// below.
TMergeResult MergeReliefObject(int32_t n, TReliefLogic code, TProgress& progress);

} // namespace vumo
