// The rasteriser of vectors: polylines of vector records drawn into a one-bit raster held in
// memory, with a thin pen (one pixel or a 2 x 2 block) or a round thick pen. The raster is a plain
// record that the caller owns: it fills in the window, the pixel size and the mode, and reads the
// geometry and the blocks after InitRasterCanvas.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// A raster has fewer blocks than this, of at most kCanvasBlockBytes each, and at most
// kCanvasMaxBytes in all.
constexpr int32_t kCanvasMaxBlocks = 500;
constexpr int32_t kCanvasBlockBytes = 49152;
constexpr int64_t kCanvasMaxBytes = 16777215;

enum class TCanvasStatus : int16_t {
    Ready = 0,
    EmptyWindow = 1,
    TooLarge = 2,    // mode 3 only
    OutOfMemory = 3, // not every block could be allocated
};

struct TRasterCanvas {
    float Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0; // world window in mm
    float PixelX = 1, PixelY = 1;                 // pixel size in mm
    float ScaleX = 1, ScaleY = 1;                 // pixels per mm
    int32_t Width = 0;                            // pixels, a multiple of 8
    int32_t BytesPerRow = 0;
    int32_t Height = 0; // rows, row 0 at the top
    int32_t RowsPerBlock = 0;
    int32_t BlockSize = 0;
    int32_t BlockCount = 0;
    int32_t AllocatedBlocks = 0;
    int32_t TotalBytes = 0;
    // Byte n of the raster is byte n mod BlockSize of block n div BlockSize; bit 7 is the
    // leftmost pixel of a byte, a set bit a drawn pixel.
    std::vector<std::vector<uint8_t>> Blocks;
    TCanvasStatus Status = TCanvasStatus::Ready;
    uint8_t Mode = 1; // 1: make the raster fit; 3: report TooLarge when it does not
    // Bytes the raster may take (-1: the free physical memory).
    int64_t MemoryAvailable = -1;
    // Pen state.
    float LastX = 0, LastY = 0;
    int32_t PenX = 0, PenY = 0;
    bool PenUp = true;
    bool ThickPixel = false;
    float PenRadius = 0;
    int32_t RadiusFrom = 0, RadiusTo = 0;
    int32_t DiscX = 0, DiscY = 0;
};

void InitRasterCanvas(TRasterCanvas& c);
void FreeRasterCanvas(TRasterCanvas& c);
// Clears columns x1 .. x2 - 1 of rows y1 .. y2 (the part inside the raster).
void ClearCanvasRect(TRasterCanvas& c, int32_t x1, int32_t y1, int32_t y2, int32_t x2);
void SetCanvasPen(TRasterCanvas& c, int32_t x, int32_t y);
// A thin line from the pen to the pixel: the start is not plotted, the end is.
void CanvasLineToPixel(TRasterCanvas& c, int32_t x, int32_t y);
void CanvasMoveTo(TRasterCanvas& c, float x, float y);
void CanvasLineTo(TRasterCanvas& c, float x, float y); // clipped to the window
void ThickCanvasMoveTo(TRasterCanvas& c, float x, float y, float radius);
void ThickCanvasLineTo(TRasterCanvas& c, float x, float y, float radius);
// Fills a closed polygon of pixel points (the last equal to the first) row by row.
void FillCanvasPolygon(TRasterCanvas& c, const std::vector<std::pair<int32_t, int32_t>>& pts);
void DrawCanvasDisc(TRasterCanvas& c, int32_t radius);
// Draws every polyline of a file of 13-byte vector records (ops 10 and 12 line to, 11 move,
// others skipped); a radius above 0 draws with the thick pen. False when the file cannot be read.
bool DrawVectorFileOnCanvas(TRasterCanvas& c, std::string_view file, TProgress& progress,
                            float radius);
// The same for records in memory.
void DrawVectorRecordsOnCanvas(TRasterCanvas& c, const TVectorRecord* recs, int32_t n,
                               float radius);

// The pixel of a world point (not limited to the raster), and whether a pixel is set.
int32_t CanvasColumn(const TRasterCanvas& c, double x);
int32_t CanvasRow(const TRasterCanvas& c, double y);
bool CanvasPixel(const TRasterCanvas& c, int32_t x, int32_t y);
// The raster as one bitmap of Height rows of BytesPerRow bytes (the scan bitmap layout).
std::vector<uint8_t> CanvasBitmap(const TRasterCanvas& c);

} // namespace vumo
