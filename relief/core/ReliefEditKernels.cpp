/*
 * Computes the height changes of the relief editing tools, from single points and small blocks up
 * to whole-relief passes. The point, ramp and brush functions work directly on values or on a grid
 * in memory, while the passes pull each row through a reader into one buffer, change it there and
 * hand it to a writer. A pass copies the source header into the target first and, where heights
 * may change, sets the new range only after the last row, so a target header counts only when None
 * comes back. Tilting takes two stages: one of the TiltRise functions turns the user's input into
 * whole height steps per axis, and TiltRelief spreads these over the grid through TiltOffset.
 */
#include "relief/core/ReliefEditKernels.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace vumo {

namespace {

// One above the empty marker, so that a computed height held to this limit can never turn into a
// point without height.
constexpr int32_t kLowestHeight = kEmptyReliefHeight + 1;
constexpr int32_t kHighestHeight = 32767;

bool IsEmpty(int32_t h) {
    return h <= kEmptyReliefHeight;
}

int16_t ToHeight(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, kLowestHeight, kHighestHeight));
}

int32_t RoundToSteps(double v) {
    return RoundClamped<int32_t>(v);
}

// Keeps the two forms of the range in step: the whole steps and the same limits multiplied by
// ZStep. Both limits must already fit 16 bits, since the casts do not clamp.
void SetHeaderRange(TReliefHeader& h, int32_t lo, int32_t hi) {
    h.MinHeight = static_cast<int16_t>(lo);
    h.MaxHeight = static_cast<int16_t>(hi);
    h.ZMin = static_cast<float>(lo * static_cast<double>(h.ZStep));
    h.ZMax = static_cast<float>(hi * static_cast<double>(h.ZStep));
}

