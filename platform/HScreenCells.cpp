/*
 * Draws text in 8-pixel cells and paints shaded bars row by row. WriteCellText fills the
 * background first and then has DrawCellGlyphs put each character on it as a line, a font
 * character or a built-in bitmap. The bars work out a colour for each row, pack it and draw the
 * row as one line. The drawing leaves pen, line style and draw mode changed, so each routine sets
 * what it needs beforehand.
 */
#include "platform/HScreenCells.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_window.h"
#include "platform/HToolBar.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"

#include <algorithm>

namespace vumo {

namespace {

// The rows are wider than a byte so that -1 stays distinct from the patterns 0 to 0xFF.
struct TGlyph {
    uint8_t code;
    int16_t rows[7]; // -1: row not drawn
};
constexpr TGlyph kGlyphs[] = {
    {1, {-1, -1, -1, -1, -1, -1, 0xFF}},
    {4, {0x1C, 0x2C, 0xCC, 0xCC, 0xCC, 0xD0, 0xE0}},
    {8, {0x58, 0x64, 0x44, 0x44, 0x44, -1, 0x7C}},
    {15, {0x1E, 0x12, 0x18, 0x10, 0x30, 0x50, 0xF0}},
    {19, {0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6}},
    {21, {0x10, 0x30, 0x7F, 0xFF, 0x7F, 0x30, 0x10}},
    {24, {0x10, 0x38, 0x7C, 0x10, 0x10, 0x10, 0x10}},
    {25, {0x10, 0x10, 0x10, 0x10, 0x7C, 0x38, 0x10}},
    {26, {0x08, 0x0C, 0xFE, 0x0C, 0x08, -1, -1}},
    {27, {0x20, 0x60, 0xFE, 0x60, 0x20, -1, -1}},
    {29, {0x28, 0x6C, 0xFE, 0x6C, 0x28, -1, -1}},
    {30, {0x10, 0x38, 0x7C, 0xFE, -1, -1, -1}},
    {31, {-1, -1, -1, 0xFE, 0x7C, 0x38, 0x10}},
};

constexpr uint8_t kBarValues[22] = {194, 104, 141, 168, 188, 203, 215, 228, 225, 220, 214,
                                    208, 203, 196, 181, 165, 126, 110, 100, 95,  92,  90};
constexpr uint8_t kDarkBarValues[17] = {104, 141, 168, 188, 203, 215, 228, 225, 220,
                                        214, 208, 203, 196, 181, 165, 126, 100};

// Red goes in the lowest byte: 1, 2, 3 gives 0x030201. Clamping keeps a value outside 0 to 255
// from spilling into the next colour.
uint32_t Platform(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) | (c(g) << 8) | (c(b) << 16);
}

void BarRow(int16_t x1, int16_t y, int16_t x2, uint32_t rgb) {
    SetLineStyle(0, 0, 1);
    SetPenRgb(rgb);
    ResetDrawMode();
    DrawLine(x1, y, static_cast<int16_t>(x2 + 1), y); // both ends belong to the bar
}

uint32_t CodeFill(TColourCode code) {
    return code == 260 ? static_cast<uint32_t>(Scheme.UiColorPanel) : ColourCodeToRgb(code);
}

} // namespace

void DrawCellGlyphs(int16_t x, int16_t y, const Str255& text) {
    for (int k = 1; k <= text.Length(); ++k) {
        const int16_t cx = static_cast<int16_t>(x + 8 * (k - 1));
        // Unsigned, because characters above 127 could otherwise be negative and be taken for
        // control codes.
        const auto c = static_cast<uint8_t>(text[k]);
        if (c == '_') {
            SetLineStyle(0, 0, 1);
            SetPenRgb(Gfx.textRgb);
            DrawLine(static_cast<int16_t>(cx + 1), static_cast<int16_t>(y + 8),
                     static_cast<int16_t>(cx + 8), static_cast<int16_t>(y + 8));
        } else if (c >= 32) {
            DrawCharAt(cx, y, static_cast<char>(c));
        } else {
            // A control code without an entry draws nothing but still takes up its cell.
            for (const auto& g : kGlyphs) {
                if (g.code != c) continue;
                for (int r = 0; r < 7; ++r) {
                    if (g.rows[r] < 0) continue;
                    // The highest bit is the leftmost pixel, so 0x10 sets cx + 3. These pixels use
                    // the fixed value 12, not the text's foreground.
                    for (int b = 0; b < 8; ++b)
                        if (g.rows[r] & (0x80 >> b))
                            SetPixelGrey(static_cast<int16_t>(cx + b), static_cast<int16_t>(y + r),
                                         12);
                }
            }
        }
    }
}

