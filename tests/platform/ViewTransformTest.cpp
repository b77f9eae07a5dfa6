// The world window, the transform, clipping of world lines, the world pen and the markers.
#include "tests/platform/ViewFixture.h"

#include "platform/HCursor.h"

#include <cmath>
#include <limits>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using ViewTransform = ViewTest;

// The fit keeps at least 10 pixels free on each side and uses one scale for both axes. For 100 x
// 50 in 800 x 400 the width would allow 780 / 100 = 7.8 and the height 380 / 50 = 7.6, so the
// smaller 7.6 is expected. The flat strip expects 380 / 5 = 76, with half its width of 10 standing
// in for the height. A view that is too small and extents that are too small both fall back to
// scale 1 and origin 0, but with different maxima, 1 x 1 and 40 x 30.
TEST_F(ViewTransform, FittingTheWorldWindow) {
    struct Case {
        const char* name;
        int16_t vp[4];
        TAreaRect extents;
        float scale, originX, originY, maxX, maxY;
    };
    const float s = 380.0f / 50.0f;
    const Case cases[] = {
        {"a view under 10 pixels wide", {0, 0, 9, 400}, Box(5, 5, 500, 300), 1, 0, 0, 1, 1},
        {"a view under 10 pixels high", {0, 0, 400, 9}, Box(5, 5, 500, 300), 1, 0, 0, 1, 1},
        {"extents of at most 0.001 mm",
         {100, 100, 900, 500},
         Box(3, 3, 3.0005f, 3.0005f),
         1,
         0,
         0,
         40,
         30},
        {"the height counts: 100 x 50 in 800 x 400",
         {100, 100, 900, 500},
         Box(0, 0, 100, 50),
         s,
         -10 / s,
         -10 / s,
         800 / s - 10 / s,
         400 / s - 10 / s},
        {"a flat strip fits by its width",
         {100, 100, 900, 500},
         Box(0, 0, 10, 0.0005f),
         380.0f / 5.0f,
         -10 / 76.0f,
         -10 / 76.0f,
         800 / 76.0f - 10 / 76.0f,
         400 / 76.0f - 10 / 76.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Known values go in first: a fallback must leave this window as it is, so that its upper
        // right X still reads -6 afterwards.
        View.ViewWindow = Box(-7, -7, -6, -6);
        SetViewPortRect(c.vp[0], c.vp[1], c.vp[2], c.vp[3]);
        // The pen has to stand away from 0 here, or the check for its reset would pass without any
        // reset.
        MoveToWorld(12, 13);
        SetWorldWindow(c.extents);
        EXPECT_FLOAT_EQ(View.ViewScaleX, c.scale);
        EXPECT_FLOAT_EQ(View.ViewScaleY, c.scale);
        EXPECT_NEAR(View.ViewOriginX, c.originX, 1e-5);
        EXPECT_NEAR(View.ViewOriginY, c.originY, 1e-5);
        EXPECT_NEAR(View.ViewMaxX, c.maxX, 1e-4);
        EXPECT_NEAR(View.ViewMaxY, c.maxY, 1e-4);
        // Every fitting resets the world pen; only a real fit keeps the extents.
        EXPECT_EQ(View.WorldPenX, 0.0f);
        EXPECT_EQ(ScreenLayout.ViewChanged, 1);
        // In this table only the fallback cases have a scale of exactly 1, so the scale tells
        // which window to expect. The unary plus hands the macro a copy of the value instead of a
        // reference to the field.
        EXPECT_EQ(+View.ViewWindow.upperRight.X, c.scale == 1 ? -6.0f : c.extents.upperRight.X);
    }
}

// This fit keeps no margin: the rectangle's first corner becomes the view origin, and the scale is
// the smaller of 800 / width and 500 / height. For 100 x 200 that is min(8, 2.5) = 2.5, for 320 x
// 20 it is min(2.5, 25) = 2.5. As whole numbers, 320 across gives 2.5 and rounds to 2, while 4000
// across gives 0.2, which would round to 0 and is raised to 1.
TEST_F(ViewTransform, AGridRectangleFillsTheViewBesideTheSidePanel) {
    // The test shortens the screen, so the old height is kept for the last line. The checks in
    // between are EXPECTs, which do not leave the test when they fail.
    const int16_t screenMaxY = Win.ScreenMaxY;
    Win.ScreenMaxY = 551; // 500 pixels below the top bar of 51
    ScreenLayout.MenuBarHeight = 51;
    ScreenLayout.SidePanelLeft = 803; // 800 pixels across
    struct Case {
        const char* name;
        int32_t rect[4];
        bool whole;
        float scale;
    } cases[] = {
        {"the height decides", {0, 0, 100, 200}, false, 2.5f},
        {"the width decides", {10, 20, 330, 40}, false, 2.5f},
        {"whole numbers round halves to even", {0, 0, 320, 10}, true, 2.0f},
        {"whole numbers are at least 1", {0, 0, 4000, 10}, true, 1.0f},
        {"plain quotients may be below 1", {0, 0, 4000, 10}, false, 0.2f},
        {"an empty rectangle is held to 500", {5, 5, 5, 5}, false, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitViewToGridRect(c.rect, c.whole);
        EXPECT_FLOAT_EQ(View.ViewScaleX, c.scale);
        EXPECT_FLOAT_EQ(View.ViewScaleY, c.scale);
        EXPECT_FLOAT_EQ(View.ViewOriginX, float(c.rect[0]));
        EXPECT_FLOAT_EQ(View.ViewOriginY, float(c.rect[1]));
        EXPECT_FLOAT_EQ(View.ViewMaxX, c.rect[0] + 800 / c.scale);
        EXPECT_FLOAT_EQ(View.ViewMaxY, c.rect[1] + 500 / c.scale);
        // Raising the scale to 1 can make the rectangle larger than the view: 4000 units then need
        // 4000 pixels where 800 are available. Containment is therefore checked for plain
        // quotients only.
        if (c.whole) continue;
        // The rectangle lies inside what the view shows.
        EXPECT_GE(View.ViewMaxX + 1e-3f, float(c.rect[2]));
        EXPECT_GE(View.ViewMaxY + 1e-3f, float(c.rect[3]));
    }
    // A side panel at the screen's left edge leaves no width: the scale stays usable.
    ScreenLayout.SidePanelLeft = 0;
    const int32_t grid[4] = {0, 0, 10, 10};
    // By the same sum that turns 803 into 800 pixels, a panel at 0 leaves a width of -3. An
    // unguarded quotient would be negative and mirror the view, and a scale of 0 would make
    // ViewMaxX infinite.
    FitViewToGridRect(grid, false);
    EXPECT_GT(View.ViewScaleX, 0.0f);
    EXPECT_TRUE(std::isfinite(View.ViewMaxX));
    Win.ScreenMaxY = screenMaxY;
}

// World 0 lies 10 pixels inside the left edge 100 and the bottom edge 500. At the scale of 7.6,
// world (50, 25) is 380 pixels further right and 190 further up, which is a subtraction because
// screen rows count downwards.
TEST_F(ViewTransform, TheExtentsSitHalfTheMarginInsideTheLowerLeftCorner) {
    int16_t x, y;
    WorldToScreen(0, 0, x, y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 490);
    WorldToScreen(50, 25, x, y);
    EXPECT_EQ(x, 110 + 380);
    EXPECT_EQ(y, 490 - 190);
}

// At 7.6 pixels per unit, 1.0e7 would become 7.6e7, far beyond what int16_t holds. The 32-bit
// variant must stop at the same 32000, so both give the same point. The signs of y are swapped
// between input and result because the screen's y axis points down.
TEST_F(ViewTransform, FarPointsAreClampedNeverOverflowed) {
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y;
        int32_t sx, sy;
    } cases[] = {{1.0e7f, -1.0e7f, 32000, 32000},
                 {-1.0e7f, 1.0e7f, -32000, -32000},
                 {inf, -inf, 32000, 32000}};
    for (const auto& c : cases) {
        int16_t x, y;
        int32_t x32, y32;
        WorldToScreen(c.x, c.y, x, y);
        WorldToScreen32(c.x, c.y, x32, y32);
        EXPECT_EQ(x, c.sx);
        EXPECT_EQ(y, c.sy);
        EXPECT_EQ(x32, c.sx);
        EXPECT_EQ(y32, c.sy);
    }
    int16_t x, y;
    WorldToScreen(nan, nan, x, y); // defined, somewhere on the screen's range
    EXPECT_LE(std::abs(x), 32000);
    EXPECT_LE(std::abs(y), 32000);
}

// The code is a sum of bits: 1 left, 2 right, 4 below, 8 above. A point beyond a corner carries
// two of them, such as 1 + 4 = 5 at the lower left. Points exactly on an edge count as inside and
// give 0.
TEST_F(ViewTransform, OutcodesAgainstTheWorldWindow) {
    const float l = View.ViewOriginX, r = View.ViewMaxX, b = View.ViewOriginY, t = View.ViewMaxY;
    struct Case {
        float x, y;
        uint8_t code;
    } cases[] = {{10, 10, 0},        {l, b, 0},        {r, t, 0},      {l - 1, 10, 1},
                 {r + 1, 10, 2},     {10, b - 1, 4},   {10, t + 1, 8}, {l - 1, b - 1, 5},
                 {r + 1, t + 1, 10}, {l - 1, t + 1, 9}};
    for (const auto& c : cases) EXPECT_EQ(ClipOutcode(c.x, c.y), c.code) << c.x << ", " << c.y;
}

TEST_F(ViewTransform, LinesAreClippedAtTheWindowAndTheWorldPenIsNot) {
    SetColour(14);
    const uint32_t ink = Fb(14);
    // Both ends left of the window: nothing, but the pen moves on and the next line must move
    // first.
    MoveToWorld(-50, 10);
    LineToWorld(-40, 20);
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(View.WorldPenX, -40.0f);
    EXPECT_EQ(View.PenState, 10);
    EXPECT_EQ(ScreenLayout.ViewChanged, 1);
    // Entering: the device line starts on the left edge, not at the pen's old screen point.
    LineToWorld(-40, 25); // still outside
    LineToWorld(50, 25);
    // World y 25 is row 300 and world x 50 is column 490. The visible part runs from the left edge
    // 100 up to but not including 490, which makes the 390 pixels counted below.
    EXPECT_EQ(Px(100, 300), ink);
    EXPECT_EQ(Px(99, 300), 0u);
    EXPECT_EQ(Px(489, 300), ink);
    EXPECT_EQ(Px(490, 300), 0u); // the end point of a device line stays free
    EXPECT_EQ(CountNot(0), 390);
    EXPECT_EQ(ScreenLayout.ViewChanged, 0);

    // Inside to outside ends on the right edge.
    Clear();
    LineToWorld(500, 25);
    // The device position stops at the clipped point on the edge, column 900, while the world pen
    // goes on to 500. From 490 up to but not including 900 are 410 pixels.
    EXPECT_EQ(Gfx.CurrentX, 900);
    EXPECT_EQ(Px(899, 300), ink);
    EXPECT_EQ(CountNot(0), 410);
    // Back inside from outside: a move to the clipped start, so no line from (900, 300).
    Clear();
    // The line is clipped from the true pen (500, 25), so it enters the right edge at a world y of
    // about 38.2, near row 200. Had the pen been replaced by the clipped point, the line would
    // start at row 300 and have the wrong slope.
    LineToWorld(50, 40);
    int16_t ex, ey;
    WorldToScreen(50, 40, ex, ey);
    EXPECT_EQ(Gfx.CurrentX, ex);
    EXPECT_EQ(Gfx.CurrentY, ey);
    EXPECT_NE(Px(900, 300), ink);
    EXPECT_GT(CountNot(0), 400);
}

TEST_F(ViewTransform, ValuesThatCannotBeClippedDrawNothing) {
    SetColour(14);
    const float inf = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN();
    MoveToWorld(10, 10);
    LineToWorld(inf, 20); // a line towards infinity runs along its row to the edge
    // World x 10 is column 110 + 76 = 186, and the edge column 900 itself stays free.
    EXPECT_EQ(CountNot(0), 900 - 186);
    Clear();
    // The pen now holds an infinity and later NaN, so the differences needed for clipping have no
    // usable value. NaN also fails every less-than or greater-than test, which means that bounds
    // checks alone would take it for a point inside.
    LineToWorld(-inf, inf);
    LineToWorld(nan, 10);
    MoveToWorld(nan, nan);
    LineToWorld(10, 10);
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(View.PenState, 10);
}

// A move followed by a line of no length would leave nothing on the screen, so LineToWorldMarked
// sets a marker there, provided the fill mode is not 0. No device line is drawn for it, which is
// why PenState stays at 10.
TEST_F(ViewTransform, AMoveAndALineToTheSamePointMarkThePoint) {
    SetColour(14);
    struct Case {
        uint8_t fillMode, fillRun;
        int pixels; // marker 7 or 10; none when the fill mode is 0
    } cases[] = {{0, 0, 0}, {1, 0, 25}, {2, 1, 25 + 28}};
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    for (const auto& c : cases) {
        Clear();
        View.FillMode = c.fillMode;
        View.FillRun = c.fillRun;
        // Each round needs its own move: the mark depends on a move directly before the line, as
        // the second line below shows.
        MoveToWorld(50, 25);
        LineToWorldMarked(50, 25);
        EXPECT_EQ(CountNot(0), c.pixels) << int(c.fillMode);
        EXPECT_EQ(View.PenState, 10);
        // A second line to the same point is an ordinary (empty) line, never another mark.
        LineToWorldMarked(50, 25);
        EXPECT_EQ(CountNot(0), c.pixels);
    }
    EXPECT_EQ(Px(x, y - 3), Fb(14)); // marker 7 has its vertical diameter
}

// The offsets are screen pixels from the marker's centre, with positive dy downwards. Many counts
// follow from the shape: a square outline reaching 2 pixels out has 4 x 4 = 16, one reaching 3 has
// 4 x 6 = 24, and kind 1 is both together, 40. Kind 2 is two strokes of 5 sharing their centre, 9
// pixels, and kind 9 is a filled block of 6 x 7 = 42. Kinds 16 and -1 must draw nothing.
TEST_F(ViewTransform, MarkerTable) {
    struct Case {
        int16_t kind;
        int count; // -1: not counted
        std::vector<std::pair<int, int>> on, off;
    };
    const std::vector<Case> cases = {
        {0, 16, {{-2, -2}, {2, 2}, {2, -2}}, {{0, 0}, {3, 0}}},
        {1, 40, {{-3, -3}, {-2, -2}, {3, 3}}, {{0, 0}, {1, 1}}},
        {2, 9, {{-2, 0}, {2, 0}, {0, -2}, {0, 2}}, {{3, 0}, {0, 3}}},
        {4, 16, {{0, -3}, {3, 2}, {-3, 2}}, {{0, 0}}},
        {6, 13, {{-3, -3}, {3, 3}, {-3, 3}, {3, -3}}, {{4, 4}, {4, -4}}},
        {7,
         -1,
         {{-3, 0}, {3, 0}, {0, -3}, {0, 2}, {0, 3}, {1, -3}, {-1, 3}},
         {{4, 0}, {0, 4}, {2, 0 + 3}}},
        {8, -1, {{-3, 0}, {3, 0}, {0, 3}, {3, 3}, {3, -3}}, {{4, 0}, {4, 4}}},
        {9, 42, {{-3, -3}, {2, 3}}, {{3, 0}, {-4, 0}}},
        {10, -1, {{5, 0}, {-5, 2}, {2, 5}, {0, -3}}, {{6, 0}, {5, 5}}},
        {12, 72, {{-4, -4}, {3, 4}}, {{4, 0}}},
        {13, 24, {{-3, -3}, {3, 3}}, {{0, 0}, {2, 2}}},
        {14, 8, {{-1, -1}, {1, 1}}, {{0, 0}}},
        {15, 30, {{-1, 3}, {0, 3}, {-3, 0}, {2, 0}, {-1, -3}}, {{1, 3}, {3, 0}, {0, 4}}},
        {16, 0, {}, {{0, 0}}},
        {-1, 0, {}, {{0, 0}}},
    };
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Clear();
        // Mode, colour and line style are set anew for each kind, so that no case rests on what
        // the marker before it left selected. Kind 3, tested below, does leave its own pen behind.
        SetDrawModeColour(13, 14);
        SetLineStyle(0, 0, 1);
        DrawMarker(c.kind, 50, 25);
        if (c.count >= 0) {
            EXPECT_EQ(CountNot(0), c.count);
        }
        for (auto [dx, dy] : c.on) EXPECT_EQ(Px(x + dx, y + dy), Fb(14)) << dx << "," << dy;
        // The off points lie mostly just outside the shape or in its hollow middle, so they catch
        // a marker that is one pixel too large or wrongly filled.
        for (auto [dx, dy] : c.off) EXPECT_EQ(Px(x + dx, y + dy), 0u) << dx << "," << dy;
    }
}

