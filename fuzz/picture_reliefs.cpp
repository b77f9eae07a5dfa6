// Pictures read straight into reliefs: the 8-bit (and 1- and 4-bit) PCX reader, the 8-bit BMP
// reader and the density walk of JPEG files, each on every input, onto another file and onto the
// working relief.
#include "fuzz/FuzzTarget.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefPictures.h"

namespace vumo::fuzz::picture_reliefs {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    uint16_t dx = 0, dy = 0;
    JpegDensity(bytes, dx, dy);
    float px = 0, py = 0;
    JpegPitch(bytes, px, py);
    PutFile("FUZZ.PCX", bytes);
    ImportPcxToRelief("FUZZ.PCX", "FUZZ.TMR");
    ImportPcxToRelief("FUZZ.PCX", WorkFile(kWorkReliefFile).view());
    PutFile("FUZZ.BMP", bytes);
    ImportBmpToRelief("FUZZ.BMP", "FUZZ.TMR");
    ImportBmpToRelief("FUZZ.BMP", WorkFile(kWorkReliefFile).view());
}

std::vector<TSeed> Seeds() {
    // Pictures outside tools wrote (tests/relief/fixtures/make_pcx.sh,
    // tests/pictures/make_picture_fixtures.sh, tests/pictures/data/make_scan_fixtures.sh).
    std::vector<TSeed> seeds;
    for (const char* name :
         {"tests/relief/fixtures/ramp8.pcx", "tests/relief/fixtures/ramp8_raw.pcx",
          "tests/relief/fixtures/ramp4_packed.pcx", "tests/relief/fixtures/box1.pcx",
          "tests/pictures/grey8.bmp", "tests/pictures/colour8.bmp", "tests/pictures/grey8_rle.bmp",
          "tests/pictures/data/scan33_negative_im.pcx", "tests/pictures/colour300dpi.jpg",
          "tests/pictures/grey.jpg"}) {
        const std::string path(name);
        seeds.push_back({path.substr(path.rfind('/') + 1), SourceFileBytes(path)});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(picture_reliefs)

} // namespace vumo::fuzz::picture_reliefs
