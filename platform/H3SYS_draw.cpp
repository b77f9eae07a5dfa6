/*
 * Draws lines, shapes, text, pixels and rasters onto whatever surface GlobalDC points to, and owns
 * the memory bitmaps. Gfx holds the pen, brush, fonts, colours, draw mode and palette, while
 * GlobalDC holds the target, origin and clip. A drawing call gathers these into host objects,
 * hands them to the host rasteriser and reports the change through ScreenTouched. OpenGraphics
 * must come first to attach the window; without a target the drawing calls do nothing. Colours are
 * kept with red in the lowest byte and are swapped by ToFb on their way to the framebuffer.
 */
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/TextPlaces.h"
#include "platform/host/HostText.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vumo {

TGraphicsState Gfx;
VUMO_STATE(Gfx, Program);
TDeviceContext GlobalDC;
VUMO_STATE(GlobalDC, Program);

namespace {

// Red goes in the lowest byte: Rgb(0, 102, 204) is 0x00CC6600, which ToFb turns into 0x000066CC
// for the framebuffer.
constexpr uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
           (static_cast<uint32_t>(b) << 16);
}

// The platform's system colours (codes 256 + n), in their usual defaults.
// clang-format off
constexpr uint32_t kSystemColours[31] = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219), Rgb(240, 240, 240),
    Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(180, 180, 180), Rgb(244, 247, 252), Rgb(171, 171, 171), Rgb(0, 120, 215),   Rgb(255, 255, 255),
    Rgb(240, 240, 240), Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),       Rgb(255, 255, 225),
    Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234), Rgb(215, 228, 242), Rgb(51, 153, 255),
    Rgb(240, 240, 240)};
// clang-format on

// Platform colour (red lowest) to the framebuffer's layout (red in the third byte).
inline uint32_t ToFb(uint32_t c) {
    return SwapRedBlue(c);
}

// Installed() is asked first because Current() is only used once a host exists. The test compares
// addresses, so a memory bitmap does not count as the window.
bool OnWindow(const TDeviceContext& dc) {
    return host::Installed() && dc.target == &host::Current().Fb();
}

// Builds the host pen from Gfx at each call, so a change to Gfx.Pen shows in the next line drawn.
// Unknown styles become solid, and a width of 0 or less becomes 1.
host::Pen CurrentPen() {
    host::Pen p;
    switch (Gfx.Pen.style) {
    case PsDash:
        p.style = host::PenStyle::Dash;
        break;
    case PsDot:
        p.style = host::PenStyle::Dot;
        break;
    case PsDashDot:
        p.style = host::PenStyle::DashDot;
        break;
    case PsDashDotDot:
        p.style = host::PenStyle::DashDotDot;
        break;
    case PsNull:
        p.style = host::PenStyle::Null;
        break;
    default:
        p.style = host::PenStyle::Solid;
        break;
    }
    p.width = std::max<int>(1, Gfx.Pen.width);
    p.colour = ToFb(Gfx.Pen.colour);
    return p;
}

host::Brush CurrentBrush() {
    host::Brush b;
    b.style = Gfx.Brush.style == BsHollow    ? host::BrushStyle::Hollow
              : Gfx.Brush.style == BsHatched ? host::BrushStyle::Hatched
                                             : host::BrushStyle::Solid;
    b.hatch = Gfx.Brush.hatch;
    b.colour = ToFb(Gfx.Brush.colour);
    return b;
}

host::Background CurrentBackground() {
    return host::Background{Gfx.backgroundOpaque, ToFb(Gfx.backgroundRgb)};
}

host::FontRequest RequestOf(const TLogFont& f) {
    host::FontRequest s;
    s.face = f.FaceName.str();
    s.height = f.Height;
    s.width = f.Width;
    s.weight = f.Weight;
    s.escapement = f.Escapement;
    return s;
}