TEST_F(ViewTransform, PixelMarkersAndTheZeroPointMark) {
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    SetColour(14);
    DrawMarker(5, 50, 25);
    EXPECT_EQ(Px(x, y), 0x090909u);
    EXPECT_EQ(CountNot(0), 1);
    Clear();
    DrawMarker(11, 50, 25); // grey of the colour code's low byte
    EXPECT_EQ(Px(x, y), 0x0E0E0Eu);
    EXPECT_EQ(CountNot(0), 1);

    Clear();
    DrawMarker(3, 50, 25);
    const uint32_t orange = 0xDC9600; // RGB(220, 150, 0)
    EXPECT_EQ(Px(x, y), orange);
    EXPECT_EQ(Px(x - 12, y), orange);
    EXPECT_EQ(Px(x, y + 12), orange);
    EXPECT_EQ(Px(x + 7, y + 3), orange); // the triangle's row 3 runs to x + 7
    EXPECT_EQ(Px(x + 8, y + 3), 0u);
    EXPECT_EQ(Px(x + 9, y + 1), orange);
    // The pen holds its colour with red in the lowest byte, while the framebuffer value above has
    // red in the highest of its three bytes. The same orange therefore reads differently in the
    // two places.
    EXPECT_EQ(Gfx.Pen.colour, 220u | (150u << 8)); // the orange pen stays selected
}

