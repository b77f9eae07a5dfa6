/*
 * Derives slope reliefs, level curves and wire meshes from a relief. The slope pass streams int16
 * rows from a reader to a writer, holding two rows at a time, and rewrites the header once the
 * range is known. The level curves go through files: each level is sliced into a bitmap, traced
 * into a file of its own, lifted to its height and appended to the output. The mesh is built in
 * memory from a loaded grid.
 */
#include "relief/core/ReliefContours.h"

#include "platform/Rounding.h"
#include "relief/core/ReliefSlicing.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kMaxSlope = 9000; // 90 degrees
constexpr size_t kLevelRecordLimit = 200000;

// Equal rise and run give 4500. A run of 0 under a positive rise divides to infinity, which gives
// 9000.
double SlopeHundredths(double rise, double run) {
    return std::min(std::atan(rise / run) * 180.0 / std::numbers::pi * 100.0, kMaxSlope);
}

} // namespace

// Row r of the target takes its X slope from source row r - 1 and its Y slope from rows r - 1 and
// r. With a Z step of 0.01 and a pitch of 0.1, a difference of 10 steps rises by 0.1 and gives
// 4500.
TReliefKernelError ReliefSlopeRelief(std::string_view source, std::string_view target, int16_t mode,
                                     TProgress& progress) {
    TReliefRowReader reader;
    if (TReliefKernelError e = reader.Open(source); e != TReliefKernelError::None) return e;
    if (reader.IsFloat()) return TReliefKernelError::NotInt16;
    TReliefHeader h = reader.Header();
    RepairReliefHeaderRange(h);
    // Keeps the source's Z step for the rise, since h takes the step of the angles.
    const TReliefHeader old = h;
    h.ZStep = 0.01f;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    const int32_t columns = h.Columns;
    std::vector<int16_t> previous(static_cast<size_t>(columns)),
        current(static_cast<size_t>(columns)), out(static_cast<size_t>(columns), 0);
    // The range of the values written, the zero of the last column included.
    int32_t lo = 0, hi = 0;
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!reader.Read(current.data())) {
            writer.Abandon();
            return TReliefKernelError::CannotRead;
        }
        // The top row is set against itself: its Y slope is 0 and its X slope comes from its own
        // heights.
        if (r == 0) previous = current;
        for (int32_t i = 0; i + 1 < columns; ++i) {
            const double dx = std::abs(double(previous[size_t(i)]) - previous[size_t(i) + 1]);
            const double dy = std::abs(double(current[size_t(i)]) - previous[size_t(i)]);
            const double ax = SlopeHundredths(old.ZStep * dx, old.PitchX);
            const double ay = SlopeHundredths(old.ZStep * dy, old.PitchY);
            const double a = mode == SlopeAlongX ? ax : mode == SlopeAlongY ? ay : std::max(ax, ay);
            const int32_t v = Round32(a);
            out[size_t(i)] = int16_t(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (columns > 0) out[size_t(columns) - 1] = 0;
        writer.Write(out.data());
        previous.swap(current);
        progress.Step(r + 1);
        if (progress.Cancelled()) {
            writer.Abandon();
            return TReliefKernelError::Cancelled;
        }
    }
    h.MinHeight = int16_t(lo);
    // A relief without a slope keeps a range of one step: a range of none reads as damaged.
    h.MaxHeight = int16_t(std::max(hi, lo + 1));
    writer.RewriteHeader(h);
    return writer.Finish();
}

// Heights 0 .. 1000 with count 4 give a step of 250 and the values 1, 251, 501 and 751. A range
// smaller than count gives a step of 0, so the values are all the same.
std::vector<int32_t> ReliefLevelCurveValues(const TReliefHeader& h, int count) {
    count = std::clamp(count, 2, 50);
    const int32_t step = (int32_t(h.MaxHeight) - h.MinHeight) / count;
    std::vector<int32_t> values;
    for (int32_t k = 0, e = h.MinHeight; k < count; ++k, e += step) values.push_back(e + 1);
    return values;
}

