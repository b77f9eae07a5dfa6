// Baublys AH3 and DIG files: the input read as both record kinds, and both imports into the
// layers.
#include "exchange/Baublys.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

#include <cstring>

namespace vumo::fuzz::baublys {

void RunInput(const uint8_t* data, size_t size) {
    std::vector<TAh3Record> ah3(size / sizeof(TAh3Record));
    if (!ah3.empty()) std::memcpy(ah3.data(), data, ah3.size() * sizeof(TAh3Record));
    bool dropped = false;
    DigRecordsOf(RecordsOfAh3(ah3.data(), ah3.size(), 3), dropped);
    std::vector<TDigRecord> dig(size / sizeof(TDigRecord));
    if (!dig.empty()) std::memcpy(dig.data(), data, dig.size() * sizeof(TDigRecord));
    Ah3RecordsOf(RecordsOfDig(dig.data(), dig.size()), true);
    PutFile("FUZZ.AH3", data, size);
    ReadAh3File("FUZZ.AH3", CurrentLayerFileName().view());
    PutFile("FUZZ.DIG", data, size);
    ReadDigFile("FUZZ.DIG", CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    return ExchangeFixtures({"square.ah3", "square.dig"});
}

VUMO_FUZZ_TARGET(baublys)

} // namespace vumo::fuzz::baublys
