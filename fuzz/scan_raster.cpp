// The smoothed tracer on any bitmap and the rasteriser on any vector file: the first byte gives
// the bitmap's bytes per row (1 to 16), the rest is its rows; the same bytes are drawn as vector
// records with the thin and the round pen.
#include "fuzz/FuzzSeeds.h"
#include "kernel/scan/ScanTraceSmoothed.h"
#include "kernel/scan/VectorRaster.h"

namespace vumo::fuzz::scan_raster {

void RunInput(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int32_t rowBytes = 1 + data[0] % 16;
    const int32_t rows = static_cast<int32_t>((size - 1) / static_cast<size_t>(rowBytes));
    if (rows < 1) return;
    PutFile("FUZZSCAN.TMP", data + 1, static_cast<size_t>(rows * rowBytes));
    TScanTraceSetup setup;
    setup.Width = rowBytes * 8, setup.Height = rows;
    setup.BitmapPath = "FUZZSCAN.TMP", setup.SwapPath = "FUZZSWAP.TMP";
    setup.OutputPath = "FUZZVEK.TMP";
    setup.FreeMemory = 10001 + 2 * 65535; // one block in memory when there are more
    TSmoothTraceSettings s;
    s.OutlineOffset = 0.5f, s.Level = static_cast<int16_t>(data[0]), s.PassFraction = 0.75f;
    s.CornerThreshold = 0.52f, s.RecordCapacity = 4000;
    TNoProgress progress;
    TNoScanTracePreview preview;
    TraceScanSmoothed(setup, s, progress, preview);

    PutFile("FUZZREC.TMP", data + 1, size - 1);
    TRasterCanvas c;
    c.Xmin = -5, c.Ymin = -5, c.Xmax = 20, c.Ymax = 20, c.PixelX = c.PixelY = 0.1f;
    InitRasterCanvas(c);
    DrawVectorFileOnCanvas(c, "FUZZREC.TMP", progress, 0);
    DrawVectorFileOnCanvas(c, "FUZZREC.TMP", progress, 0.3f);
    FreeRasterCanvas(c);
}

std::vector<TSeed> Seeds() {
    // A ring of 12 x 12 pixels in rows of two bytes.
    std::string ring(1, '\x01');
    for (int y = 0; y < 14; ++y) {
        uint16_t row = 0;
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 13;
            const int r2 = dx * dx + dy * dy;
            if (r2 <= 121 && r2 >= 25) row |= static_cast<uint16_t>(0x8000 >> x);
        }
        ring += static_cast<char>(row >> 8);
        ring += static_cast<char>(row & 0xFF);
    }
    const std::vector<TVectorRecord> square = {R(OpMove, 1, 1), R(OpLine, 1, 9), R(OpLine, 9, 9),
                                               R(OpLine, 9, 1), R(OpLine, 1, 1)};
    return {{"ring.bin", ring}, {"square.bin", std::string(1, '\0') + RecordBytes(square)}};
}

VUMO_FUZZ_TARGET(scan_raster)

} // namespace vumo::fuzz::scan_raster