// Draws text with a font at (x, y - 3): converted to the Windows code page unless raw.
void TextOut(const TLogFont& font, int16_t x, int16_t y, const Str255& text, bool convert,
             const host::Background& bk) {
    if (!GlobalDC.target || text.Empty()) return;
    // Works on a copy because the conversion changes the string in place. DrawnTextWatch is called
    // after it and so sees the text as it will be drawn.
    Str255 copy = text;
    if (convert) DosToAnsiString(copy);
    if (DrawnTextWatch) DrawnTextWatch(copy);
    // These numbers are the ones SetTextJustify stores: 1 and 2 for centre and right, vertical 0
    // and 1 for bottom and baseline. Anything else means left or top.
    host::TextAlignH h = Gfx.TextAlignH == 1   ? host::TextAlignH::Centre
                         : Gfx.TextAlignH == 2 ? host::TextAlignH::Right
                                               : host::TextAlignH::Left;
    host::TextAlignV v = Gfx.TextAlignV == 0   ? host::TextAlignV::Bottom
                         : Gfx.TextAlignV == 1 ? host::TextAlignV::Baseline
                                               : host::TextAlignV::Top;
    host::DrawText(GlobalTarget(), RequestOf(font), x, static_cast<int32_t>(y) - 3, copy.view(),
                   ToFb(Gfx.textRgb), h, v, bk);
    ScreenTouched();
}

int16_t Measure(const TLogFont& font, const Str255& text) {
    if (text.Empty()) return 0;
    Str255 copy = text;
    DosToAnsiString(copy);
    TLogFont level = font;
    level.Escapement = 0; // the platform measures along the baseline
    // The clamp keeps a very long text from wrapping to a negative width in 16 bits.
    return static_cast<int16_t>(
        std::clamp(host::MeasureText(RequestOf(level), copy.view()), 0, 32767));
}

// The host's points of a path, valid until the next call. The buffer is kept: the view draws
// paths by the hundred thousand.
const host::Point* ToHostPoints(int n, const TPoint32* points) {
    thread_local std::vector<host::Point> pts;
    // The buffer only grows and is one per thread, so a shorter path leaves old points behind its
    // own n. Callers must pass n along and must not keep the pointer past another call.
    if (pts.size() < static_cast<size_t>(n)) pts.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[i] = host::Point{points[i].x, points[i].y};
    return pts.data();
}

} // namespace

// ---- Contexts and bitmaps ------------------------------------------------------------------

TDeviceContext WindowDC() {
    // Without a host the context has no target, and the drawing functions then return without
    // drawing.
    if (!host::Installed()) return TDeviceContext{};
    return SurfaceDC(&host::Current().Fb());
}

// Sets the right and bottom clip edges to the surface's size; they lie one past the last pixel.
TDeviceContext SurfaceDC(host::Framebuffer* surface) {
    TDeviceContext dc;
    if (!surface) return dc;
    dc.target = surface;
    dc.clipRight = surface->width;
    dc.clipBottom = surface->height;
    return dc;
}

namespace {

// The pixels of a bitmap come in rows: a block of black is copied in, as a fill of single pixels
// costs several times as much where every store is checked (the sanitizer build of the tests).
void AppendBlackPixels(TLargeArray<uint32_t>& pixels, size_t count) {
    // Copies whole blocks of 1024 zeros and then the remainder: 2500 pixels take blocks of 1024,
    // 1024 and 452.
    static const std::array<uint32_t, 1024> kBlack{};
    while (count > 0) {
        const size_t n = std::min(count, kBlack.size());
        pixels.insert(pixels.end(), kBlack.begin(), kBlack.begin() + static_cast<ptrdiff_t>(n));
        count -= n;
    }
}

} // namespace

// Returns a buffer of exactly count pixels. When the spare is handed out it still holds the pixels
// of the deleted bitmap, so the caller has to overwrite all of them; a fresh buffer is black.
TLargeArray<uint32_t> TakePixelBuffer(size_t count) {
    // Only a buffer of the same size is taken: a small save under a popup would otherwise take
    // the screen-sized spare that the next dimming needs.
    if (Gfx.SparePixels.size() == count) return std::exchange(Gfx.SparePixels, {});
    TLargeArray<uint32_t> pixels;
    pixels.reserve(count);
    AppendBlackPixels(pixels, count);
    return pixels;
}

TBitmap CreateMemoryBitmap(int width, int height) {
    // Passes an empty buffer, not the spare, so the new bitmap is black throughout.
    return CreateMemoryBitmapFrom(width, height, {});
}

// Takes over the pixels and fits them to width x height: extra ones are cut off and missing ones
// become black. Returns 0 for a side of 0 or less and for more than 2^28 pixels; the check
// multiplies in 64 bits so that the product cannot overflow.
TBitmap CreateMemoryBitmapFrom(int width, int height, TLargeArray<uint32_t> pixels) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (1LL << 28)) return 0;
    auto fb = std::make_unique<host::Framebuffer>();
    fb->width = width;
    fb->height = height;
    const size_t size = static_cast<size_t>(width) * height;
    if (pixels.size() > size) pixels.resize(size);
    fb->pixels = std::move(pixels);
    fb->pixels.reserve(size);
    AppendBlackPixels(fb->pixels, size - fb->pixels.size());
    // Handles are never given out twice, so a stale handle finds nothing instead of another
    // caller's bitmap.
    Gfx.Bitmaps.push_back(std::move(fb));
    // A handle is the slot number plus 1, which leaves 0 free for "none". The first bitmap gets
    // handle 1.
    return static_cast<TBitmap>(Gfx.Bitmaps.size());
}

