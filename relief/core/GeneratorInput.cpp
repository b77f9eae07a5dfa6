/*
 * Turns the contours of a selection into grid heights: it reads and writes record files, cuts the
 * contours with horizontal scan lines, and fills, patches and smooths the grid. A generator first
 * loads its records together with their bounds, because those bounds fix the scan range. Each scan
 * line then yields crossings, the crossings are paired into column spans, and the spans are either
 * filled here or handed to a callback on worker threads. The file routines share the global
 * ResultCode, which they clear before opening and again after a completed transfer. Gap filling
 * and smoothing work on the finished grid and treat -32767 as a point without a height.
 */
#include "relief/core/GeneratorInput.h"

#include "platform/Rounding.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/RowBands.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vumo {

// ---- The selection -------------------------------------------------------------------------

namespace {

constexpr int32_t kRecordBytes = int32_t(sizeof(TVectorRecord));

// Opens the file quietly; its size in bytes, -1 when it cannot be opened.
int64_t OpenRecords(TFile& f, std::string_view fileName, uint8_t sharing) {
    // ResultCode is global, so a code left over from an earlier operation would look like a failed
    // open if it were not cleared first.
    Assign(f, fileName);
    ResultCode = 0;
    ResetFileQ(f, 1, sharing);
    if (ResultCode != 0) return -1;
    return FileSize(f);
}

} // namespace

// On either error the list comes back empty. A short read is not an error: the caller gets the
// whole records that did arrive, so the list can be shorter than the file size suggests.
TGeneratorInputError ReadSelectionFile(std::string_view fileName,
                                       std::vector<TVectorRecord>& records) {
    records.clear();
    TFile f;
    const int64_t size = OpenRecords(f, fileName, 2);
    if (size < 0) return TGeneratorInputError::CannotOpen;
    // Integer division drops an incomplete record at the end of the file.
    const int64_t count = size / kRecordBytes;
    // A selection beyond the cap is refused whole: a generator never works on a part of it.
    if (count > kGeneratorRecordCap) {
        CloseFileQ(f);
        return TGeneratorInputError::TooManyRecords;
    }
    records.resize(size_t(count));
    int32_t got = 0;
    if (count > 0) BlockReadQ(f, records.data(), int32_t(count) * kRecordBytes, got);
    CloseFileQ(f);
    // Cuts the list to the bytes really read, so no default-filled records remain behind them; a
    // negative count is taken as 0.
    records.resize(size_t(std::max(got, 0) / kRecordBytes));
    ResultCode = 0;
    return TGeneratorInputError::None;
}

// The call with no records sets the bounds to the empty pair first, so a caller that gets an error
// does not go on with bounds from an earlier selection.
TGeneratorInputError ReadSelectionWithBounds(std::string_view fileName,
                                             std::vector<TVectorRecord>& records,
                                             TExtentsPairH2R& bounds) {
    TakeRecordListBounds(nullptr, 0, bounds);
    const TGeneratorInputError e = ReadSelectionFile(fileName, records);
    if (e != TGeneratorInputError::None) return e;
    TakeRecordListBounds(records.data(), int32_t(records.size()), bounds);
    return e;
}

// The list is changed in place, but one above the cap is refused before any record is touched; its
// bounds are then the empty pair.
TGeneratorInputError GetRecordListBounds(TVectorRecord* records, int32_t count,
                                         TExtentsPairH2R& bounds) {
    TakeRecordListBounds(nullptr, 0, bounds);
    if (count > kGeneratorRecordCap) return TGeneratorInputError::TooManyRecords;
    TakeRecordListBounds(records, count, bounds);
    return TGeneratorInputError::None;
}

