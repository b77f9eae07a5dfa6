/*
 * Rewrites int16 reliefs row by row: two reliefs merged point by point, in mm or in steps, or one
 * relief shifted within its grid. Each pass opens and checks its sources before it creates the
 * target, so a refused input leaves no target behind. The header is written first with the
 * source's range and rewritten after the last row, when the new range is known. A failed read or a
 * cancel abandons the writer.
 */
#include "relief/core/ReliefDifference.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {
namespace {

constexpr int32_t kLowestHeight = kEmptyReliefHeight + 1;

// The passes hold their rows as int16, so a float relief is turned away before a row is read.
TReliefKernelError OpenInt16(TReliefRowReader& reader, std::string_view name) {
    const TReliefKernelError e = reader.Open(name);
    if (e != TReliefKernelError::None) return e;
    return reader.IsFloat() ? TReliefKernelError::NotInt16 : TReliefKernelError::None;
}

// The range of the heights written, points without height left out; a relief without any height
// keeps the range 0 .. 0.
struct THeightRange {
    // The bounds start crossed, so the first height sets both; still crossed at the end, they tell
    // Into that no height was met.
    int32_t Lowest = 32767, Highest = -32768;
    void Take(const int16_t* row, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (row[i] <= kEmptyReliefHeight) continue;
            Lowest = std::min<int32_t>(Lowest, row[i]);
            Highest = std::max<int32_t>(Highest, row[i]);
        }
    }
    void Into(TReliefHeader& h) const {
        if (Lowest > Highest) {
            h.MinHeight = h.MaxHeight = 0;
            return;
        }
        h.MinHeight = int16_t(Lowest);
        h.MaxHeight = int16_t(Highest);
    }
};

} // namespace

// For g = 5 and h = 3, Sum gives 8, Doubled 7 and Difference 2. Difference leaves the switch for
// the last return.
float CombineHeights(TBackgroundMode mode, float g, float h) {
    switch (mode) {
    case TBackgroundMode::Sum:
        return g + h;
    case TBackgroundMode::Doubled:
        return float(2.0f * g) - h;
    case TBackgroundMode::Difference:
        break;
    }
    return g - h;
}

// With a Z step of 0.01 and a Z offset of -5, a height of -2.49 mm lies 2.51 above the offset and
// gives 251 steps. At step 0.5 and offset 0, 1.25 mm is 2.5 steps and rounds to 2.
int16_t HeightToSteps(const TReliefHeader& header, float mm) {
    const double steps = RoundHalfEven(double(float(mm - header.ZOffset)) / header.ZStep);
    // A damaged header (a Z step of 0 at the offset, an infinite height) gives no number of
    // steps: the height is taken as the offset itself.
    if (std::isnan(steps)) return 0;
    // The clamp works on the double, before the narrowing, so a height far out of range ends at a
    // bound instead of overflowing the int16.
    return int16_t(std::clamp<double>(steps, kLowestHeight, 32767));
}

TReliefKernelError CombineWithBackgroundRelief(std::string_view source, std::string_view background,
                                               std::string_view target, TBackgroundMode mode,
                                               TProgress& progress) {
    TReliefRowReader work, back;
    if (TReliefKernelError e = OpenInt16(work, source); e != TReliefKernelError::None) return e;
    if (TReliefKernelError e = OpenInt16(back, background); e != TReliefKernelError::None) return e;
    TReliefHeader h = work.Header();
    const TReliefHeader& b = back.Header();
    // Points are paired by row and column index alone, so both grids must have the same size and
    // origin; the origins are compared exactly.
    if (h.Format != b.Format || h.Kind != b.Kind || h.Rows != b.Rows || h.Columns != b.Columns ||
        h.OriginX != b.OriginX || h.OriginY != b.OriginY)
        return TReliefKernelError::BadSetting;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> w(h.Columns), v(h.Columns), out(h.Columns);
    THeightRange range;
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!work.Read(w.data()) || !back.Read(v.data())) {
            writer.Abandon();
            return TReliefKernelError::CannotRead;
        }
        for (int32_t c = 0; c < h.Columns; ++c) {
            if (w[size_t(c)] <= kEmptyReliefHeight || v[size_t(c)] <= kEmptyReliefHeight) {
                out[size_t(c)] = kEmptyReliefHeight;
                continue;
            }
            // Each height is turned into mm with its own header. Source height 500 at step 0.01
            // and offset 0 is 5 mm; background height 100 at step 0.02 and offset 1 is 3 mm. Their
            // difference of 2 mm is stored as 200 source steps.
            const float g = float(h.ZOffset + float(h.ZStep * float(w[size_t(c)])));
            const float hb = float(b.ZOffset + float(b.ZStep * float(v[size_t(c)])));
            out[size_t(c)] = HeightToSteps(h, CombineHeights(mode, g, hb));
        }
        range.Take(out.data(), h.Columns);
        writer.Write(out.data());
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            writer.Abandon();
            return TReliefKernelError::Cancelled;
        }
    }
    // The range must be in h before the header is rewritten, and the header rewritten before the
    // writer finishes.
    range.Into(h);
    writer.RewriteHeader(h);
    return writer.Finish();
}