// The framebuffer sits behind a unique_ptr, so the pointer stays good when more bitmaps are
// created and the vector moves. It ends with DeleteBitmap.
host::Framebuffer* BitmapSurface(TBitmap bitmap) {
    if (bitmap == 0 || bitmap > Gfx.Bitmaps.size()) return nullptr;
    return Gfx.Bitmaps[bitmap - 1].get();
}

TDeviceContext BitmapDC(TBitmap bitmap) {
    return SurfaceDC(BitmapSurface(bitmap));
}

void DeleteBitmap(TBitmap bitmap) {
    if (bitmap == 0 || bitmap > Gfx.Bitmaps.size()) return;
    host::Framebuffer* fb = Gfx.Bitmaps[bitmap - 1].get();
    // A context left on a deleted bitmap draws nothing rather than into freed memory.
    if (fb && GlobalDC.target == fb) GlobalDC.target = nullptr;
    // The larger buffer wins. After a dimming ends, the screen-sized buffer becomes the spare;
    // popups saved and freed meanwhile are smaller and do not displace it, so the next dimming
    // finds it.
    if (fb && fb->pixels.size() >= Gfx.SparePixels.size()) Gfx.SparePixels = std::move(fb->pixels);
    // Only the content goes; the slot stays empty so that later handles keep their numbers.
    // Deleting twice does nothing more.
    Gfx.Bitmaps[bitmap - 1].reset();
}

// A snapshot of GlobalDC and the draw mode. The clip is in surface coordinates, not relative to
// the origin.
host::RasterTarget GlobalTarget() {
    host::RasterTarget t;
    t.fb = GlobalDC.target;
    t.originX = GlobalDC.originX;
    t.originY = GlobalDC.originY;
    t.clip =
        host::Rect{GlobalDC.clipLeft, GlobalDC.clipTop, GlobalDC.clipRight, GlobalDC.clipBottom};
    t.rop = Gfx.rop;
    return t;
}

void ScreenTouched() {
    // Only drawing on the window is reported to the host; work in a memory bitmap does not show
    // until it is blitted.
    if (OnWindow(GlobalDC)) host::Current().Touch();
}

void BlitToGlobal(int32_t x, int32_t y, int width, int height, const host::Framebuffer& src, int sx,
                  int sy, uint32_t rop3) {
    if (!GlobalDC.target) return;
    host::Blit(GlobalTarget(), x, y, width, height, src, sx, sy, rop3);
    ScreenTouched();
}

// ---- Opening and closing -------------------------------------------------------------------

void OpenGraphics() {
    // The state goes from 0 to 2 here and from 2 to 1 in CloseGraphics. Only 0 passes this test,
    // so a second call does not reset the context.
    if (Gfx.GraphicsState != 0) return;
    GlobalDC = WindowDC();
    Gfx.rop = 13;
    Gfx.backgroundRgb = ColourCodeToRgb(260);
    Gfx.backgroundOpaque = false;
    Gfx.GraphicsState = 2;
    Gfx.ColourDepth = 32; // the framebuffer is always 32 bits per pixel
}

void CloseGraphics() {
    if (Gfx.GraphicsState != 2) return;
    // Clearing the context takes away the target. That is what stops drawing afterwards, since
    // functions that test for state 0 still pass in state 1.
    GlobalDC = TDeviceContext{};
    Gfx.GraphicsState = 1;
}

void AllocLogPalette() {
    // One entry more than PaletteSize, so PaletteSize itself is a valid index. Calling it again
    // wipes the colours set before.
    Gfx.LogPalette.assign(static_cast<size_t>(Gfx.PaletteSize) + 1, TPaletteEntry{});
}
void FreeLogPalette() {
    Gfx.LogPalette.clear();
}

// ---- Colours, pens and brushes -------------------------------------------------------------

