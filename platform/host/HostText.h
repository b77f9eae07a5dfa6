// User-interface text: fonts found with fontconfig, rendered with FreeType and drawn through the
// rasterizer's clip and raster operation. Fonts and their glyphs are made once and cached, so
// creating a font is cheap.
#pragma once

#include "platform/host/HostRaster.h"

#include <string>
#include <string_view>

namespace vumo::host {

// A logical font as the program describes it: face name, cell height and average character
// width in pixels (0: the face's own proportion), weight (400 normal, 700 bold) and the
// escapement in tenths of a degree, counter-clockwise.
struct FontRequest {
    std::string face = "Courier New";
    int height = 16;
    int width = 8;
    int weight = 400;
    int escapement = 0;
};

struct FontMetrics {
    int ascent = 0, descent = 0, height = 0;
};

enum class TextAlignH { Left, Centre, Right };
enum class TextAlignV { Top, Baseline, Bottom };

// Text bytes are in the Windows code page.
int MeasureText(const FontRequest& font, std::string_view text);
FontMetrics GetFontMetrics(const FontRequest& font);
// Draws the text with its reference point at logical (x, y). An opaque background fills the
// text's cell box with bk.colour first. The target's raster operation applies to the letters
// (copy blends their anti-aliased edges; the other operations take the covered pixels).
void DrawText(const RasterTarget& t, const FontRequest& font, int32_t x, int32_t y,
              std::string_view text, uint32_t colour, TextAlignH h, TextAlignV v,
              const Background& bk);
// The font file that a face name resolves to (empty when none).
std::string FontFileFor(const std::string& face, int weight);
// Starts reading the font configuration in the background, so that a program that opens a
// window meanwhile finds it ready for its first text; the first font waits for it.
void StartFontSetup();

} // namespace vumo::host
