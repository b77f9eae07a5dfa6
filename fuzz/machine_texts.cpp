// What machines and their controls hand the drivers: a vhf control's initialisation file, sent
// in blocks of 1000 bytes without its comments and blanks, and the reply lines of a Kuhlmann
// control, whose numbers the driver reads.
#include "fuzz/FuzzTarget.h"
#include "machine/MKuhlman.h"
#include "machine/Maschvhf.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vumo::fuzz::machine_texts {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // In blocks as the driver reads the file: the comment state goes on from block to block.
    bool inComment = false;
    std::string sent;
    for (size_t at = 0; at < bytes.size(); at += 1000)
        sent += StripVhfInit(bytes.substr(at, 1000), inComment);
    bool once = false;
    if (sent != StripVhfInit(bytes, once) || sent.size() > size ||
        sent.find_first_of(" {}\r\n") != std::string::npos)
        std::abort();
    // Each line as a reply: its numbers one after the other, to the line's end.
    std::istringstream lines{std::string(bytes)};
    for (std::string line; std::getline(lines, line);) {
        size_t at = 0;
        for (int i = 0; i < 8 && at < line.size(); ++i) {
            const size_t before = at;
            KuhlmannNumber(line, at);
            if (at < before || at > line.size()) std::abort();
        }
    }
}

std::vector<TSeed> Seeds() {
    // The initialisation file awk wrote for the tests, and replies as the machine gives them.
    std::ifstream in(SourceFile("tests/machine/fixtures/vhf_init.dev"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return {
        {"vhf_init.dev", ss.str()},
        {"replies.txt", "OS 1 B\r\nOX +12.5 7\r\nE\r\nOT X+1.5 Y-2.25 Z3\r\nOT 1e5 -.5 +-3\r\n"}};
}

VUMO_FUZZ_TARGET(machine_texts)

} // namespace vumo::fuzz::machine_texts
