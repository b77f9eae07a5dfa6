/*
 * Smooths, doubles, refines, despikes, median-filters and arc-limits reliefs of 16-bit steps, the
 * first three also those of float heights. The file filters go from a source to a target row by
 * row and hold just the few rows their window needs. Smoothing runs through TSmoothingStream,
 * which takes rows in order and hands results to a sink; refining feeds it the doubled rows
 * directly and so needs one pass. A file filter that meets no earlier error returns what
 * writer.Finish reports. RescanReliefRange alone works on a file in place and renews its header.
 */
#include "relief/core/ReliefFilters.h"

#include "platform/Rounding.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace vumo {

namespace {

// ---- Kernels ------------------------------------------------------------------------------------

// A smoothing kernel as its taps grouped by weight: the points of one weight are summed exactly
// (whole steps) or in extended precision (mm) first, and each sum multiplied by its weight once.
struct TKernel {
    // The first Taps entries of the tap arrays are in use, and Class[t] picks the weight of tap t.
    // Row counts from the top of the window, while Column is relative to its centre, -2 .. 2 for
    // size 5. There is room for 12 different weights and for 49 taps, the full 7 x 7 square; a new
    // table must stay within both.
    int Size = 0;
    long double Divisor = 1;
    int Classes = 0;
    long double Weight[12] = {};
    int Taps = 0;
    int8_t Row[49] = {}, Column[49] = {}, Class[49] = {};
};

// Looks up each weight among those seen so far and opens a class when it is new. The 5 x 5 table
// gives 25 taps in 6 classes, the 7 x 7 table 45 taps in 9, as its four zero corners are dropped.
// Weights are compared exactly, so equal ones must be written with the same digits to share a
// class.
template <int N>
constexpr TKernel MakeKernel(const long double (&weights)[N][N], long double divisor) {
    TKernel k;
    k.Size = N;
    k.Divisor = divisor;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            const long double w = weights[r][c];
            if (w == 0) continue;
            int cls = 0;
            while (cls < k.Classes && k.Weight[cls] != w) ++cls;
            if (cls == k.Classes) k.Weight[k.Classes++] = w;
            k.Row[k.Taps] = int8_t(r);
            k.Column[k.Taps] = int8_t(c - N / 2);
            k.Class[k.Taps] = int8_t(cls);
            ++k.Taps;
        }
    return k;
}

constexpr long double kWeights5[5][5] = {
    {0.007L, 0.07L, 0.213L, 0.07L, 0.007L}, {0.07L, 0.487L, 0.7L, 0.487L, 0.07L},
    {0.213L, 0.7L, 1.0L, 0.7L, 0.213L},     {0.07L, 0.487L, 0.7L, 0.487L, 0.07L},
    {0.007L, 0.07L, 0.213L, 0.07L, 0.007L},
};
constexpr long double kWeights7[7][7] = {
    {0, 0.017L, 0.088L, 0.123L, 0.088L, 0.017L, 0},
    {0.017L, 0.167L, 0.282L, 0.443L, 0.282L, 0.167L, 0.017L},
    {0.088L, 0.282L, 0.668L, 0.815L, 0.668L, 0.282L, 0.088L},
    {0.123L, 0.443L, 0.815L, 1.0L, 0.815L, 0.443L, 0.123L},
    {0.088L, 0.282L, 0.668L, 0.815L, 0.668L, 0.282L, 0.088L},
    {0.017L, 0.167L, 0.282L, 0.443L, 0.282L, 0.167L, 0.017L},
    {0, 0.017L, 0.088L, 0.123L, 0.088L, 0.017L, 0},
};
// The divisors are the sums of the tables, 7.188 and 12.96, so level ground keeps its height. A
// changed weight needs a changed divisor.
constexpr TKernel kKernel5 = MakeKernel(kWeights5, 7.188L);
constexpr TKernel kKernel7 = MakeKernel(kWeights7, 12.96L);

inline bool IsSet(int16_t v) {
    return v > kEmptyReliefHeight;
}
inline bool IsSet(float v) {
    return v > kEmptyFloatHeight;
}
// The marker written for a point without a height. It is the highest value that IsSet still
// refuses, as the comparison there is strict.
template <class T> constexpr T EmptyValue();
template <> constexpr int16_t EmptyValue<int16_t>() {
    return kEmptyReliefHeight;
}
template <> constexpr float EmptyValue<float>() {
    return kEmptyFloatHeight;
}

// The weights are positive and the divisor is their sum, so a smoothed value stays within the
// range of its inputs and the cast needs no clamp. A tie goes to the even step: 2.5 becomes 2 and
// 3.5 becomes 4. The second parameter only selects the overload.
inline int16_t Stored(long double q, int16_t) {
    return static_cast<int16_t>(RoundHalfEven(static_cast<double>(q)));
}
inline float Stored(long double q, float) {
    return static_cast<float>(q);
}