// The lowest and highest height of the rows written, points without height left out.
struct TRange {
    // The limits start crossed over, so the first height added sets both of them, and Any() stays
    // false until then.
    int32_t lo = std::numeric_limits<int32_t>::max();
    int32_t hi = std::numeric_limits<int32_t>::min();
    void Add(int32_t v) {
        if (IsEmpty(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool Any() const { return lo <= hi; }
};

} // namespace

// The reader holds a reference, so the grid must outlive it. A row longer than the span is
// accepted and only its first heights are copied; a shorter or absent row gives false.
TReliefRowRead GridRowReader(const TReliefGrid& grid) {
    return [&grid](int32_t row, std::span<int16_t> out) {
        if (row < 0 || static_cast<size_t>(row) >= grid.Rows.size()) return false;
        const std::vector<int16_t>& r = grid.Rows[static_cast<size_t>(row)];
        if (r.size() < out.size()) return false;
        std::copy_n(r.begin(), out.size(), out.begin());
        return true;
    };
}

// Also bound to the grid by reference. Writing row 3 into an empty grid creates rows 0 to 2
// without any heights, and a written row takes its width from the data.
TReliefRowWrite GridRowWriter(TReliefGrid& grid) {
    return [&grid](int32_t row, std::span<const int16_t> in) {
        if (row < 0) return false;
        if (grid.Rows.size() <= static_cast<size_t>(row))
            grid.Rows.resize(static_cast<size_t>(row) + 1);
        grid.Rows[static_cast<size_t>(row)].assign(in.begin(), in.end());
        return true;
    };
}

// ---- The point editor ---------------------------------------------------------------------

bool EditedPointHeight(int mode, int32_t h, int32_t ref, int32_t maximum, int16_t& out) {
    int64_t v = h;
    switch (mode) {
    case 0:
        if (h == ref) return false;
        v = ref;
        break;
    case 1:
        if (h >= ref) return false;
        v = ref;
        break;
    case 2:
        if (h <= ref) return false;
        v = ref;
        break;
    case 3:
        v = std::min<int64_t>(int64_t{h} + ref, maximum);
        break;
    case 4:
        v = std::max<int64_t>(int64_t{h} - ref, 0);
        break;
    case 5:
        // The division drops the remainder: height 50 with maximum 100 gives 60, while 97 stays at
        // 97 because 3 / 5 is 0.
        v = h + (int64_t{maximum} - h) / 5;
        break;
    case 6:
        // Works towards 0 from both sides, as the quotient carries the sign of h: 50 becomes 40
        // and -50 becomes -40.
        v = h - h / 5;
        break;
    default:
        return false;
    }
    out = ToHeight(v);
    return true;
}

// The bounds only ever grow here. Lowering the point that was the highest leaves the old maximum
// standing, since the other heights are not looked at.
bool WidenHeaderBounds(TReliefHeader& header, int16_t height) {
    if (IsEmpty(height)) return false;
    const int32_t lo = std::min<int32_t>(header.MinHeight, height);
    const int32_t hi = std::max<int32_t>(header.MaxHeight, height);
    if (lo == header.MinHeight && hi == header.MaxHeight) return false;
    SetHeaderRange(header, lo, hi);
    return true;
}

// ---- The ramp -----------------------------------------------------------------------------

std::vector<TGridPoint> HeightRampPoints(const TGridPoint& first, const TGridPoint& second) {
    const int32_t dx = second.Column - first.Column, dy = second.Row - first.Row;
    // n keeps its sign, so the walk always runs from the first point to the second. With equal
    // distances the row axis is taken.
    const int32_t n = std::abs(dx) > std::abs(dy) ? dx : dy;
    // Also catches two equal points, where n is 0 and the division by n below would have no
    // meaning.
    if (std::abs(n) < 2) return {second};
    const int32_t s = n > 0 ? 1 : -1;
    const double dh = static_cast<double>(second.Height) - first.Height;
    std::vector<TGridPoint> points;
    points.reserve(static_cast<size_t>(std::abs(n) - 1));
    // Stops before n, which leaves both ends out. t and n share their sign, so f lies between 0
    // and 1. From column 0, row 0, height 0 to column 4, row 2, height 100, t = 2 gives f = 0.5
    // and the point at column 2, row 1, height 50.
    for (int32_t t = s; t != n; t += s) {
        const double f = static_cast<double>(t) / n;
        points.push_back(TGridPoint{Round32(f * dx + first.Column), Round32(f * dy + first.Row),
                                    ToHeight(RoundEven(f * dh + first.Height))});
    }
    return points;
}

// ---- The brush ----------------------------------------------------------------------------

TBrushBlock BrushBlockAt(const TReliefHeader& header, int32_t column, int32_t row, int32_t size) {
    TBrushBlock b;
    // The block returned here is the default one with no columns and no rows, which BrushStroke
    // turns away.
    if (header.Columns == 0 || header.Rows == 0 || size < 1) return b;
    b.FirstColumn = std::clamp(column - 1, 0, header.Columns - 1);
    b.FirstRow = std::clamp(row - 1, 0, header.Rows - 1);
    // Counted from the clamped first column, so the brush keeps its full size at the left edge and
    // is cut only at the right. With 10 columns and size 3, column 0 covers 0 to 2, column 5
    // covers 4 to 6 and column 9 covers 8 to 9.
    b.LastColumn = std::min(b.FirstColumn + size - 1, header.Columns - 1);
    b.LastRow = std::min(b.FirstRow + size - 1, header.Rows - 1);
    return b;
}

int16_t BrushValue(TBrushMode mode, std::span<const int16_t> heights) {
    if (heights.empty()) return 0;
    switch (mode) {
    case TBrushMode::Maximum:
        return *std::max_element(heights.begin(), heights.end());
    case TBrushMode::Minimum:
        return *std::min_element(heights.begin(), heights.end());
    // None is averaged as well. The heights -3 and -4 sum to -7 and give -3.
    default: {
        int64_t sum = 0;
        for (int16_t h : heights) sum += h;
        return static_cast<int16_t>(sum / static_cast<int64_t>(heights.size()));
    }
    }
}

// The block must lie inside the grid, because rows and columns are indexed without a check. All
// heights are gathered before the first one is overwritten, as the value depends on the whole
// block.
int16_t BrushStroke(TReliefGrid& grid, const TBrushBlock& b, TBrushMode mode) {
    if (b.Columns() <= 0 || b.Rows() <= 0) return 0;
    std::vector<int16_t> heights;
    heights.reserve(static_cast<size_t>(b.Columns()) * b.Rows());
    for (int32_t r = b.FirstRow; r <= b.LastRow; ++r) {
        const auto& row = grid.Rows[static_cast<size_t>(r)];
        heights.insert(heights.end(), row.begin() + b.FirstColumn, row.begin() + b.LastColumn + 1);
    }
    const int16_t v = BrushValue(mode, heights);
    for (int32_t r = b.FirstRow; r <= b.LastRow; ++r) {
        auto& row = grid.Rows[static_cast<size_t>(r)];
        std::fill(row.begin() + b.FirstColumn, row.begin() + b.LastColumn + 1, v);
    }
    return v;
}

// ---- Height band --------------------------------------------------------------------------

THeightBand EmptyHeightBand(const TReliefHeader& header) {
    // Crossed over on purpose: with a range of 10 to 90 the band starts as low 90 and high 10, and
    // a first sample of 40 makes both ends 40.
    return THeightBand{header.MaxHeight, header.MinHeight};
}

void WidenHeightBand(THeightBand& band, int16_t height) {
    band.Low = std::min<int32_t>(band.Low, height);
    band.High = std::max<int32_t>(band.High, height);
}

TReliefEditError ReplaceHeightBand(const TReliefHeader& source, int16_t low, int16_t high,
                                   int16_t replacement, const TReliefRowRead& read,
                                   const TReliefRowWrite& write, TReliefHeader& target,
                                   TProgress& progress) {
    target = source;
    std::vector<int16_t> row(source.Columns);
    TRange range;
    progress.Begin(source.Rows);
    for (int32_t i = 0; i < source.Rows; ++i) {
        if (progress.Cancelled()) return TReliefEditError::Cancelled;
        if (!read(i, row)) return TReliefEditError::ShortRead;
        for (int16_t& h : row) {
            if (h >= low && h <= high) h = replacement;
            // Taken after the replacement, so the range describes the result and may be narrower
            // than the source's. Heights 5, 20 and 90 with the band 0 to 30 replaced by 10 give
            // the range 10 to 90.
            range.Add(h);
        }
        if (!write(i, row)) return TReliefEditError::ShortWrite;
        progress.Step(i + 1);
    }
    // When no point has a height, the target keeps the range copied from the source.
    if (range.Any()) SetHeaderRange(target, range.lo, range.hi);
    return TReliefEditError::None;
}

// ---- Tilt ---------------------------------------------------------------------------------

TTiltRise TiltRiseByHeights(const TReliefHeader& header, double riseX, double riseY) {
    // The sign of Y turns because rows count downwards: with a ZStep of 0.5, a rise of 2 in both
    // directions gives X = 4 and Y = -4.
    return TTiltRise{RoundToSteps(riseX / header.ZStep), RoundToSteps(-riseY / header.ZStep)};
}

TTiltRise TiltRiseByAngle(const TReliefHeader& header, double angle, double direction) {
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double d = direction * kRadians, a = angle * kRadians;
    // The angle itself is split between the axes, and each part then gets its own tangent.
    // Direction 0 puts all of it on X: 45 degrees over 100 columns with a pitch of 0.5 rises by
    // 50, which is 200 steps at a ZStep of 0.25.
    const double ax = std::cos(d) * a, ay = std::sin(d) * a;
    return TTiltRise{RoundToSteps(std::tan(ax) * header.Columns * header.PitchX / header.ZStep),
                     RoundToSteps(std::tan(ay) * -static_cast<double>(header.Rows) * header.PitchY /
                                  header.ZStep)};
}

std::optional<TTiltRise> TiltRiseByTwoPoints(int kind, const TReliefHeader& header,
                                             const TGridPoint& p1, const TGridPoint& p2) {
    // Every kind other than 4 is treated as levelling along Y.
    if (kind == 4) {
        if (p1.Column == p2.Column) return std::nullopt;
        const TGridPoint& left = p1.Column < p2.Column ? p1 : p2;
        const TGridPoint& right = p1.Column < p2.Column ? p2 : p1;
        // Left minus right, so the rise runs against the existing slope. Height 100 at column 10
        // and 40 at column 40 fall by 2 a column, which makes a rise of 600 over 300 columns.
        const double d = static_cast<double>(left.Height) - right.Height;
        return TTiltRise{RoundToSteps(d / (right.Column - left.Column) * header.Columns), 0};
    }
    if (p1.Row == p2.Row) return std::nullopt;
    const TGridPoint& upper = p1.Row < p2.Row ? p1 : p2;
    const TGridPoint& lower = p1.Row < p2.Row ? p2 : p1;
    const double d = static_cast<double>(upper.Height) - lower.Height;
    return TTiltRise{0, RoundToSteps(d / (lower.Row - upper.Row) * header.Rows)};
}

std::optional<TTiltRise> TiltRiseByThreePoints(const TReliefHeader& header, const TGridPoint& p1,
                                               const TGridPoint& p2, const TGridPoint& p3) {
    const int32_t left = std::min({p1.Column, p2.Column, p3.Column});
    const int32_t right = std::max({p1.Column, p2.Column, p3.Column});
    const int32_t top = std::min({p1.Row, p2.Row, p3.Row});
    const int32_t bottom = std::max({p1.Row, p2.Row, p3.Row});
    // Keeps the divisions by the width and height of the bounding box at the end away from zero.
    if (left == right || top == bottom) return std::nullopt;
    if (p1.Column == p2.Column && p1.Row == p2.Row) return std::nullopt;
    // The plane h = h1 + q (c - c1) + s (r - r1) through the three points.
    const double c2 = p2.Column - p1.Column, r2 = p2.Row - p1.Row;
    const double c3 = p3.Column - p1.Column, r3 = p3.Row - p1.Row;
    const double h2 = static_cast<double>(p2.Height) - p1.Height;
    const double h3 = static_cast<double>(p3.Height) - p1.Height;
    // Zero when the three points lie on one line, as no single plane is then fixed.
    const double det = c2 * r3 - c3 * r2;
    if (det == 0) return std::nullopt;
    // Solved by Cramer's rule. Heights 10 at column 0, row 0, 30 at column 10, row 0 and 20 at
    // column 0, row 5 give det = 50, q = 2 and s = 2, so the rise is -2 steps for each column and
    // each row.
    const double q = (h2 * r3 - h3 * r2) / det, s = (c2 * h3 - c3 * h2) / det;
    auto plane = [&](int32_t c, int32_t r) {
        return p1.Height + q * (c - p1.Column) + s * (r - p1.Row);
    };
    const double e1 = plane(left, top), e2 = plane(right, top), e3 = plane(right, bottom);
    return TTiltRise{RoundToSteps((e1 - e2) * header.Columns / (right - left)),
                     RoundToSteps((e2 - e3) * header.Rows / (bottom - top))};
}

int32_t TiltOffset(int32_t rows, int32_t columns, const TTiltRise& rise, int32_t row,
                   int32_t column) {
    // Each part is held to +-2^29, so that a height plus both parts stays within 32 bits. A
    // relief of one row (one column) has no extent to tilt along.
    constexpr int64_t kPart = int64_t{1} << 29;
    // Divided by rows - 1, so the top row gets 0 and the bottom row the whole rise. Five rows with
    // a rise of 8 get 0, 2, 4, 6 and 8.
    const int64_t y = rows > 1 ? RoundEven(static_cast<double>(row) * rise.Y / (rows - 1)) : 0;
    const int64_t x =
        columns > 1 ? RoundEven(static_cast<double>(column) * rise.X / (columns - 1)) : 0;
    return static_cast<int32_t>(std::clamp(x, -kPart, kPart) + std::clamp(y, -kPart, kPart));
}

TReliefEditError TiltRelief(const TReliefHeader& source, const TTiltRise& rise,
                            const TReliefRowRead& read, const TReliefRowWrite& write,
                            TReliefHeader& target, TProgress& progress) {
    target = source;
    const int32_t rows = source.Rows, columns = source.Columns;
    const size_t n = static_cast<size_t>(columns);
    std::vector<int16_t> row(n);
    // The column part of the offset is the same in every row.
    std::vector<int32_t> across(n);
    for (int32_t j = 0; j < columns; ++j)
        across[static_cast<size_t>(j)] = TiltOffset(rows, columns, TTiltRise{rise.X, 0}, 0, j);
    std::vector<uint16_t> across16(n);
    // The low 16 bits are enough for the second pass, which adds modulo 2^16. The full values
    // remain needed for the range.
    for (size_t j = 0; j < n; ++j) across16[j] = static_cast<uint16_t>(across[j]);
    // TiltOffset rounds and limits its two parts separately, so this plus the column part equals
    // the offset computed in one call.
    auto down = [&](int32_t i) { return TiltOffset(rows, columns, TTiltRise{0, rise.Y}, i, 0); };

    // The range: per row the lowest and highest of height plus column part over the points with
    // a height (written without branches, so that the loop runs in vector steps), then the row
    // part added.
    progress.Begin(2 * rows);
    int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
    for (int32_t i = 0; i < rows; ++i) {
        if (progress.Cancelled()) return TReliefEditError::Cancelled;
        if (!read(i, row)) return TReliefEditError::ShortRead;
        int32_t rowLo = std::numeric_limits<int32_t>::max();
        int32_t rowHi = std::numeric_limits<int32_t>::min();
        for (size_t j = 0; j < n; ++j) {
            const int32_t h = row[j];
            const int32_t v = h + across[j];
            const bool empty = h <= kEmptyReliefHeight;
            // A point without height supplies the neutral value of each comparison and so cannot
            // move either limit.
            const int32_t forLo = empty ? std::numeric_limits<int32_t>::max() : v;
            const int32_t forHi = empty ? std::numeric_limits<int32_t>::min() : v;
            rowLo = forLo < rowLo ? forLo : rowLo;
            rowHi = forHi > rowHi ? forHi : rowHi;
        }
        // A row without any height still has its limits crossed over and must not have the row
        // part added to them.
        if (rowLo <= rowHi) {
            lo = std::min<int64_t>(lo, int64_t{rowLo} + down(i));
            hi = std::max<int64_t>(hi, int64_t{rowHi} + down(i));
        }
        progress.Step(i + 1);
    }
    if (lo > hi) lo = hi = 0; // no point has a height
    // Tested before anything is written, so a tilt that does not fit leaves the target rows
    // untouched. Only the span matters, since the lowest height is moved to 0 anyway.
    if (hi - lo > kHighestHeight) return TReliefEditError::OutOfRange;

    for (int32_t i = 0; i < rows; ++i) {
        if (progress.Cancelled()) return TReliefEditError::Cancelled;
        // The reader must deliver the same heights as in the first pass, because lo and the range
        // check rest on them.
        if (!read(i, row)) return TReliefEditError::ShortRead;
        // Within the checked range every sum fits the steps, so it may be taken modulo 2^16,
        // 16 bits a lane.
        const auto y = static_cast<uint16_t>(down(i) - lo);
        for (size_t j = 0; j < n; ++j) {
            const int16_t h = row[j];
            const auto v = static_cast<int16_t>(static_cast<uint16_t>(h + across16[j] + y));
            row[j] = h <= kEmptyReliefHeight ? h : v;
        }
        if (!write(i, row)) return TReliefEditError::ShortWrite;
        progress.Step(rows + i + 1);
    }
    SetHeaderRange(target, 0, static_cast<int32_t>(hi - lo));
    return TReliefEditError::None;
}

// ---- Row shift ----------------------------------------------------------------------------

TReliefEditError ShiftAlternateRows(const TReliefHeader& source, int which,
                                    const TReliefRowRead& read, const TReliefRowWrite& write,
                                    TReliefHeader& target, TProgress& progress) {
    target = source;
    const int32_t columns = source.Columns;
    // A relief holds at most 65534 columns.
    if (columns < 1 || columns >= 65534) return TReliefEditError::OutOfRange;
    // Only the width changes in the header. The height range stays valid because the added points
    // repeat heights already in the row.
    target.Columns = static_cast<uint16_t>(columns + 1);
    std::vector<int16_t> row(static_cast<size_t>(columns) + 1);
    // Two overlapping views of one buffer: old leaves the last cell free, moved the first. Reading
    // into the right view does the shift without copying the row again.
    const std::span<int16_t> old(row.data(), static_cast<size_t>(columns));
    const std::span<int16_t> moved(row.data() + 1, static_cast<size_t>(columns));
    progress.Begin(source.Rows);
    for (int32_t i = 0; i < source.Rows; ++i) {
        if (progress.Cancelled()) return TReliefEditError::Cancelled;
        if (i % 2 == which) {
            if (!read(i, moved)) return TReliefEditError::ShortRead;
            // Fills the free cell at the front: 5 7 9 becomes 5 5 7 9, while a row that is not
            // moved becomes 5 7 9 9.
            row[0] = row[1];
        } else {
            if (!read(i, old)) return TReliefEditError::ShortRead;
            row[static_cast<size_t>(columns)] = row[static_cast<size_t>(columns) - 1];
        }
        if (!write(i, row)) return TReliefEditError::ShortWrite;
        progress.Step(i + 1);
    }
    return TReliefEditError::None;
}

} // namespace vumo
