// Editing of the one-bit scan bitmap in its file, one byte or one row at a time, so that
// bitmaps larger than memory can be edited: single pixels, filling or clearing a window,
// cutting the bitmap down to a window, inverting it, and changing the pixels inside a polygon.
// Rows are ceil(width / 8) bytes, the top row first, bit 7 the leftmost pixel, set = dark; the
// bits beyond the width stay clear.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

enum class TScanEditError : uint8_t {
    None = 0,
    OpenBitmap,  // the bitmap cannot be opened
    WriteFailed, // a write came up short
    BadWidth,    // a width below 1
};

// A block of pixels: columns c1 .. c2 and rows r1 .. r2 counted from the top, all included.
struct TScanCells {
    int32_t c1 = 0, c2 = -1, r1 = 0, r2 = -1;
    bool Empty() const { return c2 < c1 || r2 < r1; }
};

// The pixels a world window (x1 < x2, y1 < y2, mm) covers whole: columns trunc(x1 / p) to
// trunc(x2 / p) - 1, rows from the top height - trunc(y2 / p) to height - trunc(y1 / p) - 1.
TScanCells ScanWindowCells(float x1, float y1, float x2, float y2, float pixelSize, int32_t height);

// The column and the row from the top of the pixel under a world point; false when the point
// lies outside the bitmap.
bool ScanPixelAt(float x, float y, float pixelSize, int32_t width, int32_t height, int32_t& column,
                 int32_t& row);

// Fill modes of the window and the polygon edits.
enum class TScanFill : uint8_t { Clear = 0, Set = 1, Invert = 2 };

// The bitmap file held open for reading and writing while single pixels are edited.
class TScanPixelFile {
  public:
    TScanPixelFile() = default;
    ~TScanPixelFile();
    TScanPixelFile(const TScanPixelFile&) = delete;
    TScanPixelFile& operator=(const TScanPixelFile&) = delete;

    bool Open(std::string_view bitmap, int32_t width, int32_t height);
    void Close();
    bool IsOpen() const;
    // The pixel's value (false outside the bitmap or when it cannot be read).
    bool Pixel(int32_t column, int32_t row);
    // Sets (value true) or clears the pixel; true when it changed (and the byte was written).
    bool SetPixel(int32_t column, int32_t row, bool value);

  private:
    struct Impl;
    Impl* impl_ = nullptr;
};

// Sets (Set), clears (Clear) or inverts (Invert) the pixels of the cells, row by row in place.
// Cells beyond the bitmap are left out.
TScanEditError FillScanCells(std::string_view bitmap, int32_t width, int32_t height,
                             const TScanCells& cells, TScanFill mode);

// Cuts the bitmap to the cells: whole bytes from c1's byte to c2's byte of rows r1 .. r2 are
// copied to the start of the file in place; the new width is 8 times those bytes, the new
// height the rows kept, padded with clear rows to a multiple of 16; the file ends behind them.
// Nothing changes for empty cells (the sizes come back as they were).
TScanEditError CropScanFile(std::string_view bitmap, int32_t width, int32_t height,
                            const TScanCells& cells, int32_t& newWidth, int32_t& newHeight);

// Inverts every pixel of the bitmap (the bits beyond the width stay clear).
TScanEditError InvertScanFile(std::string_view bitmap, int32_t width);

// A polygon corner in bitmap pixels: x the column edge, y the row edge from the top.
struct TScanPolyPoint {
    int32_t x = 0, y = 0;
};
// The most corners a polygon takes.
constexpr int32_t kScanPolygonMaxPoints = 1000;

// The mouse world position as a polygon corner: x = round(X / p) held to 0 .. width,
// y = height - round(Y / p) held to 0 .. height.
TScanPolyPoint MouseToScanPixel(float x, float y, float pixelSize, int32_t width, int32_t height);

// A span of changed pixels of one row, first .. last included.
struct TScanSpan {
    int32_t row, first, last;
};
// Gets each changed span with the row as it now is.
using TScanSpanSink = std::function<void(const TScanSpan&, const uint8_t* row)>;

// Changes the pixels of one row (row y of width pixels) inside the closed polygon: the edges
// that cross the line y + 0.2 are paired in increasing x, and the pixels from the first to the
// second crossing of a pair, both included, are cleared, set or inverted. Each changed span is
// handed to the sink (may be empty).
void FillScanPolygonRow(uint8_t* row, int32_t width, int32_t y,
                        const std::vector<TScanPolyPoint>& polygon, TScanFill mode,
                        const TScanSpanSink& sink);

// The polygon edit over the file: fewer than three corners change nothing; an open polygon is
// closed; the rows from the smallest to the largest corner row, held to the bitmap's rows, are
// read, changed and written back.
TScanEditError EditScanPolygonFile(std::string_view bitmap, int32_t width, int32_t height,
                                   std::vector<TScanPolyPoint> polygon, TScanFill mode,
                                   const TScanSpanSink& sink);

} // namespace vumo