// The window holds K.Size row pointers from top to bottom with the row to be smoothed in the
// middle. The output must not be one of these rows, since points further right still read the
// unsmoothed heights.
template <const TKernel& K, class T>
void SmoothRowWith(const T* const* window, int32_t columns, T* out) {
    constexpr int h = K.Size / 2;
    const T* row = window[h];
    // Points closer than half a kernel to either end lack a full window and are copied. Starting
    // the second loop at max(h, columns - h) keeps it off the points already done when the row is
    // narrow: 3 columns with h = 2 copy 0 and 1, then 2.
    for (int32_t c = 0; c < std::min(h, columns); ++c) out[c] = row[c];
    for (int32_t c = std::max(h, columns - h); c < columns; ++c) out[c] = row[c];
    if constexpr (std::is_same_v<T, int16_t>) {
        // Whole steps: the sums of each weight are taken for a block of points at once, tap by
        // tap along the rows (which vectorises), then weighted point by point.
        constexpr int kBlock = 256;
        // No class has more than 8 taps, so a sum stays within 8 * 32768 = 262144 and 32 bits hold
        // it exactly.
        int32_t sums[K.Classes][kBlock];
        for (int32_t c0 = h; c0 < columns - h; c0 += kBlock) {
            // The last block takes what is left: 600 columns with h = 2 have 596 inner points,
            // done as 256, 256 and 84.
            const int32_t n = std::min<int32_t>(kBlock, columns - h - c0);
            std::memset(sums, 0, sizeof sums);
            for (int t = 0; t < K.Taps; ++t) {
                const int16_t* from = window[K.Row[t]] + c0 + K.Column[t];
                int32_t* to = sums[K.Class[t]];
                for (int32_t i = 0; i < n; ++i) to[i] += from[i];
            }
            for (int32_t i = 0; i < n; ++i) {
                long double total = 0;
                for (int k = 0; k < K.Classes; ++k)
                    total += K.Weight[k] * static_cast<long double>(sums[k][i]);
                out[c0 + i] = Stored(total / K.Divisor, T());
            }
        }
    } else {
        for (int32_t c = h; c < columns - h; ++c) {
            long double sums[K.Classes] = {};
            for (int t = 0; t < K.Taps; ++t) sums[K.Class[t]] += window[K.Row[t]][c + K.Column[t]];
            long double total = 0;
            for (int k = 0; k < K.Classes; ++k) total += K.Weight[k] * sums[k];
            out[c] = Stored(total / K.Divisor, T());
        }
    }
}

template <class T> void SmoothRow(const T* const* window, int32_t columns, int size, T* out) {
    if (SmoothingKernelSize(size) == 7)
        SmoothRowWith<kKernel7>(window, columns, out);
    else
        SmoothRowWith<kKernel5>(window, columns, out);
}

// The range of the values a filter writes: int16 from 32767 / -32767, float from 10000 / -10000.
template <class T> struct TRange {
    // Lowest starts at the top and Highest at the bottom, so the first height between those limits
    // replaces both.
    T Lowest = std::is_same_v<T, float> ? T(10000) : T(32767);
    T Highest = std::is_same_v<T, float> ? T(-10000) : T(-32767);
    void Take(const T* row, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            Lowest = std::min(Lowest, row[i]);
            Highest = std::max(Highest, row[i]);
        }
    }
    // For 16-bit reliefs the scaled range follows from the steps: Lowest -200 with a ZStep of 0.01
    // gives a ZMin of -2. A float relief has its heights in ZMin and ZMax directly, and its step
    // range is left alone.
    void Into(TReliefHeader& h) const {
        if constexpr (std::is_same_v<T, float>) {
            h.ZMin = Lowest;
            h.ZMax = Highest;
        } else {
            h.MinHeight = Lowest;
            h.MaxHeight = Highest;
            h.ZMin = static_cast<float>(Lowest) * h.ZStep;
            h.ZMax = static_cast<float>(Highest) * h.ZStep;
        }
    }
};

