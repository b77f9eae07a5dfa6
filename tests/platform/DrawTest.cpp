// The device context and the rasterizer under it: the platform's drawing rules, pixel by pixel.
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/host/HostRaster.h"
#include "platform/host/HostText.h"
#include "tests/support/Session.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Checks the drawing functions by reading single pixels of the framebuffer and by counting those
// that changed. The fixture opens the window, loads the base palette and fills the screen with one
// background colour, against which anything drawn stands out. Several tests compute the expected
// picture a second way, such as unclipped, segment by segment or from the step formula, and
// compare every pixel. Others point GlobalDC at a memory bitmap; they must set it back to the
// window or screen before drawing there again. Pen, mode and view port are shared state that each
// test sets for itself.
constexpr uint32_t kBack = 0x102030;

class DrawTest : public test::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
        LoadBasePalette();
        ResetViewPort();
        Fill(kBack);
    }
    host::Framebuffer& Fb() { return host::Current().Fb(); }
    uint32_t Px(int x, int y) { return Fb().At(x, y); }
    void Fill(uint32_t c) { std::fill(Fb().pixels.begin(), Fb().pixels.end(), c); }
    // A deterministic picture in which every pixel differs from its neighbours.
    void Noise() {
        uint32_t s = 12345;
        for (auto& p : Fb().pixels) {
            s = s * 1103515245u + 12345u;
            p = (s >> 8) & 0xFFFFFF;
        }
    }
    // Framebuffer colour of a colour code.
    uint32_t Fbc(TColourCode code) { return SwapRedBlue(ColourCodeToRgb(code)); }
    // The far edges x1 and y1 are not counted: (8, 8, 13, 13) looks at 5 x 5 pixels.
    int CountNot(uint32_t c, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Px(x, y) != c;
        return n;
    }
};

