/*
 * Applies a generator's height grid to the relief file point by point under a logic code, and
 * stores such grids on disk so that they can be applied again. A run ends in EndReliefGenerator,
 * which combines first, then saves the grid if asked, and frees it. MergeCachedGrid reads a stored
 * grid back, compares its header with the relief's and goes through the same end without saving.
 * The combine streams the relief row by row into a second file, which takes the relief's place as
 * the last step. File errors are read from the global ResultCode, so the order of clearing and
 * testing it matters.
 */
#include "relief/core/ReliefCombine.h"

#include "platform/H3SYS_services.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vumo {

TGeneratorCacheState GeneratorCache;
VUMO_STATE(GeneratorCache, Program);

// ---- Texts and icons -----------------------------------------------------------------------

namespace {

// kLogicEntries is indexed by the code itself, so a row must stand at its code's position and a
// code without texts still needs its null row.
struct TLogicEntry {
    const char* Text;
    const char* Icon;
};

// Codes 0 .. 8; codes 3 and 9 .. 19 have neither.
constexpr TLogicEntry kLogicEntries[] = {
    {"COPY", "1_LOGCOPY32"},  {"OR (max)", "1_LOGOR32"},     {"AND (min)", "1_LOGAND32"},
    {nullptr, nullptr},       {"ADD (+)", "1_LOGADD32"},     {"SUB (-)", "1_LOGSUB32"},
    {"INVERS", "_LOGINVERS"}, {"SKAL (mul)", "1_LOGSKAL32"}, {"-OR (min)", "1_LOGMINOR32"},
};
constexpr TLogicEntry kLogicAndClearEntry = {"AND (Clr)", "1_LOGANDCLR32"};
// The inactive entry's text is the catalogue's, in the language of the interface.
constexpr TLogicEntry kLogicInactiveEntry = {nullptr, "1_LOGINAKTIV32"};
constexpr int16_t kInactiveText = 5404;

// The inactive bit is tested first because a code such as 132 (128 + 4) is also above
// kLogicAndClear. So 132 gives the inactive entry, 25 gives AND (Clr), 4 gives ADD, and 12 falls
// through to the null pair.
TLogicEntry LogicEntry(TReliefLogic code) {
    if (IsReliefLogicInactive(code)) return kLogicInactiveEntry;
    if (code >= kLogicAndClear) return kLogicAndClearEntry;
    if (code < std::size(kLogicEntries)) return kLogicEntries[code];
    return {nullptr, nullptr};
}

struct TTransitionEntry {
    uint8_t Type;
    int16_t TextNumber; // 0: the text below
    const char* Text;
    const char* Icon;
};

constexpr TTransitionEntry kTransitions[] = {
    {0, 0, "Planar", "1_LINSPRUNG32"},    {1, 2570, nullptr, "1_LINLINEAR32"},
    {2, 3105, nullptr, "1_LINRADIUS32"},  {4, 2571, nullptr, "1_LINPARABEL32"},
    {7, 2571, nullptr, "1_LINPARABEL32"}, {5, 2572, nullptr, "1_LINCUBIC32"},
};

// Searched by type and not indexed, since the type numbers have gaps (no 3 or 6). Null for an
// unlisted type, which both callers take as "leave the string alone".
const TTransitionEntry* TransitionEntry(uint8_t type) {
    for (const TTransitionEntry& e : kTransitions)
        if (e.Type == type) return &e;
    return nullptr;
}

} // namespace

void GetReliefLogicText(TReliefLogic code, Str255& text) {
    if (IsReliefLogicInactive(code))
        text = GetText(kInactiveText, -39);
    else if (const char* t = LogicEntry(code).Text)
        text = t;
}

void GetReliefLogicIcon(TReliefLogic code, Str255& key) {
    if (const char* k = LogicEntry(code).Icon) key = k;
}

std::vector<TReliefLogic> ReliefLogicMenuEntries(uint16_t flags) {
    std::vector<TReliefLogic> entries = {kLogicAdd, kLogicSub, kLogicCopy,
                                         kLogicAnd, kLogicOr,  kLogicMinusOr};
    // The three flag bits are independent: flags 320 (64 + 256) add INVERS and AND (Clr) but not
    // SKAL, which makes nine entries with the inactive one.
    if (flags & 64) entries.push_back(kLogicInvers);
    if (flags & 128) entries.push_back(kLogicScale);
    if (flags & 256) entries.push_back(kLogicAndClear);
    entries.push_back(kLogicInactive);
    return entries;
}

