// LANG reliefs (".RLF") and BFF height files imported into the working relief, and the input
// taken as a relief file exported as RLF and as an ISO point program.
#include "fuzz/FuzzTarget.h"
#include "relief/core/HRLF_EA.h"
#include "state/WorkFiles.h"

#include <fstream>
#include <sstream>

namespace vumo::fuzz::relief_exchange {

void RunInput(const uint8_t* data, size_t size) {
    TNoProgress none;
    PutFile(kWorkReliefFile, "");
    PutFile("FUZZ.RLF", data, size);
    ImportRlfIntoWorkRelief("FUZZ.RLF", none);
    PutFile("FUZZ.BFF", data, size);
    ImportBffIntoWorkRelief("FUZZ.BFF", "From FUZZ.BFF", none);
    PutFile("FUZZ.HRL", data, size);
    bool differ = false;
    ExportRlfRelief("FUZZ.HRL", "FUZZ2.RLF", none, differ);
    WriteReliefIsoFile("FUZZ.HRL", "FUZZ.ISO", {"Vumo", "1", "now"}, none);
}

std::vector<TSeed> Seeds() {
    const char* fixtures[] = {"ramp.rlf", "wide.rlf", "dish.bff", "short.bff"};
    std::vector<TSeed> seeds;
    for (const char* name : fixtures) {
        std::ifstream in(SourceFile(std::string("tests/relief/fixtures/") + name),
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        seeds.push_back({name, bytes.str()});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(relief_exchange)

} // namespace vumo::fuzz::relief_exchange
