// A fresh work folder for one benchmark program: made in the temporary folder under a unique
// name, made current, given the empty journal the program writes to, and removed at the end.
#pragma once

#include "platform/host/Host.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vumo::bench {

struct BenchFolder {
    std::filesystem::path path;
    explicit BenchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        std::ofstream(path / "MENUREC.TXT").flush();
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
};

// The program folder of the build: the benchmark programs lie in bench/, beside vumo/.
inline std::filesystem::path BuildProgramFolder() {
    return std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "vumo";
}

inline std::string ReadWholeFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace vumo::bench