uint32_t ColourCodeToRgb(TColourCode code) {
    if (code >= 0 && code <= 255) {
        // An index beyond the palette shows black.
        if (static_cast<size_t>(code) < Gfx.LogPalette.size()) {
            const auto& e = Gfx.LogPalette[static_cast<size_t>(code)];
            return Rgb(e.red, e.green, e.blue);
        }
        return 0;
    }
    switch (code) {
    case 260:
        return Rgb(208, 208, 208);
    case 261:
        return Rgb(255, 255, 255);
    case 272:
        return Rgb(127, 127, 127);
    case 274:
        return Rgb(0, 0, 0);
    case 509:
        return static_cast<uint32_t>(Scheme.UiColorHighlight) & 0xFFFFFF;
    case 510:
        return static_cast<uint32_t>(Scheme.UiColorPanel) & 0xFFFFFF;
    case 511:
        return static_cast<uint32_t>(Scheme.UiColorTitle) & 0xFFFFFF;
    case 512:
        return Rgb(24, 160, 238);
    default: {
        int sys = code - 256;
        return (sys >= 0 && sys < 31) ? kSystemColours[sys] : 0;
    }
    }
}

void SetColour(TColourCode code) {
    if (Gfx.GraphicsState == 0) return;
    Gfx.CurrentColour = code;
    // Pen and text share the colour, but the brush keeps its own; SetFillStyle sets all three.
    Gfx.Pen.colour = Gfx.textRgb = ColourCodeToRgb(code);
}

void SetPenColour(TColourCode code) {
    Gfx.Pen.colour = ColourCodeToRgb(code);
}
void SetPenRgb(uint32_t rgb) {
    // Changes the pen alone and leaves CurrentColour as it was, so a later SetLineStyle puts the
    // coded colour back.
    Gfx.Pen.colour = rgb & 0xFFFFFF;
}
void SetPenAndTextRgb(uint32_t rgb) {
    Gfx.Pen.colour = Gfx.textRgb = rgb & 0xFFFFFF;
}
TColourCode GetColour() {
    return Gfx.CurrentColour;
}

void SetBackgroundColour(TColourCode code) {
    Gfx.backgroundRgb = ColourCodeToRgb(code);
}
void SetBackgroundRgb(uint32_t rgb) {
    Gfx.backgroundRgb = rgb & 0xFFFFFF;
}
void SetBackgroundOpaque(bool opaque) {
    Gfx.backgroundOpaque = opaque;
}

void SetDrawMode(int mode) {
    // Modes outside 1 to 16 fall back to 13, the mode OpenGraphics and ResetDrawMode also set.
    Gfx.rop = (mode >= 1 && mode <= 16) ? mode : 13;
}
void ResetDrawMode() {
    Gfx.rop = 13;
}

void SetDrawModeColour(int mode, TColourCode code) {
    // This one pair of mode and code stands for the configurable Gfx.XorColor; code 12 in other
    // modes is an ordinary palette index.
    if (mode == 7 && code == 12) code = Gfx.XorColor;
    SetColour(code);
    SetDrawMode(mode);
}

// Also changes the pen and text colour and resets the draw mode, so a special mode or pen colour
// has to be set after this call. Styles 3 and 8 are hatched, and the rest are solid.
void SetFillStyle(int16_t style, TColourCode code) {
    SetColour(code);
    ResetDrawMode();
    Gfx.Brush.colour = ColourCodeToRgb(code);
    if (style == 3)
        Gfx.Brush.style = BsHatched, Gfx.Brush.hatch = host::HatchBDiagonal;
    else if (style == 8)
        Gfx.Brush.style = BsHatched, Gfx.Brush.hatch = host::HatchDiagCross;
    else
        Gfx.Brush.style = BsSolid;
}

// Like SetFillStyle but with a direct colour. CurrentColour is not updated, so GetColour still
// returns the last code.
void SetSolidFillRgb(uint32_t rgb) {
    SetPenAndTextRgb(rgb);
    ResetDrawMode();
    Gfx.Brush.style = BsSolid;
    Gfx.Brush.colour = rgb & 0xFFFFFF;
}

