// 1-bit TIFF pictures (uncompressed, PackBits, modified Huffman; either byte order) read into a
// scan bitmap.
#include "fuzz/FuzzTarget.h"
#include "kernel/scan/ScanPictureReaders.h"

namespace vumo::fuzz::scan_tiff {

void RunInput(const uint8_t* data, size_t size) {
    TScanReadOptions options;
    options.Limits.MaxBitmapBytes = int64_t{1} << 22;
    TScanPicture picture;
    ReadTiffScan({data, size}, picture, options);
}

std::vector<TSeed> Seeds() {
    return FixtureSeeds("tests/pictures/data/",
                        {"scan100_mh.tif", "scan33_mh.tif", "runs_mm_mh.tif", "wide_mh.tif",
                         "scan100_strips_mh.tif", "scan100_packbits.tif", "scan100_mm_packbits.tif",
                         "scan100_strips_packbits.tif", "scan33_raw.tif", "scan33_mm_raw.tif",
                         "two_images.tif", "scan33_mh_miniswhite.tif", "scan33_lzw.tif"});
}

VUMO_FUZZ_TARGET(scan_tiff)

} // namespace vumo::fuzz::scan_tiff