// A count of zero or less still creates the file, empty, and succeeds when no error code is set,
// since 0 bytes were due and 0 were put.
bool WriteSelectionFile(std::string_view fileName, const TVectorRecord* records, int32_t count) {
    TFile f;
    Assign(f, fileName);
    ResultCode = 0;
    RewriteFileQ(f, 1);
    if (ResultCode != 0) return false;
    int32_t put = 0;
    const int32_t bytes = std::max(count, 0) * kRecordBytes;
    if (bytes > 0) BlockWriteQ(f, records, bytes, put);
    CloseFileQ(f);
    // Tested after the close, so a code still set at that point also makes the write fail, even
    // when the byte count is right.
    const bool whole = put == bytes && ResultCode == 0;
    ResultCode = 0;
    return whole;
}

void ConvertZDrawsToDraws(TVectorRecord* records, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (records[i].Op == OpLine3D) records[i].Op = OpLine;
}

// The whole file is rewritten even when no record changes. Moves and plain draws keep their Z; a
// failed write is reported as CannotOpen as well.
TGeneratorInputError FlattenSelectionZDraws(std::string_view fileName) {
    std::vector<TVectorRecord> records;
    const TGeneratorInputError e = ReadSelectionFile(fileName, records);
    if (e != TGeneratorInputError::None) return e;
    for (TVectorRecord& r : records)
        if (r.Op == OpLine3D) r.Op = OpLine, r.Z = 0;
    return WriteSelectionFile(fileName, records.data(), int32_t(records.size()))
               ? TGeneratorInputError::None
               : TGeneratorInputError::CannotOpen;
}

// The search starts at the second record because a move in the first one merely starts the first
// path. A file that cannot be read gives false, the same answer as a single path.
bool SelectionHasSeveralPaths(std::string_view fileName) {
    std::vector<TVectorRecord> records;
    if (ReadSelectionFile(fileName, records) != TGeneratorInputError::None) return false;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].Op == OpMove) return true;
    return false;
}

void AddFrameContour(std::vector<TVectorRecord>& records, TExtentsPairH2R& b,
                     const TReliefHeader& h, const TAreaRect& workArea) {
    b.Min.X -= 0.01f, b.Min.Y -= 0.01f, b.Max.X += 0.01f, b.Max.Y += 0.01f;
    // The unary plus hands std::min a plain value instead of a reference to the field. With
    // b.Min.X at 5 the line above gives 4.99, and a work area starting at 0 then moves it to 0.
    b.Min.X = std::min(+b.Min.X, +workArea.lowerLeft.X);
    b.Min.Y = std::min(+b.Min.Y, +workArea.lowerLeft.Y);
    b.Max.X = std::max(+b.Max.X, +workArea.upperRight.X);
    b.Max.Y = std::max(+b.Max.Y, workArea.upperRight.Y + h.PitchY);
    // The last of the five records repeats the first corner, which closes the path without relying
    // on a closing rule elsewhere.
    records.push_back({OpMove, b.Min.X, b.Min.Y, 0});
    records.push_back({OpLine, b.Max.X, b.Min.Y, 0});
    records.push_back({OpLine, b.Max.X, b.Max.Y, 0});
    records.push_back({OpLine, b.Min.X, b.Max.Y, 0});
    records.push_back({OpLine, b.Min.X, b.Min.Y, 0});
}

namespace {

// Both values are whole numbers that a float holds exactly, so the split can look for them with a
// plain equality test.
constexpr float kSecondSetMark = kNetSeparatorZ, kJoinMark = -10000;

// Every record of a path file, however many.
bool LoadAllRecords(std::string_view fileName, std::vector<TVectorRecord>& records) {
    records.clear();
    TFile f;
    const int64_t size = OpenRecords(f, fileName, 0);
    if (size < 0) return false;
    records.resize(size_t(size / kRecordBytes));
    int32_t got = 0;
    if (!records.empty())
        BlockReadQ(f, records.data(), int32_t(records.size()) * kRecordBytes, got);
    CloseFileQ(f);
    records.resize(size_t(std::max(got, 0) / kRecordBytes));
    ResultCode = 0;
    return true;
}

} // namespace

