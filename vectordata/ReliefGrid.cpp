/*
 * Converts, loads, writes and measures relief grids of int16 steps or float millimetres, fills
 * their gaps, and cuts contours with scan lines laid over a relief. The header's Kind decides
 * through IsFloatGrid which of the two row vectors is used, so Kind and the filled vector must
 * change together. HeightStep and HeightMm translate between steps and mm with the ZStep and
 * ZOffset of the same header. Loading runs in the order open, size check, rows, close, and an
 * error leaves no rows behind. ResultCode is shared state: the file functions reset it before
 * opening, while gap filling over a grid stands still when it is already set.
 */
#include "vectordata/ReliefGrid.h"

#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace vumo {

namespace {

// Halves to even, in extended precision, as the processor rounds.
long double Rounded(long double x) {
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2, 3.5 gives 4. std::round would give 3 for the first and so change stored steps.
    return std::nearbyint(x);
}

int16_t HeightStep(float height, const TReliefHeader& h) {
    const long double v = Rounded((static_cast<long double>(height) - h.ZOffset) / h.ZStep);
    // Steps beyond the int16 range are limited to it; none of them becomes the empty value.
    if (!(v >= -32766.0L)) return v == v ? int16_t(-32766) : kEmptyReliefHeight;
    if (v > 32767.0L) return 32767;
    return static_cast<int16_t>(v);
}

// The empty value gets no special treatment here: -32767 is converted like any other step, so a
// caller that has to keep gaps tests for it first, as Int16RowToFloat does.
float HeightMm(int16_t v, const TReliefHeader& h) {
    return static_cast<float>(v) * h.ZStep + h.ZOffset;
}

} // namespace

// Source and target must both hold Columns points. The header's range is only widened, never
// reset, so the caller has to put a starting range into MinHeight and MaxHeight before the first
// row.
void FloatRowToInt16(const float* source, int16_t* target, TReliefHeader& h) {
    for (int32_t i = 0; i < h.Columns; ++i) {
        const float x = source[i];
        // This test has to precede the conversion: HeightStep does not know the float empty mark
        // and would turn it into an ordinary or limited step.
        if (x <= kEmptyFloatHeight) {
            target[i] = kEmptyReliefHeight;
            continue;
        }
        const int16_t v = HeightStep(x, h);
        target[i] = v;
        // Two independent tests rather than an else, so that a starting range with lowest above
        // highest works: from 32767 and -32767, a first value of 5 sets both ends to 5.
        if (v < h.MinHeight) h.MinHeight = v;
        if (v > h.MaxHeight) h.MaxHeight = v;
    }
}

void Int16RowToFloat(const int16_t* source, float* target, TReliefHeader& h) {
    for (int32_t i = 0; i < h.Columns; ++i) {
        const int16_t v = source[i];
        // Gaps leave the loop before the range is touched; otherwise one empty point would pull
        // ZMin down.
        if (v == kEmptyReliefHeight) {
            target[i] = kEmptyFloatHeight;
            continue;
        }
        const float x = HeightMm(v, h);
        target[i] = x;
        if (x < h.ZMin) h.ZMin = x;
        if (x > h.ZMax) h.ZMax = x;
    }
}

// The grid is not const because the int16 branch widens ZMin and ZMax in its header; the float
// branch copies bytes and leaves the header alone. The row index is not checked, and target needs
// room for Columns floats.
void GetGridRowAsFloat(TReliefGrid& grid, int32_t row, float* target) {
    if (IsFloatGrid(grid.Header))
        std::memcpy(target, grid.FloatRows[size_t(row)].data(), size_t(grid.Header.Columns) * 4);
    else
        Int16RowToFloat(grid.Rows[size_t(row)].data(), target, grid.Header);
}

// In a float grid the copied heights do not reach ZMin and ZMax, so a caller that needs a correct
// range runs RecomputeGridRange afterwards.
void PutGridRowFromFloat(TReliefGrid& grid, int32_t row, const float* source) {
    if (IsFloatGrid(grid.Header))
        std::memcpy(grid.FloatRows[size_t(row)].data(), source, size_t(grid.Header.Columns) * 4);
    else
        FloatRowToInt16(source, grid.Rows[size_t(row)].data(), grid.Header);
}

