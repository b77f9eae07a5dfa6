// Generic CADD macros: the reader at two arc resolutions, and the import into the drawing.
#include "exchange/H_MCR.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::generic_cadd {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadMcrText(text, 2);
    ReadMcrText(text, 80);
    PutFile("FUZZ.MCR", data, size);
    ImportMcr("FUZZ.MCR", CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    // The fixture (see the fixtures' README), and lines as the program's writer puts them.
    std::vector<TSeed> seeds = ExchangeFixtures({"shapes.mcr"});
    seeds.push_back(
        {"lines.mcr", McrTextOfRecords({R(11, 0, 0), R(10, 10, 0), R(128, 3), R(12, 10, 5.5f, 1),
                                        R(11, 2, 2), R(10, 3, 3)})});
    seeds.push_back({"arcs.mcr", "A3, 0, 0;\n5, 0;\n10, 0;\nA3,1,1;\n2,3;\n3,5;\nC2,0,0;\n1,1;\n"
                                 "PO,1e3,-2;\nYC,9;\nLC,3;\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(generic_cadd)

} // namespace vumo::fuzz::generic_cadd
