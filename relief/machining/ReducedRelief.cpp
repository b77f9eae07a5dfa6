/*
 * Shrinks a relief file by taking the maximum over blocks of cells, and chooses the block size
 * from a wanted cell size. MakeReducedRelief reads the header, derives one factor per axis and
 * either hands over to ReduceReliefFile or copies the source byte for byte. ReduceReliefFile opens
 * the reader, creates the target with a provisional header and lets Reduce stream the rows in the
 * source's own height type. The height range is known only after the last row, so the header is
 * written a second time before the writer is finished. Two small arithmetic helpers stand apart
 * from this path.
 */
#include "relief/machining/ReducedRelief.h"

#include "platform/Rounding.h"
#include "relief/core/WorkRelief.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Both -32767 and -32768 count as empty, so the lowest real int16 height is -32766.
bool IsEmpty(int16_t v) {
    return v < -32766;
}
bool IsEmpty(float v) {
    return v <= kEmptyFloatHeight;
}

// Streams the source once from top to bottom, holding only two source rows and one output row. The
// header's size must come from the same rx and ry, otherwise the block indices would run past the
// source.
template <class T>
TReliefKernelError Reduce(TReliefRowReader& reader, TReliefRowWriter& writer, TReliefHeader header,
                          int32_t rx, int32_t ry, TProgress& progress) {
    const TReliefHeader& s = reader.Header();
    const int32_t columns = s.Columns, rows = s.Rows;
    std::vector<T> row(static_cast<size_t>(columns)), folded(row.size()), out(header.Columns);
    T lowest = T(32767), highest = T(-32767);
    if constexpr (std::is_same_v<T, float>) lowest = 10000, highest = -10000;
    progress.Begin(header.Rows);
    for (int32_t r = 0; r < header.Rows; ++r) {
        // The block's rows folded into one by their maximum; the last block takes the rows left.
        const int32_t count = std::min(ry, rows - r * ry);
        // With 10 rows and ry = 4 the blocks take 4, 4 and 2 rows.
        for (int32_t i = 0; i < count; ++i) {
            // The first row of a block lands directly in folded and overwrites the previous
            // block's maxima, so no reset is needed.
            if (!reader.Read(i == 0 ? folded.data() : row.data()))
                return TReliefKernelError::CannotRead;
            if (i > 0)
                for (int32_t c = 0; c < columns; ++c)
                    folded[size_t(c)] = std::max(folded[size_t(c)], row[size_t(c)]);
        }
        for (int32_t c = 0; c < header.Columns; ++c) {
            // The rounded-up column count keeps first inside the row; end is cut for a narrower
            // last block.
            const int32_t first = c * rx, end = std::min(first + rx, columns);
            T v = folded[size_t(first)];
            for (int32_t i = first + 1; i < end; ++i) v = std::max(v, folded[size_t(i)]);
            out[size_t(c)] = v;
            // Empty cells are kept out of the minimum, which they would otherwise drag down to the
            // empty marker. For int16 the maximum needs no such test, as an empty value cannot
            // exceed its starting value of -32767.
            if (!IsEmpty(v)) lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        if (!writer.Write(out.data())) return TReliefKernelError::CannotWrite;
        progress.Step(r + 1);
        if (progress.Cancelled()) return TReliefKernelError::Cancelled;
    }
    if constexpr (std::is_same_v<T, float>) {
        header.ZMin = lowest;
        header.ZMax = highest;
    } else {
        header.MinHeight = lowest;
        header.MaxHeight = highest;
    }
    return writer.RewriteHeader(header) ? TReliefKernelError::None
                                        : TReliefKernelError::CannotWrite;
}

std::string Factor(int32_t f, TReductionText text) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, text == TReductionText::Aligned ? "%2d" : "%d", int(f));
    return buffer;
}

} // namespace

int32_t ClampReductionFactor(int32_t factor) {
    return std::clamp(factor, int32_t(1), kMaxReliefReduction);
}