void SetLineStyle(int16_t style, uint16_t pattern, int16_t width) {
    uint8_t s = PsSolid;
    switch (style) {
    case 0:
        s = PsSolid;
        break;
    case 1:
        s = PsDot;
        break;
    case 2:
        s = PsDashDot;
        break; // a centre line; not used by the program
    case 3:
        s = PsDash;
        break; // not used by the program
    case 4:
        // The pattern counts only for style 4, where it is matched to the nearest named pen style;
        // its bits are not drawn as given.
        if (pattern == 0x3333 || pattern == 0x7777)
            s = PsDot;
        else if (pattern == 0xF18F)
            s = PsDashDot;
        else if (pattern == 0xFFFF)
            s = PsSolid;
        else
            s = PsDash; // 0x7070 and the patterns the program does not use
        break;
    default:
        s = PsSolid;
        break;
    }
    Gfx.Pen.style = s;
    Gfx.Pen.width = width;
    // Takes the colour from CurrentColour again, so a pen colour given as RGB must be set after
    // the line style. SetSolidPenRgb sets style, width and RGB in one call.
    Gfx.Pen.colour = ColourCodeToRgb(Gfx.CurrentColour);
}

void SetSolidPenRgb(int16_t width, uint32_t rgb) {
    Gfx.Pen.style = PsSolid;
    Gfx.Pen.width = width;
    Gfx.Pen.colour = rgb & 0xFFFFFF;
}

// Exchanges bytes 0 and 2 and drops the top byte. Applied twice it gives the 24-bit colour back,
// so it serves in both directions.
uint32_t SwapRedBlue(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Lightens or, with a negative amount, darkens each channel on its own, without carrying into the
// next: 0xF8F0FF plus 10 gives 0xFFFAFF, as 248 + 10 and 255 + 10 stop at 255 and 240 + 10 is 250.
uint32_t AddToRgb(uint32_t colour, int16_t amount) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int c = static_cast<int>((colour >> shift) & 0xFF) + amount;
        out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

// ---- Lines and shapes ----------------------------------------------------------------------

void MoveToScreen(int16_t x, int16_t y) {
    Gfx.CurrentX = x, Gfx.CurrentY = y;
}

void LineToScreen(int16_t x, int16_t y) {
    if (GlobalDC.target) {
        host::DrawLine(GlobalTarget(), CurrentPen(), Gfx.CurrentX, Gfx.CurrentY, x, y);
        ScreenTouched();
    }
    // The position moves even when there is no target, so a chain of LineToScreen calls stays
    // consistent.
    Gfx.CurrentX = x, Gfx.CurrentY = y;
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    MoveToScreen(x1, y1);
    LineToScreen(x2, y2);
}

void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!GlobalDC.target) return;
    // The first corner is repeated to close the outline. Being a polyline it uses no brush, and
    // the inside stays as it was.
    host::Point pts[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    host::DrawPolyline(GlobalTarget(), CurrentPen(), pts, 5);
    ScreenTouched();
}

void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!GlobalDC.target) return;
    // The + 1 makes x2 and y2 part of the rectangle, widened to 32 bits first so that 32767 does
    // not overflow. DrawEllipse passes its edges unchanged.
    host::DrawRectangle(GlobalTarget(), CurrentPen(), CurrentBrush(), CurrentBackground(), x1, y1,
                        static_cast<int32_t>(x2) + 1, static_cast<int32_t>(y2) + 1);
    ScreenTouched();
}

// Leaves its traces in Gfx: pen colour, draw mode 13 and a solid brush stay set. Pen style and
// width are not touched, so the border is drawn with whatever the last caller chose.
void FillRectangleRgb(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb) {
    Gfx.Pen.colour = rgb & 0xFFFFFF;
    ResetDrawMode();
    Gfx.Brush.style = BsSolid;
    Gfx.Brush.colour = rgb & 0xFFFFFF;
    DrawRectangle(x1, y1, x2, y2);
}

void DrawEllipse(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!GlobalDC.target) return;
    host::DrawEllipse(GlobalTarget(), CurrentPen(), CurrentBrush(), CurrentBackground(), x1, y1, x2,
                      y2);
    ScreenTouched();
}

void DrawEllipseOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The brush stays hollow afterwards; set a fill style before the next filled shape.
    Gfx.Brush.style = BsHollow;
    DrawEllipse(x1, y1, x2, y2);
}

void DrawPolygon(int n, const TPoint32* points) {
    if (!GlobalDC.target || !points || n < 2) return;
    host::DrawPolygon(GlobalTarget(), CurrentPen(), CurrentBrush(), CurrentBackground(),
                      ToHostPoints(n, points), n);
    ScreenTouched();
}

void DrawPolyline(int n, const TPoint32* points) {
    if (!GlobalDC.target || !points || n < 2) return;
    host::DrawPolyline(GlobalTarget(), CurrentPen(), ToHostPoints(n, points), n);
    ScreenTouched();
}