// Rows pushed in order come out smoothed, in order, through the sink; the ring holds the size
// rows the next computed row needs.
template <class T, class Sink> class TSmoothingStream {
  public:
    // The members are initialised in their order of declaration: size_ becomes 5 or 7 first, then
    // half_ and the ring are derived from it. The sink is held by reference and must outlive the
    // stream. The rows it receives are buffers that later pushes overwrite, so it has to write or
    // copy them at once.
    TSmoothingStream(int32_t rows, int32_t columns, int size, Sink& sink)
        : rows_(rows), columns_(columns), size_(SmoothingKernelSize(size)), half_(size_ / 2),
          ring_(size_t(size_), std::vector<T>(size_t(columns))), out_(size_t(columns)),
          sink_(sink) {}

    // Must be called once for each of the rows announced, at least as many as the kernel size, and
    // then followed by Finish. With size 5 and 10 rows, pushes 0 and 1 pass their rows through, 2
    // and 3 only fill the ring, 4 yields row 2 and 9 yields row 7; Finish copies rows 8 and 9.
    // False means that the sink refused a row.
    bool Push(const T* row) {
        const int32_t i = pushed_++;
        std::copy(row, row + columns_, ring_[size_t(i % size_)].data());
        if (i < half_ && !Emit(ring_[size_t(i % size_)].data())) return false;
        const int32_t r = i - half_;
        if (i >= 2 * half_ && r < rows_ - half_) {
            const T* window[7];
            // Slots are reused modulo the size, so the window is put in order by row number: for r
            // = 4 and size 5 it takes slots 2, 3, 4, 0 and 1.
            for (int t = 0; t < size_; ++t)
                window[t] = ring_[size_t((r - half_ + t) % size_)].data();
            SmoothRow(window, columns_, size_, out_.data());
            if (!Emit(out_.data())) return false;
        }
        return true;
    }
    // The last rows, copied.
    bool Finish() {
        // These rows are still in the ring, which holds the last size_ rows pushed.
        for (int32_t r = rows_ - half_; r < rows_; ++r)
            if (!Emit(ring_[size_t(r % size_)].data())) return false;
        return true;
    }
    const TRange<T>& Range() const { return range_; }

  private:
    // Copied and smoothed rows alike leave through here, so the range covers just what the sink
    // was given and is complete only after Finish.
    bool Emit(const T* row) {
        range_.Take(row, columns_);
        return sink_(row);
    }
    int32_t rows_, columns_;
    int size_, half_;
    std::vector<std::vector<T>> ring_;
    std::vector<T> out_;
    Sink& sink_;
    int32_t pushed_ = 0;
    TRange<T> range_;
};

template <class T> TReliefKernelError SmoothGrid(TReliefGrid& grid, int size, TProgress& progress) {
    size = SmoothingKernelSize(size);
    TReliefHeader& h = grid.Header;
    auto& rows = [&]() -> std::vector<std::vector<T>>& {
        if constexpr (std::is_same_v<T, float>)
            return grid.FloatRows;
        else
            return grid.Rows;
    }();
    // Refuses a relief without one full window, and a header whose row count does not match the
    // rows present, since the loop below indexes by the header. The widths are not checked: every
    // row must hold h.Columns heights.
    if (h.Rows < size || h.Columns < size || rows.size() != size_t(h.Rows))
        return TReliefKernelError::TooSmall;
    std::vector<std::vector<T>> result;
    result.reserve(rows.size());
    // The stream reuses its buffers, so each row is copied. This sink never refuses a row, which
    // is why the results of Push and Finish are not looked at.
    auto sink = [&](const T* row) {
        result.emplace_back(row, row + h.Columns);
        return true;
    };
    TSmoothingStream<T, decltype(sink)> stream(h.Rows, h.Columns, size, sink);
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        stream.Push(rows[size_t(r)].data());
        progress.Step(r + 1);
        if (progress.Cancelled()) return TReliefKernelError::Cancelled;
    }
    stream.Finish();
    // The grid is touched only now, after the last row; a cancel above leaves both heights and
    // header as they were.
    rows = std::move(result);
    stream.Range().Into(h);
    return TReliefKernelError::None;
}

// A source opened for a kernel of int16 heights only.
TReliefKernelError OpenInt16(TReliefRowReader& reader, std::string_view source) {
    const TReliefKernelError e = reader.Open(source);
    if (e != TReliefKernelError::None) return e;
    return reader.IsFloat() ? TReliefKernelError::NotInt16 : TReliefKernelError::None;
}

// Writes the target of header h through the smoothing window of the size: feed pushes the rows
// into the stream it is given; the header is rewritten with the smoothed range.
template <class T, class Feed>
TReliefKernelError SmoothInto(std::string_view target, TReliefHeader h, std::string_view name,
                              int size, Feed feed) {
    // The size must already be 5 or 7, as it is compared here before the stream normalises it. A
    // shorter relief would come out wrong: with 3 rows and size 5, Push would emit rows 0 and 1
    // and Finish rows 1 and 2.
    if (h.Rows < size || h.Columns < size) return TReliefKernelError::TooSmall;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, name); e != TReliefKernelError::None)
        return e;
    auto sink = [&](const T* row) { return writer.Write(row); };
    TSmoothingStream<T, decltype(sink)> stream(h.Rows, h.Columns, size, sink);
    if (TReliefKernelError e = feed(stream); e != TReliefKernelError::None) return e;
    stream.Finish();
    // The range is known only when the last rows are out, so stream.Finish has to come before it
    // is put into the header, and the header given to Create is replaced afterwards.
    stream.Range().Into(h);
    writer.RewriteHeader(h);
    return writer.Finish();
}

