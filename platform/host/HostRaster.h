// The software rasterizer: the platform's drawing rules on a 32-bit surface (0x00RRGGBB).
// Lines leave out their end point, rectangles take right and bottom as exclusive bounds, every
// pixel of a shape is touched once (so exclusive-or drawing undoes itself), and every primitive
// is clipped once against the clip rectangle and the surface, whatever its coordinates.
#pragma once

#include "platform/host/Host.h"

#include <cstdint>
#include <vector>

namespace vumo::host {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};

struct Point {
    int32_t x = 0, y = 0;
};

// Where and how to draw: the surface, the device position of logical (0, 0), the clip rectangle
// in device coordinates and the two-operand raster operation (1..16; 13 copy, 7 exclusive-or).
struct RasterTarget {
    Framebuffer* fb = nullptr;
    int originX = 0, originY = 0;
    Rect clip;
    int rop = 13;
};

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null };
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1; // 0 and 1 are the one-pixel pen
    uint32_t colour = 0;
};

enum class BrushStyle : uint8_t { Solid, Hollow, Hatched };
enum HatchKind : uint8_t {
    HatchHorizontal = 0,
    HatchVertical = 1,
    HatchFDiagonal = 2,
    HatchBDiagonal = 3,
    HatchCross = 4,
    HatchDiagCross = 5
};
struct Brush {
    BrushStyle style = BrushStyle::Solid;
    uint8_t hatch = HatchBDiagonal;
    uint32_t colour = 0;
};

// The gaps of hatched brushes: left alone (transparent) or painted in the background colour.
struct Background {
    bool opaque = false;
    uint32_t colour = 0xFFFFFF;
};

// The result of a raster operation on destination d with pen p (codes 1..16).
uint32_t ApplyRop2(int rop, uint32_t d, uint32_t p);
// The effective clip rectangle (clip narrowed to the surface); empty when nothing can be drawn.
Rect EffectiveClip(const RasterTarget& t);

// Lines: from (x1, y1) to (x2, y2) in logical coordinates, end point left out (one-pixel pen),
// or as a wide stroke with round ends.
void DrawLine(const RasterTarget& t, const Pen& pen, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2);
// A connected line through the points: every joint drawn once, the last point left out; the dash
// pattern runs on across the joints.
void DrawPolyline(const RasterTarget& t, const Pen& pen, const Point* pts, int n);
// Several polylines, each as DrawPolyline draws it: polyline k holds the points from ends[k - 1]
// (0 for the first) to ends[k] - 1.
void DrawPolylines(const RasterTarget& t, const Pen& pen, const Point* pts, const int* ends,
                   int count);
// Filled rectangle with outline; (left, top) inclusive, (right, bottom) exclusive.
void DrawRectangle(const RasterTarget& t, const Pen& pen, const Brush& brush, const Background& bk,
                   int32_t left, int32_t top, int32_t right, int32_t bottom);
// A plain fill of the rectangle with the colour (raster operation of the target).
void FillRect(const RasterTarget& t, uint32_t colour, int32_t left, int32_t top, int32_t right,
              int32_t bottom);
// The ellipse inscribed in the bounding box (right and bottom exclusive).
void DrawEllipse(const RasterTarget& t, const Pen& pen, const Brush& brush, const Background& bk,
                 int32_t left, int32_t top, int32_t right, int32_t bottom);
// A closed polygon, alternate (even-odd) fill, outlined with the pen.
void DrawPolygon(const RasterTarget& t, const Pen& pen, const Brush& brush, const Background& bk,
                 const Point* pts, int n);

// Single pixels (copy, whatever the raster operation, as the platform does).
void SetPixel(const RasterTarget& t, int32_t x, int32_t y, uint32_t colour);
// The pixel's colour; returns false (and leaves colour alone) outside the surface or clip.
bool GetPixel(const RasterTarget& t, int32_t x, int32_t y, uint32_t& colour);

// Device-independent rasters, rows bottom-up, each padded to four bytes: 8-bit through a colour
// table of 256 entries (0x00RRGGBB), and 32-bit (0x00RRGGBB). Copied to (x, y), clipped.
void DrawRaster8(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                 const uint8_t* bits, const uint32_t* colours);
void DrawRaster32(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                  const uint32_t* bits);

// Block transfer of width x height pixels of src from (sx, sy) to logical (x, y) of the target,
// with a three-operand raster code that uses source and destination only (copy 0xCC0020,
// inverted copy 0x330008, and, or, exclusive-or, erase ...). Other codes copy.
void Blit(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
          const Framebuffer& src, int sx, int sy, uint32_t rop3);
constexpr uint32_t RopSrcCopy = 0x00CC0020, RopNotSrcCopy = 0x00330008, RopSrcInvert = 0x00660046,
                   RopSrcAnd = 0x008800C6, RopSrcPaint = 0x00EE0086, RopSrcErase = 0x00440328,
                   RopNotSrcErase = 0x001100A6, RopMergePaint = 0x00BB0226,
                   RopDstInvert = 0x00550009, RopBlackness = 0x00000042, RopWhiteness = 0x00FF0062;
// Blends src over the target with one constant opacity (0..255) for every pixel.
void AlphaBlend(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                const Framebuffer& src, int sx, int sy, uint8_t alpha);
// The same with a source of one colour everywhere (0x00RRGGBB).
void AlphaBlendColour(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                      uint32_t colour, uint8_t alpha);

// Spans of a shape collected row by row before they are drawn, so that a pixel that several
// parts of the shape cover is drawn once.
class SpanSet {
  public:
    // Rows top .. bottom - 1, x limited to [left, right).
    void Reset(const Rect& bounds);
    void Add(int y, int x0, int x1); // [x0, x1)
    void Normalise();                // sort and merge each row
    // Row y's spans; empty outside the bounds.
    const std::vector<std::pair<int, int>>& Row(int y) const {
        static const std::vector<std::pair<int, int>> kNone;
        if (y < bounds_.top || y >= bounds_.bottom) return kNone;
        return rows_[static_cast<size_t>(y - bounds_.top)];
    }
    const Rect& Bounds() const { return bounds_; }
    bool Empty() const;

  private:
    Rect bounds_;
    std::vector<std::vector<std::pair<int, int>>> rows_;
};

} // namespace vumo::host