// Draws many lines in one host call. The last element of ends is taken as the number of points in
// all: with ends {3, 7}, seven points are converted. The array must therefore hold as many points
// as that element says.
void DrawPolylines(const TPoint32* points, const int* ends, int count) {
    if (!GlobalDC.target || !points || !ends || count <= 0 || ends[count - 1] < 2) return;
    host::DrawPolylines(GlobalTarget(), CurrentPen(), ToHostPoints(ends[count - 1], points), ends,
                        count);
    ScreenTouched();
}

// Narrows the clip and cannot widen it. The arguments are relative to the origin: with the origin
// at 100, x1 = 10 and x2 = 50 limit drawing to 110 up to but not including 150. To undo it,
// restore a saved state or set the view port again.
void IntersectClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    GlobalDC.clipLeft = std::max(GlobalDC.clipLeft, GlobalDC.originX + x1);
    GlobalDC.clipTop = std::max(GlobalDC.clipTop, GlobalDC.originY + y1);
    GlobalDC.clipRight = std::min(GlobalDC.clipRight, GlobalDC.originX + x2);
    GlobalDC.clipBottom = std::min(GlobalDC.clipBottom, GlobalDC.originY + y2);
}

// ---- Text ----------------------------------------------------------------------------------

void DrawCharAt(int16_t x, int16_t y, char character) {
    TextOut(Gfx.DefaultFont, x, y, Str255(std::string_view(&character, 1)), true,
            CurrentBackground());
}

void DrawTextAt(int16_t x, int16_t y, const Str255& text) {
    TextOut(Gfx.DefaultFont, x, y, text, true, CurrentBackground());
}
void DrawTextRaw(int16_t x, int16_t y, const Str255& text) {
    TextOut(Gfx.DefaultFont, x, y, text, false, CurrentBackground());
}

void DrawTextOpaque(int16_t x, int16_t y, const Str255& text) {
    // The background is the status colour lightened by 10. The opaque flag goes only to this one
    // call, and the shared flag is switched off afterwards.
    const uint32_t bk = AddToRgb(static_cast<uint32_t>(Scheme.UiColorStatus), 10);
    TextOut(Gfx.NarrowFont, x, y, text, true, host::Background{true, ToFb(bk)});
    Gfx.backgroundRgb = bk; // the opaque colour stays the context's background colour
    Gfx.backgroundOpaque = false;
}

void DrawTextSmall(int16_t x, int16_t y, const Str255& text) {
    TextOut(Gfx.SmallFont, x, y, text, true, CurrentBackground());
}
void DrawTextNarrow(int16_t x, int16_t y, const Str255& text) {
    TextOut(Gfx.NarrowFont, x, y, text, true, CurrentBackground());
}
void DrawTextAlt(int16_t x, int16_t y, const Str255& text) {
    TextOut(Gfx.ThirdFont, x, y, text, true, CurrentBackground());
}

void DrawTextSized(int16_t x, int16_t y, const Str255& text, int16_t width, int16_t height) {
    // Changes a copy, so SmallFont keeps its size. TextWidthSized builds the same font, and its
    // result fits text drawn here with equal width and height.
    TLogFont f = Gfx.SmallFont;
    f.Width = width;
    f.Height = height;
    TextOut(f, x, y, text, true, CurrentBackground());
}

void DrawTextInFont(const TLogFont& font, int16_t x, int16_t y, const Str255& text) {
    // No code page conversion here: the text has to be in the Windows code page already.
    TextOut(font, x, y, text, false, CurrentBackground());
}

int16_t TextWidth(const Str255& text) {
    return Measure(Gfx.DefaultFont, text);
}
int16_t TextWidthSmall(const Str255& text) {
    return Measure(Gfx.SmallFont, text);
}
int16_t TextWidthNarrow(const Str255& text) {
    return Measure(Gfx.NarrowFont, text);
}

int16_t TextWidthSized(const Str255& text, int16_t width, int16_t height) {
    TLogFont f = Gfx.SmallFont;
    f.Width = width;
    f.Height = height;
    return Measure(f, text);
}

void SetTextJustify(int16_t horizontal, int16_t vertical) {
    // Unknown values become left (0) and top (2), so Gfx holds only numbers that TextOut tells
    // apart.
    Gfx.TextAlignH = (horizontal == 1 || horizontal == 2) ? static_cast<uint8_t>(horizontal) : 0;
    Gfx.TextAlignV = (vertical == 0 || vertical == 1) ? static_cast<uint8_t>(vertical) : 2;
}

