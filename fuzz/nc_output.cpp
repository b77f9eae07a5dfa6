// NC output of a path file: the first byte chooses the controller dialect, the rest is the path
// file that the writer reads (its tool blocks, moves, lines, arcs and angles).
#include "fuzz/FuzzSeeds.h"
#include "ncout/DINISO.h"
#include "state/NcSettings.h"

namespace vumo::fuzz::nc_output {

namespace {
int32_t DialectOf(uint8_t b) {
    return b == 255 ? kExtraDialect : b % kControllerCount;
}
} // namespace

void RunInput(const uint8_t* data, size_t size) {
    if (size < 1) return;
    PutFile("FUZZ.RO1", data + 1, size - 1);
    ResetNcWriterUi();
    NcUi = NcWriterUi{};
    NcUi.AskYesNo = [](const std::string&) { return true; };
    NcUi.TurretDialog = [](uint8_t&) { return false; };
    WriteNcProgram("FUZZ.RO1", "FUZZ.NC", "FUZZ", true, DialectOf(data[0]), true);
}

std::vector<TSeed> Seeds() {
    const std::string paths = RecordBytes(PathRecords());
    std::vector<TSeed> seeds;
    // A few dialects of different kinds; the fuzzer reaches the others through the first byte.
    for (uint8_t code : {0, 1, 4, 12, 25, 32, 44, 46, 55, 78, 87, 102, 255})
        seeds.push_back(
            {"dialect" + std::to_string(code) + ".ro1", std::string(1, char(code)) + paths});
    return seeds;
}

VUMO_FUZZ_TARGET(nc_output)

} // namespace vumo::fuzz::nc_output