template <class T>
TReliefKernelError SmoothFile(TReliefRowReader& reader, std::string_view target, int size,
                              TProgress& progress) {
    const TReliefHeader h = reader.Header();
    return SmoothInto<T>(target, h, reader.Name(), size, [&](auto& stream) {
        std::vector<T> row(h.Columns);
        progress.Begin(h.Rows);
        for (int32_t r = 0; r < h.Rows; ++r) {
            if (!reader.Read(row.data())) return TReliefKernelError::CannotRead;
            // A refused row ends the loop without an error of its own; SmoothInto then goes on to
            // writer.Finish, which supplies the outcome.
            if (!stream.Push(row.data())) break;
            progress.Step(r + 1);
            if (progress.Cancelled()) return TReliefKernelError::Cancelled;
        }
        return TReliefKernelError::None;
    });
}

// ---- Doubling -----------------------------------------------------------------------------------

template <class T> inline T Mean(T a, T b) {
    // Adding in 32 bits keeps heights such as 30000 and 32000 from overflowing. The integer
    // division drops the fraction towards zero: 3 and 4 give 3, -3 and -4 give -3.
    if constexpr (std::is_same_v<T, float>)
        return (a + b) / 2;
    else
        return static_cast<int16_t>((int32_t(a) + int32_t(b)) / 2);
}

// Source points land on the odd places, each preceded by the mean with its left neighbour; the
// first point is its own neighbour. The row 10, 20, 40 becomes 10, 10, 15, 20, 30, 40. If either
// point is empty the mean is empty too, while the source point is kept.
template <class T> void DoubleRow(const T* row, int32_t columns, T* doubled) {
    for (int32_t i = 0; i < columns; ++i) {
        const T p = row[i > 0 ? i - 1 : 0], q = row[i];
        doubled[2 * i] = IsSet(p) && IsSet(q) ? Mean(p, q) : EmptyValue<T>();
        doubled[2 * i + 1] = q;
    }
}

// Takes the mean of the points above and below. Where one of them is empty, it tries the diagonal
// from upper right to lower left, then the left neighbour in this row with the lower right point.
// With 10, empty, 30 above and 20, 40, 50 below, the middle point becomes (30 + 20) / 2 = 25. The
// row must be filled from left to right, because between[j - 1] is read as a finished value.
template <class T>
void BetweenRow(const T* previous, const T* doubled, int32_t points, T* between) {
    for (int32_t j = 0; j < points; ++j) {
        const T p = previous[j], d = doubled[j];
        if (IsSet(p) && IsSet(d)) {
            between[j] = Mean(p, d);
        } else if (j > 0 && j < points - 1) {
            if (IsSet(previous[j + 1]) && IsSet(doubled[j - 1]))
                between[j] = Mean(previous[j + 1], doubled[j - 1]);
            else if (IsSet(between[j - 1]) && IsSet(doubled[j + 1]))
                between[j] = Mean(between[j - 1], doubled[j + 1]);
            else
                between[j] = EmptyValue<T>();
        } else {
            between[j] = EmptyValue<T>();
        }
    }
}

TReliefKernelError DoubledHeader(const TReliefHeader& source, TReliefHeader& doubled) {
    // Up to 32767 rows or columns can be doubled, giving 65534; 32768 is refused, before the
    // 16-bit casts below.
    if (int32_t(source.Rows) * 2 > 65534 || int32_t(source.Columns) * 2 > 65534)
        return TReliefKernelError::TooLarge;
    doubled = source;
    doubled.Rows = uint16_t(source.Rows * 2);
    doubled.Columns = uint16_t(source.Columns * 2);
    // Twice the points at half the pitch cover the same area. The height range is taken over from
    // the source, as a mean lies between its two heights.
    doubled.PitchX = source.PitchX / 2;
    doubled.PitchY = source.PitchY / 2;
    return TReliefKernelError::None;
}

