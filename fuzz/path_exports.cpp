// The DATRON macro and LANG LDP exports of a path file: the first byte chooses the start and
// end moves and the tool numbers of the macro, the rest is the path file both writers read.
#include "exchange/ADATRON.h"
#include "exchange/LANGLDP.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::path_exports {

void RunInput(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const uint8_t mode = data[0];
    PutFile("FUZZ.RO1", data + 1, size - 1);
    std::optional<TVectorRecord> start, end;
    if ((mode & 1) != 0) start = R(OpMove, 1, 2, 15);
    if ((mode & 2) != 0) end = R(OpMove, (mode & 4) != 0 ? -9999.999f : 100, 50, 15);
    WriteDatron("FUZZ.RO1", "FUZZ.MCR", start, (mode & 8) != 0, end);
    WriteLdpFile("FUZZ.RO1", "FUZZ.LDP");
}

std::vector<TSeed> Seeds() {
    const std::string paths = RecordBytes(PathRecords());
    std::vector<TSeed> seeds;
    for (uint8_t mode : {0, 3, 15})
        seeds.push_back(
            {"modes" + std::to_string(mode) + ".ro1", std::string(1, char(mode)) + paths});
    return seeds;
}

VUMO_FUZZ_TARGET(path_exports)

} // namespace vumo::fuzz::path_exports
