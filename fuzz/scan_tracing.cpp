// The raster tracers on any scan bitmap: the first byte gives the row length in bytes (1 .. 16),
// the rest are rows. Each tracer runs once with the whole bitmap in memory and once on the same
// picture at the left edge of a bitmap so wide that a block holds 7 rows and the marks swap through
// the swap file with two blocks in memory; both must write the same records.
#include "fuzz/FuzzTarget.h"
#include "kernel/scan/ScanTrace.h"
#include "state/Progress.h"

#include <cstdlib>
#include <string>

namespace vumo::fuzz::scan_tracing {

namespace {

// 65536 pixels a row: 524280 div 65536 = 7 rows a block.
constexpr int32_t kWideBytes = 8192;
constexpr int32_t kMaxRows = 24;

TScanTraceSetup Setup(int32_t width, int32_t height, const char* bitmap, const char* out) {
    TScanTraceSetup s;
    s.Width = width;
    s.Height = height;
    s.BitmapPath = bitmap;
    s.SwapPath = "fz_swap.bin";
    s.OutputPath = out;
    s.ScaleX = s.ScaleY = 0.5f;
    s.OffsetX = 0.25f;
    s.OffsetY = -0.25f;
    return s;
}

} // namespace

void RunInput(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int32_t rowBytes = 1 + data[0] % 16;
    const int32_t rows = std::min<int32_t>(static_cast<int32_t>((size - 1) / rowBytes), kMaxRows);
    if (rows < 1) return;
    const uint8_t* bits = data + 1;
    PutFile("fz_scan.bin", bits, static_cast<size_t>(rowBytes) * rows);
    std::string wide(static_cast<size_t>(kWideBytes) * rows, '\0');
    for (int32_t r = 0; r < rows; ++r)
        wide.replace(static_cast<size_t>(r) * kWideBytes, static_cast<size_t>(rowBytes),
                     reinterpret_cast<const char*>(bits) + static_cast<size_t>(r) * rowBytes,
                     static_cast<size_t>(rowBytes));
    // The narrow bitmap's last column counts as clear, as its border; in the wide one it is not
    // a border.
    for (int32_t r = 0; r < rows; ++r)
        wide[static_cast<size_t>(r) * kWideBytes + static_cast<size_t>(rowBytes) - 1] &= '\xfe';
    PutFile("fz_wide.bin", wide);

    const uint8_t style = data[0] >> 4 & 7;
    TNoProgress progress;
    TNoScanTracePreview preview;
    for (int tracer = 0; tracer < 4; ++tracer) {
        TScanTraceSetup narrow = Setup(rowBytes * 8, rows, "fz_scan.bin", "fz_narrow.vec");
        TScanTraceSetup swapped = Setup(kWideBytes * 8, rows, "fz_wide.bin", "fz_wide.vec");
        narrow.TraceStyle = swapped.TraceStyle = style;
        narrow.TraceOption = swapped.TraceOption = static_cast<uint8_t>(tracer + style) % 6;
        swapped.FreeMemory = 4 * 7 * static_cast<int64_t>(kWideBytes) + 10001;
        auto run = [&](const TScanTraceSetup& s) {
            switch (tracer) {
            case 0:
                return TraceEdgeRuns(s, progress, preview);
            case 1:
                return TraceEdgePolygon(s, progress, preview);
            default:
                return TracePixelPaths(s, tracer == 3, progress, preview);
            }
        };
        const TScanTraceError a = run(narrow);
        const TScanTraceError b = run(swapped);
        if (a != b || GetFile("fz_narrow.vec") != GetFile("fz_wide.vec")) std::abort();
    }
}

std::vector<TSeed> Seeds() {
    using namespace std::string_literals;
    // A ring, a letter with two holes and a stroke with a spur, two bytes a row.
    const std::string ring = "\x01\0\0\x3f\xc0\x3f\xc0\x30\xc0\x30\xc0\x3f\xc0\x3f\xc0\0\0"s;
    const std::string letter = "\x11\0\0\x3f\x00\x3f\xc0\x31\xc0\x3f\xc0\x3f\x00\x3f\xc0"
                               "\x31\xc0\x3f\xc0\x3f\x00\0\0"s;
    const std::string spur = "\x21\0\0\x07\x80\x08\x00\x38\x00\x38\x00\x7f\xfc\0\0"s;
    return {{"ring", ring}, {"letter", letter}, {"spur", spur}};
}

VUMO_FUZZ_TARGET(scan_tracing)

} // namespace vumo::fuzz::scan_tracing
