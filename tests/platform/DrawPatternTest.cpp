// A test pattern of every primitive, every font and the palette, compared pixel for pixel with
// the reference picture tests/platform/data/DrawPattern.png (see tests/support/Reference.h).
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/host/HostPng.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Draws one fixed page with the drawing primitives and compares it with a stored picture. The test
// points GlobalDC at a 640 x 480 memory bitmap, so the result does not depend on the window's
// size, and loads the palette before DrawPattern uses it. Colour, pen, brush, text angle and
// alignment are shared state that each block inherits from the one before. Moving or adding a call
// can therefore change later parts of the page and calls for a new reference picture.
void DrawPattern() {
    FillRectangleRgb(0, 0, 639, 479, 0xD0D0D0);
    // The palette: base colours and a spectrum ramp, 16 to a row.
    for (int i = 0; i <= Gfx.PaletteSize; ++i) {
        SetFillStyle(1, static_cast<TColourCode>(i));
        // Cells are 9 pixels apart and 8 wide, as the far corner is drawn too, which leaves a gap
        // of one. Entry 33 is column 1 of row 2, at (17, 26).
        const int16_t x = static_cast<int16_t>(8 + (i % 16) * 9),
                      y = static_cast<int16_t>(8 + (i / 16) * 9);
        DrawRectangle(x, y, static_cast<int16_t>(x + 7), static_cast<int16_t>(y + 7));
    }
    // Lines in the four styles and three widths, fanned out.
    const struct {
        int16_t style;
        uint16_t pattern;
    } styles[] = {{0, 0}, {1, 0}, {4, 0x7070}, {4, 0xF18F}};
    for (int s = 0; s < 4; ++s)
        for (int w = 0; w < 3; ++w) {
            SetColour(static_cast<TColourCode>(1 + s + 4 * w));
            // Integer division gives the widths 1, 3 and 9 for w = 0, 1 and 2. Colours run from 1
            // to 12 and the rows from y = 170 to 302.
            SetLineStyle(styles[s].style, styles[s].pattern,
                         static_cast<int16_t>(1 + 3 * w * w / 2 + w));
            const int16_t y = static_cast<int16_t>(170 + 12 * (4 * w + s));
            DrawLine(10, y, 150, static_cast<int16_t>(y + 6));
        }
    // Back to a thin solid pen, or the spokes would inherit the patterned pen of width 9.
    SetLineStyle(0, 0, 1);
    SetColour(0);
    // Sixteen spokes, 22.5 degrees apart, cover all octants. The casts cut the fraction off: spoke
    // 2 ends at 230 + 42.4, so x is 272.
    for (int a = 0; a < 16; ++a) {
        const double t = a * M_PI / 8;
        DrawLine(230, 120, static_cast<int16_t>(230 + 60 * std::cos(t)),
                 static_cast<int16_t>(120 + 60 * std::sin(t)));
    }
    // Frames, rectangles and brushes.
    SetColour(4);
    DrawFrame(170, 200, 230, 250);
    SetFillStyle(1, 2);
    DrawRectangle(240, 200, 290, 250);
    SetFillStyle(3, 1);
    DrawRectangle(300, 200, 350, 250);
    SetFillStyle(8, 5);
    SetLineStyle(0, 0, 3);
    DrawRectangle(360, 200, 410, 250);
    SetLineStyle(0, 0, 1);
    // Ellipses and polygons.
    SetFillStyle(1, 14);
    SetPenColour(6);
    DrawEllipse(170, 270, 260, 330);
    SetColour(9);
    SetLineStyle(4, 0x7070, 3);
    DrawEllipseOutline(270, 270, 330, 330);
    SetLineStyle(0, 0, 1);
    SetFillStyle(1, 10);
    // Has to follow SetLineStyle, which gives the pen the current colour again.
    SetPenColour(2);
    const TPoint32 star[] = {{390, 270}, {420, 350}, {350, 300}, {430, 300}, {360, 350}};
    DrawPolygon(5, star);
    const TPoint32 zig[] = {{170, 360}, {200, 340}, {230, 370}, {260, 340}, {290, 370}};
    SetColour(12);
    SetLineStyle(0, 0, 2);
    DrawPolyline(5, zig);
    SetLineStyle(0, 0, 1);
    // Text: the four fonts, sizes, alignment, rotation, an opaque background.
    SetColour(274);
    DrawTextAt(310, 10, "Courier New 16 x 8: AaBbGg 0123 \x84\x94\x81\xE1");
    DrawTextSmall(310, 30, "Tahoma 14 x 6: The quick brown fox");
    DrawTextNarrow(310, 48, "Tahoma 14 x 5: The quick brown fox");
    DrawTextAlt(310, 66, "Third font 14 x 6: jumps over");
    DrawTextSized(310, 86, "Sized 20 x 9", 9, 20);
    DrawTextSized(310, 110, "sized 10 x 4", 4, 10);
    SetTextJustify(2, 2);
    DrawTextAt(630, 130, "right aligned");
    SetTextJustify(1, 0);
    DrawTextAt(470, 165, "centred, bottom");
    SetTextJustify(0, 1);
    DrawTextAt(310, 185, "baseline");
    SetTextJustify(0, 2);
    Scheme.UiColorStatus = 0xC0F0FF;
    DrawTextOpaque(430, 180, "opaque narrow text");
    // Angles count tenths of a degree: 900 is a quarter turn.
    SetTextAngle(900);
    DrawTextAt(450, 340, "upwards");
    SetTextAngle(450);
    DrawTextAt(480, 330, "at 45 degrees");
    SetTextAngle(0);
    // Rasters: an 8-bit ramp through the palette slots and a 32-bit colour field.
    std::vector<uint8_t> r8(4 + 128 * 16);
    // Width and height are 16-bit values with the low byte first, and both fit into their low
    // bytes here. A width of 128 is a multiple of four, so the rows need no padding.
    r8[0] = 128, r8[2] = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x) r8[4 + y * 128 + x] = static_cast<uint8_t>(x * 2);
    DrawRaster8(10, 330, r8.data());
    std::vector<uint32_t> r32(1 + 64 * 32);
    // Width in the low half and height in the high half; the pixels start at the next element.
    r32[0] = 64 | (32 << 16);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            r32[1 + y * 64 + x] = static_cast<uint32_t>((x * 4) << 16 | (y * 8) << 8 | 128);
    DrawRaster32(10, 360, r32.data());
    // Exclusive-or over everything, then a dimmed strip.
    SetDrawModeColour(7, 15);
    SetLineStyle(0, 0, 5);
    DrawLine(0, 470, 639, 140);
    SetLineStyle(0, 0, 1);
    // Ends exclusive-or drawing before the strip is dimmed.
    ResetDrawMode();
    DimRect(500, 380, 630, 470, 160);
}

using DrawPatternTest = test::SessionTest;

TEST_F(DrawPatternTest, MatchesTheReferencePicture) {
    OpenWindow();
    // Comes before the palette is loaded, because it sets the raster slots to greys and the
    // palette then colours its own slots.
    InitDibHeader();
    LoadBasePalette();
    SelectDisplayScheme(1001, TDisplayCurves{});
    TBitmap page = CreateMemoryBitmap(640, 480);
    GlobalDC = BitmapDC(page);
    DrawPattern();
    const host::Framebuffer& fb = *BitmapSurface(page);
    // The skip returns from the test at once, so the round trip below only runs when there was a
    // reference to compare with.
    if (!test::MatchReferencePicture(fb, "tests/platform/data/DrawPattern.png"))
        GTEST_SKIP() << "wrote the reference";
    // The PNG round trip itself keeps every pixel.
    const auto again = Path("again.png");
    // An assertion, not an expectation: reading back makes no sense if the file was not written.
    ASSERT_TRUE(host::WritePng(fb, again.string()));
    host::Framebuffer back;
    ASSERT_TRUE(host::ReadPng(again.string(), back));
    EXPECT_EQ(back.pixels, fb.pixels);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
