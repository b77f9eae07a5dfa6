// The morphology passes and the file edits of the scan bitmap on any bytes: the first byte picks
// the operation, the next two the width in pixels, the rest is the bitmap file. Every result
// keeps its rows whole and the bits beyond the width clear.
#include "fuzz/FuzzTarget.h"
#include "kernel/scan/ScanBitmapEdit.h"
#include "kernel/scan/ScanMorphology.h"
#include "state/Progress.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vumo::fuzz::scan_morphology {

constexpr char kBitmap[] = "FUZZSCAN0.TMP";
constexpr char kWork[] = "FUZZSCAN1.TMP";

std::string ReadAll() {
    std::ifstream f(kBitmap, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Stops the run when a row of the file has a bit set beyond the width.
void CheckPadding(const std::string& bytes, int32_t width) {
    const int32_t rowBytes = (width + 7) / 8, tail = width % 8;
    if (tail == 0) return;
    const auto padding = static_cast<uint8_t>(0xFFu >> tail);
    for (size_t at = size_t(rowBytes) - 1; at < bytes.size(); at += size_t(rowBytes))
        if ((uint8_t(bytes[at]) & padding) != 0) __builtin_trap();
}

void RunInput(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const uint8_t op = data[0] % 10;
    const int32_t width = 1 + (data[1] | (data[2] << 8)) % 700;
    const int32_t rowBytes = (width + 7) / 8;
    // The bits beyond the width come clear from every writer of the bitmap.
    std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    bytes.resize(bytes.size() / size_t(rowBytes) * size_t(rowBytes));
    const int32_t height = int32_t(bytes.size()) / rowBytes;
    if (width % 8 != 0)
        for (size_t at = size_t(rowBytes) - 1; at < bytes.size(); at += size_t(rowBytes))
            bytes[at] = char(uint8_t(bytes[at]) & (0xFF00u >> (width % 8)));
    std::ofstream(kBitmap, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    TNoProgress none;
    int32_t outWidth = width;
    if (op < 6) {
        const auto pass = static_cast<TScanPass>(op);
        const TScanPassResult r = RunScanPass(pass, kBitmap, kWork, width, none);
        if (r.error != TScanPassError::None) __builtin_trap();
        if (pass == TScanPass::Double) outWidth = 2 * width;
        if (r.rowsRead != height ||
            r.rowsWritten != (pass == TScanPass::Double ? 2 * height : height))
            __builtin_trap();
    } else if (op == 6) {
        InvertScanFile(kBitmap, width);
    } else if (op == 7) {
        const TScanCells c{int32_t(data[1] % 64) - 8, int32_t(data[2] % 64), int32_t(data[1] % 9),
                           int32_t(data[2] % 17)};
        FillScanCells(kBitmap, width, height, c, TScanFill(data[0] % 3));
    } else if (op == 8) {
        const TScanCells c{int32_t(data[2] % 40), int32_t(data[1] % 90), int32_t(data[1] % 7),
                           int32_t(data[2] % 30)};
        int32_t w = 0, h = 0;
        CropScanFile(kBitmap, width, height, c, w, h);
        outWidth = w;
        if (h != height && h % 16 != 0) __builtin_trap();
    } else {
        std::vector<TScanPolyPoint> poly;
        for (size_t i = 3; i + 1 < size && poly.size() < 12; i += 2)
            poly.push_back({int32_t(data[i] % 96) - 8, int32_t(data[i + 1] % 48) - 4});
        EditScanPolygonFile(kBitmap, width, height, poly, TScanFill(data[0] % 3), {});
    }
    const std::string out = ReadAll();
    if (out.size() % size_t((outWidth + 7) / 8) != 0) __builtin_trap();
    CheckPadding(out, outWidth);
}

// Small bitmaps: a block with a stroke, a ring and a diagonal, each for every operation.
std::vector<TSeed> Seeds() {
    const std::string block = std::string("\x00\x00", 2) + "\x3c\x00" + "\x3c\x80" + "\x3c\x80" +
                              std::string("\x00\x80\x00\x00", 4);
    const std::string ring = std::string("\x00\x7e\x42\x42\x42\x7e\x00\x00", 8);
    const std::string diagonal = std::string("\x80\x40\x20\x10\x08\x04\x02\x01", 8);
    std::vector<TSeed> seeds;
    for (uint8_t op = 0; op < 10; ++op) {
        seeds.push_back({"block" + std::to_string(op),
                         std::string(1, char(op)) + "\x0d" + std::string(1, '\0') + block});
        seeds.push_back({"ring" + std::to_string(op),
                         std::string(1, char(op)) + "\x08" + std::string(1, '\0') + ring});
        seeds.push_back({"diagonal" + std::to_string(op),
                         std::string(1, char(op)) + "\x07" + std::string(1, '\0') + diagonal});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(scan_morphology)

} // namespace vumo::fuzz::scan_morphology
