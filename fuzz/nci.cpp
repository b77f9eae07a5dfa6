// Mastercam NCI programs: the reader in both forms, and the import into the drawing.
#include "exchange/Mastercam.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::nci {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (uint8_t form : {Nci3D, Nci2D}) ReadNciText(text, form, TNciUi{});
    PutFile("FUZZ.NCI", data, size);
    RunNciImport("FUZZ.NCI", CurrentLayerFileName().view(), Nci3D);
}

std::vector<TSeed> Seeds() {
    // The fixture (see the fixtures' README), and a path file as the program's writer puts it:
    // tools, plunges, arcs.
    std::vector<TSeed> seeds = ExchangeFixtures({"shapes.nci"});
    std::vector<TVectorRecord> records = ToolBlock(2, 1.0f, 2, 0.6f, 0.3f, 12000, "End mill");
    const std::vector<TVectorRecord> path = {R(11, 10, 0),    R(19, 0, 0, 1),     R(10, 0, 10),
                                             R(12, 0, 10, 2), R(157, 9000, 0, 4), R(11, 5, 5),
                                             R(10, 6, 6)};
    records.insert(records.end(), path.begin(), path.end());
    seeds.push_back({"path.nci", NciTextOfRecords(records, {0, 0, 50})});
    return seeds;
}

VUMO_FUZZ_TARGET(nci)

} // namespace vumo::fuzz::nci
