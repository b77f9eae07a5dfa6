// Packed relief files (".HRP") unpacked, and the relief they give packed and unpacked again: the
// second relief must hold the same rows as the first.
#include "fuzz/FuzzTarget.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"

#include <cstdlib>
#include <cstring>

namespace vumo::fuzz::packed_reliefs {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.HRP", data, size);
    TNoProgress none;
    UnpackHrpFile("FUZZ.HRP", "FUZZ.TMR", none);
    const std::string first = GetFile("FUZZ.TMR");
    if (first.size() <= 128) return;
    if (PackHrpFile("FUZZ.TMR", "FUZZ2.HRP", none) != THrpError::None) return;
    UnpackHrpFile("FUZZ2.HRP", "FUZZ2.TMR", none);
    const std::string second = GetFile("FUZZ2.TMR");
    // The header may differ (the range of a header of unknown range is found again); the rows may
    // not.
    if (second.size() != first.size() ||
        std::memcmp(first.data() + 128, second.data() + 128, first.size() - 128) != 0)
        std::abort();
}

std::vector<TSeed> Seeds() {
    TReliefGrid grid;
    BuildReliefHeader(grid.Header, 5, 70, -300, 900, 0.5f, 0.5f, 0.01f, 3, 4, 0, "seed");
    grid.Header.Name = "SEED";
    for (int r = 0; r < 5; ++r) {
        grid.Rows.emplace_back(70);
        for (int c = 0; c < 70; ++c)
            grid.Rows.back()[size_t(c)] = int16_t(r == 2   ? -32767
                                                  : c < 20 ? 7
                                                  : c < 40 ? c * 3
                                                           : (c * 977) % 1200 - 300);
    }
    grid.Rows[3] = grid.Rows[1];
    WriteReliefGrid(grid, "SEED.TMR", false);
    TNoProgress none;
    PackHrpFile("SEED.TMR", "SEED.HRP", none);
    return {{"mixed.hrp", GetFile("SEED.HRP")}};
}

VUMO_FUZZ_TARGET(packed_reliefs)

} // namespace vumo::fuzz::packed_reliefs
