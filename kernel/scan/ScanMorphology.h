// The morphology passes over a one-bit scan bitmap: erosion, dilation, outline, thinning,
// staircase smoothing and doubling of the resolution. Each pass streams the bitmap row by row
// (rows of ceil(width / 8) bytes, the top row first, bit 7 the leftmost pixel, set = dark) into a
// work file of the same layout, with a constant number of row buffers, and on success puts the
// work file in the bitmap's place. Pixels left and right of the bitmap count as clear; the bits
// of the last byte beyond the width are written clear.
#pragma once

#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The row buffers hold this many bytes: a row of up to 32,768 pixels (16,384 before doubling).
constexpr int32_t kScanRowBufferBytes = 4096;

enum class TScanPassError : uint8_t {
    None = 0,
    OpenBitmap,    // the bitmap cannot be opened
    CreateWork,    // the work file cannot be created
    RowTooLong,    // a row does not fit the row buffers (nothing is changed)
    BadWidth,      // a width below 1
    WriteFailed,   // a write came up short (the bitmap stays as it was)
    ReplaceFailed, // the work file could not take the bitmap's place
    Cancelled,     // the progress asked to stop (the bitmap stays as it was)
};

// What a pass did: the rows it read from the bitmap and the rows it wrote.
struct TScanPassResult {
    TScanPassError error = TScanPassError::None;
    int32_t rowsRead = 0;
    int32_t rowsWritten = 0;
};

// The pass kinds in the order of the passes below.
enum class TScanPass : uint8_t { Erode, Dilate, Outline, Thin, Smooth, Double };

// One pass of the kind over the bitmap file (width in pixels), written to the work file that
// then replaces the bitmap. The progress runs over the bitmap's bytes and is asked after each
// row. Doubling writes a bitmap of twice the width and twice the rows.
TScanPassResult RunScanPass(TScanPass pass, std::string_view bitmap, std::string_view work,
                            int32_t width, TProgress& progress);

// A pixel stays set when all nine pixels of its 3 x 3 neighbourhood are set.
TScanPassResult ErodeScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                              TProgress& progress);
// A pixel becomes set when any of its nine is set.
TScanPassResult DilateScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                               TProgress& progress);
// A set pixel stays set when one of its four direct neighbours is clear.
TScanPassResult OutlineScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                                TProgress& progress);
// One thinning pass (`ThinningRule`): a set pixel is removed when its neighbourhood matches a
// removal template; every decision sees the unchanged input.
TScanPassResult ThinScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                             TProgress& progress);
// Staircase smoothing (`SmoothStepRule`), made in place from the top left, so that a decision
// sees the smoothed row above and the smoothed pixel to its left.
TScanPassResult SmoothScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                               TProgress& progress);
// Every pixel becomes a 2 x 2 block.
TScanPassResult DoubleScanFile(std::string_view bitmap, std::string_view work, int32_t width,
                               TProgress& progress);

// The thinning rule on one pixel's neighbourhood: the rows two above (x - 1 .. x + 1), above
// (x - 2 .. x + 1), the own row (x - 2 .. x + 2) and below (x - 1 .. x + 1), each as bits with
// the leftmost pixel highest. True when the (set) pixel is removed.
bool ThinningRule(uint32_t twoAbove, uint32_t above, uint32_t row, uint32_t below);
// The smoothing rule on one pixel's 3 x 3 neighbourhood (rows as 3-bit values, the leftmost
// pixel highest): the pixel's new value.
bool SmoothStepRule(uint32_t above, uint32_t row, uint32_t below);

} // namespace vumo
