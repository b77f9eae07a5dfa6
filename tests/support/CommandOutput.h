// What an outside tool prints: the tests read back files with the tools that other programs
// use (Pillow, tiffinfo, ImageMagick) and compare what those say.
#pragma once

#include <cstdio>
#include <string>

namespace vumo::test {

// The standard output of a shell command (append " 2>&1" for its errors too); empty when the
// command cannot be started.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace vumo::test