uint16_t ReliefLogicEntryState(TReliefLogic current, TReliefLogic entry) {
    if (entry == kLogicInactive) return 52;
    // Bit 7 is masked off before the comparison, so an inactive ADD (132) still marks ADD (4) as
    // the current mode.
    return entry == TReliefLogic(current & ~kLogicInactive) ? 257 : 258;
}

TReliefLogic ApplyReliefLogicEntry(TReliefLogic current, TReliefLogic entry) {
    // The exclusive or makes the entry a switch: 4 becomes 132, and choosing it again brings back
    // 4.
    if (entry == kLogicInactive) return TReliefLogic(current ^ kLogicInactive);
    return entry;
}

void GetReliefTransitionText(uint8_t type, Str255& text) {
    const TTransitionEntry* e = TransitionEntry(type);
    if (!e) return;
    if (e->TextNumber > 0)
        GetText(e->TextNumber, 29, text);
    else
        text = e->Text;
}

void GetReliefTransitionIcon(uint8_t type, Str255& key) {
    if (const TTransitionEntry* e = TransitionEntry(type)) key = e->Icon;
}

// ---- The combine ---------------------------------------------------------------------------

TGeneratorFiles WorkGeneratorFiles() {
    return {std::string(WorkFile(kWorkReliefFile).view()),
            std::string(WorkFile(kWorkReliefCombineFile).view()),
            std::string(WorkFile(kGeneratorGridFile).view())};
}

int32_t SelectGridRow(const TGeneratorGrid& grid, float y) {
    const TReliefHeader& h = grid.Header;
    // With OriginY 10 and PitchY 0.5, a y of 12.2 gives 4.4 and so row 4. The limits are tested
    // while the value is still a double, because converting one outside the int32 range is
    // undefined.
    const double at = RoundHalfEven((double(y) - h.OriginY) / h.PitchY);
    if (!(at >= 0)) return 0; // below the grid, or no number at all
    // A grid without rows also gives 0, so the answer is a usable row number only when the grid
    // has rows.
    if (at >= grid.Rows) return std::max(grid.Rows - 1, 0);
    return static_cast<int32_t>(at);
}

namespace {

// The range is symmetric, so negating a height within it always gives a height within it.
constexpr int32_t kHighest = 32767, kLowest = -32767;

// Tests for a grid point that the generator filled; relief heights are not tested this way.
inline bool IsSet(int16_t g) {
    return g > kEmptyReliefHeight;
}

// A result of wider arithmetic held to -32767 .. 32767; saturated tells that it had to be.
inline int16_t Held(int32_t v, bool& saturated) {
    if (v > kHighest) return saturated = true, int16_t(kHighest);
    if (v < kLowest) return saturated = true, int16_t(kLowest);
    return static_cast<int16_t>(v);
}

// Combines the first n points of one grid row into one relief row.
void CombineRow(TReliefLogic code, int16_t* g, int16_t* r, int32_t n, int16_t maxBefore,
                float zStep, bool& saturated) {
    if (code >= kLogicAndClear) {
        // An empty point counts as height 0 here, so it lowers a relief height of 120 to 0 but
        // leaves -50 alone. The 0 is stored in the grid itself, not just used for the comparison.
        for (int32_t k = 0; k < n; ++k) {
            if (!IsSet(g[k])) g[k] = 0;
            if (g[k] < r[k]) r[k] = g[k];
        }
        return;
    }
    switch (code) {
    case kLogicCopy:
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k])) r[k] = g[k];
        break;
    case kLogicOr:
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k]) && g[k] > r[k]) r[k] = g[k];
        break;
    case kLogicAnd:
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k]) && g[k] < r[k]) r[k] = g[k];
        break;
    case kLogicNegate:
    case kLogicNegateToo:
        // A grid height of 300 puts -300 into the relief, whatever stood there before.
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k])) r[k] = Held(-int32_t(g[k]), saturated);
        break;
    case kLogicAdd:
        // The sum is formed in 32 bits and then limited: 30000 + 5000 gives 32767 with the
        // saturated flag set, where 16 bits could not hold 35000.
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k])) r[k] = Held(int32_t(r[k]) + g[k], saturated);
        break;
    case kLogicSub:
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k])) r[k] = Held(int32_t(r[k]) - g[k], saturated);
        break;
    case kLogicInvers:
        // The grid serves only as a mask, its heights do not count. With a highest height of 1000
        // before the run, a relief height of 200 becomes 800.
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k])) r[k] = Held(int32_t(maxBefore) - r[k], saturated);
        break;
    case kLogicScale:
        for (int32_t k = 0; k < n; ++k) {
            if (!IsSet(g[k])) continue;
            // Both heights are in Z steps, so the product in mm is r x g x zStep x zStep, and
            // dividing by zStep for steps leaves one factor. With a step of 0.01 mm, 200 (2 mm)
            // and 300 (3 mm) give 600, which is 6 mm. A result that is not a number passes all
            // three tests below and leaves the height as it was.
            const double v = RoundHalfEven(double(r[k]) * double(g[k]) * double(zStep));
            if (v > kHighest)
                r[k] = kHighest, saturated = true;
            else if (v < kLowest)
                r[k] = kLowest, saturated = true;
            else if (v == v)
                r[k] = static_cast<int16_t>(v);
        }
        break;
    case kLogicMinusOr:
        // The grid height is widened before it is negated. A grid height of 300 replaces a relief
        // height of -100 by -300, but leaves -400.
        for (int32_t k = 0; k < n; ++k)
            if (IsSet(g[k]) && -int32_t(g[k]) < r[k]) r[k] = Held(-int32_t(g[k]), saturated);
        break;
    default: // 9 .. 18 leave the relief alone
        break;
    }
}

