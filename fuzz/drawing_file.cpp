// Drawing files (".SLD" of every version): opened as the drawing in work and merged into it.
#include "fuzz/DrawingSeeds.h"

#include <cstddef>
#include <cstring>

namespace vumo::fuzz::drawing_file {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.SLD", data, size);
    LoadDrawing("FUZZ.SLD", 0);
    LoadDrawing("FUZZ.SLD", 1);
}

std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds = {{"plain.sld", SavedDrawing(false)},
                                {"lines.sld", SavedDrawing(true)}};
    // The same content under the older versions' numbers, whose layouts differ.
    for (uint8_t version : {4, 6, 8}) {
        std::string old = seeds[1].Bytes;
        old[174] = static_cast<char>(version);
        // Versions 5 to 7 end at section E.
        if (version == 6) {
            int32_t e = 0;
            std::memcpy(&e, old.data() + offsetof(TTextHeader, SectionE), 4);
            old.resize(static_cast<size_t>(e));
        }
        seeds.push_back({"version" + std::to_string(version) + ".sld", old});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(drawing_file)

} // namespace vumo::fuzz::drawing_file
