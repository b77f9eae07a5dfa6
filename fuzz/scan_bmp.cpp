// 1-bit BMP pictures read into a scan bitmap.
#include "fuzz/FuzzTarget.h"
#include "kernel/scan/ScanPictureReaders.h"

namespace vumo::fuzz::scan_bmp {

// Reads the input as a BMP straight from memory, without a work file, and drops whatever the
// reader returns, so a rejected picture is an ordinary outcome.
void RunInput(const uint8_t* data, size_t size) {
    TScanReadOptions options;
    // 1 << 22 is 4,194,304 bytes, or 4 MiB.
    options.Limits.MaxBitmapBytes = int64_t{1} << 22;
    TScanPicture picture;
    ReadBmpScan({data, size}, picture, options);
}

std::vector<TSeed> Seeds() {
    return FixtureSeeds("tests/pictures/data/", {"scan100.bmp", "scan33.bmp", "scan33_im.bmp",
                                                 "scan33_white0.bmp", "scan33_topdown.bmp"});
}

VUMO_FUZZ_TARGET(scan_bmp)

} // namespace vumo::fuzz::scan_bmp
