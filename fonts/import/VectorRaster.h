// A 1-bit raster over a window of the world: the lines of vector records are set into it as thin
// pixel lines or as strokes of a pen width, and its rows are read bit by bit.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct TVectorRaster {
    float Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    float PixelX = 1, PixelY = 1; // world units per pixel
    float InvX = 1, InvY = 1;
    int32_t Width = 0; // pixels, a multiple of 8
    int32_t BytesPerRow = 0;
    int32_t Rows = 0;
    std::vector<uint8_t> Bits; // row 0 at Ymin; bit 7 of a byte is its leftmost pixel
    uint8_t Status = 0;        // 0 ok, 1 empty window, 2 too big, 3 out of memory
    uint8_t Mode = 1;          // 1 coarsens a raster that is too big, 3 only reports it
    int32_t CurrentColumn = 0, CurrentRow = 0;
};

constexpr int32_t kVectorRasterMaxBytes = 16777215;

void InitVectorRaster(TVectorRaster& r);
void FreeVectorRaster(TVectorRaster& r);
// Clears the bits of the columns colFrom..colTo in the rows rowFrom..rowTo (limited to the raster).
void ClearRasterRect(TVectorRaster& r, int32_t colFrom, int32_t rowFrom, int32_t rowTo,
                     int32_t colTo);
void RasterMoveTo(TVectorRaster& r, int32_t column, int32_t row);
void RasterLineTo(TVectorRaster& r, int32_t column, int32_t row);
// Sets the lines of the records (ops 10 and 12 draw, 11 moves); with a pen width above 0 every
// pixel whose centre lies within half the pen width of a line is set as well.
void RasterizeRecords(TVectorRaster& r, const TVectorRecord* recs, int32_t n, float penWidth);
bool RasterPixel(const TVectorRaster& r, int32_t column, int32_t row);
// The pixel that holds a world point (not limited to the raster).
int32_t RasterColumnOf(const TVectorRaster& r, double x);
int32_t RasterRowOf(const TVectorRaster& r, double y);

} // namespace vumo
