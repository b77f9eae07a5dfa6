// LZ1 character sets: the directory, the records of every code and the font built from them.
#include "fonts/import/CharSetImports.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::lz1 {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    int bad = 0;
    PutFile("FUZZ.HZE", BuildLz1Font(file, bad));
}

std::vector<TSeed> Seeds() {
    // Two characters of the layout: lines, and a smooth curve with its brackets.
    const std::vector<TVectorRecord> a = {R(OpMove, 0, 0), R(OpLine, 3, 10), R(OpLine, 6, 0)};
    const std::vector<TVectorRecord> b = {R(OpMove, 0, 0), R(15, 0, 2), R(14, 2, 4),
                                          R(14, 3, 6),     R(14, 2, 8), R(15, 0, 10)};
    std::string out(4, '\0');
    out[0] = 2;
    auto entry = [&](char code, int32_t first, int32_t count) {
        std::string d(20, '\0');
        d[0] = code;
        std::memcpy(d.data() + 4, &first, 4);
        std::memcpy(d.data() + 12, &count, 4);
        out += d;
    };
    entry('A', 1, 3);
    entry('B', 4, 6);
    return {{"set.lz1", out + RecordBytes(a) + RecordBytes(b)}};
}

VUMO_FUZZ_TARGET(lz1)

} // namespace vumo::fuzz::lz1