// With M a move, L a draw, J a join mark and S the set mark, a target M L M L and a source M L M L
// become M L J L S L J L. An empty source adds no mark, and a later split then writes an empty
// second file.
TGeneratorInputError AppendMarkedPathFile(std::string_view target, std::string_view source) {
    std::vector<TVectorRecord> all, added;
    if (!LoadAllRecords(target, all) || !LoadAllRecords(source, added))
        return TGeneratorInputError::CannotOpen;
    // Done before the joining loop: as a draw, this record is passed over there and keeps its own
    // mark instead of becoming an ordinary join.
    if (!added.empty()) added[0].Op = OpLine, added[0].Z = kSecondSetMark;
    all.insert(all.end(), added.begin(), added.end());
    // All paths joined into one: every start but the first becomes a marked draw.
    bool first = true;
    for (TVectorRecord& r : all)
        if (r.Op == OpMove) {
            if (!first) r.Op = OpLine, r.Z = kJoinMark;
            first = false;
        }
    return WriteSelectionFile(target, all.data(), int32_t(all.size()))
               ? TGeneratorInputError::None
               : TGeneratorInputError::CannotOpen;
}

// Splits at the first set mark. The records before it are written back as they stand, join marks
// included; path starts are restored in the second part alone.
TGeneratorInputError SplitMarkedPathFile(std::string_view file, std::string_view second) {
    std::vector<TVectorRecord> all;
    if (!LoadAllRecords(file, all)) return TGeneratorInputError::CannotOpen;
    // Marks are draws: a path start whose object number codes to the same Z is no mark.
    auto isMark = [](const TVectorRecord& r, float z) { return r.Op == OpLine && r.Z == z; };
    size_t mark = 0;
    while (mark < all.size() && !isMark(all[mark], kSecondSetMark)) ++mark;
    std::vector<TVectorRecord> moved(all.begin() + ptrdiff_t(mark), all.end());
    for (TVectorRecord& r : moved)
        if (isMark(r, kJoinMark) || isMark(r, kSecondSetMark)) r.Op = OpMove, r.Z = 0;
    all.resize(mark);
    // The second file is written first. If that fails, the first file is not touched and still
    // holds both sets.
    const bool ok = WriteSelectionFile(second, moved.data(), int32_t(moved.size())) &&
                    WriteSelectionFile(file, all.data(), int32_t(all.size()));
    return ok ? TGeneratorInputError::None : TGeneratorInputError::CannotOpen;
}

// ---- Scan lines ----------------------------------------------------------------------------

void GetRowScanRange(float& first, float& last, const TReliefHeader& h,
                     const TExtentsPairH2R& bounds) {
    GetRowScanRangeF(first, last, h, bounds, 0.1f);
}

TGeneratorInputError IntersectContourWithRow(const TVectorRecord* records, int32_t count,
                                             std::vector<TRowCrossing>& crossings, double step,
                                             double y) {
    // The cap itself is allowed: 5,001 crossings pass and 5,002 are refused. The list is emptied
    // on refusal so that a caller cannot fill from part of a line.
    IntersectContourWithRowF(records, count, crossings, step, y);
    if (crossings.size() <= size_t(kScanCrossingCap)) return TGeneratorInputError::None;
    crossings.clear();
    return TGeneratorInputError::TooManyCrossings;
}

TGeneratorInputError IntersectContourWithColumn(const TVectorRecord* records, int32_t count,
                                                std::vector<TRowCrossing>& crossings, double step,
                                                double x) {
    IntersectContourWithColumnF(records, count, crossings, step, x);
    if (crossings.size() <= size_t(kScanCrossingCap)) return TGeneratorInputError::None;
    crossings.clear();
    return TGeneratorInputError::TooManyCrossings;
}