// Streams the doubled rows of the source, two for each source row, into put.
template <class T, class Put>
TReliefKernelError DoubleRows(TReliefRowReader& reader, TProgress& progress, Put put) {
    const int32_t columns = reader.Header().Columns, rows = reader.Header().Rows;
    std::vector<T> row(static_cast<size_t>(columns)), previous(static_cast<size_t>(columns) * 2),
        doubled(previous.size()), between(previous.size());
    progress.Begin(rows);
    for (int32_t r = 0; r < rows; ++r) {
        if (!reader.Read(row.data())) return TReliefKernelError::CannotRead;
        DoubleRow(row.data(), columns, doubled.data());
        // The first row has nothing above it and serves as its own predecessor, so its set points
        // appear unchanged in the between row.
        if (r == 0) previous = doubled;
        BetweenRow(previous.data(), doubled.data(), 2 * columns, between.data());
        // The between row goes first, so source row r ends up as target row 2r + 1, matching the
        // odd places of the columns. After the swap the doubled row is the upper one of the next
        // pair.
        if (!put(between.data()) || !put(doubled.data())) return TReliefKernelError::CannotWrite;
        std::swap(previous, doubled);
        progress.Step(r + 1);
        if (progress.Cancelled()) return TReliefKernelError::Cancelled;
    }
    return TReliefKernelError::None;
}

template <class T>
TReliefKernelError DoubleFile(TReliefRowReader& reader, std::string_view target,
                              TProgress& progress) {
    TReliefHeader h;
    if (TReliefKernelError e = DoubledHeader(reader.Header(), h); e != TReliefKernelError::None)
        return e;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, reader.Name());
        e != TReliefKernelError::None)
        return e;
    const TReliefKernelError e =
        DoubleRows<T>(reader, progress, [&](const T* row) { return writer.Write(row); });
    if (e != TReliefKernelError::None) return e;
    return writer.Finish();
}

template <class T>
TReliefKernelError RefineFile(TReliefRowReader& reader, std::string_view target, int size,
                              TProgress& progress) {
    TReliefHeader h;
    if (TReliefKernelError e = DoubledHeader(reader.Header(), h); e != TReliefKernelError::None)
        return e;
    // The size is normalised here because SmoothInto checks the doubled header against it. The
    // doubled rows go straight into the smoothing stream, so no doubled relief is stored in
    // between.
    return SmoothInto<T>(target, h, reader.Name(), SmoothingKernelSize(size), [&](auto& stream) {
        return DoubleRows<T>(reader, progress, [&](const T* row) { return stream.Push(row); });
    });
}

// A height in steps that stays a set height: held to -32766 .. 32767, what is no number keeps
// the old value.
int16_t SetStep(double steps, int16_t old) {
    // Only a value that is not a number differs from itself.
    if (!(steps == steps)) return old;
    return std::max<int16_t>(RoundClamped<int16_t>(steps), kEmptyReliefHeight + 1);
}

// ---- Three-row streams --------------------------------------------------------------------------

// The spike and arc filters: the first and last rows are copied, every middle row is processed in
// place between the finished row above it and the source row below it.
template <class Process>
TReliefKernelError StreamInPlace(std::string_view source, std::string_view target,
                                 int32_t fewestRows, TProgress& progress, Process process) {
    // The row count must be at least 2, as two rows are read before the loop; the callers ask for
    // 5 and 3. The process function may change only the middle row. The header is handed on as
    // read, with no new height range gathered; RescanReliefRange can compute one for the finished
    // file.
    TReliefRowReader reader;
    if (TReliefKernelError e = OpenInt16(reader, source); e != TReliefKernelError::None) return e;
    const TReliefHeader& h = reader.Header();
    if (h.Rows < fewestRows) return TReliefKernelError::TooSmall;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, reader.Name());
        e != TReliefKernelError::None)
        return e;
    std::vector<int16_t> upper(h.Columns), middle(h.Columns), lower(h.Columns);
    if (!reader.Read(upper.data()) || !reader.Read(middle.data()))
        return TReliefKernelError::CannotRead;
    writer.Write(upper.data());
    progress.Begin(h.Rows);
    for (int32_t r = 2; r < h.Rows; ++r) {
        if (!reader.Read(lower.data())) return TReliefKernelError::CannotRead;
        process(h, upper.data(), middle.data(), lower.data());
        writer.Write(middle.data());
        // After the two swaps the finished row is the upper one and the row just read is the
        // middle one; the old upper buffer is free for the next read. The order matters, since
        // swapping middle and lower first would lose the finished row to the read buffer.
        std::swap(upper, middle);
        std::swap(middle, lower);
        progress.Step(r);
        if (progress.Cancelled()) return TReliefKernelError::Cancelled;
    }
    writer.Write(middle.data());
    return writer.Finish();
}

} // namespace

// Anything other than 7 means 5, so a size may be normalised more than once without harm.
int SmoothingKernelSize(int size) {
    return size == 7 ? 7 : 5;
}

void SmoothReliefRow(const int16_t* const* window, int32_t columns, int size, int16_t* out) {
    SmoothRow(window, columns, size, out);
}

void SmoothReliefRow(const float* const* window, int32_t columns, int size, float* out) {
    SmoothRow(window, columns, size, out);
}