// Copies the rest of the source file as it stands.
bool CopyRest(TFile& in, TFile& out) {
    // Keeps whatever the relief file holds behind its rows. A read that yields nothing counts as
    // the end of the file; only a short write gives false.
    std::vector<uint8_t> block(65536);
    for (;;) {
        int32_t got = 0, put = 0;
        BlockReadQ(in, block.data(), int32_t(block.size()), got);
        if (got <= 0) return true;
        BlockWriteQ(out, block.data(), got, put);
        if (put != got) return false;
    }
}

// The header of a relief file as stored; false when it cannot be read or has no points.
bool ReadStoredHeader(TFile& f, std::string_view name, TReliefHeader& h) {
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    Assign(f, name);
    // Cleared so that an error left from an earlier file call is not taken for a failed open.
    ResultCode = 0;
    ResetFileQ(f, 1, 0);
    if (ResultCode != 0) return false;
    int32_t got = 0;
    BlockReadQ(f, &h, sizeof h, got);
    // On true the file stays open, positioned just behind the header, and the caller must close
    // it; on false it is already closed or was never opened.
    if (got == int32_t(sizeof h) && h.Rows > 0 && h.Columns > 0) return true;
    CloseFileQ(f);
    return false;
}

} // namespace

TCombineResult CombineGridIntoWorkRelief(TGeneratorGrid& grid, TReliefLogic code,
                                         const TGeneratorFiles& files, TProgress& progress) {
    TCombineResult result;
    TFile in;
    TReliefHeader h;
    if (!ReadStoredHeader(in, files.Relief, h)) {
        result.Error = TCombineError::NoRelief;
        return result;
    }
    if (IsReliefLogicInactive(code)) {
        // An inactive object is not applied at all.
        CloseFileQ(in);
        // The range comes from the stored header, so the caller gets valid heights and a full row
        // count although no row was read.
        result.MinHeight = h.MinHeight, result.MaxHeight = h.MaxHeight;
        result.Rows = h.Rows;
        return result;
    }
    TFile out;
    Assign(out, files.Combined);
    RewriteFileQ(out, 1);
    if (ResultCode != 0) {
        CloseFileQ(in);
        result.Error = TCombineError::CannotWrite;
        return result;
    }
    // Only columns present in both are combined; further relief columns are still copied and
    // counted in the range.
    const int32_t columns = h.Columns, n = std::min<int32_t>(grid.Columns, columns);
    const int32_t rowBytes = columns * 2;
    // INVERS needs the highest height from before the run for every row, not the range that is
    // being gathered.
    const int16_t maxBefore = h.MaxHeight;
    std::vector<int16_t> row(static_cast<size_t>(columns));
    int32_t put = 0;
    BlockWriteQ(out, &h, sizeof h, put); // rewritten with the new range at the end
    bool failed = put != int32_t(sizeof h), cancelled = false, complete = true;
    // Started at the opposite ends, so the first height read sets both.
    int16_t lo = kHighest, hi = kLowest;
    progress.Begin(h.Rows);
    for (int32_t j = 0; j < h.Rows && !failed; ++j) {
        int32_t got = 0;
        BlockReadQ(in, row.data(), rowBytes, got);
        if (got < rowBytes) {
            // A relief shorter than its header: the part row stays as it is.
            if (got > 0) BlockWriteQ(out, row.data(), got, put), failed = put != got;
            complete = false;
            break;
        }
        // File rows run against the grid rows: with 100 grid rows, file row 0 takes grid row 99
        // and file row 99 takes grid row 0. From file row 100 on the index is negative and the row
        // is copied unchanged.
        const int32_t i = grid.Rows - 1 - j;
        if (i >= 0 && i < grid.Rows)
            CombineRow(code, grid.Row(i), row.data(), n, maxBefore, h.ZStep, result.Saturated);
        // Taken after the combine and over the full width, since the header's range must also
        // cover points that the grid does not reach.
        for (int32_t k = 0; k < columns; ++k) lo = std::min(lo, row[k]), hi = std::max(hi, row[k]);
        BlockWriteQ(out, row.data(), rowBytes, put);
        failed = put != rowBytes;
        ++result.Rows;
        if (j % 4 == 0) {
            progress.Step(j + 1);
            if (progress.Cancelled()) {
                cancelled = true;
                break;
            }
        }
    }
    // Skipped for a relief that ended early, as nothing follows its part row.
    if (!failed && !cancelled && complete) failed = !CopyRest(in, out);
    CloseFileQ(in);
    if (!failed && !cancelled) {
        // The range is known only after the last row, so the header is written a second time over
        // the first one.
        h.MinHeight = lo, h.MaxHeight = hi;
        Seek(out, 0);
        BlockWriteQ(out, &h, sizeof h, put);
        failed = put != int32_t(sizeof h);
    }
    failed = failed || ResultCode != 0;
    CloseFileQ(out);
    // Tested again after the close, because an error can still turn up there, and the file must
    // not replace the relief then.
    failed = failed || ResultCode != 0;
    if (!failed && !cancelled) {
        RenameFileQ(files.Combined, files.Relief);
        failed = ResultCode != 0;
    }
    if (failed || cancelled) {
        // The error is cleared, as the caller learns of it through the result. Saturated is reset
        // too, since the heights that were limited went away with the deleted file.
        ResultCode = 0;
        DeleteFileIfExistsQ(files.Combined);
        result.Error = cancelled ? TCombineError::Cancelled : TCombineError::CannotWrite;
        result.Saturated = false;
        return result;
    }
    result.MinHeight = lo, result.MaxHeight = hi;
    return result;
}