void WriteCellText(int16_t column, int16_t row, const Str255& text, TColourCode background,
                   TColourCode foreground, bool inverse) {
    if (inverse) std::swap(background, foreground);
    // Column 10, row 2 and five characters fill x 80 to 119 and y 36 to 47, with the text starting
    // at y 37.
    const int16_t x1 = static_cast<int16_t>(8 * column), y1 = static_cast<int16_t>(16 * row + 4);
    const int16_t x2 = static_cast<int16_t>(8 * (column + text.Length()) - 1),
                  y2 = static_cast<int16_t>(16 * row + 15);
    // An empty text would give a box ending left of its start, so nothing is filled.
    if (text.Length() > 0) FillRectangleRgb(x1, y1, x2, y2, CodeFill(background));
    SetColour(foreground);
    ResetDrawMode();
    DrawCellGlyphs(x1, static_cast<int16_t>(16 * row + 5), text);
    ScreenLayout.ViewChanged = 1;
}

void DrawShadedBarGrey(int16_t x1, int16_t y, int16_t x2) {
    for (int i = 0; i < 22; ++i) {
        // The first row, 194, gives 78 + 120 = 198 and so the colour 198, 213, 223.
        const int r = RoundEven(0.4 * kBarValues[i]) + 120;
        BarRow(x1, static_cast<int16_t>(y + i), x2, Platform(r, r + 15, r + 25));
    }
}

void DrawShadedBarLight(int16_t x1, int16_t y, int16_t x2) {
    for (int i = 0; i < 22; ++i) {
        // The table runs from 90 to 228, so red stays within 0 to 138 while blue is the same in
        // every row.
        const int r = kBarValues[i] - 90;
        BarRow(x1, static_cast<int16_t>(y + i), x2, Platform(r, r + 15, 205));
    }
}

void DrawShadedBarDark(int16_t x1, int16_t y, int16_t x2) {
    for (int i = 0; i < 17; ++i) {
        // The first row, 104, gives 14, 24, 34.
        const int r = kDarkBarValues[i] - 90;
        BarRow(x1, static_cast<int16_t>(y + i), x2, Platform(r, r + 10, r + 20));
    }
}

void DrawVerticalGradient(int16_t x1, int16_t y1, int16_t x2, float startFactor, float endFactor,
                          uint32_t rgb, int16_t y2) {
    // Both end rows count; a y2 above y1 draws nothing.
    const int n = y2 - y1 + 1;
    if (n <= 0) return;
    float start[3], end[3];
    for (int c = 0; c < 3; ++c) {
        const float v = static_cast<float>((rgb >> (8 * c)) & 0xFF);
        // The start is limited before the blend, so a factor above 1 still fades from 255; the end
        // is left to the clamp in Platform.
        start[c] = std::min(255.0f, v * startFactor);
        end[c] = v * endFactor;
    }
    for (int k = 0; k < n; ++k) {
        int v[3];
        // Dividing by n stops the last row one step short of the end colour: from 200 to 150 over
        // 50 rows it gets 151.
        for (int c = 0; c < 3; ++c) v[c] = RoundEven(start[c] + k * (end[c] - start[c]) / n);
        BarRow(x1, static_cast<int16_t>(y1 + k), x2, Platform(v[0], v[1], v[2]));
    }
}

void DrawTopBarBackground(bool fullWidth) {
    const auto back = static_cast<uint32_t>(Scheme.UiColorBack);
    // The gradient stops one row early to leave the last row of the bar for the black line.
    const int16_t bottom = static_cast<int16_t>(ScreenLayout.MenuBarHeight - 2);
    if (fullWidth) {
        FillRectangleRgb(0, 0, Win.ScreenMaxX, 16, back);
        DrawVerticalGradient(0, 16, Win.ScreenMaxX, 1.0f, 0.75f, back, bottom);
    } else {
        // The rows above 16 and the part right of the prompt line are left as they are, though the
        // closing line still crosses the whole screen.
        DrawVerticalGradient(0, 16, ToolBar.PromptLineWidth, 1.0f, 0.75f, back, bottom);
    }
    SetLineStyle(0, 0, 1);
    SetPenRgb(0);
    ResetDrawMode();
    const int16_t y = static_cast<int16_t>(ScreenLayout.MenuBarHeight - 1);
    DrawLine(0, y, static_cast<int16_t>(Win.ScreenMaxX + 1), y);
}

} // namespace vumo