TEST_F(DrawTest, OnePixelRectangleAndLinesLeaveTheirEndOut) {
    SetFillStyle(1, 12);
    DrawRectangle(10, 10, 10, 10);
    EXPECT_EQ(Px(10, 10), Fbc(12));
    EXPECT_EQ(CountNot(kBack, 8, 8, 13, 13), 1);

    struct Case {
        int16_t x1, y1, x2, y2;
    };
    const Case cases[] = {{10, 10, 20, 10}, {20, 10, 10, 10}, {10, 10, 10, 20},
                          {10, 10, 17, 13}, {30, 30, 20, 25}, {5, 40, 9, 36}};
    for (const auto& c : cases) {
        Fill(kBack);
        SetDrawModeColour(13, 14);
        DrawLine(c.x1, c.y1, c.x2, c.y2);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(Px(c.x1, c.y1), Fbc(14));
        EXPECT_EQ(Px(c.x2, c.y2), kBack);
        // One pixel for each step along the longer axis: (10, 10) to (17, 13) colours 7. With the
        // end point left out, joined lines do not draw their common point twice.
        EXPECT_EQ(CountNot(kBack, 0, 0, 60, 60),
                  std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
    }
    // DrawLine(10, 10, 20, 10) colours x 10 .. 19.
    Fill(kBack);
    DrawLine(10, 10, 20, 10);
    for (int x = 10; x < 20; ++x) EXPECT_EQ(Px(x, 10), Fbc(14)) << x;
    EXPECT_EQ(Px(20, 10), kBack);
}

// Applying the same colour twice by exclusive-or cancels out, whatever was there before. This
// holds only if both passes touch each pixel equally often, so wide pens, dashes and text have to
// be fully repeatable. The noise makes sure the result does not depend on a uniform background.
TEST_F(DrawTest, ExclusiveOrTwiceRestoresThePicture) {
    const TPoint32 zigzag[] = {{20, 300}, {120, 200}, {125, 380}, {260, 210}, {200, 205}};
    const TPoint32 star[] = {{400, 100}, {460, 280}, {310, 170}, {490, 170}, {340, 280}};
    struct Case {
        const char* name;
        std::function<void()> setup, draw;
    };
    const Case cases[] = {
        {"solid line", [] { SetLineStyle(0, 0, 1); }, [] { DrawLine(5, 7, 300, 190); }},
        {"dashed line", [] { SetLineStyle(4, 0x7070, 1); }, [] { DrawLine(600, 17, 30, 240); }},
        {"dotted polyline", [] { SetLineStyle(1, 0, 1); }, [&] { DrawPolyline(5, zigzag); }},
        {"wide line", [] { SetLineStyle(0, 0, 5); }, [] { DrawLine(50, 400, 700, 90); }},
        {"wide dashed polyline", [] { SetLineStyle(4, 0x7070, 4); },
         [&] { DrawPolyline(5, zigzag); }},
        {"wide dash-dot frame", [] { SetLineStyle(4, 0xF18F, 3); },
         [] { DrawFrame(30, 30, 400, 300); }},
        {"frame", [] { SetLineStyle(0, 0, 1); }, [] { DrawFrame(30, 30, 400, 300); }},
        {"rectangle, wide pen",
         [] {
             SetFillStyle(1, 9);
             SetLineStyle(0, 0, 6);
         },
         [] { DrawRectangle(40, 50, 300, 200); }},
        {"hatched rectangle",
         [] {
             SetFillStyle(8, 10);
             SetLineStyle(0, 0, 1);
         },
         [] { DrawRectangle(40, 50, 300, 200); }},
        {"ellipse",
         [] {
             SetFillStyle(1, 11);
             SetLineStyle(0, 0, 1);
         },
         [] { DrawEllipse(100, 100, 400, 250); }},
        {"ellipse outline, wide",
         [] {
             SetFillStyle(1, 11);
             SetLineStyle(0, 0, 4);
         },
         [] { DrawEllipseOutline(100, 100, 400, 250); }},
        {"self-crossing polygon",
         [] {
             SetFillStyle(1, 13);
             SetLineStyle(0, 0, 1);
         },
         [&] { DrawPolygon(5, star); }},
        {"polygon, wide dashed pen",
         [] {
             SetFillStyle(3, 13);
             SetLineStyle(4, 0x7070, 3);
         },
         [&] { DrawPolygon(5, star); }},
        {"text", [] {}, [] { DrawTextAt(40, 60, "Exclusive-or text 123"); }},
        {"small and narrow text", [] {},
         [] {
             DrawTextSmall(40, 80, "Tahoma small");
             DrawTextNarrow(40, 100, "Tahoma narrow");
         }},
        {"rotated text", [] { SetTextAngle(450); },
         [] { DrawTextAt(200, 300, "Turned 45 degrees"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Noise();
        const auto before = Fb().pixels;
        // Runs before the mode and colour are set, since SetLineStyle gives the pen the current
        // colour and would undo a pen colour chosen earlier.
        c.setup();
        SetDrawMode(7);
        SetColour(12);
        c.draw();
        // Without this check a shape that draws nothing would pass the restoring test.
        EXPECT_NE(Fb().pixels, before) << "nothing was drawn";
        c.draw();
        EXPECT_EQ(Fb().pixels, before);
        SetTextAngle(0);
        ResetDrawMode();
    }
}

TEST_F(DrawTest, ViewPortClipsTheLastColumnAndRowAndMovesTheOrigin) {
    const int16_t mx = Win.ScreenMaxX, my = Win.ScreenMaxY;
    ResetViewPort();
    // The rectangle includes its far corner, so it asks for column mx and row my as well; only the
    // view port keeps them out.
    FillRectangleRgb(0, 0, mx, my, 0x0000FF); // red
    EXPECT_EQ(Px(mx - 1, my - 1), 0xFF0000u);
    EXPECT_EQ(Px(mx, 5), kBack);
    EXPECT_EQ(Px(5, my), kBack);

    Fill(kBack);
    SetViewPort(100, 100, 200, 150);
    // Coordinates count from the view port's corner: this fill starts at screen pixel (100, 100)
    // and is cut after (199, 149).
    FillRectangleRgb(0, 0, 300, 300, 0x00FF00);
    EXPECT_EQ(Px(100, 100), 0x00FF00u);
    EXPECT_EQ(Px(199, 149), 0x00FF00u);
    EXPECT_EQ(Px(200, 120), kBack);
    EXPECT_EQ(Px(150, 150), kBack);
    EXPECT_EQ(Px(99, 120), kBack);
    EXPECT_EQ(Gfx.CurrentViewPort[0], 100);
    // Also relative to the origin: the clip becomes x 110 .. 119 and y 110 .. 119, which is 100
    // pixels. Taken as screen coordinates it would miss the view port and leave nothing.
    IntersectClip(10, 10, 20, 20);
    Fill(kBack);
    FillRectangleRgb(0, 0, 300, 300, 0x00FF00);
    EXPECT_EQ(CountNot(kBack, 0, 0, 300, 300), 100);
    // The graph view port is the CAD view's rectangle.
    Gfx.GraphView[0] = 10, Gfx.GraphView[1] = 20, Gfx.GraphView[2] = 110, Gfx.GraphView[3] = 70;
    // The rectangle 10, 20, 110, 70 leaves out its right and bottom edges, hence 100 * 50 pixels,
    // and replaces the small clip set above.
    SetGraphViewPort();
    Fill(kBack);
    FillRectangleRgb(-50, -50, 500, 500, 0x00FF00);
    EXPECT_EQ(CountNot(kBack, 0, 0, 300, 300), 100 * 50);
    EXPECT_EQ(Px(10, 20), 0x00FF00u);
    EXPECT_EQ(Px(110, 70), kBack);
    // A rectangle wider than the screen records only left and top, both -1.
    SetViewPort(0, 0, static_cast<int16_t>(mx + 1), 10);
    EXPECT_EQ(Gfx.CurrentViewPort[0], -1);
    EXPECT_EQ(Gfx.CurrentViewPort[1], -1);
}

TEST_F(DrawTest, RasterValueShowsGreyUntilThePaletteSetsItsSlot) {
    // Sets the raster slots back to greys although SetUp has already loaded a palette. A palette
    // loaded before this call would not show in 8-bit rasters.
    InitDibHeader();
    // Width 1, height 1, then one row holding the value 18 and three bytes of padding.
    uint8_t raster[8] = {1, 0, 1, 0, 18, 0, 0, 0};
    DrawRaster8(5, 5, raster);
    EXPECT_EQ(Px(5, 5), 0x121212u);
    TRgbTriples t{};
    // The triples are indexed by entry number, not from the first entry to be set. Entry 8 shows
    // in raster slot 8 + 10 = 18, the value stored in the raster above.
    t[3 * 8] = 200, t[3 * 8 + 1] = 10, t[3 * 8 + 2] = 30;
    SetPaletteColours(t.data(), 8, 1);
    DrawRaster8(5, 5, raster);
    EXPECT_EQ(Px(5, 5), 0xC80A1Eu);

    // Rows from the bottom up, each padded to four bytes.
    uint8_t two[4 + 8] = {3, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    // The values 1 to 6 lie below slot 10, where palette entry 0 begins, so they show as plain
    // greys. The first row, 1 2 3, is the lower one, which puts 4 at the top left.
    DrawRaster8(20, 20, two);
    EXPECT_EQ(Px(20, 20), 0x040404u);
    EXPECT_EQ(Px(22, 21), 0x030303u);
    // 32-bit rasters: blue in the lowest byte.
    const uint32_t rgb[2] = {0x00010001u, 0x00123456u}; // header 1 x 1, then the pixel
    DrawRaster32(30, 30, rgb);
    EXPECT_EQ(Px(30, 30), 0x123456u);
    SetPixelGrey(40, 40, 77);
    EXPECT_EQ(Px(40, 40), 0x4D4D4Du);
}

TEST_F(DrawTest, ColoursPensAndModes) {
    // SetPenColour, then SetLineStyle: the pen takes CurrentColour again.
    SetColour(12);
    // Changes the pen alone; CurrentColour remains 12.
    SetPenColour(9);
    SetLineStyle(0, 0, 1);
    DrawLine(10, 10, 30, 10);
    EXPECT_EQ(Px(15, 10), Fbc(12));
    // Exclusive-or with colour 12 draws XorColor; copy mode keeps 12.
    Gfx.XorColor = 14;
    // In exclusive-or mode the code 12 is replaced by XorColor, and GetColour reports the
    // replacement.
    SetDrawModeColour(7, 12);
    EXPECT_EQ(GetColour(), 14);
    SetDrawModeColour(13, 12);
    EXPECT_EQ(GetColour(), 12);
    // SetColour does nothing before graphics are open.
    Gfx.GraphicsState = 0;
    SetColour(3);
    EXPECT_EQ(GetColour(), 12);
    // Graphics count as open again, or the colour and palette calls that follow would have no
    // effect to check.
    Gfx.GraphicsState = 2;

    struct Code {
        TColourCode code;
        uint32_t rgb;
    };
    Scheme.UiColorHighlight = 0x123456;
    // Codes without a meaning, such as -5 and 250, give black. Those from 509 to 511 read the
    // scheme at the time of the call, so UiColorHighlight has to be set before.
    const Code codes[] = {{260, 0xD0D0D0},
                          {261, 0xFFFFFF},
                          {272, 0x7F7F7F},
                          {274, 0},
                          {512, 0xEEA018},
                          {509, 0x123456},
                          {510, static_cast<uint32_t>(Scheme.UiColorPanel)},
                          {511, static_cast<uint32_t>(Scheme.UiColorTitle)},
                          {4, 0x0B0BCB},
                          {271, 0xF0F0F0},
                          {-5, 0},
                          {250, 0}};
    for (const auto& c : codes) EXPECT_EQ(ColourCodeToRgb(c.code), c.rgb) << c.code;
    // The top byte is dropped, not moved.
    EXPECT_EQ(SwapRedBlue(0xFF123456), 0x563412u);
    // Each channel is clamped separately: 0xF0 + 20 stops at 0xFF while 0x80 becomes 0x94 and 0x0A
    // becomes 0x1E. In the other direction 0x0A - 20 stops at 0 and borrows nothing from its
    // neighbour.
    EXPECT_EQ(AddToRgb(0xF0800A, 20), 0xFF941Eu);
    EXPECT_EQ(AddToRgb(0xF0800A, -20), 0xDC6C00u);
    // Entries beyond the logical palette (246 entries) are not written, nor read back.
    TRgbTriples all{};
    std::fill(all.begin(), all.end(), 77);
    SetPaletteColours(all.data(), 240, 16);
    TPaletteEntry entries[16];
    // Of the 16 entries asked for, 240 to 245 exist, so 6 are returned and entries[5] is palette
    // entry 245.
    EXPECT_EQ(GetProgramPaletteEntries(240, 16, entries), 6);
    EXPECT_EQ(entries[5].red, 77);
    EXPECT_EQ(entries[5].flags, 1);
    EXPECT_EQ(Gfx.GreyDibColours[255], 0x4D4D4Du); // palette entry 245 shows in slot 255
    // Restores distinct colours, as a search for the nearest entry could not tell the equal ones
    // just written apart.
    LoadBasePalette();
    // The nearest palette entry of a pixel.
    SetPixelIndex(50, 50, 13);
    EXPECT_EQ(GetPixelIndex(50, 50), 13);
}

TEST_F(DrawTest, ShapesAndBrushes) {
    // Hatched with rising diagonals: the gaps stay as they were.
    SetFillStyle(3, 12);
    DrawRectangle(10, 10, 49, 49);
    // The loops stay off the outline at 10 and 49.
    for (int y = 12; y < 48; ++y)
        for (int x = 12; x < 48; ++x)
            ASSERT_EQ(Px(x, y), ((x + y) % 8 == 7) ? Fbc(12) : kBack) << x << "," << y;
    EXPECT_EQ(Px(10, 30), Fbc(12)); // the outline
    // The ellipse's box leaves its right and bottom edge out.
    Fill(kBack);
    SetFillStyle(1, 10);
    // Covers x 100 .. 139 and y 100 .. 119, unlike DrawRectangle, which includes its far corner.
    DrawEllipse(100, 100, 140, 120);
    EXPECT_EQ(Px(100, 110), Fbc(10));
    EXPECT_EQ(Px(139, 110), Fbc(10));
    EXPECT_EQ(Px(140, 110), kBack);
    EXPECT_EQ(Px(120, 119), Fbc(10));
    EXPECT_EQ(Px(120, 120), kBack);
    // Alternate fill: the centre of a five-pointed star stays empty.
    Fill(kBack);
    SetFillStyle(1, 9);
    SetPenColour(15);
    const TPoint32 star[] = {{400, 100}, {460, 280}, {310, 170}, {490, 170}, {340, 280}};
    DrawPolygon(5, star);
    // The outline winds twice around the centre, so a ray from there crosses an even number of
    // edges and the point counts as outside. The tip at (400, 130) is enclosed once and is filled.
    EXPECT_EQ(Px(400, 200), kBack);
    EXPECT_EQ(Px(400, 130), Fbc(9));
    EXPECT_EQ(Px(400, 100), Fbc(15));
    // A frame draws each corner once.
    Fill(kBack);
    // Exclusive-or exposes a corner drawn twice: it would turn back into the background and be
    // missing from the count. The frame from (10, 10) to (20, 15) has 2 * 11 + 2 * 4 = 30 pixels,
    // equal to 2 * 10 + 2 * 5.
    SetDrawModeColour(7, 12);
    SetLineStyle(0, 0, 1);
    DrawFrame(10, 10, 20, 15);
    EXPECT_EQ(CountNot(kBack, 0, 0, 40, 40), 2 * 10 + 2 * 5);
    for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {20, 15}, {10, 15}})
        EXPECT_NE(Px(x, y), kBack);
}

TEST_F(DrawTest, ClippedLinesMatchTheUnclippedOnes) {
    // The same lines on the screen and on a large bitmap whose origin puts the screen inside it.
    TBitmap big = CreateMemoryBitmap(4000, 3000);
    const int ox = 1000, oy = 700;
    struct Case {
        int16_t x1, y1, x2, y2, style, width;
    };
    const Case cases[] = {{-1000, -700, 2500, 1900, 0, 1},
                          {2900, -300, -800, 1700, 4, 1},
                          {-999, 5, 2800, 9, 1, 1},
                          {640, -700, 641, 2000, 0, 1},
                          {-900, 2000, 2500, -650, 4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        Fill(0);
        std::fill(BitmapSurface(big)->pixels.begin(), BitmapSurface(big)->pixels.end(), 0u);
        SetDrawModeColour(13, 15);
        SetLineStyle(c.style, 0x7070, c.width);
        ResetViewPort();
        DrawLine(c.x1, c.y1, c.x2, c.y2);
        // Saved as a whole and put back after drawing, because the next round has to draw on the
        // screen again.
        TDeviceContext screen = GlobalDC;
        GlobalDC = BitmapDC(big);
        GlobalDC.originX = ox, GlobalDC.originY = oy;
        DrawLine(c.x1, c.y1, c.x2, c.y2);
        GlobalDC = screen;
        int drawn = 0;
        for (int y = 0; y < Win.ScreenMaxY; ++y)
            for (int x = 0; x < Win.ScreenMaxX; ++x) {
                // Compares position and pattern alike: a clipped dashed line must pick up its
                // pattern as if it had been drawn from its true start, and a slanted one must not
                // shift by a pixel where it enters the screen.
                ASSERT_EQ(Px(x, y), BitmapSurface(big)->At(x + ox, y + oy)) << x << "," << y;
                drawn += Px(x, y) != 0;
            }
        // Two empty pictures would be equal too, so something must have been drawn.
        EXPECT_GT(drawn, 0);
    }
    DeleteBitmap(big);
}

TEST_F(DrawTest, ClippedPolylinesMatchTheirSegmentsAndTheUnclippedPicture) {
    // The clip rectangle holds x 100 .. 299 and y 80 .. 199. A polyline with every point inside
    // skips the clipping of its segments: the cases put points on and just past each edge.
    using Path = std::vector<TPoint32>;
    const struct {
        const char* name;
        Path pts;
    } cases[] = {
        {"wholly inside", {{110, 90}, {290, 190}, {150, 100}, {250, 95}, {120, 180}}},
        {"on the left and top edges", {{100, 80}, {299, 80}, {100, 199}, {299, 199}}},
        {"one point on the right edge", {{150, 100}, {300, 150}, {200, 190}}},
        {"one point on the bottom edge", {{150, 100}, {250, 200}, {280, 110}}},
        {"one point just before the left edge", {{99, 150}, {200, 120}, {250, 190}}},
        {"in and out", {{50, 50}, {200, 140}, {350, 60}, {250, 250}, {150, 150}, {20, 300}}},
        {"crossing the corners",
         {{90, 70}, {310, 210}, {310, 70}, {90, 210}, {99, 79}, {300, 200}, {300, 79}, {99, 200}}},
        {"wholly outside", {{20, 20}, {400, 20}, {400, 300}, {20, 300}, {20, 21}, {99, 79}}},
        {"around a corner, outside", {{90, 60}, {310, 79}, {320, 210}}},
    };
    const struct {
        const char* name;
        int16_t style;
        int rop;
    } pens[] = {{"solid", 0, 13}, {"solid, exclusive-or", 0, 7}, {"dotted", 1, 13}};
    for (const auto& pen : pens)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << pen.name);
            const int n = static_cast<int>(c.pts.size());
            // Both pictures start from the same background and pen. ResetViewPort has to come
            // before IntersectClip, which can only make the current clip smaller.
            auto setUp = [&](bool clip) {
                Fill(kBack);
                SetLineStyle(pen.style, 0, 1);
                SetDrawModeColour(pen.rop, 15);
                ResetViewPort();
                if (clip) IntersectClip(100, 80, 300, 200);
            };
            setUp(false);
            DrawPolyline(n, c.pts.data());
            const auto unclipped = Fb().pixels;
            setUp(true);
            DrawPolyline(n, c.pts.data());
            int inside = 0, wrong = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 420; ++x) {
                    const bool in = x >= 100 && x < 300 && y >= 80 && y < 200;
                    // Inside the clip the pixel must equal the unclipped picture, outside it must
                    // still be background; a single count covers both faults.
                    wrong += Px(x, y) != (in ? unclipped[y * Fb().width + x] : kBack);
                    inside += in && Px(x, y) != kBack;
                }
            EXPECT_EQ(wrong, 0) << "pixels differ from the unclipped picture or lie outside";
            const auto polyline = Fb().pixels;
            // The name decides what is expected: a case whose name contains "outside" must draw
            // nothing within the clip, and the others must draw something. Mind this when renaming
            // or adding cases.
            if (std::string_view(c.name).find("outside") != std::string_view::npos)
                EXPECT_EQ(inside, 0);
            else
                EXPECT_GT(inside, 0);
            if (pen.style != 0) continue; // a pattern runs on over the joints of a polyline
            setUp(true);
            for (int i = 0; i + 1 < n; ++i)
                DrawLine(static_cast<int16_t>(c.pts[i].x), static_cast<int16_t>(c.pts[i].y),
                         static_cast<int16_t>(c.pts[i + 1].x),
                         static_cast<int16_t>(c.pts[i + 1].y));
            // Holds in exclusive-or mode as well: each segment leaves its end out and the next one
            // starts there, so a joint is drawn once either way.
            EXPECT_TRUE(Fb().pixels == polyline) << "the segments one by one differ";
        }
    ResetViewPort();
    ResetDrawMode();
}

TEST_F(DrawTest, StepsToNeighbouringPixelsDrawAsTheLinesTheyFollow) {
    // A polyline cut into steps of one pixel draws the pixels of the lines it follows, a pen's
    // pattern running on over every step; the clip rectangle (x 100 .. 299, y 80 .. 199) cuts
    // both alike.
    using Path = std::vector<TPoint32>;
    const Path paths[] = {
        {{100, 100}, {160, 100}},                     // right
        {{200, 150}, {200, 90}},                      // up
        {{90, 70}, {140, 120}, {180, 80}, {120, 80}}, // diagonals across the clip corner
        {{290, 150}, {310, 150}, {290, 170}, {290, 210}, {250, 210}}, // over the edges
    };
    // Replaces each piece by single steps. The direction is the sign of each difference, so (90,
    // 70) to (140, 120) becomes 50 steps of (1, 1).
    auto stepped = [](const Path& p) {
        Path out{p[0]};
        for (size_t i = 1; i < p.size(); ++i) {
            const int dx = (p[i].x > p[i - 1].x) - (p[i].x < p[i - 1].x),
                      dy = (p[i].y > p[i - 1].y) - (p[i].y < p[i - 1].y);
            // The pieces run straight or at 45 degrees: their pixels are the steps.
            for (TPoint32 q = p[i - 1]; q.x != p[i].x || q.y != p[i].y;) {
                q.x += dx, q.y += dy;
                out.push_back(q);
            }
        }
        return out;
    };
    const struct {
        const char* name;
        int16_t style;
        uint16_t pattern;
        int rop;
    } pens[] = {{"solid", 0, 0, 13},
                {"solid, exclusive-or", 0, 0, 7},
                {"dotted", 1, 0, 13},
                {"own pattern", 4, 0x3333, 13},
                {"own pattern, exclusive-or", 4, 0x3333, 7}};
    for (const auto& pen : pens)
        for (bool clip : {false, true})
            for (const auto& path : paths) {
                SCOPED_TRACE(testing::Message() << pen.name << (clip ? ", clipped " : " ")
                                                << path[0].x << "," << path[0].y);
                // The paths keep within (0, 0) - (399, 299).
                auto draw = [&](const Path& p) {
                    // Clears and later copies just the 400 x 300 corner that the paths stay in, so
                    // a path reaching further would leave pixels behind that are never compared.
                    for (int y = 0; y < 300; ++y) std::fill_n(Fb().Row(y), 400, kBack);
                    SetLineStyle(pen.style, pen.pattern, 1);
                    SetDrawModeColour(pen.rop, 15);
                    ResetViewPort();
                    if (clip) IntersectClip(100, 80, 300, 200);
                    DrawPolyline(static_cast<int>(p.size()), p.data());
                    TLargeArray<uint32_t> picture;
                    for (int y = 0; y < 300; ++y)
                        picture.insert(picture.end(), Fb().Row(y), Fb().Row(y) + 400);
                    return picture;
                };
                const auto whole = draw(path);
                const Path steps = stepped(path);
                ASSERT_GT(steps.size(), path.size());
                EXPECT_TRUE(draw(steps) == whole);
                // Keeps an empty picture from counting as a match, in particular under the clip.
                EXPECT_GT(std::count_if(whole.begin(), whole.end(),
                                        [](uint32_t c) { return c != kBack; }),
                          4);
            }
    ResetViewPort();
    ResetDrawMode();
    SetLineStyle(0, 0, 1);
}

TEST_F(DrawTest, LinesColourExactlyTheirStepPixels) {
    // Step i of a line lies at major offset i and minor offset floor((2 i amin + amaj) / (2 amaj)).
    TBitmap page = CreateMemoryBitmap(4200, 130);
    GlobalDC = BitmapDC(page);
    host::Framebuffer& fb = *BitmapSurface(page);
    SetDrawModeColour(13, 15);
    SetLineStyle(0, 0, 1);
    auto check = [&](int x1, int y1, int dx, int dy) {
        DrawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x1 + dx),
                 static_cast<int16_t>(y1 + dy));
        const int64_t adx = std::abs(dx), ady = std::abs(dy), amaj = std::max(adx, ady),
                      amin = std::min(adx, ady);
        bool ok = true;
        for (int64_t i = 0; i < amaj; ++i) {
            // The exact minor offset rounded to the nearest pixel, with halves going up. For a
            // line of 4 by 2 the steps 0 to 3 have offsets 0, 1, 1 and 2, since step 1 lies at
            // 0.5.
            const int64_t k = (2 * i * amin + amaj) / (2 * amaj);
            // Step i follows the longer axis and k the shorter one; at exactly 45 degrees x counts
            // as the longer. The signs are applied after rounding, so mirrored lines round alike.
            const int64_t x = x1 + (adx >= ady ? (dx < 0 ? -i : i) : (dx < 0 ? -k : k));
            const int64_t y = y1 + (adx >= ady ? (dy < 0 ? -k : k) : (dy < 0 ? -i : i));
            ok = ok && fb.At(static_cast<int>(x), static_cast<int>(y)) != 0;
        }
        // Nothing else in the line's box; the box is cleared for the next line.
        int64_t set = 0;
        for (int y = std::min(y1, y1 + dy); y <= std::max(y1, y1 + dy); ++y)
            for (int x = std::min(x1, x1 + dx); x <= std::max(x1, x1 + dx); ++x) {
                set += fb.At(x, y) != 0;
                fb.Row(y)[x] = 0;
            }
        // The loop shows that the expected pixels are set, the equal count that no others are.
        // With dx and dy both 0 nothing is expected and nothing may be drawn.
        return ok && set == amaj;
    };
    for (int dy = -60; dy <= 60; ++dy)
        for (int dx = -60; dx <= 60; ++dx) ASSERT_TRUE(check(62, 62, dx, dy)) << dx << "," << dy;
    for (int dy : {1, 7, 33, 97, 99}) ASSERT_TRUE(check(50, 0, 4099, dy)) << dy;
    // The context must leave the bitmap before the bitmap is deleted.
    GlobalDC = WindowDC();
    DeleteBitmap(page);
}

