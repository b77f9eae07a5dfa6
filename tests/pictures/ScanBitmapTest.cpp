// The scan bitmap's layout: pixel size, row tails and pixel access.
#include "kernel/scan/ScanBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Checks the pixel size derived from a resolution, and the setting, reading and masking of single
// bits in a row. The rows are plain byte vectors local to each test, so there is no shared state
// and no order to keep. The masking test reads its result back through ScanPixel.
TEST(ScanBitmap, PixelSizeIsTheQuotientOnTheGridOf16384ths) {
    for (int32_t dpi : {50, 72, 100, 150, 200, 300, 400, 600, 1200, 2400, 9600}) {
        const double p = ScanPixelSizeFor(dpi);
        const double steps = p * 16384.0;
        EXPECT_EQ(steps, std::round(steps)) << dpi;
        EXPECT_LE(std::fabs(p - 25.4 / dpi), 0.5 / 16384.0 + 1e-9) << dpi;
    }
    // 25.4 / 300 * 16384 = 1387.09 steps.
    EXPECT_FLOAT_EQ(ScanPixelSizeFor(300), 1387.0f / 16384.0f);
}

TEST(ScanBitmap, NoResolutionGivesTheDefaultPixelSize) {
    for (int32_t dpi : {0, -5}) {
        EXPECT_TRUE(std::isfinite(ScanPixelSizeFor(dpi)));
        EXPECT_FLOAT_EQ(ScanPixelSizeFor(dpi), ScanPixelSizeFor(300));
    }
}

TEST(ScanBitmap, RowTailIsClearedBeyondTheWidth) {
    for (int32_t bytes : {1, 2, 14}) {
        // Both ends count: width 0 must clear the whole row, and the full width must leave it
        // untouched.
        for (int32_t w = 0; w <= 8 * bytes; ++w) {
            std::vector<uint8_t> row(bytes, 0xFF);
            MaskScanRowTail(row.data(), bytes, w);
            for (int32_t x = 0; x < 8 * bytes; ++x)
                EXPECT_EQ(ScanPixel(row.data(), x), x < w) << bytes << " " << w << " " << x;
        }
    }
}

TEST(ScanBitmap, PixelsSetAndClearOneBitLeftmostFirst) {
    std::vector<uint8_t> row(3, 0);
    SetScanPixel(row.data(), 0, true);
    SetScanPixel(row.data(), 9, true);
    SetScanPixel(row.data(), 23, true);
    // Column 9 is the second bit from the top of byte 1, hence 0x40; column 23 is the lowest bit
    // of byte 2.
    EXPECT_EQ(row, (std::vector<uint8_t>{0x80, 0x40, 0x01}));
    SetScanPixel(row.data(), 9, false);
    EXPECT_EQ(row[1], 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