TReliefKernelError SmoothReliefGrid(TReliefGrid& grid, int size, TProgress& progress) {
    // Each grid function accepts one kind of height only, because SmoothGrid picks grid.Rows or
    // grid.FloatRows by its type and not by the header.
    if (IsFloatGrid(grid.Header)) return TReliefKernelError::NotInt16;
    return SmoothGrid<int16_t>(grid, size, progress);
}

TReliefKernelError SmoothFloatReliefGrid(TReliefGrid& grid, int size, TProgress& progress) {
    if (!IsFloatGrid(grid.Header)) return TReliefKernelError::BadSetting;
    return SmoothGrid<float>(grid, size, progress);
}

TReliefKernelError SmoothReliefFile(std::string_view source, std::string_view target, int size,
                                    TProgress& progress) {
    TReliefRowReader reader;
    if (TReliefKernelError e = reader.Open(source); e != TReliefKernelError::None) return e;
    size = SmoothingKernelSize(size);
    return reader.IsFloat() ? SmoothFile<float>(reader, target, size, progress)
                            : SmoothFile<int16_t>(reader, target, size, progress);
}

void DoubleReliefRow(const int16_t* row, int32_t columns, int16_t* doubled) {
    DoubleRow(row, columns, doubled);
}

void DoubleReliefRow(const float* row, int32_t columns, float* doubled) {
    DoubleRow(row, columns, doubled);
}

void BetweenReliefRow(const int16_t* previous, const int16_t* doubled, int32_t points,
                      int16_t* between) {
    BetweenRow(previous, doubled, points, between);
}

void BetweenReliefRow(const float* previous, const float* doubled, int32_t points, float* between) {
    BetweenRow(previous, doubled, points, between);
}

TReliefKernelError DoubleReliefResolution(std::string_view source, std::string_view target,
                                          TProgress& progress) {
    TReliefRowReader reader;
    if (TReliefKernelError e = reader.Open(source); e != TReliefKernelError::None) return e;
    return reader.IsFloat() ? DoubleFile<float>(reader, target, progress)
                            : DoubleFile<int16_t>(reader, target, progress);
}

TReliefKernelError RefineReliefFile(std::string_view source, std::string_view target, int size,
                                    TProgress& progress) {
    TReliefRowReader reader;
    if (TReliefKernelError e = reader.Open(source); e != TReliefKernelError::None) return e;
    return reader.IsFloat() ? RefineFile<float>(reader, target, size, progress)
                            : RefineFile<int16_t>(reader, target, size, progress);
}

int16_t MedianOfThree(int16_t a, int16_t b, int16_t c) {
    // After the swap a <= b, so c is above both, below both or between them. For 7, 3, 5 the pair
    // becomes 3, 7, neither test holds and 5 is returned.
    if (a > b) std::swap(a, b);
    if (b < c) return b;
    if (c < a) return a;
    return c;
}

// A point is a spike if it stands off the mean of its two opposite neighbours by more than the
// threshold in all four directions: along the row, along the column and on both diagonals. A ridge
// or an edge therefore stays, as the points along it agree in one direction.
TReliefFilterResult RemoveReliefSpikes(std::string_view source, std::string_view target,
                                       float thresholdMm, TProgress& progress) {
    TReliefFilterResult result;
    auto process = [&](const TReliefHeader& h, const int16_t* u, int16_t* m, const int16_t* l) {
        // The threshold is converted to whole height steps: 0.05 with a ZStep of 0.01 becomes 5.
        // The sign is dropped, so a negative threshold works like a positive one.
        const double threshold = std::fabs(RoundHalfEven(double(thresholdMm) / double(h.ZStep)));
        const int32_t columns = h.Columns;
        for (int32_t i = 1; i < columns - 1; ++i) {
            const double v = m[i];
            auto out = [&](double a, double b) { return std::fabs(v - (a + b) / 2) > threshold; };
            if (out(m[i - 1], m[i + 1]) && out(u[i], l[i]) && out(u[i - 1], l[i + 1]) &&
                out(u[i + 1], l[i - 1])) {
                // On level ground at 100 a point of 180 is off by 80 each way and becomes 800 / 8
                // = 100. The left neighbour and the row above have already been filtered, so a
                // spike removed there no longer weighs on this point.
                const int32_t sum = int32_t(m[i - 1]) + m[i + 1] + u[i - 1] + u[i] + u[i + 1] +
                                    l[i - 1] + l[i] + l[i + 1];
                m[i] = Round16(sum / 8.0);
                ++result.Changed;
            }
        }
    };
    result.Error = StreamInPlace(source, target, 5, progress, process);
    // Points were counted as they were processed; without a finished target the count means
    // nothing.
    if (result.Error != TReliefKernelError::None) result.Changed = 0;
    return result;
}

