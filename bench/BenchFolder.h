// A fresh work folder for one benchmark program: made in the temporary folder under a unique
// name, made current, given the empty journal the program writes to, and removed at the end.
#pragma once

#include <filesystem>
#include <fstream>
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

} // namespace vumo::bench