TReliefKernelError ShiftReliefCopy(std::string_view source, std::string_view target,
                                   int32_t columns, int32_t rows, TProgress& progress) {
    TReliefRowReader reader;
    if (TReliefKernelError e = OpenInt16(reader, source); e != TReliefKernelError::None) return e;
    const TReliefHeader h = reader.Header();
    if (columns < 0 || rows < 0) return TReliefKernelError::BadSetting;
    // The copy below also relies on this: a shift wider than the row would put its ranges outside
    // the buffers.
    if (rows >= h.Rows || columns >= h.Columns) return TReliefKernelError::TooSmall;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> in(h.Columns), out(h.Columns, 0);
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        // The first rows drop out: the content moves up by that many rows.
        if (!reader.Read(in.data())) {
            writer.Abandon();
            return TReliefKernelError::CannotRead;
        }
        // The rows that drop out are still read, because the reader hands out rows in order and
        // has to be moved past them.
        if (r < rows) continue;
        std::fill(out.begin(), out.begin() + columns, int16_t(0));
        // With 5 columns and a shift of 2, the row 1 2 3 4 5 becomes 0 0 1 2 3.
        std::copy(in.begin(), in.end() - columns, out.begin() + columns);
        writer.Write(out.data());
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            writer.Abandon();
            return TReliefKernelError::Cancelled;
        }
    }
    std::fill(out.begin(), out.end(), int16_t(0));
    // These rows bring the target back to the full count: of 10 rows moved up by 3, the loop above
    // writes 7 and this one 3.
    for (int32_t r = 0; r < rows; ++r) writer.Write(out.data());
    TReliefHeader done = h;
    // The zero strip takes part in the range as any height does.
    done.MinHeight = std::min<int16_t>(h.MinHeight, 0);
    done.MaxHeight = std::max<int16_t>(h.MaxHeight, 0);
    writer.RewriteHeader(done);
    return writer.Finish();
}

// Works on the stored steps without turning them into mm, so neither relief's Z step or Z offset
// enters the difference. Of the smoothed relief's header only the rows and columns are compared.
TReliefKernelError SubtractSmoothedRelief(std::string_view base, std::string_view smoothed,
                                          std::string_view target, TProgress& progress) {
    TReliefRowReader a, s;
    if (TReliefKernelError e = OpenInt16(a, base); e != TReliefKernelError::None) return e;
    if (TReliefKernelError e = OpenInt16(s, smoothed); e != TReliefKernelError::None) return e;
    TReliefHeader h = a.Header();
    if (s.Header().Rows != h.Rows || s.Header().Columns != h.Columns)
        return TReliefKernelError::BadSetting;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, base); e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> x(h.Columns), y(h.Columns), out(h.Columns);
    THeightRange range;
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!a.Read(x.data()) || !s.Read(y.data())) {
            writer.Abandon();
            return TReliefKernelError::CannotRead;
        }
        for (int32_t c = 0; c < h.Columns; ++c) {
            // Widened to int32 because the difference can leave the int16 range: 32767 - (-100) is
            // 32867, which the clamp holds at 32767.
            const int32_t p = x[size_t(c)], q = y[size_t(c)];
            out[size_t(c)] = p <= kEmptyReliefHeight || q <= kEmptyReliefHeight
                                 ? kEmptyReliefHeight
                                 : int16_t(std::clamp<int32_t>(p - q, kLowestHeight, 32767));
        }
        range.Take(out.data(), h.Columns);
        writer.Write(out.data());
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            writer.Abandon();
            return TReliefKernelError::Cancelled;
        }
    }
    range.Into(h);
    // Both bounds in mm need the range that Into has just set; 250 steps at a Z step of 0.01 give
    // 2.5.
    h.ZMin = float(h.MinHeight) * h.ZStep;
    h.ZMax = float(h.MaxHeight) * h.ZStep;
    writer.RewriteHeader(h);
    return writer.Finish();
}

} // namespace vumo
