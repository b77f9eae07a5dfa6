// ASCII vector files: the reader, and the import into the drawing as the command runs it.
#include "exchange/AsciiVectors.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::ascii_vectors {

void RunInput(const uint8_t* data, size_t size) {
    ReadAsciiVectorText(std::string_view(reinterpret_cast<const char*>(data), size));
    PutFile("FUZZ.TXT", data, size);
    ImportAsciiVectorFile("FUZZ.TXT", CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    // The fixture (see the fixtures' README), and a drawing as the program's writer puts it.
    std::vector<TSeed> seeds = ExchangeFixtures({"shapes_vectors.txt"});
    std::vector<TVectorRecord> records = {R(1, 0, 0), R(5, 50, 50)};
    for (const TVectorRecord& r : ToolBlock(3, 0.5f, 2, 0.6f, 0.3f, 18000, "V-cutter"))
        records.push_back(r);
    const std::vector<TVectorRecord> path = {
        R(128, 2),   R(11, 1, 1), R(10, 5, 1), R(12, 5, 5, 1), R(13, 2, 0, 3.1f),
        R(14, 1, 1), R(15, 2, 2), R(16, 3, 1), R(17, 1),       R(18, 2)};
    records.insert(records.end(), path.begin(), path.end());
    seeds.push_back({"drawing.txt", AsciiVectorTextOfRecords(records)});
    return seeds;
}

VUMO_FUZZ_TARGET(ascii_vectors)

} // namespace vumo::fuzz::ascii_vectors