void SetTextAngle(int16_t tenths) {
    // Only the default font turns, and it stays turned until the angle is set back to 0. The width
    // functions ignore the angle.
    Gfx.DefaultFont.Escapement = tenths;
}

// ---- View port -----------------------------------------------------------------------------

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // An area larger than the screen is marked with -1 in the first two fields, while the last two
    // keep their old values. Origin and clip are set in both cases.
    if (x2 - x1 > Win.ScreenMaxX || y2 - y1 > Win.ScreenMaxY) {
        Gfx.CurrentViewPort[0] = -1;
        Gfx.CurrentViewPort[1] = -1;
    } else {
        Gfx.CurrentViewPort[0] = x1;
        Gfx.CurrentViewPort[1] = y1;
        Gfx.CurrentViewPort[2] = x2;
        Gfx.CurrentViewPort[3] = y2;
    }
    // The right column and the bottom row lie outside the clip region.
    GlobalDC.originX = x1;
    GlobalDC.originY = y1;
    GlobalDC.clipLeft = x1;
    GlobalDC.clipTop = y1;
    GlobalDC.clipRight = x2;
    GlobalDC.clipBottom = y2;
}

void ResetViewPort() {
    SetViewPort(0, 0, Win.ScreenMaxX, Win.ScreenMaxY);
}

void SetGraphViewPort() {
    SetViewPort(Gfx.GraphView[0], Gfx.GraphView[1], Gfx.GraphView[2], Gfx.GraphView[3]);
}

// Keeps origin and clip as well as CurrentViewPort, because IntersectClip changes the clip without
// recording it there. The target is not part of the state: restore only while GlobalDC points to
// the same surface.
TViewPortState SaveViewPortState() {
    TViewPortState s;
    s.originX = GlobalDC.originX, s.originY = GlobalDC.originY;
    s.clipLeft = GlobalDC.clipLeft, s.clipTop = GlobalDC.clipTop;
    s.clipRight = GlobalDC.clipRight, s.clipBottom = GlobalDC.clipBottom;
    std::copy(std::begin(Gfx.CurrentViewPort), std::end(Gfx.CurrentViewPort), s.viewPort);
    return s;
}

void RestoreViewPortState(const TViewPortState& s) {
    GlobalDC.originX = s.originX, GlobalDC.originY = s.originY;
    GlobalDC.clipLeft = s.clipLeft, GlobalDC.clipTop = s.clipTop;
    GlobalDC.clipRight = s.clipRight, GlobalDC.clipBottom = s.clipBottom;
    std::copy(std::begin(s.viewPort), std::end(s.viewPort), Gfx.CurrentViewPort);
}

// ---- Pixels, rasters and the palette -------------------------------------------------------

void SetPixelIndex(int16_t x, int16_t y, uint8_t index) {
    if (!GlobalDC.target) return;
    host::SetPixel(GlobalTarget(), x, y, ToFb(ColourCodeToRgb(index)));
    ScreenTouched();
}

uint8_t GetPixelIndex(int16_t x, int16_t y) {
    uint32_t c = 0;
    if (!GlobalDC.target || !host::GetPixel(GlobalTarget(), x, y, c)) return 0;
    // The pixel comes in the framebuffer's layout, with red in the third byte, so it is taken
    // apart here without ToFb.
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    int best = 0;
    int64_t bestDist = INT64_MAX;
    for (size_t i = 0; i < Gfx.LogPalette.size() && i < 256; ++i) {
        const auto& e = Gfx.LogPalette[i];
        int64_t d = int64_t(e.red - r) * (e.red - r) + int64_t(e.green - g) * (e.green - g) +
                    int64_t(e.blue - b) * (e.blue - b);
        // Finds the palette entry with the smallest sum of squared channel differences. The strict
        // comparison lets the lowest index win a tie, and an empty palette gives 0.
        if (d < bestDist) bestDist = d, best = static_cast<int>(i);
    }
    return static_cast<uint8_t>(best);
}

void SetPixelRgb32(int16_t x, int16_t y, uint32_t colour) {
    if (!GlobalDC.target || Gfx.GraphicsState == 0) return;
    // The colour is already in the framebuffer's layout and is not swapped, unlike the one in
    // SetPixelIndex.
    host::SetPixel(GlobalTarget(), x, y, colour);
    ScreenTouched();
}

void SetPixelGrey(int16_t x, int16_t y, uint8_t level) {
    SetPixelRgb32(x, y, level * 0x010101u);
}

