/*
 * Holds the arithmetic behind one-bit scan rows: the pixel size for a resolution, the clearing of
 * a row's padding, and the sizing of a picture to whole bytes.
 */
#include "kernel/scan/ScanBitmap.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vumo {

float ScanPixelSizeFor(int32_t resolution) {
    if (resolution < 1) resolution = 300;
    return static_cast<float>(RoundHalfEven(25.4 / resolution * 16384.0) / 16384.0);
}

void MaskScanRowTail(uint8_t* row, int32_t rowBytes, int32_t w) {
    if (w < 0) w = 0;
    const int32_t full = w / 8;
    if (full >= rowBytes) return;
    const int32_t bits = w % 8;
    int32_t first = full;
    if (bits) {
        // For w = 13, full is 1 and bits is 5, so byte 1 keeps its top five bits (0xF8).
        row[full] &= static_cast<uint8_t>(0xFF << (8 - bits));
        ++first;
    }
    std::fill(row + first, row + rowBytes, uint8_t{0});
}

void TScanPicture::Resize(int32_t width, int32_t height) {
    Width = (std::max(width, 0) + 7) / 8 * 8;
    Height = std::max(height, 0);
    Bits.assign(static_cast<size_t>(RowBytes()) * static_cast<size_t>(Height), 0);
}

} // namespace vumo
