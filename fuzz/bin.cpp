// BIN character sets: both variants built into fonts from the input.
#include "fonts/import/CharSetImports.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::bin {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string bad;
    PutFile("FUZZ.HZE", BuildBinFont(file, false, bad));
    PutFile("FUZZ_S.HZE", BuildBinFont(file, true, bad));
}

std::vector<TSeed> Seeds() {
    // A header and three programs: a space, a letter of moves and lines, and one with an arc.
    std::string header(kBinHeaderSize, '\0'), body = "pad";
    auto put = [&](int code, const std::string& program) {
        const auto at = static_cast<int32_t>(body.size());
        std::memcpy(header.data() + 1024 + 4 * code, &at, 4);
        body += program;
    };
    put(32, std::string("E\x00\x30\x00\x00", 5));
    put(65, std::string("M\x00\x10\x00\x00"
                        "D\x00\x30\x01\x40"
                        "D\x00\x50\x00\x00"
                        "E\x00\x60\x00\x00",
                        20));
    put(1, std::string("M\x00\x10\x00\x00"
                       "W\x40\x10\x00\x01\x20\x00\x00\x30\x00"
                       "E\x00\x20\x00\x00",
                       20));
    return {{"set.bin", header + body}};
}

VUMO_FUZZ_TARGET(bin)

} // namespace vumo::fuzz::bin
