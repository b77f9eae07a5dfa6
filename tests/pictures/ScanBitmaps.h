// Small one-bit bitmaps for the scan tests, drawn as text: one string a row, "#" a set pixel,
// anything else a clear one; and the same bitmaps as the bytes of a scan bitmap file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vumo::test {

using TArt = std::vector<std::string>;

inline int32_t ScanRowBytes(int32_t width) {
    return (width + 7) / 8;
}

// The rows as file bytes: each row ceil(width / 8) bytes, bit 7 the leftmost pixel.
inline std::string ArtToBytes(const TArt& art, int32_t width) {
    const int32_t bytes = ScanRowBytes(width);
    std::string out;
    for (const std::string& row : art) {
        std::string r(static_cast<size_t>(bytes), '\0');
        for (int32_t x = 0; x < width && x < static_cast<int32_t>(row.size()); ++x)
            if (row[static_cast<size_t>(x)] == '#')
                r[static_cast<size_t>(x / 8)] = static_cast<char>(
                    static_cast<uint8_t>(r[static_cast<size_t>(x / 8)]) | (0x80u >> (x % 8)));
        out += r;
    }
    return out;
}

// The file bytes as rows of width pixels; bits beyond the width are not shown.
inline TArt BytesToArt(const std::string& bytes, int32_t width) {
    const int32_t n = ScanRowBytes(width);
    TArt art;
    for (size_t at = 0; at + static_cast<size_t>(n) <= bytes.size(); at += static_cast<size_t>(n)) {
        std::string row;
        for (int32_t x = 0; x < width; ++x)
            row += (static_cast<uint8_t>(bytes[at + static_cast<size_t>(x / 8)]) >> (7 - x % 8)) & 1
                       ? '#'
                       : '.';
        art.push_back(row);
    }
    return art;
}

// True when every bit beyond the width of every row is clear.
inline bool PaddingClear(const std::string& bytes, int32_t width) {
    const int32_t n = ScanRowBytes(width);
    const int32_t tail = width % 8;
    if (tail == 0) return true;
    const uint8_t padding = static_cast<uint8_t>(0xFFu >> tail);
    for (size_t at = static_cast<size_t>(n) - 1; at < bytes.size(); at += static_cast<size_t>(n))
        if ((static_cast<uint8_t>(bytes[at]) & padding) != 0) return false;
    return true;
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A bitmap of w x h pixels with pseudo-random pixels (about one in density set), the same for a
// seed.
inline TArt RandomArt(int32_t w, int32_t h, uint32_t seed, int density = 2) {
    TArt art;
    uint32_t s = seed * 2654435761u + 1;
    for (int32_t y = 0; y < h; ++y) {
        std::string row;
        for (int32_t x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            row += (s >> 16) % static_cast<uint32_t>(density) == 0 ? '#' : '.';
        }
        art.push_back(row);
    }
    return art;
}

// The pixel of the art, clear outside it.
inline bool ArtPixel(const TArt& art, int32_t x, int32_t y) {
    if (y < 0 || y >= static_cast<int32_t>(art.size())) return false;
    const std::string& row = art[static_cast<size_t>(y)];
    return x >= 0 && x < static_cast<int32_t>(row.size()) && row[static_cast<size_t>(x)] == '#';
}

} // namespace vumo::test
