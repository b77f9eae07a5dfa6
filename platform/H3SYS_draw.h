// The device context and the drawing primitives. Every pixel of the interface is drawn through
// these calls: one global device context with one current pen, brush and font and the program's
// logical palette, integer primitives in screen pixels relative to the view port, text in four
// fonts, pixels and rasters. Drawing goes straight to the window's framebuffer (or to whatever
// surface GlobalDC holds: a memory bitmap, a page).
#pragma once

#include "platform/host/Host.h"
#include "platform/host/HostRaster.h"
#include "state/ShortString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vumo {

using TColourCode = int16_t;
// A memory bitmap: a handle into the drawing module's bitmap table; 0 is none.
using TBitmap = uint32_t;

// A target for drawing: a surface, the view port's origin and the clip rectangle (device
// coordinates, right and bottom exclusive).
struct TDeviceContext {
    host::Framebuffer* target = nullptr;
    int originX = 0, originY = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

struct TPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Platform pen styles.
enum TPenStyle : uint8_t {
    PsSolid = 0,
    PsDash = 1,
    PsDot = 2,
    PsDashDot = 3,
    PsDashDotDot = 4,
    PsNull = 5
};
struct TPenRecord {
    uint8_t style = PsSolid;
    int16_t width = 0;   // 0 and 1: one pixel
    uint32_t colour = 0; // platform colour, red in the lowest byte
};
enum TBrushStyle : uint8_t { BsSolid = 0, BsHollow = 1, BsHatched = 2 };
struct TBrushRecord {
    uint8_t style = BsSolid;
    uint32_t colour = 0;
    uint8_t hatch = 0; // platform hatch kind (3 rising diagonals, 5 diagonal crosses)
};

// A logical font: face, cell height x average width, weight and escapement.
struct TLogFont {
    ShortString<31> FaceName;
    int16_t Height = 16, Width = 8, Weight = 500, Escapement = 0;
    bool FixedPitch = false;
};

// The 8-bit and 32-bit raster records: width and height, then the pixel rows from the bottom
// row up, each padded to a multiple of four bytes.
#pragma pack(push, 1)
struct TRasterHeader {
    uint16_t Width = 0, Height = 0;
};
#pragma pack(pop)
static_assert(sizeof(TRasterHeader) == 4, "raster header is two 16-bit values");

struct TPoint32 {
    int32_t x = 0, y = 0;
};

struct TGraphicsState {
    // 0 no graphics, 2 graphics open, 1 graphics closed again.
    uint8_t GraphicsState = 0;
    uint8_t ColourDepth = 0;
    TColourCode CurrentColour = 0;
    uint16_t PaletteSize = 245;
    std::vector<TPaletteEntry> LogPalette; // PaletteSize + 1 entries once allocated
    TPenRecord Pen;
    TBrushRecord Brush;
    // Platform colours: red in the lowest byte (the framebuffer keeps red in the third byte).
    uint32_t textRgb = 0, backgroundRgb = 0xD0D0D0;
    bool backgroundOpaque = false;
    int rop = 13; // raster operation: 13 copy-pen, 7 exclusive-or
    // Replaces colour code 12 in exclusive-or mode; the screen scheme sets it.
    TColourCode XorColor = 261;
    TLogFont DefaultFont{"Courier New", 16, 8, 500, 0, true};
    TLogFont SmallFont{"Tahoma", 14, 6, 500, 0, false};
    TLogFont NarrowFont{"Tahoma", 14, 5, 500, 0, false};
    TLogFont ThirdFont{"Tahoma", 14, 6, 500, 0, false};
    uint8_t TextAlignH = 0;             // 0 left, 1 centre, 2 right
    uint8_t TextAlignV = 2;             // 0 bottom, 1 baseline, 2 top
    int32_t CurrentX = 0, CurrentY = 0; // the current point
    int16_t CurrentViewPort[4] = {0, 0, 0, 0};
    // The CAD view's rectangle on the screen (left, top, right, bottom); the view transform sets
    // it. SetGraphViewPort and the crosshair cursor read it.
    int16_t GraphView[4] = {0, 0, 0, 0};
    // Colour slots of the 8-bit raster header (0x00RRGGBB); slot k + 10 shows palette entry k.
    std::array<uint32_t, 256> GreyDibColours{};
    bool GreyDibReady = false;
    // Memory bitmaps by handle (handle h is entry h - 1).
    std::vector<std::unique_ptr<host::Framebuffer>> Bitmaps;
    // The pixels of the last bitmap deleted, kept for the next of its size: each popup saves the
    // whole screen and gives it back, and a fresh buffer costs an allocation and a fill each time.
    TLargeArray<uint32_t> SparePixels;
};
extern TGraphicsState Gfx;
extern TDeviceContext GlobalDC;

// ---- Contexts and bitmaps ------------------------------------------------------------------
TDeviceContext WindowDC();
// A context on a surface that the caller keeps (an off-screen page, a preview box).
TDeviceContext SurfaceDC(host::Framebuffer* surface);
TBitmap CreateMemoryBitmap(int width, int height);
// A buffer of count pixels for a new bitmap: the spare one where it has that size (its content
// is then undefined), else a black one.
TLargeArray<uint32_t> TakePixelBuffer(size_t count);
// A bitmap whose first pixels (rows from the top) are given; the rest are black.
TBitmap CreateMemoryBitmapFrom(int width, int height, TLargeArray<uint32_t> pixels);
host::Framebuffer* BitmapSurface(TBitmap bitmap); // nullptr for none or a deleted handle
TDeviceContext BitmapDC(TBitmap bitmap);
void DeleteBitmap(TBitmap bitmap);
// Block copy between surfaces: width x height pixels from (sx, sy) of src to (x, y) of the
// current context, with a three-operand raster code (host::RopSrcCopy, host::RopNotSrcCopy ...).
void BlitToGlobal(int32_t x, int32_t y, int width, int height, const host::Framebuffer& src, int sx,
                  int sy, uint32_t rop3);
// The raster target of the current context (surface, origin, clip, raster operation).
host::RasterTarget GlobalTarget();
// Tells the host that the window's picture changed (it presents at least every 16 ms).
void ScreenTouched();

// ---- Opening and closing -------------------------------------------------------------------
void OpenGraphics();
void CloseGraphics();
void AllocLogPalette();
void FreeLogPalette();
inline TColourCode& CurrentColour() {
    return Gfx.CurrentColour;
}

// ---- Colours, pens and brushes -------------------------------------------------------------
uint32_t ColourCodeToRgb(TColourCode code);
void SetColour(TColourCode code);
void SetPenColour(TColourCode code);
void SetPenRgb(uint32_t rgb);
void SetPenAndTextRgb(uint32_t rgb);
TColourCode GetColour();
void SetBackgroundColour(TColourCode code);
void SetBackgroundRgb(uint32_t rgb);
void SetBackgroundOpaque(bool opaque);
void SetDrawMode(int mode);
void ResetDrawMode();
void SetDrawModeColour(int mode, TColourCode code);
void SetFillStyle(int16_t style, TColourCode code);
void SetSolidFillRgb(uint32_t rgb);
void SetLineStyle(int16_t style, uint16_t pattern, int16_t width);
void SetSolidPenRgb(int16_t width, uint32_t rgb);
uint32_t SwapRedBlue(uint32_t colour);
uint32_t AddToRgb(uint32_t colour, int16_t amount);

// ---- Lines and shapes ----------------------------------------------------------------------
void MoveToScreen(int16_t x, int16_t y);
void LineToScreen(int16_t x, int16_t y);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillRectangleRgb(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb);
void DrawEllipse(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawEllipseOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawPolygon(int n, const TPoint32* points);
void DrawPolyline(int n, const TPoint32* points);
// Several polylines with one pen, each as DrawPolyline draws it: polyline k holds the points from
// ends[k - 1] (0 for the first) to ends[k] - 1.
void DrawPolylines(const TPoint32* points, const int* ends, int count);
void IntersectClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---- Text (DOS code page unless noted; drawn at (x, y - 3)) ------------------------------------
void DrawCharAt(int16_t x, int16_t y, char character);
void DrawTextAt(int16_t x, int16_t y, const Str255& text);
void DrawTextRaw(int16_t x, int16_t y, const Str255& text);
void DrawTextOpaque(int16_t x, int16_t y, const Str255& text);
void DrawTextSmall(int16_t x, int16_t y, const Str255& text);
void DrawTextNarrow(int16_t x, int16_t y, const Str255& text);
void DrawTextAlt(int16_t x, int16_t y, const Str255& text);
void DrawTextSized(int16_t x, int16_t y, const Str255& text, int16_t width, int16_t height);
// Text already in the Windows code page in a font of the caller's.
void DrawTextInFont(const TLogFont& font, int16_t x, int16_t y, const Str255& text);
int16_t TextWidth(const Str255& text);
int16_t TextWidthSmall(const Str255& text);
int16_t TextWidthNarrow(const Str255& text);
int16_t TextWidthSized(const Str255& text, int16_t width, int16_t height);
void SetTextJustify(int16_t horizontal, int16_t vertical);
void SetTextAngle(int16_t tenths);

// ---- View port -----------------------------------------------------------------------------
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ResetViewPort();
void SetGraphViewPort();
// The current context's origin and clip with the view port they were set from. Whoever draws
// through a view port of its own keeps the state it found and gives it back: a box or popup
// that later gives back the view port it found must not find a stale one.
struct TViewPortState {
    int originX = 0, originY = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    int16_t viewPort[4] = {0, 0, 0, 0};
    bool operator==(const TViewPortState&) const = default;
};
TViewPortState SaveViewPortState();
void RestoreViewPortState(const TViewPortState& state);

// ---- Pixels, rasters and the palette -------------------------------------------------------
void SetPixelIndex(int16_t x, int16_t y, uint8_t index);
uint8_t GetPixelIndex(int16_t x, int16_t y);
void SetPixelRgb32(int16_t x, int16_t y, uint32_t colour);
void SetPixelGrey(int16_t x, int16_t y, uint8_t level);
// raster: a TRasterHeader followed by the pixel rows.
void DrawRaster8(int16_t x, int16_t y, const void* raster);
void DrawRaster32(int16_t x, int16_t y, const void* raster);
void InitDibHeader();
void FreeDibHeader();
// triples: three bytes red, green, blue per palette index, from index 0.
void SetPaletteColours(const uint8_t* triples, int first, int count);
void GetPaletteColour(int index, int16_t& red, int16_t& green, int16_t& blue);
int GetProgramPaletteEntries(int first, int count, TPaletteEntry* entries);
int GetPaletteEntriesOf(const std::vector<TPaletteEntry>& palette, int first, int count,
                        TPaletteEntry* entries);

} // namespace vumo
