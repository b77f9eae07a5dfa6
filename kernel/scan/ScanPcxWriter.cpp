#include "kernel/scan/ScanPictureReaders.h"

namespace vumo {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

std::vector<uint8_t> PcxScanHeader(int32_t w, int32_t h) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 10; // manufacturer
    b[1] = 5;  // version
    b[2] = 1;  // run-length coded
    b[3] = 1;  // bits per pixel
    Put16(b, 4, 1);
    Put16(b, 6, 1);
    Put16(b, 8, w);
    Put16(b, 10, h);
    // Colour map: entry 1 white (and the first two bytes of entry 2).
    for (size_t i = 19; i <= 23; ++i) b[i] = 255;
    b[65] = 1; // planes
    Put16(b, 66, w / 8);
    return b;
}

void AppendPcxScanRow(const uint8_t* row, int32_t bytes, std::vector<uint8_t>& out) {
    // In PCX a set bit is light: every byte goes out inverted.
    for (int32_t i = 0; i < bytes;) {
        const uint8_t v = row[i];
        int32_t run = 1;
        while (i + run < bytes && row[i + run] == v && run < 63) ++run;
        const uint8_t inverted = static_cast<uint8_t>(~v);
        if (run > 1 || inverted >= 192) {
            out.push_back(static_cast<uint8_t>(192 + run));
            out.push_back(inverted);
        } else {
            out.push_back(inverted);
        }
        i += run;
    }
}

} // namespace vumo