void DrawRaster8(int16_t x, int16_t y, const void* raster) {
    if (Gfx.GraphicsState == 0 || !GlobalDC.target || !raster || !Gfx.GreyDibReady) return;
    TRasterHeader h;
    // The header is copied out because the raster may start at an address not aligned for it. The
    // pixels follow directly, one byte each, and are looked up in GreyDibColours, which
    // InitDibHeader must have filled.
    std::memcpy(&h, raster, sizeof h);
    host::DrawRaster8(GlobalTarget(), x, y, h.Width, h.Height,
                      static_cast<const uint8_t*>(raster) + sizeof h, Gfx.GreyDibColours.data());
    ScreenTouched();
}

void DrawRaster32(int16_t x, int16_t y, const void* raster) {
    if (Gfx.GraphicsState == 0 || !GlobalDC.target || !raster) return;
    TRasterHeader h;
    std::memcpy(&h, raster, sizeof h);
    const auto* pixels = static_cast<const uint8_t*>(raster) + sizeof h;
    // Aligned pixels are used in place. Otherwise they are first copied into a vector, since
    // reading 32-bit values through a misaligned pointer is undefined.
    if (reinterpret_cast<uintptr_t>(pixels) % alignof(uint32_t) == 0) {
        host::DrawRaster32(GlobalTarget(), x, y, h.Width, h.Height,
                           reinterpret_cast<const uint32_t*>(pixels));
    } else {
        std::vector<uint32_t> bits(static_cast<size_t>(h.Width) * h.Height);
        std::memcpy(bits.data(), pixels, bits.size() * sizeof(uint32_t));
        host::DrawRaster32(GlobalTarget(), x, y, h.Width, h.Height, bits.data());
    }
    ScreenTouched();
}

void InitDibHeader() {
    // Multiplying by 0x010101 repeats the level in the three channels: 0x80 becomes 0x808080. This
    // rewrites the whole table, so colours from SetPaletteColours must be set after it.
    for (uint32_t v = 0; v < 256; ++v) Gfx.GreyDibColours[v] = v * 0x010101u;
    Gfx.GreyDibReady = true;
}

void FreeDibHeader() {
    Gfx.GreyDibReady = false;
}

void SetPaletteColours(const uint8_t* triples, int first, int count) {
    if (!triples) return;
    // Starts at 0 for a negative first but keeps the end: first = -2 and count = 5 set entries 0
    // to 2.
    for (int k = std::max(0, first); k < first + count; ++k) {
        // Entries beyond the logical palette have no place; they are skipped.
        if (static_cast<size_t>(k) >= Gfx.LogPalette.size()) break;
        // The triples are counted from palette entry 0, not from first: with first = 16 reading
        // starts at byte 48, so the array must reach up to the last entry set.
        const uint8_t* t = triples + 3 * k;
        Gfx.LogPalette[static_cast<size_t>(k)] = TPaletteEntry{t[0], t[1], t[2], 1};
        // The raster table holds the same colours 10 places higher, in the framebuffer's layout:
        // palette entry 5 lands in slot 15. Entries above 245 have no slot there.
        if (k + 10 <= 255)
            Gfx.GreyDibColours[static_cast<size_t>(k) + 10] =
                (uint32_t(t[0]) << 16) | (uint32_t(t[1]) << 8) | t[2];
    }
}

void GetPaletteColour(int index, int16_t& red, int16_t& green, int16_t& blue) {
    // An index outside the palette leaves all three at 0, so the caller gets black and no error.
    red = green = blue = 0;
    if (index < 0 || static_cast<size_t>(index) >= Gfx.LogPalette.size()) return;
    const auto& e = Gfx.LogPalette[static_cast<size_t>(index)];
    red = e.red, green = e.green, blue = e.blue;
}

// Returns how many entries were copied, which can be fewer than asked: from a palette of 16, first
// = 10 and count = 10 give 6. The rest of the caller's array is not touched.
int GetPaletteEntriesOf(const std::vector<TPaletteEntry>& palette, int first, int count,
                        TPaletteEntry* entries) {
    if (!entries || first < 0 || count <= 0) return 0;
    int n = 0;
    for (int k = first; k < first + count && static_cast<size_t>(k) < palette.size(); ++k)
        entries[n++] = palette[static_cast<size_t>(k)];
    return n;
}

int GetProgramPaletteEntries(int first, int count, TPaletteEntry* entries) {
    return GetPaletteEntriesOf(Gfx.LogPalette, first, count, entries);
}

} // namespace vumo