TEST(StraightLines, ApplyTheModeToExactlyTheirClippedStepPixels) {
    // Lines along a row or a column, in both directions, inside the clip rectangle (x 10 .. 49,
    // y 8 .. 31), across its edges and beyond them, drawn alone and as polylines under every
    // mode, the origin shifted: step i lies at i pixels from the start, the end left out.
    struct Case {
        int x1, y1, x2, y2;
    };
    // These are framebuffer coordinates; the origin is subtracted when drawing, so the same
    // numbers can be compared with the clip rectangle directly.
    const Case cases[] = {{12, 10, 40, 10}, {40, 12, 12, 12},   {15, 9, 15, 30}, {16, 30, 16, 9},
                          {2, 20, 58, 20},  {58, 21, 2, 21},    {30, 1, 30, 39}, {31, 39, 31, 1},
                          {5, 8, 10, 8},    {49, 31, 60, 31},   {10, 3, 10, 8},  {20, 2, 45, 2},
                          {55, 5, 55, 35},  {-900, 15, 900, 15}};
    const int ox = 3, oy = -2; // device = logical + origin
    host::Framebuffer fb;
    fb.Resize(60, 40, 0);
    uint32_t s = 777;
    // The generator state lives outside the lambda, so each round gets a different picture while
    // the whole sequence stays repeatable.
    auto noise = [&] {
        for (auto& p : fb.pixels) s = s * 1103515245u + 12345u, p = (s >> 8) & 0xFFFFFF;
    };
    host::RasterTarget t;
    t.fb = &fb;
    t.originX = ox, t.originY = oy;
    t.clip = {10, 8, 50, 32};
    const host::Pen pen{host::PenStyle::Solid, 1, 0x5A3CC3};
    // The sixteen binary raster modes of the platform, including those that ignore the pen or the
    // screen.
    for (int rop = 1; rop <= 16; ++rop)
        for (const Case& c : cases)
            for (bool polyline : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << rop << ", " << c.x1 << "," << c.y1 << " -> " << c.x2
                             << "," << c.y2 << (polyline ? ", polyline" : ""));
                noise();
                const auto before = fb.pixels;
                t.rop = rop;
                if (polyline) {
                    const host::Point pts[] = {{c.x1 - ox, c.y1 - oy}, {c.x2 - ox, c.y2 - oy}};
                    host::DrawPolyline(t, pen, pts, 2);
                } else {
                    host::DrawLine(t, pen, c.x1 - ox, c.y1 - oy, c.x2 - ox, c.y2 - oy);
                }
                // One of the two signs is 0, as the lines run along a row or a column; the number
                // of steps is the length along the other.
                const int sx = (c.x2 > c.x1) - (c.x2 < c.x1), sy = (c.y2 > c.y1) - (c.y2 < c.y1);
                const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
                auto expected = before;
                for (int i = 0; i < steps; ++i) {
                    const int x = c.x1 + i * sx, y = c.y1 + i * sy;
                    if (x >= 10 && x < 50 && y >= 8 && y < 32) {
                        uint32_t& p = expected[size_t(y) * 60 + size_t(x)];
                        // The expected pixel comes from the old pixel and the pen colour. Each
                        // pixel is combined once, which matters for modes where a second pass
                        // would give another result.
                        p = host::ApplyRop2(rop, p, pen.colour);
                    }
                }
                int wrong = 0;
                for (size_t i = 0; i < expected.size(); ++i) wrong += fb.pixels[i] != expected[i];
                EXPECT_EQ(wrong, 0);
            }
}