// The marker's centre decides, not its outline. Kind 9 reaches from 3 pixels left to 2 pixels
// right of its centre, so at column 99 it would still touch the view, yet it is skipped whole.
// Each case steps outwards only across the edge that it lies on.
TEST_F(ViewTransform, MarkersOffTheViewAreSkippedOnTheBorderDrawn) {
    SetColour(14);
    struct Case {
        int sx, sy;
    } cases[] = {{100, 300}, {900, 300}, {500, 100}, {500, 500}};
    for (auto c : cases) {
        for (int d : {0, 1}) {
            const int px = c.sx + (c.sx == 100 ? -d : c.sx == 900 ? d : 0);
            const int py = c.sy + (c.sy == 100 ? -d : c.sy == 500 ? d : 0);
            // This is the inverse of WorldToScreen, so that the marker's centre falls on the
            // wanted pixel.
            const float wx = (px - 100) / View.ViewScaleX + View.ViewOriginX;
            const float wy = (500 - py) / View.ViewScaleY + View.ViewOriginY;
            Clear();
            DrawMarker(9, wx, wy);
            EXPECT_EQ(CountNot(0) > 0, d == 0) << px << "," << py;
        }
    }
}

TEST_F(ViewTransform, StartMarksOnlyStrictlyInsideTheWindow) {
    SetColour(14);
    DrawRecordStartMark(Rec(OpMove, View.ViewOriginX, 25));
    DrawRecordStartMark(Rec(OpLine, 50, View.ViewMaxY));
    EXPECT_EQ(CountNot(0), 0);
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    DrawRecordStartMark(Rec(OpMove, 50, 25));
    EXPECT_EQ(Px(x - 3, y - 3), Fb(2));
    EXPECT_EQ(CountNot(0), 24);
    Clear();
    DrawRecordStartMark(Rec(OpLine, 50, 25));
    EXPECT_EQ(Px(x, y - 3), Fb(4));
    EXPECT_EQ(CountNot(0), 16);
    EXPECT_EQ(Gfx.CurrentColour, 14); // the caller's colour comes back
}

