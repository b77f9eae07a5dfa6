// ASCII point files: the ".DOC" and ".FIA" readers.
#include "exchange/Mastercam.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::point_files {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadDocPoints(text, 0.005f);
    ReadFiaPoints(text, 0.005f);
}

std::vector<TSeed> Seeds() {
    // GDAL's XYZ points and the hand-written word points (see the fixtures' README).
    return ExchangeFixtures({"relief_gdal.doc", "shapes.fia"});
}

VUMO_FUZZ_TARGET(point_files)

} // namespace vumo::fuzz::point_files