namespace {

// The column nearest to x, as a number that need not lie on the grid.
double NearestColumn(const TReliefHeader& h, float x) {
    // Stays a double so that a value far off the grid, or no number at all, reaches the checks in
    // GetRowSpans before anything is cast to an integer.
    return RoundHalfEven((double(x) - h.OriginX) / h.PitchX);
}

} // namespace

// Spans are taken from the largest X down: the largest crossing and the next make a span, and so
// on. Crossings below -10000 (or without a number) are never taken.
void GetRowSpans(const TReliefHeader& h, int32_t columns,
                 const std::vector<TRowCrossing>& crossings, std::vector<float>& xs,
                 std::vector<TColumnSpan>& spans) {
    xs.clear();
    spans.clear();
    // The comparison is false for a value without a number, which also protects the sort below:
    // its ordering would not be valid with such values.
    for (const TRowCrossing& c : crossings)
        if (c.X >= -10000.0f) xs.push_back(+c.X);
    std::sort(xs.begin(), xs.end(), [](float a, float b) { return a > b; });
    // An odd crossing left at the end has no partner and is ignored: X values 50, 40 and 20 give
    // the span from 40 to 50, and 20 is dropped.
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        double c1 = NearestColumn(h, xs[k + 1]), c2 = NearestColumn(h, xs[k]);
        if (!(c1 == c1) || !(c2 == c2)) continue; // a grid without a usable origin
        // Clips the span to the grid. With 100 columns, -3 to 4 becomes 0 to 4, 97 to 120 becomes
        // 97 to 99, and -8 to -2 is dropped because its right end lies below 0. After this both
        // ends fit an index.
        if (c1 < 0) c1 = 0;
        if (c1 >= columns) continue;
        if (c2 >= columns) c2 = columns - 1;
        if (c2 < 0 || c1 > c2) continue;
        spans.push_back({int32_t(c1), int32_t(c2)});
    }
}

namespace {

void FillSpans(const TReliefHeader& h, int32_t columns, std::vector<float>& xs,
               const std::vector<TRowCrossing>& crossings, int16_t* row, int16_t value) {
    std::vector<TColumnSpan> spans;
    GetRowSpans(h, columns, crossings, xs, spans);
    // Last belongs to the span, while std::fill stops before its end pointer, hence the + 1.
    for (const TColumnSpan& s : spans) std::fill(row + s.First, row + s.Last + 1, value);
}

} // namespace

TGeneratorInputError ScanContourRows(TGeneratorGrid& grid, const TVectorRecord* records,
                                     int32_t count, const TExtentsPairH2R& bounds,
                                     TRowScanCrossingRule rule, TProgress& progress, int threads,
                                     const TRowSpanWork& spanWork) {
    const TReliefHeader& h = grid.Header;
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, bounds);
    // A twentieth of a row per retry. Ten moves after the first scan add up to half a row, so a
    // line that starts 0.1 row above a row's centre ends 0.4 below it and is still nearest to that
    // row.
    const double step = double(h.PitchY) / 20;
    // Lines that fall on one grid row form one unit of the bands. A line that the pitch no longer
    // moves (far from the origin) ends the scan.
    std::vector<float> ys;
    std::vector<int32_t> units; // the first line of each unit, then the end
    for (float y = first;;) {
        if (ys.empty() || SelectGridRow(grid, y) != SelectGridRow(grid, ys.back()))
            units.push_back(int32_t(ys.size()));
        ys.push_back(y);
        const float next = y - h.PitchY;
        // The negated comparisons also end the loop when a value is not a number. The first line
        // is always taken, even if it already lies below last.
        if (!(next >= last) || !(next < y)) break;
        y = next;
    }
    units.push_back(int32_t(ys.size()));
    progress.Begin(int32_t(ys.size()));
    // Atomic because several bands may store their error at the same time.
    std::atomic<TGeneratorInputError> failure{TGeneratorInputError::None};
    const TRowRunEnd end = RunRowBands(
        int32_t(units.size()) - 1, threads > 0 ? threads : DefaultRowThreads(), progress,
        [&](TRowBand& band) {
            // The scratch lists belong to the band; sharing them between the threads would mix the
            // crossings of different lines.
            std::vector<TRowCrossing> crossings;
            crossings.reserve(size_t(kScanCrossingCap) + 1);
            std::vector<float> xs;
            std::vector<TColumnSpan> spans;
            for (int32_t i = units[size_t(band.Begin)]; i < units[size_t(band.End)]; ++i) {
                if (!band.Going()) return;
                const float y = ys[size_t(i)];
                // Needed for SkipLine: without it, a line with too many crossings would be handed
                // the spans of the line before it.
                spans.clear();
                const TGeneratorInputError e =
                    IntersectContourWithRow(records, count, crossings, step, y);
                if (e == TGeneratorInputError::None)
                    GetRowSpans(h, grid.Columns, crossings, xs, spans);
                else if (rule == TRowScanCrossingRule::Fail) {
                    // Stored before the band is marked as failed, so the error is in place when
                    // the run ends as Failed and is read below.
                    failure = e;
                    band.Fail();
                    return;
                }
                if (!spans.empty()) spanWork(grid.Row(SelectGridRow(grid, y)), y, spans);
                // Lines without spans are counted too, since the total given to Begin includes
                // them.
                band.Done();
            }
        });
    if (end == TRowRunEnd::Failed) return failure;
    return end == TRowRunEnd::Cancelled ? TGeneratorInputError::Cancelled
                                        : TGeneratorInputError::None;
}