float GetGridHeight(const TReliefGrid& grid, int32_t column, int32_t row) {
    if (IsFloatGrid(grid.Header)) return grid.FloatRows[size_t(row)][size_t(column)];
    return HeightMm(grid.Rows[size_t(row)][size_t(column)], grid.Header);
}

// Neither branch updates the header's range, unlike PutGridRowFromFloat on int16 rows.
void SetGridHeight(TReliefGrid& grid, int32_t column, int32_t row, float height) {
    if (IsFloatGrid(grid.Header))
        grid.FloatRows[size_t(row)][size_t(column)] = height;
    else
        grid.Rows[size_t(row)][size_t(column)] = HeightStep(height, grid.Header);
}

float GetGridLowestHeight(const TReliefGrid& grid) {
    const TReliefHeader& h = grid.Header;
    return IsFloatGrid(h) ? float(h.ZMin) : HeightMm(h.MinHeight, h);
}

float GetGridHighestHeight(const TReliefGrid& grid) {
    const TReliefHeader& h = grid.Header;
    return IsFloatGrid(h) ? float(h.ZMax) : HeightMm(h.MaxHeight, h);
}

// In an int16 grid the limit is rounded to a whole step, so reading it back can differ: with ZStep
// 0.5 and ZOffset 0, setting 1.3 stores step 3, and GetGridLowestHeight returns 1.5.
void SetGridLowestHeight(TReliefGrid& grid, float height) {
    TReliefHeader& h = grid.Header;
    if (IsFloatGrid(h))
        h.ZMin = height;
    else
        h.MinHeight = HeightStep(height, h);
}

void SetGridHighestHeight(TReliefGrid& grid, float height) {
    TReliefHeader& h = grid.Header;
    if (IsFloatGrid(h))
        h.ZMax = height;
    else
        h.MaxHeight = HeightStep(height, h);
}

void RecomputeGridRange(TReliefGrid& grid) {
    TReliefHeader& h = grid.Header;
    if (IsFloatGrid(h)) {
        // The start values are inverted so that the first height replaces both. A grid without
        // points keeps them, which leaves ZMin 10000 above ZMax -10000.
        float lowest = 10000, highest = -10000;
        for (const auto& row : grid.FloatRows)
            for (float x : row) lowest = std::min(lowest, x), highest = std::max(highest, x);
        h.ZMin = lowest;
        h.ZMax = highest;
        h.ZStep = 1.0f;
        h.MinHeight = 0;
        h.MaxHeight = 1;
        return;
    }
    int16_t lowest = 32767, highest = -32768;
    for (const auto& row : grid.Rows)
        for (int16_t v : row) lowest = std::min(lowest, v), highest = std::max(highest, v);
    h.MinHeight = lowest;
    h.MaxHeight = highest;
    // With steps -32767 and 200 at ZStep 0.01 this gives ZMin -327.67 and ZMax 2.
    h.ZMin = static_cast<float>(lowest) * h.ZStep;
    h.ZMax = static_cast<float>(highest) * h.ZStep;
}

bool GridHeightRange(const TReliefGrid& grid, int16_t& lowest, int16_t& highest) {
    const TReliefHeader& h = grid.Header;
    // Inverted start values serve as the "nothing found" mark: if no point passes the test, 32767
    // stays above -32767 and the final comparison returns false. A float grid ends the same way,
    // as long as its Rows vector is empty.
    lowest = 32767, highest = kEmptyReliefHeight;
    // Both loops stop at the smaller of the stored size and the header's count, so a grid filled
    // only in part is not read past its end.
    for (size_t r = 0; r < grid.Rows.size() && r < h.Rows; ++r) {
        const std::vector<int16_t>& row = grid.Rows[r];
        for (size_t c = 0; c < row.size() && c < h.Columns; ++c)
            if (row[c] > kEmptyReliefHeight)
                lowest = std::min(lowest, row[c]), highest = std::max(highest, row[c]);
    }
    return lowest <= highest;
}