// A null upper or lower marks the first or last row, which is filtered along the row only. An
// inner point changes only if the medians along the row and along the column both differ from it,
// and then takes their mean. For 10, 50, 12 with 11 above and 14 below, the medians are 12 and 14
// and 50 becomes 13. Results go to a separate row, so no point sees a filtered neighbour.
int32_t MedianFilterRow(const int16_t* upper, const int16_t* row, const int16_t* lower,
                        int32_t columns, int16_t* out) {
    int32_t changed = 0;
    if (columns <= 0) return 0;
    std::copy(row, row + columns, out);
    const bool outer = !upper || !lower;
    for (int32_t c = 1; c < columns - 1; ++c) {
        const int16_t v = row[c], d = MedianOfThree(row[c - 1], v, row[c + 1]);
        if (d == v) continue;
        if (outer) {
            out[c] = d, ++changed;
            continue;
        }
        const int16_t e = MedianOfThree(upper[c], v, lower[c]);
        if (e == v) continue;
        out[c] = int16_t((int32_t(d) + e) / 2), ++changed;
    }
    if (!outer) {
        // The end columns have no neighbour on one side and are judged along the column alone.
        // With a single column both entries are index 0, and the break keeps it from being counted
        // twice.
        for (int32_t c : {int32_t(0), columns - 1}) {
            const int16_t e = MedianOfThree(upper[c], row[c], lower[c]);
            if (e != row[c]) out[c] = e, ++changed;
            if (columns == 1) break;
        }
    }
    return changed;
}

TReliefFilterResult MedianFilterGrid(TReliefGrid& grid, TProgress& progress) {
    TReliefFilterResult result;
    const TReliefHeader& h = grid.Header;
    if (IsFloatGrid(h)) return {TReliefKernelError::NotInt16, 0};
    if (h.Rows < 5 || grid.Rows.size() != size_t(h.Rows)) return {TReliefKernelError::TooSmall, 0};
    // The neighbours must be source heights, so the result is built apart and moved in after the
    // last row; a cancel leaves the grid unchanged.
    std::vector<std::vector<int16_t>> out(h.Rows, std::vector<int16_t>(h.Columns));
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        const int16_t* upper = r > 0 ? grid.Rows[size_t(r - 1)].data() : nullptr;
        const int16_t* lower = r + 1 < h.Rows ? grid.Rows[size_t(r + 1)].data() : nullptr;
        result.Changed += MedianFilterRow(upper, grid.Rows[size_t(r)].data(), lower, h.Columns,
                                          out[size_t(r)].data());
        progress.Step(r + 1);
        if (progress.Cancelled()) return {TReliefKernelError::Cancelled, 0};
    }
    grid.Rows = std::move(out);
    return result;
}

TReliefFilterResult MedianFilterReliefFile(std::string_view source, std::string_view target,
                                           TProgress& progress) {
    TReliefFilterResult result;
    TReliefRowReader reader;
    if ((result.Error = OpenInt16(reader, source)) != TReliefKernelError::None) return result;
    const TReliefHeader& h = reader.Header();
    if (h.Rows < 5) return {TReliefKernelError::TooSmall, 0};
    TReliefRowWriter writer;
    if ((result.Error = writer.Create(target, h, reader.Name())) != TReliefKernelError::None)
        return result;
    // Unlike in StreamInPlace, upper, row and lower all stay source rows; the filtered heights go
    // into a row of their own.
    std::vector<int16_t> upper(h.Columns), row(h.Columns), lower(h.Columns), out(h.Columns);
    if (!reader.Read(row.data()) || !reader.Read(lower.data()))
        return {TReliefKernelError::CannotRead, 0};
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        const bool last = r + 1 == h.Rows;
        result.Changed += MedianFilterRow(r > 0 ? upper.data() : nullptr, row.data(),
                                          last ? nullptr : lower.data(), h.Columns, out.data());
        writer.Write(out.data());
        if (last) break;
        std::swap(upper, row);
        std::swap(row, lower);
        // After the swaps row holds r + 1, so the next one to read is r + 2, if there is one. With
        // 5 rows nothing is read at r = 3, and r = 4 is filtered with a null lower row.
        if (r + 2 < h.Rows && !reader.Read(lower.data()))
            return {TReliefKernelError::CannotRead, 0};
        progress.Step(r + 1);
        if (progress.Cancelled()) return {TReliefKernelError::Cancelled, 0};
    }
    result.Error = writer.Finish();
    if (result.Error != TReliefKernelError::None) result.Changed = 0;
    return result;
}

