// 1-bit PCX pictures read into a scan bitmap, which is written as PCX again and must read back
// the same.
#include "fuzz/FuzzTarget.h"
#include "kernel/scan/ScanPictureReaders.h"

#include <cstdlib>

namespace vumo::fuzz::scan_pcx {

void RunInput(const uint8_t* data, size_t size) {
    TScanReadOptions options;
    options.Limits.MaxBitmapBytes = int64_t{1} << 22;
    TScanPicture picture;
    if (ReadPcxScan({data, size}, picture, options) != kScanReadDone) return;
    std::vector<uint8_t> file = PcxScanHeader(picture.Width, picture.Height);
    for (int32_t r = 0; r < picture.Height; ++r)
        AppendPcxScanRow(picture.Row(r), picture.RowBytes(), file);
    TScanPicture again;
    if (ReadPcxScan(file, again, options) != kScanReadDone || again.Bits != picture.Bits)
        std::abort();
}

std::vector<TSeed> Seeds() {
    return FixtureSeeds("tests/pictures/data/",
                        {"scan100.pcx", "scan33.pcx", "scan33_negative_im.pcx"});
}

VUMO_FUZZ_TARGET(scan_pcx)

} // namespace vumo::fuzz::scan_pcx
