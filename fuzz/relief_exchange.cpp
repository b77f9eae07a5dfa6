// LANG reliefs (".RLF", with their row preview) and BFF height files imported into the working
// relief, relief files of both kinds (packed ".HRP" and unpacked ".HRL") loaded into it, and the
// input taken as a relief file exported as RLF and as an ISO point program.
#include "fuzz/FuzzTarget.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/WorkRelief.h"
#include "state/WorkFiles.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"

namespace vumo::fuzz::relief_exchange {

void RunInput(const uint8_t* data, size_t size) {
    TNoProgress none;
    PutFile(kWorkReliefFile, "");
    PutFile("FUZZ.RLF", data, size);
    // The import's row preview as the screen would get it.
    TRowPreview preview;
    std::vector<uint8_t> line;
    TImportRowWatch watch;
    watch.Begin = [&](const TReliefHeader& h) { preview = BeginRowPreview(h, 1200, 1023); };
    watch.Row = [&](int32_t row, const int16_t* heights, int32_t columns) {
        RowPreviewLine(preview, row, heights, columns, line);
    };
    ImportRlfIntoWorkRelief("FUZZ.RLF", none, &watch);
    PutFile("FUZZ.BFF", data, size);
    ImportBffIntoWorkRelief("FUZZ.BFF", "From FUZZ.BFF", none);
    PutFile("FUZZ.HRL", data, size);
    LoadReliefIntoWork("FUZZ.HRL", none);
    PutFile("FUZZ.HRP", data, size);
    LoadReliefIntoWork("FUZZ.HRP", none);
    bool differ = false;
    ExportRlfRelief("FUZZ.HRL", "FUZZ2.RLF", none, differ);
    WriteReliefIsoFile("FUZZ.HRL", "FUZZ.ISO", {"Vumo", "1", "now"}, none);
}

std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds =
        FixtureSeeds("tests/relief/fixtures/", {"ramp.rlf", "wide.rlf", "dish.bff", "short.bff"});
    // A relief file as the program writes it, and the same relief packed.
    TReliefGrid grid;
    BuildReliefHeader(grid.Header, 4, 9, -5, 60, 0.5f, 0.5f, 0.01f, 2, 3, 0, "seed");
    for (int r = 0; r < 4; ++r) {
        grid.Rows.emplace_back(9);
        for (int c = 0; c < 9; ++c)
            grid.Rows.back()[size_t(c)] = int16_t(r == 1 ? 7 : c == 4 ? -32767 : c * c - 5 + r);
    }
    WriteReliefGrid(grid, "SEED.HRL", false);
    TNoProgress none;
    PackHrpFile("SEED.HRL", "SEED.HRP", none);
    seeds.push_back({"seed.hrl", GetFile("SEED.HRL")});
    seeds.push_back({"seed.hrp", GetFile("SEED.HRP")});
    return seeds;
}

VUMO_FUZZ_TARGET(relief_exchange)

} // namespace vumo::fuzz::relief_exchange
