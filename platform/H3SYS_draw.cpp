#include "platform/H3SYS.h"

namespace vumo {

TGraphicsState Gfx;
TDeviceContext GlobalDC;

TDeviceContext WindowDC() {
    TDeviceContext dc;
    if (!host::Installed()) return dc;
    auto& fb = host::Current().Fb();
    dc.target = &fb;
    dc.clipRight = fb.width;
    dc.clipBottom = fb.height;
    return dc;
}

void OpenGraphics() {
    if (Gfx.GraphicsState != 0) return;
    GlobalDC = WindowDC();
    ResetDrawMode();
    Gfx.backgroundRgb = ColourCodeToRgb(260);
    Gfx.GraphicsState = 2;
}

void CloseGraphics() {
    if (Gfx.GraphicsState != 2) return;
    GlobalDC = TDeviceContext{};
    Gfx.GraphicsState = 1;
}

void AllocLogPalette() { Gfx.LogPalette.assign(static_cast<size_t>(Gfx.PaletteSize) + 1, TPaletteEntry{}); }
void FreeLogPalette() { Gfx.LogPalette.clear(); }

uint32_t ColourCodeToRgb(TColourCode code) {
    // Platform colours keep red in the lowest byte.
    auto rgb = [](int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); };
    if (code >= 0 && code <= 255) {
        if (static_cast<size_t>(code) < Gfx.LogPalette.size()) {
            const auto& e = Gfx.LogPalette[static_cast<size_t>(code)];
            return rgb(e.red, e.green, e.blue);
        }
        return 0;
    }
    switch (code) {
    case 260: return rgb(208, 208, 208);
    case 261: return rgb(255, 255, 255);
    case 272: return rgb(127, 127, 127);
    case 274: return rgb(0, 0, 0);
    case 512: return rgb(24, 160, 238);
    default: return 0;
    }
}

void SetColour(TColourCode code) {
    if (Gfx.GraphicsState == 0) return;
    Gfx.CurrentColour = code;
    Gfx.penRgb = Gfx.textRgb = ColourCodeToRgb(code);
}

void SetBackgroundColour(TColourCode code) { Gfx.backgroundRgb = ColourCodeToRgb(code); }
void SetDrawMode(int mode) { Gfx.rop = mode; }
void ResetDrawMode() { Gfx.rop = 13; }

void SetDrawModeColour(int mode, TColourCode code) {
    if (mode == 7 && code == 12) code = Gfx.XorColor;
    SetColour(code);
    SetDrawMode(mode);
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    GlobalDC.originX = x1;
    GlobalDC.originY = y1;
    GlobalDC.clipLeft = x1;
    GlobalDC.clipTop = y1;
    GlobalDC.clipRight = x2;
    GlobalDC.clipBottom = y2;
}

void ResetViewPort() { SetViewPort(0, 0, Win.ScreenMaxX, Win.ScreenMaxY); }

void DrawTextAt(int16_t, int16_t, const Str255&) {}

} // namespace vumo