TEST_F(DrawTest, HugeCoordinatesNeverWriteOutOfBounds) {
    // A small bitmap as the target, so that the sanitizer sees any stray write.
    TBitmap small = CreateMemoryBitmap(37, 23);
    GlobalDC = BitmapDC(small);
    SetFillStyle(1, 12);
    for (int w : {1, 7}) {
        SetLineStyle(w == 1 ? 4 : 0, 0x7070, static_cast<int16_t>(w));
        // Both axes span 65535, more than a 16-bit coordinate can hold, so the clipping has to
        // work in a wider type.
        DrawLine(-32768, -32768, 32767, 32767);
        DrawLine(32767, -32768, -32768, 32767);
        DrawRectangle(-32768, -32768, 32767, 32767);
        DrawEllipse(-32768, -32768, 32767, 32767);
        DrawFrame(-32768, 5, 32767, 32767);
        // The halves are as far apart as possible with a difference that still fits: INT32_MAX / 2
        // - INT32_MIN / 2 is exactly INT32_MAX.
        const TPoint32 pts[] = {
            {INT32_MIN / 2, 0}, {INT32_MAX / 2, 10}, {5, INT32_MAX / 2}, {-3, INT32_MIN / 2}};
        DrawPolygon(4, pts);
        DrawPolyline(4, pts);
        DrawTextAt(-5, 30, "Clipped text at the edge");
        DrawTextAt(32000, 32000, "Far away");
        SetTextAngle(900);
        DrawTextAt(20, 20, "Upwards");
        SetTextAngle(0);
    }
    std::vector<uint8_t> wide(4 + 65536, 200);
    // A width of 65535 and a height of 1. The row is padded to 65536 bytes, which is why the
    // buffer has that size plus the 4-byte header.
    wide[0] = 0xFF, wide[1] = 0xFF, wide[2] = 1, wide[3] = 0;
    InitDibHeader();
    // Starts 32768 pixels left of the bitmap, so the visible part comes from the middle of the
    // row.
    DrawRaster8(-32768, 3, wide.data());
    DrawRaster8(30, -2, wide.data());
    FillRectangleRgb(-5, -5, 5, 5, 0xFFFFFF);
    EXPECT_EQ(BitmapSurface(small)->At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(BitmapSurface(small)->At(10, 10), Fbc(12)); // inside the big rectangle
    // A context left on a deleted bitmap draws nothing.
    DeleteBitmap(small);
    EXPECT_EQ(BitmapSurface(small), nullptr);
    DrawLine(0, 0, 10, 10);
    GlobalDC = WindowDC();
}

TEST_F(DrawTest, MemoryBitmapsAndBlockCopies) {
    TBitmap b = CreateMemoryBitmap(20, 10);
    GlobalDC = BitmapDC(b);
    // The far corner is included, so this fills the whole 20 x 10 bitmap.
    FillRectangleRgb(0, 0, 19, 9, 0x00FF80); // platform colour: red 0x80, green 0xFF
    GlobalDC = WindowDC();
    ResetViewPort();
    BlitToGlobal(50, 60, 20, 10, *BitmapSurface(b), 0, 0, host::RopSrcCopy);
    EXPECT_EQ(Px(50, 60), 0x80FF00u);
    EXPECT_EQ(Px(69, 69), 0x80FF00u);
    EXPECT_EQ(Px(70, 60), kBack);
    // The complement of 0x80FF00 within 24 bits is 0x7F00FF.
    BlitToGlobal(50, 60, 20, 10, *BitmapSurface(b), 0, 0, host::RopNotSrcCopy);
    EXPECT_EQ(Px(55, 65), 0x7F00FFu);
    // Overlapping copy on the screen itself.
    BlitToGlobal(55, 60, 20, 10, Fb(), 50, 60, host::RopSrcCopy);
    EXPECT_EQ(Px(74, 69), 0x7F00FFu);
    DeleteBitmap(b);
    EXPECT_EQ(BitmapSurface(b), nullptr);
    // An empty size gives the handle 0 and no bitmap.
    EXPECT_EQ(CreateMemoryBitmap(0, 5), 0u);
}

// Blending at a constant opacity rounds each channel as (s * a + d * (255 - a) + 127) / 255, for
// every source and screen colour and opacity, and a source of one colour blends as a picture of it.
TEST_F(DrawTest, AlphaBlendRoundsEachChannelToTheNearest) {
    Noise();
    const TLargeArray<uint32_t> screen = Fb().pixels;
    host::Framebuffer src;
    src.width = 256, src.height = 4;
    src.pixels.resize(1024);
    // The three channels advance by 1, 3 and 5 per pixel, so they take different values and a
    // mix-up between them would show.
    for (size_t i = 0; i < src.pixels.size(); ++i)
        src.pixels[i] = static_cast<uint32_t>((i * 0x010305u + (i >> 8) * 0x7F7F7Fu) & 0xFFFFFF);
    host::RasterTarget t;
    t.fb = &Fb();
    t.clip = host::Rect{0, 0, Fb().width, Fb().height};
    for (int alpha : {0, 1, 77, 128, 200, 254, 255}) {
        SCOPED_TRACE(alpha);
        // Starts from the same screen for each opacity; otherwise the blends would pile up and no
        // longer match the copy taken at the start.
        Fb().pixels = screen;
        host::AlphaBlend(t, 0, 0, 256, 4, src, 0, 0, static_cast<uint8_t>(alpha));
        int wrong = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t s = src.pixels[static_cast<size_t>(y) * 256 + x];
                const uint32_t d = screen[static_cast<size_t>(y) * Fb().width + x];
                uint32_t want = 0;
                for (int sh = 0; sh <= 16; sh += 8)
                    want |=
                        ((((s >> sh) & 0xFF) * alpha + ((d >> sh) & 0xFF) * (255 - alpha) + 127) /
                         255)
                        << sh;
                wrong += Px(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(Px(256, 0), screen[256]); // nothing beyond the block
        // One colour everywhere: the same as a source of that colour.
        Fb().pixels = screen;
        host::Framebuffer one = src;
        std::fill(one.pixels.begin(), one.pixels.end(), 0x50A0FFu);
        host::AlphaBlend(t, 3, 1, 203, 3, one, 0, 0, static_cast<uint8_t>(alpha));
        const TLargeArray<uint32_t> fromSource = Fb().pixels;
        Fb().pixels = screen;
        host::AlphaBlendColour(t, 3, 1, 203, 3, 0x50A0FFu, static_cast<uint8_t>(alpha));
        EXPECT_TRUE(Fb().pixels == fromSource);
    }
}

TEST_F(DrawTest, TextMeasuresAlignsAndUsesTheFourFonts) {
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_NEAR(TextWidth("MMMMMMMMMM"), 80, 4); // "Courier New" 16 x 8, fixed pitch
    // Narrow and wide letters measure the same only in a fixed-pitch font, so a proportional
    // substitute would fail here.
    EXPECT_EQ(TextWidth("iiiii"), TextWidth("MMMMM"));
    EXPECT_GT(TextWidthSmall("Hello"), TextWidthNarrow("Hello"));
    EXPECT_LT(TextWidthSized("Hello", 4, 10), TextWidthSized("Hello", 9, 20));
    // The first letter is left out of the search, so the file name may start with a capital or
    // not.
    EXPECT_NE(host::FontFileFor("Tahoma", 500).find("ahoma"), std::string::npos);
    EXPECT_NE(host::FontFileFor("Courier New", 500).find("Mono"), std::string::npos);

    // Top alignment: the cell starts 3 pixels above y.
    SetColour(15);
    DrawTextAt(50, 53, "Hg");
    int top = 9999, bottom = -1, left = 9999;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (Px(x, y) != kBack)
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x);
    // Drawn at y = 53, the cell of 16 rows covers 50 .. 65.
    EXPECT_GE(top, 50);
    EXPECT_LT(bottom, 50 + 16);
    EXPECT_GE(left, 50);
    // Right alignment ends the text at x.
    Fill(kBack);
    SetTextJustify(2, 2);
    DrawTextAt(300, 53, "Right");
    int right = -1;
    for (int y = 40; y < 80; ++y)
        for (int x = 200; x < 400; ++x)
            if (Px(x, y) != kBack) right = std::max(right, x);
    EXPECT_LE(right, 300);
    // A few pixels of play, because the last letter may leave some blank space at the right of its
    // cell.
    EXPECT_GE(right, 295);
    // Back to left and top alignment, which the opaque text below counts on.
    SetTextJustify(0, 2);
    // Opaque text fills its cell with the status colour, lightened.
    Fill(kBack);
    Scheme.UiColorStatus = 0x102030;
    // A blank has no strokes, so a changed pixel can only come from the background. Row 12 lies
    // above y = 13 but still inside the cell, which starts higher.
    DrawTextOpaque(10, 13, " ");
    // Each channel gains 10: 0x102030 becomes 0x1A2A3A, which the framebuffer holds as 0x3A2A1A.
    EXPECT_EQ(Px(12, 12), SwapRedBlue(AddToRgb(0x102030, 10)));
    // The opaque background applies to that call alone; if it stayed on, later text would paint
    // over what lies behind it.
    EXPECT_FALSE(Gfx.backgroundOpaque);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