// ---- The cache -----------------------------------------------------------------------------

bool SaveGeneratorGrid(const TGeneratorGrid& grid, std::string_view fileName) {
    const int64_t guard = GeneratorCache.ReliefBackupSizeGuard;
    if (guard > 0) {
        // The guard is compared with what is left after 500 MiB: with 600,000,000 bytes free,
        // 75,712,000 remain, so a guard of 100,000,000 skips the cache.
        const int64_t free = GeneratorCache.FreeBytes ? GeneratorCache.FreeBytes() : GetDiskFree(0);
        if (free - 524288000 < guard) return false;
    }
    TFile f;
    Assign(f, fileName);
    ResultCode = 0;
    RewriteFileQ(f, 1);
    if (ResultCode != 0) return false;
    TReliefHeader h = grid.Header;
    // The size is taken from the grid's own counts, so that the header agrees with the rows
    // written below; MergeCachedGrid computes the expected file length from it.
    h.Rows = static_cast<uint16_t>(grid.Rows), h.Columns = static_cast<uint16_t>(grid.Columns);
    std::memset(h.RowTable, 0, sizeof h.RowTable);
    int32_t put = 0;
    BlockWriteQ(f, &h, sizeof h, put);
    bool whole = put == int32_t(sizeof h);
    const int32_t rowBytes = grid.Columns * 2;
    for (int32_t i = 0; i < grid.Rows && whole; ++i) {
        BlockWriteQ(f, grid.Row(i), rowBytes, put);
        whole = put == rowBytes;
    }
    CloseFileQ(f);
    if (whole && ResultCode == 0) return true;
    // A cache that failed is not an error for the user: the code is cleared and the partial file
    // removed, and the caller sees only false.
    ResultCode = 0;
    DeleteFileIfExistsQ(fileName);
    return false;
}

