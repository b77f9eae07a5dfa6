// The bitonal fixtures of the scan readers (tests/pictures/data/make_scan_fixtures.sh) and the
// plain PBM pictures they were made of.
#pragma once

#include "kernel/scan/ScanBitmap.h"
#include "tests/support/Paths.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::test {

inline std::vector<uint8_t> ScanFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(SourceDir()) / "tests/pictures/data" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A plain PBM (P1) as a scan bitmap: rows of whole bytes, dark pixels set, the rest clear.
inline TScanPicture PbmFixture(const std::string& name) {
    const std::vector<uint8_t> bytes = ScanFixture(name);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    int32_t w = 0, h = 0;
    in >> magic >> w >> h;
    TScanPicture p;
    if (magic != "P1") return p;
    p.Resize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            char c = 0;
            in >> c;
            SetScanPixel(p.Row(y), x, c == '1');
        }
    return p;
}

// The pixels where two bitmaps differ (every pixel of the larger when the sizes differ).
inline int64_t DifferentPixels(const TScanPicture& a, const TScanPicture& b) {
    if (a.Width != b.Width || a.Height != b.Height)
        return int64_t{std::max(a.Width, b.Width)} * std::max(a.Height, b.Height) + 1;
    int64_t n = 0;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x) n += ScanPixel(a.Row(y), x) != ScanPixel(b.Row(y), x);
    return n;
}

} // namespace vumo::test