namespace {

// One line of points (a row, or a column through the rows) with its gaps filled.
template <class T, class Point> void FillLine(int32_t count, int32_t largestGap, Point point) {
    constexpr bool kFloat = std::is_same_v<T, float>;
    // For int16 a gap opens at exactly -32767, while the test below also takes -32768 as empty
    // once the scan is before the first set point or inside a gap.
    auto starts = [](T v) {
        if constexpr (kFloat)
            return v <= kEmptyFloatHeight;
        else
            return v == kEmptyReliefHeight;
    };
    auto empty = [](T v) {
        if constexpr (kFloat)
            return v <= kEmptyFloatHeight;
        else
            return v < -32766;
    };
    // State 1 waits for the first set point, 2 runs over set points, 3 is inside a gap. s and b
    // keep the index and height of the last set point before the gap. Empty points at the start or
    // end of a line have a set point on one side only and stay empty.
    int state = 1, s = 0;
    T b{};
    for (int32_t i = 0; i < count; ++i) {
        const T v = point(i);
        if (state == 1) {
            if (!empty(v)) state = 2;
        } else if (state == 2) {
            if (starts(v)) s = i - 1, b = point(s), state = 3;
        } else if (!empty(v)) {
            // The distance is counted between the set points, so largestGap 3 fills at most two
            // empty points. In state 3 it is at least 2, hence the division below cannot meet
            // zero.
            if (i - s <= largestGap) {
                const float slope =
                    static_cast<float>(static_cast<float>(v) - static_cast<float>(b)) /
                    static_cast<float>(i - s);
                // Example: 100 at index 4 and 160 at index 7 give a slope of 20, so points 5 and 6
                // become 120 and 140.
                for (int32_t k = 1; k < i - s; ++k) {
                    const float x = static_cast<float>(b) + static_cast<float>(k) * slope;
                    if constexpr (kFloat)
                        point(s + k) = x;
                    else
                        point(s + k) = static_cast<int16_t>(Rounded(x));
                }
            }
            // The point that ends a gap becomes the possible start of the next one, whether or not
            // the gap was narrow enough to be filled.
            state = 2;
        }
    }
}

void FillGaps(TReliefGrid& grid, int32_t largestGap, bool alongRows) {
    if (ResultCode > 0) return;
    const int32_t rows = grid.Header.Rows, columns = grid.Header.Columns;
    const bool isFloat = IsFloatGrid(grid.Header);
    // A grid holding fewer rows than its header declares is left as it is. Row lengths are not
    // checked: each row must hold Columns points.
    if ((isFloat ? grid.FloatRows.size() : grid.Rows.size()) < size_t(rows)) return;
    const int32_t lines = alongRows ? rows : columns, length = alongRows ? columns : rows;
    for (int32_t line = 0; line < lines; ++line) {
        auto at = [&](int32_t i) -> std::pair<size_t, size_t> {
            return alongRows ? std::pair{size_t(line), size_t(i)}
                             : std::pair{size_t(i), size_t(line)};
        };
        if (isFloat)
            FillLine<float>(length, largestGap, [&](int32_t i) -> float& {
                const auto [r, c] = at(i);
                return grid.FloatRows[r][c];
            });
        else
            FillLine<int16_t>(length, largestGap, [&](int32_t i) -> int16_t& {
                const auto [r, c] = at(i);
                return grid.Rows[r][c];
            });
    }
}

} // namespace

// A stride of 1 walks along a row, a stride of the row width walks down a column of a flat array.
// The index is widened before multiplying so large arrays do not overflow 32 bits. ResultCode is
// not consulted here.
void FillInt16LineGaps(int16_t* first, int32_t count, ptrdiff_t stride, int32_t largestGap) {
    FillLine<int16_t>(count, largestGap,
                      [&](int32_t i) -> int16_t& { return first[ptrdiff_t(i) * stride]; });
}

void FillGridGapsAlongRows(TReliefGrid& grid, int32_t largestGap) {
    FillGaps(grid, largestGap, true);
}

void FillGridGapsAlongColumns(TReliefGrid& grid, int32_t largestGap) {
    FillGaps(grid, largestGap, false);
}

