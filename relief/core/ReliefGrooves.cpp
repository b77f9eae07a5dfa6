#include "relief/core/ReliefGrooves.h"

#include "kernel/scan/ScanMorphology.h"

#include <algorithm>
#include <vector>

namespace vumo {
namespace {

struct TOffset {
    int8_t dx, dy;
};

// Each line: three points on one side (outer to inner) and three on the other (inner to outer).
struct TGrooveLine {
    TOffset a, b, c, f, e, d;
};

constexpr TGrooveLine kLines[12] = {
    {{-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}},
    {{0, -3}, {0, -2}, {0, -1}, {0, 1}, {0, 2}, {0, 3}},
    {{-3, -3}, {-2, -2}, {-1, -1}, {1, 1}, {2, 2}, {3, 3}},
    {{-3, 3}, {-2, 2}, {-1, 1}, {1, -1}, {2, -2}, {3, -3}},
    {{-2, -3}, {-1, -2}, {-1, -1}, {1, 1}, {1, 2}, {2, 3}},
    {{-3, -2}, {-2, -1}, {-1, -1}, {1, 1}, {2, 1}, {3, 2}},
    {{-3, 2}, {-2, 1}, {-1, 1}, {1, -1}, {2, -1}, {3, -2}},
    {{-2, 3}, {-1, 2}, {-1, 1}, {1, -1}, {1, -2}, {2, -3}},
    {{-3, -1}, {-2, -1}, {-1, 0}, {1, 0}, {2, 1}, {3, 1}},
    {{-3, 1}, {-2, 1}, {-1, 0}, {1, 0}, {2, -1}, {3, -1}},
    {{-1, -3}, {-1, -2}, {0, -1}, {0, 1}, {1, 2}, {1, 3}},
    {{-1, 3}, {-1, 2}, {0, 1}, {0, -1}, {1, -2}, {1, -3}},
};

// A fall to the point and a rise after it, at least one side strictly.
bool IsValley(int32_t a, int32_t b, int32_t c, int32_t v, int32_t f, int32_t e, int32_t d) {
    return (a >= b && b >= c && c >= v && v < f && f < e && e < d) ||
           (a > b && b > c && c > v && v <= f && f <= e && e <= d) ||
           (a >= b && b >= c && c > v && v < f && f <= e && e <= d) ||
           (a >= b && b > c && c >= v && v <= f && f < e && e <= d);
}

} // namespace

int GrooveLineCount(const TGrooveWindow& rows, int32_t x) {
    auto at = [&rows, x](TOffset o) { return int32_t(rows[size_t(3 + o.dy)][x + o.dx]); };
    const int32_t v = rows[3][x];
    int count = 0;
    for (const TGrooveLine& l : kLines)
        if (IsValley(at(l.a), at(l.b), at(l.c), v, at(l.f), at(l.e), at(l.d))) ++count;
    return count;
}

TReliefKernelError DetectReliefGrooves(std::string_view source, std::string_view target,
                                       int threshold, TProgress& progress, bool& cancelled) {
    cancelled = false;
    TReliefRowReader reader;
    if (TReliefKernelError e = reader.Open(source); e != TReliefKernelError::None) return e;
    if (reader.IsFloat()) return TReliefKernelError::NotInt16;
    threshold = std::clamp(threshold, 0, kMaxGrooveThreshold);
    TReliefHeader h = reader.Header();
    h.MinHeight = 0;
    h.MaxHeight = kGrooveMark;
    h.ZStep = 0.001f;
    h.ZOffset = 0;
    TReliefRowWriter writer;
    if (TReliefKernelError e = writer.Create(target, h, source); e != TReliefKernelError::None)
        return e;
    const int32_t rows = h.Rows, columns = h.Columns;
    const std::vector<int16_t> zeros(size_t(columns), 0);
    // The seven rows around the centre, the oldest first, turned round as the scan moves on.
    std::vector<std::vector<int16_t>> window(7, std::vector<int16_t>(size_t(columns)));
    std::vector<int16_t> out(static_cast<size_t>(columns));
    int32_t written = 0;
    progress.Begin(rows);
    if (rows >= 7 && columns >= 7) {
        for (int32_t r = 0; r < 6; ++r)
            if (!reader.Read(window[size_t(r)].data())) return TReliefKernelError::CannotRead;
        for (; written < 3; ++written) writer.Write(zeros.data());
        for (int32_t y = 3; y + 3 < rows; ++y) {
            if (progress.Cancelled()) {
                cancelled = true;
                break;
            }
            if (!reader.Read(window[6].data())) return TReliefKernelError::CannotRead;
            TGrooveWindow w;
            for (size_t k = 0; k < 7; ++k) w[k] = window[k].data();
            std::fill(out.begin(), out.end(), int16_t(0));
            for (int32_t x = 3; x < columns - 3; ++x)
                if (GrooveLineCount(w, x) > threshold) out[size_t(x)] = kGrooveMark;
            writer.Write(out.data());
            ++written;
            std::rotate(window.begin(), window.begin() + 1, window.end());
            progress.Step(y);
        }
    }
    // The border rows, and after a cancel the rows not scanned, hold no groove.
    for (; written < rows; ++written) writer.Write(zeros.data());
    return writer.Finish();
}

TGrooveOutlineResult TraceGrooveOutline(const TGrooveOutlineRequest& request, TProgress& progress) {
    TGrooveOutlineResult out;
    TReliefSlice slice;
    // Absolute at minus 1 mm: the points at or above the mark.
    out.Slice = SliceReliefFile(request.Grooves, request.Bitmap, true, -1.0f, progress, slice);
    out.SliceCancelled = slice.Cancelled;
    if (out.Slice != TReliefSliceError::None || slice.Cancelled) return out;
    // The thinning keeps the bitmap as it was when it fails: the trace runs on the slice then.
    ThinScanFile(request.Bitmap, request.Swap, slice.ScanWidth, progress);
    const TReliefHeader& h = slice.Header;
    TScanTraceSetup s;
    s.Width = slice.ScanWidth;
    s.Height = slice.ScanHeight;
    s.BitmapPath = std::string(request.Bitmap);
    s.SwapPath = std::string(request.Swap);
    s.OutputPath = std::string(request.Output);
    s.ScaleX = h.PitchX;
    s.ScaleY = h.PitchY;
    // Pixel k + 1 of bitmap row j + 1 on relief column k of relief row j.
    s.OffsetX = h.OriginX - h.PitchX;
    s.OffsetY = h.OriginY - 2 * h.PitchY;
    s.TraceStyle = request.TraceStyle;
    s.TraceOption = request.TraceOption;
    s.FreeMemory = request.FreeMemory;
    s.FreeDisk = request.FreeDisk;
    TNoScanTracePreview preview;
    out.Trace = TracePixelPaths(s, true, progress, preview);
    return out;
}

} // namespace vumo