TGeneratorInputError FillBetweenContours(TGeneratorGrid& grid, const TVectorRecord* records,
                                         int32_t count, const TExtentsPairH2R& bounds,
                                         int16_t fillValue, bool noFrame, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    // The negated tests also catch a pitch that is not a number. Nothing is filled and no error is
    // given; the division by the pitch below relies on this check.
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || count < 0)
        return TGeneratorInputError::None;
    const TVectorRecord* list = records;
    int32_t n = count;
    TExtentsPairH2R box = bounds;
    std::vector<TVectorRecord> framed;
    if (!noFrame) {
        // The relief's outline as one more contour: the fill then lies outside the contours.
        TExtentsPair e;
        GetReliefHeaderExtents(h, e, false);
        const float x1 = e.Min.X, x2 = e.Max.X;
        const float y1 = e.Min.Y - 0.2f * h.PitchY, y2 = e.Max.Y + 0.2f * h.PitchY;
        framed.reserve(size_t(count) + 5);
        framed.assign(records, records + count);
        // The frame reverses the fill. For a contour crossed at 30 and 60 inside a frame from 0 to
        // 100, the sorted values 100, 60, 30, 0 give the spans 60 to 100 and 0 to 30; without the
        // frame the span is 30 to 60.
        framed.push_back({OpMove, x1, y1, 0});
        framed.push_back({OpLine, x2, y1, 0});
        framed.push_back({OpLine, x2, y2, 0});
        framed.push_back({OpLine, x1, y2, 0});
        framed.push_back({OpLine, x1, y1, 0});
        // Taken after the last push_back, because a reallocation would leave the pointer dangling.
        list = framed.data();
        n = count + 5;
        // The scan range comes from this box. Without widening it to the frame, the rows above and
        // below the contours would not be scanned and would stay unfilled.
        box.Min.X = std::min(+box.Min.X, x1), box.Min.Y = std::min(+box.Min.Y, y1);
        box.Max.X = std::max(+box.Max.X, x2), box.Max.Y = std::max(+box.Max.Y, y2);
    }
    if (n < 1) return TGeneratorInputError::None;
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, box);
    std::vector<TRowCrossing> crossings;
    crossings.reserve(size_t(kScanCrossingCap) + 1);
    std::vector<float> xs;
    const double step = double(h.PitchY) / 20;
    // Used for the progress total alone: from 95 down to 5 at a pitch of 10 gives 9 + 1 = 10
    // lines. A result outside the integer range, or no number, becomes 1 so that the cast stays
    // defined.
    const double lines = std::floor((double(first) - last) / h.PitchY) + 1;
    progress.Begin(lines >= 1 && lines < 2e9 ? int32_t(lines) : 1);
    int32_t done = 0;
    do {
        const TGeneratorInputError e = IntersectContourWithRow(list, n, crossings, step, first);
        if (e != TGeneratorInputError::None) return e;
        if (!crossings.empty())
            FillSpans(h, grid.Columns, xs, crossings, grid.Row(SelectGridRow(grid, first)),
                      fillValue);
        first -= h.PitchY;
        progress.Step(++done);
        // Asked after the line has been filled, so a cancel never leaves a row half written.
        if (progress.Cancelled()) return TGeneratorInputError::Cancelled;
    } while (first >= last);
    return TGeneratorInputError::None;
}