namespace {

// Opens the file quietly and reads its stored header; the size of the file in bytes, -1 when it
// cannot be opened.
int64_t OpenReliefFile(TFile& f, std::string_view fileName, TReliefHeader& header) {
    // Zeroing also removes the member defaults such as Format 2 and pitch 1, so after a failed
    // open the header has no rows or columns.
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    Assign(f, fileName);
    // An error code left from earlier work would otherwise be taken for a failure of this open.
    ResultCode = 0;
    ResetFileQ(f, 1, 0);
    if (ResultCode != 0) return -1;
    const int64_t size = FileSize(f);
    int32_t got = 0;
    BlockReadQ(f, &header, sizeof header, got);
    // A file too short for a header returns 0, not -1: it is open, so the caller still has to
    // close it, and CheckSize then reports NoRelief.
    return got == static_cast<int32_t>(sizeof header) ? size : 0;
}

TReliefLoadError CheckSize(const TReliefHeader& h, int64_t size, size_t bytesPerPoint) {
    if (size <= static_cast<int64_t>(sizeof h) || h.Rows == 0 || h.Columns == 0)
        return TReliefLoadError::NoRelief;
    // Multiplied in 64 bits, because 65535 by 65535 points exceed 32 bits. For 100 rows of 200
    // int16 points it is 40000 bytes, so the file must have at least 40128; bytes beyond that are
    // accepted. The first test guarantees that the subtraction below cannot wrap.
    const uint64_t bytes = uint64_t(h.Rows) * h.Columns * bytesPerPoint;
    if (bytes >= kMaxReliefBytes) return TReliefLoadError::TooLarge;
    if (uint64_t(size) - sizeof h < bytes) return TReliefLoadError::Truncated;
    return TReliefLoadError::None;
}

// A read can still fall short after the size check. The rows read so far are then dropped, so
// callers see either the whole relief or none of it.
template <class T>
TReliefLoadError ReadRows(TFile& f, const TReliefHeader& h, std::vector<std::vector<T>>& rows) {
    rows.assign(h.Rows, std::vector<T>(h.Columns));
    for (auto& row : rows) {
        int32_t got = 0;
        const int32_t bytes = static_cast<int32_t>(row.size() * sizeof(T));
        BlockReadQ(f, row.data(), bytes, got);
        if (got != bytes) {
            rows.clear();
            return TReliefLoadError::Truncated;
        }
    }
    return TReliefLoadError::None;
}

} // namespace

TReliefLoadError LoadAnyReliefGrid(std::string_view fileName, TReliefGrid& grid) {
    grid.Rows.clear();
    grid.FloatRows.clear();
    TFile f;
    const int64_t size = OpenReliefFile(f, fileName, grid.Header);
    // Nothing was opened, so there is nothing to close; from here on every path runs through
    // CloseFileQ.
    if (size < 0) return TReliefLoadError::CannotOpen;
    const bool isFloat = IsFloatGrid(grid.Header);
    TReliefLoadError e = CheckSize(grid.Header, size, isFloat ? 4 : 2);
    if (e == TReliefLoadError::None)
        e = isFloat ? ReadRows(f, grid.Header, grid.FloatRows)
                    : ReadRows(f, grid.Header, grid.Rows);
    CloseFileQ(f);
    return e;
}

TReliefLoadError LoadFloatReliefAsInt16Grid(std::string_view fileName, TReliefGrid& grid) {
    TReliefGrid source;
    const TReliefLoadError e = LoadAnyReliefGrid(fileName, source);
    grid.Rows.clear();
    grid.FloatRows.clear();
    grid.Header = source.Header;
    if (e != TReliefLoadError::None) return e;
    // An int16 file needs no conversion: its rows are moved over and its header stays as stored.
    if (!IsFloatGrid(source.Header)) {
        grid.Rows = std::move(source.Rows);
        return e;
    }
    TReliefHeader& h = grid.Header;
    float span = h.ZMax - h.ZMin;
    // The negated comparison also catches a NaN span. The minimum keeps ZStep above zero for a
    // flat relief, since HeightStep divides by it.
    if (!(span >= 0.01f)) span = 0.01f;
    h.ZStep = span / 32766.0f;
    // Puts step 0 in the middle of the range: for ZMin 0 and ZMax 32.766 the step is 0.001 and the
    // offset 16.383, so 0 mm becomes -16383 and 32.766 mm becomes 16383. Heights outside the
    // stored range still have spare steps and widen MinHeight or MaxHeight.
    h.ZOffset = h.ZMin + h.ZStep * 16383.0f;
    h.MinHeight = -16383;
    h.MaxHeight = 16383;
    h.Format = 1;
    h.Kind = 1;
    grid.Rows.assign(h.Rows, std::vector<int16_t>(h.Columns));
    for (size_t r = 0; r < grid.Rows.size(); ++r)
        FloatRowToInt16(source.FloatRows[r].data(), grid.Rows[r].data(), h);
    return e;
}