TReliefHeader ReducedReliefHeader(const TReliefHeader& source, int32_t rx, int32_t ry,
                                  TReductionText text) {
    rx = ClampReductionFactor(rx);
    ry = ClampReductionFactor(ry);
    TReliefHeader h = source;
    // Rounds up so that a partial block still gets a cell: 10 columns with rx = 4 give 13 / 4 = 3.
    h.Columns = uint16_t((int32_t(source.Columns) + rx - 1) / rx);
    h.Rows = uint16_t((int32_t(source.Rows) + ry - 1) / ry);
    h.PitchX = float(rx) * source.PitchX;
    h.PitchY = float(ry) * source.PitchY;
    h.Description = "reduziert mit rx=" + Factor(rx, text) + " ry=" + Factor(ry, text);
    return h;
}

TReliefKernelError ReduceReliefFile(std::string_view source, std::string_view target, int32_t rx,
                                    int32_t ry, TProgress& progress, TReductionText text) {
    // Clamped here as well as in the header function, because Reduce receives these values
    // directly and they must match the header's dimensions.
    rx = ClampReductionFactor(rx);
    ry = ClampReductionFactor(ry);
    TReliefRowReader reader;
    if (const TReliefKernelError e = reader.Open(source); e != TReliefKernelError::None) return e;
    const TReliefHeader header = ReducedReliefHeader(reader.Header(), rx, ry, text);
    TReliefRowWriter writer;
    if (const TReliefKernelError e = writer.Create(target, header, source);
        e != TReliefKernelError::None)
        return e;
    const TReliefKernelError e = reader.IsFloat()
                                     ? Reduce<float>(reader, writer, header, rx, ry, progress)
                                     : Reduce<int16_t>(reader, writer, header, rx, ry, progress);
    if (e != TReliefKernelError::None) {
        // Any failure or cancel inside Reduce gives up the target instead of finishing it.
        writer.Abandon();
        return e;
    }
    return writer.Finish();
}

// Each axis gets its own factor. A cell of 0 or less, or NaN, keeps both at 1.
TReductionFactors ChooseReductionFactors(const TReliefHeader& h, float cell) {
    auto factor = [cell](float pitch, int32_t points) {
        // In single precision, as the sizes are held: 0.5 / 0.1 makes 5.
        const double n = cell / pitch;
        // The range is tested before the cast because converting an oversized double to an integer
        // is undefined; NaN and negative quotients become 0, which the clamp below lifts to 1.
        int64_t f = n >= 0 && n < 1e9 ? int64_t(n) : n >= 1e9 ? int64_t(1e9) : 0;
        f = std::min<int64_t>(f, points);
        // For a pitch of 0.1, a cell of 0.5 and 2000 points, the quotient 5 is held to round(3.33)
        // = 3.
        f = std::min<int64_t>(f, RoundEven(double(points) / 600.0));
        return ClampReductionFactor(int32_t(f));
    };
    TReductionFactors f;
    if (!(cell > 0)) return f;
    f.X = factor(h.PitchX, h.Columns);
    f.Y = factor(h.PitchY, h.Rows);
    return f;
}

TReliefKernelError MakeReducedRelief(std::string_view source, std::string_view target, float cell,
                                     TProgress& progress) {
    TReductionFactors f;
    if (cell > 0) {
        TReliefHeader h;
        if (!ReadReliefFileHeader(source, h)) return TReliefKernelError::CannotRead;
        f = ChooseReductionFactors(h, cell);
    }
    if (f.Reduces()) return ReduceReliefFile(source, target, f.X, f.Y, progress);
    // A true result from the copy is treated as failure.
    return CopyFileBlocks(source, target) ? TReliefKernelError::CannotWrite
                                          : TReliefKernelError::None;
}

float PercentOfSum(float a, float b, float p) {
    return (a + b) * p / 100.0f;
}

// Both axes grow by the same amount: a = 3, b = 5 and count = 1 add 10 to x and to y, while count
// = 2 adds 5.
void GrowByToolAllowance(float& x, float& y, int32_t count, float a, float b) {
    const float d = float(count < 2 ? 2 : 1) * std::max(a, b);
    x += d;
    y += d;
}

} // namespace vumo