TEST_F(ViewTransform, BoxesArrowsAndRectangles) {
    SetColour(14);
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    DrawWorldBox(3, 50, 25);
    // These are two nested square outlines, one reaching 3 pixels from the centre with 4 x 6
    // pixels and one reaching 2 with 4 x 4.
    EXPECT_EQ(CountNot(0), 24 + 16);
    Clear();
    DrawWorldBox(0, 50, 25); // a square of no size has no outline
    EXPECT_EQ(CountNot(0), 0);

    Clear();
    DrawArrowMarker(300, 300, 2);
    EXPECT_EQ(Px(290, 300), Fb(2));
    EXPECT_EQ(Px(300, 290), Fb(2));
    EXPECT_EQ(Px(305, 301), Fb(2)); // row y + 1 runs from x + 1 to x + 5
    EXPECT_EQ(Px(306, 301), 0u);
    EXPECT_EQ(Px(301, 306), 0u); // the last row has no length
    // The two strokes of 20 pixels share their crossing point, hence the -1. The filled corner
    // adds rows of 5, 4, 3, 2 and 1 pixels.
    EXPECT_EQ(CountNot(0), 20 + 20 - 1 + 5 + 4 + 3 + 2 + 1);

    Clear();
    // Two equal points give no direction, and scaling by their distance would divide by 0.
    DrawDirectionArrow(Rec(OpMove, 10, 10), Rec(OpLine, 10, 10)); // zero length
    EXPECT_EQ(CountNot(0), 0);
    DrawDirectionArrow(Rec(OpMove, 10, 25), Rec(OpLine, 50, 25));
    EXPECT_GT(CountNot(0), 4);
    EXPECT_EQ(View.PenState, 11);
    EXPECT_EQ(View.WorldPenX, 50.0f);

    Clear();
    SetColour(14);
    DrawWorldRect(Box(0, 0, 50, 25));
    // Each side leaves its end point free for the next one to start on, so the four corners are
    // counted once.
    EXPECT_EQ(CountNot(0), 2 * 380 + 2 * 190);
    EXPECT_EQ(Px(110, 490), Fb(14));
    EXPECT_EQ(Px(490, 300), Fb(14));
}

