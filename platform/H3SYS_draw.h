// The device context and the drawing primitives. Every pixel of the interface is drawn through
// these calls onto the framebuffer of the host.
#pragma once

#include "platform/ShortString.h"
#include "platform/host/Host.h"

#include <cstdint>
#include <vector>

namespace vumo {

using TColourCode = int16_t;

// A target for drawing: the window's framebuffer or a memory bitmap, with the view port's
// origin and clip rectangle (right and bottom exclusive).
struct TDeviceContext {
    host::Framebuffer* target = nullptr;
    int originX = 0, originY = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

struct TPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

struct TGraphicsState {
    // 0 no graphics, 2 graphics open, 1 graphics closed again.
    uint8_t GraphicsState = 0;
    TColourCode CurrentColour = 0;
    uint16_t PaletteSize = 245;
    std::vector<TPaletteEntry> LogPalette; // PaletteSize + 1 entries once allocated
    // Platform colours: red in the lowest byte (the framebuffer keeps red in the third byte).
    uint32_t penRgb = 0, textRgb = 0, backgroundRgb = 0xD0D0D0;
    int rop = 13; // raster operation: 13 copy-pen, 7 exclusive-or
    TColourCode XorColor = 12;
};
extern TGraphicsState Gfx;
extern TDeviceContext GlobalDC;

TDeviceContext WindowDC();
void OpenGraphics();
void CloseGraphics();
void AllocLogPalette();
void FreeLogPalette();
inline TColourCode& CurrentColour() { return Gfx.CurrentColour; }

uint32_t ColourCodeToRgb(TColourCode code);
void SetColour(TColourCode code);
void SetBackgroundColour(TColourCode code);
void SetDrawMode(int mode);
void ResetDrawMode();
void SetDrawModeColour(int mode, TColourCode code);
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ResetViewPort();
void DrawTextAt(int16_t x, int16_t y, const Str255& text);

} // namespace vumo