// The output is emptied first and grows by one level at a time, so an error or a cancel leaves the
// levels already appended in it.
TScanTraceError WriteReliefLevelCurves(const TLevelCurveFiles& f, int count, bool absolute,
                                       TProgress& progress) {
    TReliefHeader h{};
    if (!ReadReliefFileHeader(f.Relief, h)) return TScanTraceError::Unreadable;
    std::vector<TVectorRecord> none;
    if (!SaveRecords(f.Output, none, false)) return TScanTraceError::ShortWrite;
    const float offset = absolute ? h.ZOffset : 0.0f;
    const std::vector<int32_t> values = ReliefLevelCurveValues(h, count);
    TOuterCancelProgress inner(progress);
    progress.Begin(int32_t(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        const int32_t value = values[k];
        TReliefSlice slice;
        // Minus the absolute height of the value: the slice value is the value itself.
        const float level = -float(value) * h.ZStep - h.ZOffset;
        const TReliefSliceError e = SliceReliefFile(f.Relief, f.Bitmap, true, level, inner, slice);
        // A slice that fails for a reason other than writing only skips its level, while a failed
        // trace ends the run.
        if (e == TReliefSliceError::None) {
            TReliefTraceRequest request;
            request.Bitmap = f.Bitmap;
            request.Swap = f.Swap;
            request.Output = f.Level;
            request.Work1 = f.Work1;
            request.Work2 = f.Work2;
            request.ContourType = 0;
            request.OffsetX = slice.Header.OriginX - slice.Header.PitchX;
            request.OffsetY = slice.Header.OriginY - 2 * slice.Header.PitchY;
            const TScanTraceError t = TraceReliefSlice(slice, request, inner);
            if (t != TScanTraceError::None) {
                SaveRecords(f.Bitmap, none, false);
                return t;
            }
            std::vector<TVectorRecord> records;
            LoadRecords(f.Level, records);
            if (records.size() > kLevelRecordLimit) records.resize(kLevelRecordLimit);
            // With a Z step of 0.01 and a Z offset of -5, value 251 is lifted to 2.51, or to -2.49
            // when absolute.
            const float z = offset + float(value) * h.ZStep;
            for (TVectorRecord& r : records)
                if (r.Op == OpLine || r.Op == OpLine3D) r.Op = OpLine3D, r.Z = z;
            if (!SaveRecords(f.Output, records, true)) return TScanTraceError::ShortWrite;
            SaveRecords(f.Work1, none, false);
        } else if (e == TReliefSliceError::CannotWrite) {
            return TScanTraceError::ShortWrite;
        }
        SaveRecords(f.Bitmap, none, false);
        progress.Step(int32_t(k) + 1);
        if (progress.Cancelled()) return TScanTraceError::Cancelled;
    }
    return TScanTraceError::None;
}

// A pitch that is zero, negative or NaN gives no passes, as does a negative growth. Growth 0.3 at
// pitch 0.1 gives 3.
int32_t SliceGrowthPasses(float growthMm, float pitchX) {
    if (!(pitchX > 0)) return 0;
    return std::max(0, RoundClamped<int32_t>(double(growthMm) / pitchX));
}

// Each grid row must hold at least Header.Columns heights, since only the row count is taken from
// the grid itself.
std::vector<TVectorRecord> ReliefMeshLines(const TReliefGrid& grid, float zFactor, float spacing) {
    std::vector<TVectorRecord> out;
    const TReliefHeader& h = grid.Header;
    const int32_t rows = int32_t(grid.Rows.size()), columns = h.Columns;
    if (rows < 1 || columns < 1 || !(h.PitchX > 0) || !(h.PitchY > 0)) return out;
    // A spacing of 1 at pitch 0.25 takes every 4th column. The least step of 1 keeps the loops
    // below advancing when the spacing is 0.
    const int32_t a = std::max(1, RoundClamped<int32_t>(double(spacing) / h.PitchX));
    const int32_t b = std::max(1, RoundClamped<int32_t>(double(spacing) / h.PitchY));
    // With MaxHeight 500, a Z step of 0.01 and zFactor 2, k is 0.02 and top is 10, so height 300
    // gets Z 4.
    const float k = h.ZStep * zFactor, top = float(h.MaxHeight) * k;
    auto point = [&](int32_t r, int32_t c) {
        int16_t v = grid.Rows[size_t(r)][size_t(c)];
        // A point without height lies deepest, as a slice counts it.
        if (v <= kEmptyReliefHeight) v = h.MinHeight;
        out.push_back(TVectorRecord{OpLine3D, float(c) * h.PitchX, float(rows - r) * h.PitchY,
                                    top - k * float(v)});
    };
    // Of 10 rows with b = 4, rows 0, 4 and 8 get a line; the last row gets one only when the step
    // lands on it.
    for (int32_t r = 0; r < rows; r += b) {
        out.push_back(TVectorRecord{OpMove, 0.0f, float(rows - r) * h.PitchY, 0.0f});
        for (int32_t c = 0; c < columns; c += a) point(r, c);
    }
    for (int32_t c = 0; c < columns; c += a) {
        out.push_back(TVectorRecord{OpMove, float(c) * h.PitchX, float(rows) * h.PitchY, 0.0f});
        for (int32_t r = 0; r < rows; r += b) point(r, c);
    }
    return out;
}

} // namespace vumo