bool WriteAnyReliefGrid(const TReliefGrid& grid, std::string_view fileName, bool reverse) {
    TFile f;
    Assign(f, fileName);
    ResultCode = 0;
    RewriteFileQ(f, 1);
    if (ResultCode != 0) return false;
    // The grid is const, so the row table is cleared in a copy.
    TReliefHeader header = grid.Header;
    std::memset(header.RowTable, 0, sizeof header.RowTable);
    int32_t written = 0;
    BlockWriteQ(f, &header, sizeof header, written);
    bool whole = written == static_cast<int32_t>(sizeof header);
    // One generic lambda serves both row types. It writes the rows the vector really holds,
    // whatever the header's Rows says, and stops at the first short write.
    auto put = [&](const auto& rows) {
        const size_t n = rows.size();
        for (size_t i = 0; i < n && whole; ++i) {
            const auto& row = rows[reverse ? n - 1 - i : i];
            const int32_t bytes = static_cast<int32_t>(row.size() * sizeof row[0]);
            BlockWriteQ(f, row.data(), bytes, written);
            whole = written == bytes;
        }
    };
    if (IsFloatGrid(grid.Header))
        put(grid.FloatRows);
    else
        put(grid.Rows);
    CloseFileQ(f);
    // ResultCode is read after the close, so an error code set at any step up to there also makes
    // the result false.
    return whole && ResultCode == 0;
}

bool IsFloatReliefFile(std::string_view fileName) {
    TReliefHeader h;
    ReadReliefFileHeader(fileName, h);
    return IsFloatGrid(h);
}

// ---- Scan lines -------------------------------------------------------------------------------

namespace {

// NaN, as from 0 divided by a pitch of 0, becomes index 0. The clamp comes before the cast because
// casting a value beyond int32 is undefined.
int32_t RoundedIndex(long double v) {
    const long double r = Rounded(v);
    if (!(r == r)) return 0;
    return static_cast<int32_t>(std::clamp<long double>(r, -2147483647.0L, 2147483647.0L));
}

} // namespace

// Example: OriginY 10, PitchY 0.5 and 100 rows take y 12.3 to index 4.6, rounded to 5, hence 12.5.
// The upper limit is applied first, so a relief without rows gives -1, then 0, and returns
// OriginY.
float SnapToReliefRowF(const TReliefHeader& h, float y) {
    int32_t k = RoundedIndex((static_cast<long double>(y) - h.OriginY) / h.PitchY);
    if (k >= h.Rows) k = h.Rows - 1;
    if (k < 0) k = 0;
    return h.OriginY + static_cast<float>(k) * h.PitchY;
}

float SnapToReliefColumnF(const TReliefHeader& h, float x) {
    int32_t k = RoundedIndex((static_cast<long double>(x) - h.OriginX) / h.PitchX);
    if (k >= h.Columns) k = h.Columns - 1;
    if (k < 0) k = 0;
    return h.OriginX + static_cast<float>(k) * h.PitchX;
}

void GetRowScanRangeF(float& first, float& last, const TReliefHeader& h,
                      const TExtentsPairH2R& bounds, float margin) {
    // Example: OriginY 0, PitchY 1, 101 rows, margin 0.2 and bounds from 10.3 to 20.4 give first
    // 20.2 and last 10.1.
    const float m = margin * h.PitchY;
    first = SnapToReliefRowF(h, bounds.Max.Y) + m;
    last = bounds.Min.Y - m;
    if (last < h.OriginY - m)
        last = h.OriginY - m;
    else if (last > h.OriginY + static_cast<float>(h.Rows) * h.PitchY)
        last = first;
}

namespace {

// The scan of a line across the contour: along rows the line Y = at crossing in X, along
// columns the line X = at crossing in Y.
template <bool kAlongRows>
void IntersectContour(const TVectorRecord* list, int32_t n, std::vector<TRowCrossing>& crossings,
                      double step, double at) {
    auto across = [](const TVectorRecord& r) { return double(kAlongRows ? r.Y : r.X); };
    auto along = [](const TVectorRecord& r) { return double(kAlongRows ? r.X : r.Y); };
    crossings.clear();
    if (n < 1) return;
    for (int tries = 0;; ++tries) {
        crossings.clear();
        int32_t previous = 0;
        bool touch = across(list[0]) == at;
        // Only the records of the list are examined.
        for (int32_t j = 1; j < n; ++j) {
            const TVectorRecord& r = list[j];
            if (across(r) == at) touch = true;
            // Only a draw record forms an edge with the record before it; any other op just
            // becomes the start of the next edge, so several contours can share one list.
            if (r.Op == 10) {
                const TVectorRecord& p = list[previous];
                const double d = across(r) - across(p);
                if (d != 0) {
                    // Example: an edge from X 0, Y 0 to X 8, Y 4 cut by the row Y 1 has t 0.25 and
                    // crosses at X 2. The ends are excluded since a vertex on the line is already
                    // handled as a touch.
                    const double t = (at - across(p)) / d;
                    if (t > 0 && t < 1)
                        crossings.push_back(
                            {1, static_cast<float>(along(p) + t * (along(r) - along(p)))});
                }
            }
            previous = j;
            if (touch) break;
        }
        // A closed contour is crossed an even number of times. An empty result therefore means
        // either that the line misses the contour or that all tries were used up.
        if (!touch && crossings.size() % 2 == 0) return;
        crossings.clear();
        if (tries + 1 > 10) return;
        at -= step;
    }
}

} // namespace