TEST_F(ViewTransform, StyledRectanglesDoubleAndTripleTheirOutline) {
    const TAreaPoint p1{0, 10, 10}, p2{0, 40, 30};
    int16_t x1, y1, x2, y2;
    WorldToScreen(10, 10, x1, y1);
    WorldToScreen(40, 30, x2, y2);
    struct Case {
        uint8_t style;
        std::vector<int> rings; // outline offsets outwards (+) and inwards (-) that are drawn
    } cases[] = {{0, {}}, {1, {0}}, {2, {0, 1}}, {3, {-1, 0, 1}}, {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        Clear();
        DrawWorldRectStyled(p1, p2, 0xFFFF, 14, 13, c.style);
        for (int d = -2; d <= 2; ++d) {
            // Only the left side is probed, at half height: the rectangle spans rows 262 to 414,
            // so row 338 is clear of the top and bottom sides. The offsets run from -2 to 2 to
            // show an outline that is one ring too thick.
            const bool want = std::find(c.rings.begin(), c.rings.end(), d) != c.rings.end();
            EXPECT_EQ(Px(x1 - d, (y1 + y2) / 2) == Fb(14), want) << d;
        }
    }
}

TEST_F(ViewTransform, LabelsFlipAtTheRightAndBottomEdges) {
    const Str255 text("AB");
    const int w = TextWidthSmall(text);
    auto world = [&](int sx, int sy) {
        return std::pair<float, float>((sx - 100) / View.ViewScaleX + View.ViewOriginX,
                                       (500 - sy) / View.ViewScaleY + View.ViewOriginY);
    };
    const uint32_t white = 0xFFFFFF;
    auto [ax, ay] = world(400, 300);
    DrawWorldLabel(text, 1, 0, ax, ay); // beside and above: box from (403, 289)
    EXPECT_EQ(Px(403, 289), white);
    EXPECT_EQ(Px(402, 289), 0u);

    Clear();
    auto [bx, by] = world(895, 300);
    DrawWorldLabelLevel(text, 1, bx, by); // flips to the left of the point
    // The place is reckoned from the measured text width, so the check does not depend on the
    // font's exact size.
    EXPECT_EQ(Px(895 - w - 5, 301), white);
    // Without the flip the box would start at 895 + 3 = 898 and cover this pixel.
    EXPECT_NE(Px(899, 301), white);

    Clear();
    auto [cx, cy] = world(400, 495);
    DrawWorldLabelLevel(text, 1, cx, cy); // moves up 12 pixels instead of down 4
    EXPECT_EQ(Px(403, 480), white);
    EXPECT_NE(Px(403, 496), white);

    Clear();
    auto [dx, dy] = world(900, 300);
    // A label is stricter than a marker here, since a marker centred on column 900 is still drawn.
    DrawWorldLabel(text, 1, 0, dx, dy); // on the right edge: nothing
    EXPECT_EQ(CountNot(0), 0);
}

TEST_F(ViewTransform, TheToolCircleFollowsTheScale) {
    View.ToolRadius = 2.0f;
    // The radius is set before the fit because fitting works out the circle anew for the new
    // scale. The checks imply 40 points to a full turn: index 10 is a quarter and index 20 a half.
    Fit(0, 0, 100, 50);
    EXPECT_EQ(Cursor.ToolCircleRadius, 15); // 2 mm x 7.6 = 15.2
    EXPECT_EQ(Cursor.ToolCirclePoints[0].x, 15);
    EXPECT_EQ(Cursor.ToolCirclePoints[0].y, 0);
    EXPECT_EQ(Cursor.ToolCirclePoints[10].x, 0); // a quarter turn
    EXPECT_EQ(Cursor.ToolCirclePoints[10].y, 15);
    EXPECT_EQ(Cursor.ToolCirclePoints[20].x, -15);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