// Finds the height at x = h of the circle of radius r through (0, ya) and (2h, yb), on its upper
// or lower arc. With ya = yb = 0, h = 3, r = 5 and up set, s is 16, the centre is (3, -4) and the
// height is -4 + 5 = 1.
bool ArcHeightBetween(double ya, double yb, double h, double r, bool up, double& height) {
    const double dx = 2 * h, dy = yb - ya, ym = (ya + yb) / 2;
    const double s = r * r - (h * h + (ym - ya) * (ym - ya));
    // Here s is the squared distance of the centre from the chord. If the radius does not exceed
    // half the chord, or a value is not a number, there is no usable arc and the height is left
    // unset.
    if (!(s > 0)) return false;
    // The centre lies on the chord's perpendicular through its middle, below the chord for a
    // point above it.
    const double length = std::sqrt(dx * dx + dy * dy);
    const double m = up ? -std::sqrt(s) : std::sqrt(s);
    const double cx = h + m * -dy / length, cy = ym + m * dx / length;
    // The centre is less than r away from x = h, so the max only catches rounding below zero.
    const double root = std::sqrt(std::max(0.0, r * r - (h - cx) * (h - cx)));
    height = up ? cy + root : cy - root;
    return true;
}

TReliefKernelError CircleLimitReliefFile(std::string_view source, std::string_view target,
                                         float radiusMm, TProgress& progress) {
    const double radius = std::fabs(double(radiusMm));
    // Set from the header inside process, as the header is known only once StreamInPlace has
    // opened the source.
    double step = 1;
    // Holds the middle one of three points to the arc through its two neighbours and skips the
    // triple if any is empty. A point beyond the arc is moved onto it, one within it stays. With
    // both neighbours at 0, pitch 3, radius 5 and step 0.5, the arc reaches 1, or 2 steps, so 4
    // steps become 2. Where no arc fits, the point falls to the middle of the chord.
    auto limit = [&](int16_t a, int16_t& v, int16_t b, double pitch) {
        if (!IsSet(a) || !IsSet(v) || !IsSet(b)) return;
        const double ya = a * step, yb = b * step, ym = (ya + yb) / 2;
        const bool up = v > ym / step;
        double arc = 0;
        if (!ArcHeightBetween(ya, yb, pitch, radius, up, arc)) {
            v = SetStep(ym / step, v);
            return;
        }
        const int16_t t = SetStep(arc / step, v);
        if (up ? t < v : t > v) v = t;
    };
    auto process = [&](const TReliefHeader& h, const int16_t* u, int16_t* m, const int16_t* l) {
        step = h.ZStep;
        const int32_t columns = h.Columns;
        // The column limit comes first, against the finished row above and the source row below.
        // The two passes along the row follow, one from each side, and each works on heights the
        // passes before may have moved. The end columns are never changed, only used as
        // neighbours.
        for (int32_t i = 1; i < columns - 1; ++i) limit(u[i], m[i], l[i], h.PitchY);
        for (int32_t i = 1; i < columns - 1; ++i) limit(m[i - 1], m[i], m[i + 1], h.PitchX);
        for (int32_t i = columns - 2; i >= 1; --i) limit(m[i + 1], m[i], m[i - 1], h.PitchX);
    };
    return StreamInPlace(source, target, 3, progress, process);
}

// The heights are read in full before anything is written, so a read error leaves the file as it
// was. The inner block ends the reader before the file is opened a second time for writing.
TReliefKernelError RescanReliefRange(std::string_view fileName) {
    TReliefHeader h;
    {
        TReliefRowReader reader;
        if (TReliefKernelError e = OpenInt16(reader, fileName); e != TReliefKernelError::None)
            return e;
        h = reader.Header();
        TRange<int16_t> range;
        std::vector<int16_t> row(h.Columns);
        for (int32_t r = 0; r < h.Rows; ++r) {
            if (!reader.Read(row.data())) return TReliefKernelError::CannotRead;
            range.Take(row.data(), h.Columns);
        }
        range.Into(h);
    }
    std::memset(h.RowTable, 0, sizeof h.RowTable);
    TFile f;
    Assign(f, fileName);
    // ResultCode is shared by the file calls; an error left from earlier would otherwise be taken
    // for a failure to open.
    ResultCode = 0;
    ResetFileQ(f, 1, 2);
    if (ResultCode != 0) return TReliefKernelError::CannotWrite;
    int32_t written = 0;
    // The record size is 1, so the count written is in bytes and can be compared with the size of
    // the header. Only the header is written; the rows behind it stay.
    BlockWriteQ(f, &h, sizeof h, written);
    CloseFileQ(f);
    return written == int32_t(sizeof h) && ResultCode == 0 ? TReliefKernelError::None
                                                           : TReliefKernelError::CannotWrite;
}

} // namespace vumo
