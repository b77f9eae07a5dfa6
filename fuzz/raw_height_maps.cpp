// RAW height files of the picture converter read into reliefs, with and without the note that
// the picture behind them held several images, and the relief written back as a RAW file.
#include "fuzz/FuzzTarget.h"
#include "relief/core/TiffRelief.h"

namespace vumo::fuzz::raw_height_maps {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.RAW", data, size);
    TNoProgress progress;
    for (const bool severalImages : {false, true}) {
        ImportRawRelief("FUZZ.RAW", "FUZZ.TMR", "FUZZ", severalImages, progress);
        WriteRawRelief("FUZZ.TMR", "FUZZOUT.RAW");
    }
}

std::vector<TSeed> Seeds() {
    // The layout written by tests/relief/fixtures/make_height_maps.py.
    return FixtureSeeds("tests/relief/fixtures/", {"ramp16.raw"});
}

VUMO_FUZZ_TARGET(raw_height_maps)

} // namespace vumo::fuzz::raw_height_maps