void FreeGeneratorGrid(TGeneratorGrid& grid) {
    grid.Cells.clear();
    // Clearing alone would keep the memory allocated.
    grid.Cells.shrink_to_fit();
    grid.Rows = grid.Columns = 0;
}

TGeneratorEnd EndReliefGenerator(TGeneratorGrid& grid, int32_t backup, TReliefLogic code,
                                 const TGeneratorFiles& files, TProgress& progress) {
    TGeneratorEnd end;
    end.Combine = CombineGridIntoWorkRelief(grid, code, files, progress);
    // An inactive code also ends without an error, so its grid is cached as well and can be
    // replayed once the object is active again.
    if (end.Combine.Error == TCombineError::None && backup >= 0)
        end.CacheWritten = SaveGeneratorGrid(grid, files.Cache);
    FreeGeneratorGrid(grid);
    return end;
}

namespace {

// A cache fits the relief when it lies on the same points with the same height steps.
bool SameGrid(const TReliefHeader& a, const TReliefHeader& b) {
    // The floats are compared exactly. The height range is left out on purpose of the comparison,
    // because each combine may change it in the relief.
    return a.Rows == b.Rows && a.Columns == b.Columns && a.PitchX == b.PitchX &&
           a.PitchY == b.PitchY && a.OriginX == b.OriginX && a.OriginY == b.OriginY &&
           a.ZStep == b.ZStep && a.ZOffset == b.ZOffset;
}

} // namespace

TMergeResult MergeCachedGrid(std::string_view cacheFile, TReliefLogic code,
                             const TGeneratorFiles& files, TProgress& progress) {
    TMergeResult result;
    TFile relief, cache;
    TReliefHeader rh, ch;
    if (!ReadStoredHeader(relief, files.Relief, rh)) return result;
    // The relief was opened only for its header; the combine opens it again and later replaces it,
    // so it must be closed here.
    CloseFileQ(relief);
    if (!ReadStoredHeader(cache, cacheFile, ch)) return result;
    // Computed in 64 bits, since 65535 x 65535 points of 2 bytes are over 8 GB. A longer file is
    // accepted, a shorter one is not.
    const int64_t bytes = int64_t(ch.Rows) * ch.Columns * 2 + int64_t(sizeof ch);
    if (!SameGrid(rh, ch) || FileSize(cache) < bytes) {
        // Made for another relief, or cut short: the object is computed afresh.
        CloseFileQ(cache);
        ResultCode = 0;
        return result;
    }
    TGeneratorGrid grid;
    grid.Header = ch;
    grid.Rows = ch.Rows, grid.Columns = ch.Columns;
    grid.Cells.resize(size_t(grid.Rows) * size_t(grid.Columns));
    const int32_t rowBytes = grid.Columns * 2;
    bool whole = true;
    for (int32_t i = 0; i < grid.Rows && whole; ++i) {
        int32_t got = 0;
        BlockReadQ(cache, grid.Row(i), rowBytes, got);
        whole = got == rowBytes;
    }
    CloseFileQ(cache);
    ResultCode = 0;
    if (!whole) return result;
    // Set before the combine, so a cache that fitted counts as found even if the combine is then
    // cancelled or fails; the caller must look at Combine.Error as well.
    result.Found = true;
    // The backup of -1 keeps the grid from being saved again.
    result.Combine = EndReliefGenerator(grid, -1, code, files, progress).Combine;
    return result;
}

std::string ReliefObjectCacheName(int32_t n) {
    if (n <= 0) return {};
    char digits[16];
    // Padded to six digits: 42 gives 000042. Larger numbers simply get longer, and the buffer
    // holds every int32.
    std::snprintf(digits, sizeof digits, "%06d", n);
    return std::string(WorkFile(FeatureReliefFileName(digits)).view());
}

TMergeResult MergeReliefObject(int32_t n, TReliefLogic code, TProgress& progress) {
    if (n <= 0) return {};
    return MergeCachedGrid(ReliefObjectCacheName(n), code, WorkGeneratorFiles(), progress);
}

} // namespace vumo