// The line position is passed by value, so the caller does not learn that the scan was moved.
void IntersectContourWithRowF(const TVectorRecord* list, int32_t n,
                              std::vector<TRowCrossing>& crossings, double step, double y) {
    IntersectContour<true>(list, n, crossings, step, y);
}

void IntersectContourWithColumnF(const TVectorRecord* list, int32_t n,
                                 std::vector<TRowCrossing>& crossings, double step, double x) {
    IntersectContour<false>(list, n, crossings, step, x);
}

// The entries need no sorting. A used crossing below -10000 is not found, because best starts
// there.
void FindLargestFlaggedF(const TRowCrossing* entries, int32_t n, int32_t& index) {
    index = n;
    float best = -10000;
    for (int32_t i = 0; i < n; ++i)
        if (entries[i].Used != 0 && entries[i].X >= best) index = i, best = entries[i].X;
}

// Every record counts towards the bounds, whatever its op. The list itself is modified: the
// negated Z test turns a draw record with a NaN height into op 11 as well.
void TakeRecordListBounds(TVectorRecord* list, int32_t n, TExtentsPairH2R& pair) {
    pair.Min = {1, 100000, 100000};
    pair.Max = {5, -100000, -100000};
    if (n <= 1) return;
    float minX = pair.Min.X, minY = pair.Min.Y, maxX = pair.Max.X, maxY = pair.Max.Y;
    for (int32_t i = 0; i < n; ++i) {
        TVectorRecord& r = list[i];
        const float x = r.X, y = r.Y, z = r.Z;
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        if (r.Op == 10 && !(z > -10000)) r.Op = 11;
    }
    pair.Min.X = minX, pair.Min.Y = minY, pair.Max.X = maxX, pair.Max.Y = maxY;
}

// Above the limit the list stays untouched, but the pair still receives the inverted empty bounds.
void GetRecordListBoundsF(TVectorRecord* list, int32_t n, TExtentsPairH2R& pair) {
    if (n >= 200000) {
        pair.Min = {1, 100000, 100000};
        pair.Max = {5, -100000, -100000};
        ResultCode = 1101;
        return;
    }
    TakeRecordListBounds(list, n, pair);
}

void GetGridIndexBox(const TReliefHeader& h, const TExtentsPairH2R& b, TGridIndexBox& box) {
    // Without this return the clamps below would get an upper limit of -1 under a lower limit of
    // 0, which std::clamp does not allow.
    if (h.Rows == 0 || h.Columns == 0) {
        box = {0, 0, 0, 0};
        return;
    }
    auto column = [&](float x) {
        return std::clamp<int32_t>(
            RoundedIndex((static_cast<long double>(x) - h.OriginX) / h.PitchX), 0, h.Columns - 1);
    };
    auto row = [&](float y) {
        // Held in 64 bits because RoundedIndex can return -2147483647, and subtracting that from
        // Rows would overflow int32.
        const int64_t k = RoundedIndex((static_cast<long double>(y) - h.OriginY) / h.PitchY);
        return static_cast<int32_t>(std::clamp<int64_t>(h.Rows - k, 0, h.Rows - 1));
    };
    box.FirstColumn = column(b.Min.X);
    box.LastColumn = column(b.Max.X);
    // Rows count from the top, so the largest Y gives the first row and the smallest Y the last.
    box.FirstRow = row(b.Max.Y);
    box.LastRow = row(b.Min.Y);
}

} // namespace vumo
