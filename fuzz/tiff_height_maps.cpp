// TIFF height maps: the program's own reader of the first image into a relief, the cut after the
// first image that the converter's copy gets, and the relief written back as a TIFF.
#include "fuzz/FuzzTarget.h"
#include "relief/core/TiffRelief.h"

namespace vumo::fuzz::tiff_height_maps {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.TIF", data, size);
    int16_t status = 0;
    ImportTiffRelief("FUZZ.TIF", "FUZZ.TMR", "FUZZ", status);
    ExportTiffRelief("FUZZ.TMR", "FUZZOUT.TIF");
    bool severalImages = false;
    TruncateTiffToFirstImage("FUZZ.TIF", severalImages);
}

std::vector<TSeed> Seeds() {
    // Written by Pillow and tiffcp (tests/relief/fixtures/make_height_maps.py) and ImageMagick.
    return FixtureSeeds("tests/relief/fixtures/",
                        {"grey16_ii.tif", "grey16_mm.tif", "grey16_packbits.tif",
                         "grey8_254dpi.tif", "rgb.tif", "two_images.tif"});
}

VUMO_FUZZ_TARGET(tiff_height_maps)

} // namespace vumo::fuzz::tiff_height_maps