// ---- Gaps and smoothing --------------------------------------------------------------------

void FillGapsAlongRows(TGeneratorGrid& grid, int32_t largestGap) {
    for (int32_t i = 0; i < grid.Rows; ++i)
        FillInt16LineGaps(grid.Row(i), grid.Columns, 1, largestGap);
}

void FillGapsAlongColumns(TGeneratorGrid& grid, int32_t largestGap) {
    // Cells holds the rows one after another, so the points of a column lie grid.Columns apart;
    // that distance is passed as the stride.
    for (int32_t k = 0; k < grid.Columns; ++k)
        FillInt16LineGaps(grid.Cells.data() + k, grid.Rows, grid.Columns, largestGap);
}

namespace {

// Also treats -32768 as not set, although only the exact empty value is looked for when single
// gaps are filled.
inline bool IsSet(int16_t v) {
    return v > kEmptyReliefHeight;
}

// Clamped before the cast, since converting a double outside the int16_t range is undefined.
inline int16_t Rounded16(double v) {
    return static_cast<int16_t>(std::clamp(RoundHalfEven(v), -32768.0, 32767.0));
}

} // namespace

// Works in place without chain effects: a point is filled only if the one above it is already set,
// so a new value never helps to fill the next row. Gaps two points high therefore stay, as do the
// outermost rows and columns.
void FillSinglePointGaps(TGeneratorGrid& grid) {
    if (grid.Rows < 3) return;
    for (int32_t r = 1; r + 1 < grid.Rows; ++r) {
        int16_t* row = grid.Row(r);
        const int16_t* below = grid.Row(r - 1);
        const int16_t* above = grid.Row(r + 1);
        for (int32_t k = 1; k + 1 < grid.Columns; ++k)
            if (row[k] == kEmptyReliefHeight && IsSet(below[k]) && IsSet(above[k]))
                row[k] = Rounded16((double(below[k]) + above[k]) / 2);
    }
}

