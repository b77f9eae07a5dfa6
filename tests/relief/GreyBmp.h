// Grey pictures for the tests that turn pictures into reliefs and engraving.
#pragma once

#include "relief/core/PictureRelief.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vumo::test {

// An 8-bit grey BMP (palette index i is grey i) of 2000 pixels per metre (0.5 mm a pixel);
// grey(column, row) with row 0 at the bottom.
inline std::string GreyBmp(int width, int height, const std::function<int(int, int)>& grey) {
    const int stride = (width + 3) / 4 * 4;
    TBmpHeader h{};
    h.Magic[0] = 'B', h.Magic[1] = 'M';
    h.PixelOffset = 1078;
    h.FileSize = 1078 + uint32_t(stride * height);
    h.InfoSize = 40;
    h.Width = width, h.Height = height;
    h.Planes = 1, h.BitCount = 8;
    h.ImageSize = uint32_t(stride * height);
    h.PixelsPerMetreX = h.PixelsPerMetreY = 2000;
    h.ColoursUsed = 256;
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < 256; ++i) b += {char(i), char(i), char(i), '\0'};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < stride; ++c) b += char(c < width ? grey(c, r) : 0);
    return b;
}

} // namespace vumo::test