namespace {

// One row smoothed with the seven rows around it as they were before (w[3] the row itself).
void SmoothRow(int16_t* v, const std::vector<int16_t>* w, int32_t columns, int32_t depth) {
    // Neighbours and the set test use the old rows in w, while v collects the result of the steps.
    // A point that is empty, or that lacks one of a step's neighbours, is left alone by that step.
    const int16_t* centre = w[3].data();
    // Mean of the four diagonal neighbours at distance d, then halfway towards it.
    auto diagonal = [&](int32_t d) {
        const int16_t* lower = w[3 - d].data();
        const int16_t* upper = w[3 + d].data();
        for (int32_t i = d; i < columns - d; ++i) {
            const int16_t a = lower[i - d], b = lower[i + d], c = upper[i + d], e = upper[i - d];
            if (!IsSet(centre[i]) || !IsSet(a) || !IsSet(b) || !IsSet(c) || !IsSet(e)) continue;
            // A point at 100 with diagonal neighbours 120, 120, 140 and 140 has the mean 130 and
            // becomes 115.
            const float m = ((float(a) + float(b)) / 2 + (float(c) + float(e)) / 2) / 2;
            v[i] = Rounded16((float(v[i]) + m) / 2);
        }
    };
    // Halfway towards the mean of two neighbours; from, to the columns smoothed.
    auto pair = [&](const int16_t* p, const int16_t* q, int32_t dp, int32_t from, int32_t to) {
        for (int32_t i = from; i <= to; ++i) {
            const int16_t a = p[i - dp], b = q[i + dp];
            if (!IsSet(centre[i]) || !IsSet(a) || !IsSet(b)) continue;
            // The integer division cuts towards zero, unlike the rounding in the diagonal step: 10
            // with two neighbours of 13 becomes 11 here, not 12.
            v[i] = static_cast<int16_t>((int32_t(v[i]) + Rounded16((float(a) + float(b)) / 2)) / 2);
        }
    };
    auto horizontal = [&](int32_t d) { pair(centre, centre, d, d, columns - 1 - d); };
    // The neighbours sit in the same column of two other rows, so the column offset is 0. The
    // first and last column are left out.
    auto vertical = [&](int32_t d) { pair(w[3 - d].data(), w[3 + d].data(), 0, 1, columns - 2); };
    // The order sets the weights, because each step halves what came before. At depth 1, rounding
    // aside, the old value and the diagonal mean count an eighth each, the horizontal mean a
    // quarter and the vertical mean a half.
    diagonal(1);
    if (depth > 1) diagonal(2);
    if (depth > 2) diagonal(3);
    horizontal(1);
    vertical(1);
    if (depth > 1) horizontal(2), vertical(2);
    if (depth > 2) horizontal(3), vertical(3);
    // Horizontal only: the window holds three rows on either side, so no row four away is at hand.
    if (depth > 3) horizontal(4);
}

} // namespace

void SmoothGeneratorGrid(TGeneratorGrid& grid, int32_t depth) {
    // The window needs seven rows; a smaller grid has no row three rows from either end.
    if (grid.Rows < 7 || grid.Columns < 3) return;
    const size_t columns = size_t(grid.Columns);
    // Copies of the unsmoothed rows. Reading neighbours from the grid itself would feed rows
    // already smoothed into the next ones.
    std::vector<int16_t> window[7];
    for (int s = 0; s < 7; ++s) window[s].assign(grid.Row(s), grid.Row(s) + columns);
    SmoothRow(grid.Row(3), window, grid.Columns, depth);
    // Row k is copied while still unsmoothed, as writing has only reached row k - 4. In a grid of
    // 10 rows, k runs from 7 to 9 and smooths rows 4 to 6, after row 3 above.
    for (int32_t k = 7; k < grid.Rows; ++k) {
        // The window moves up one row; the oldest slot's storage takes the new row.
        std::rotate(window, window + 1, window + 7);
        std::copy(grid.Row(k), grid.Row(k) + columns, window[6].begin());
        SmoothRow(grid.Row(k - 3), window, grid.Columns, depth);
    }
}

// ---- Percent progress ----------------------------------------------------------------------

void StartPercentProgress(TPercentProgress& p, TProgress& progress, double start, double end) {
    p.Start = start;
    double d = end - start;
    // Avoids dividing by a range of almost zero. A falling range works too: from 50 to 10 the
    // factor is -2.5, and the value 30 gives -20 * -2.5 = 50 percent.
    if (std::fabs(d) < 0.001) d = 1;
    p.Factor = 100 / d;
    progress.Begin(100);
}

void StepPercentProgress(const TPercentProgress& p, TProgress& progress, double value) {
    const double percent = RoundHalfEven((value - p.Start) * p.Factor);
    // Limited before the cast; a value that is not a number fails both comparisons and gives 0.
    progress.Step(percent >= 100 ? 100 : percent > 0 ? int32_t(percent) : 0);
}

} // namespace vumo
