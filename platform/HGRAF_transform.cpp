// The world window, the world-to-screen transform, clipping of world lines and the markers.
#include "platform/HGRAF.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/Rounding.h"
#include "platform/ViewHooks.h"
#include "state/LayerState.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// The one view state shared by transform, tracking, rulers and grid. Origin, maxima and scales
// belong together, so they should be changed through the fitting functions below and not one at a
// time.
TCadViewState View;
VUMO_STATE(View, Drawing);

namespace {

void ScreenLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawLine(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2));
}

// A path of device lines through the points.
void ScreenPath(std::initializer_list<std::pair<int, int>> pts, int32_t x, int32_t y) {
    // Points are offsets from x and y. The first is read without a test, so the list must hold at
    // least one.
    auto it = pts.begin();
    MoveToScreen(Clamp16(x + it->first), Clamp16(y + it->second));
    for (++it; it != pts.end(); ++it) LineToScreen(Clamp16(x + it->first), Clamp16(y + it->second));
}

void SquareOutline(int32_t x, int32_t y, int n) {
    DrawFrame(Clamp16(x - n), Clamp16(y - n), Clamp16(x + n), Clamp16(y + n));
}

} // namespace

// ---- Start-up ------------------------------------------------------------------------------

TViewHooksState ViewHooks;
VUMO_STATE(ViewHooks, Program);

// Connects the hook table to this view's drawing functions, so code that draws through the table
// needs no direct call to them. The record hook changes the pen only when the colour differs from
// the current one.
void ConnectViewHooks() {
    ViewHooks.DrawRecord = [](const TVectorRecord& rec, int16_t colour) {
        if (Gfx.CurrentColour != colour) SetColour(colour);
        DrawVectorRecord(rec);
    };
    ViewHooks.FlushFill = FlushFillBuffer;
    ViewHooks.Font.MoveToWorld = MoveToWorld;
    ViewHooks.Font.LineToWorld = LineToWorld;
    ViewHooks.Font.DrawMarker = [](int kind, float x, float y) {
        DrawMarker(static_cast<int16_t>(kind), x, y);
    };
}

void InitCadView() {
    View = TCadViewState{};
    ConnectViewHooks();
}

// ---- Settings ------------------------------------------------------------------------------

void ApplyViewSettings() {
    View.GridStepX = Params.GridStepX;
    View.GridStepY = Params.GridStepY;
    // Snapping stays off until DrawGrid has found the new steps wide enough to show at the current
    // scale.
    View.GridSnap = 0;
    View.ToolRadius = Params.ToolRadius;
    View.FillMode = Params.FillMode;
    View.SidePanelLayout = Params.SidePanelLayout;
    View.ScreenCoordLimit = Params.ScreenCoordLimit;
    View.WorkArea = Params.WorkArea;
    View.WorkAreaGuides = Params.WorkAreaGuides;
    // The buffers hold 8001 entries: a larger stored limit would overrun them.
    View.MaxPolylinePoints =
        std::clamp<int32_t>(Params.MaxPolylinePoints, 2, kPolylineCapacity - 1);
    // The tool circle is kept in pixels: a radius of 3 units at scale 20 gives 60. It therefore
    // depends on the scale as well as the setting, and SetWorldWindow repeats this step after each
    // fit.
    const double r = static_cast<double>(View.ToolRadius) * View.ViewScaleX;
    Cursor.ToolCircleRadius = static_cast<uint16_t>(std::clamp<int64_t>(RoundPixel(r), 0, 65535));
    PrepareToolCircle();
}

void SetViewPortRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // The rectangle is held twice, for the world transform and for the drawing state; setting both
    // here keeps them equal.
    View.ViewPort[0] = left, View.ViewPort[1] = top, View.ViewPort[2] = right,
    View.ViewPort[3] = bottom;
    Gfx.GraphView[0] = left, Gfx.GraphView[1] = top, Gfx.GraphView[2] = right,
    Gfx.GraphView[3] = bottom;
}

// ---- Transform -----------------------------------------------------------------------------

void WorldToScreen32(float x, float y, int32_t& sx, int32_t& sy) {
    int32_t ux, uy;
    WorldToScreenUnclamped(x, y, ux, uy);
    // A limit of 32000 fits 16 bits, so the casts in WorldToScreen lose nothing, and it leaves 767
    // pixels of room for the small offsets that markers and labels add.
    sx = std::clamp<int32_t>(ux, -32000, 32000);
    sy = std::clamp<int32_t>(uy, -32000, 32000);
}

void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy) {
    int32_t a, b;
    WorldToScreen32(x, y, a, b);
    sx = static_cast<int16_t>(a), sy = static_cast<int16_t>(b);
}

void PrepareToolCircle() {
    const int r = Cursor.ToolCircleRadius;
    Cursor.ToolCirclePoints[0] = TPoint32{r, 0};
    float a = 0.0f;
    for (int k = 1; k < 40; ++k) {
        // The angle step is a fortieth of a full turn, 9 degrees. The last point lies at 351
        // degrees, so the first one is not repeated at the end.
        a += 0.15707964f;
        Cursor.ToolCirclePoints[k] = TPoint32{Round32(std::cos(static_cast<double>(a)) * r),
                                              Round32(std::sin(static_cast<double>(a)) * r)};
    }
}

void FitWorldWindow(const TAreaRect& e) {
    const int w = View.ViewPort[2] - View.ViewPort[0];
    const int h = View.ViewPort[3] - View.ViewPort[1];
    // The fallback for a view that cannot be fitted: scale 1 and origin 0 keep later divisions by
    // the scale valid.
    auto fixed = [](float maxX, float maxY) {
        View.ViewScaleX = View.ViewScaleY = 1.0f;
        View.ViewOriginX = View.ViewOriginY = 0.0f;
        View.ViewMaxX = maxX, View.ViewMaxY = maxY;
    };
    if (w < 10 || h < 10) {
        fixed(1.0f, 1.0f);
    } else {
        // The width is converted to the height it would need in this view port, so the larger of
        // the two decides. For 800 by 600 pixels and extents of 400 by 200, dx is 300 and wins;
        // without a margin the scale is 2 and the 400 units fill the 800 pixels.
        const float dx =
            (e.upperRight.X - e.lowerLeft.X) * static_cast<float>(h) / static_cast<float>(w);
        const float dy = e.upperRight.Y - e.lowerLeft.Y;
        const float m = dx > dy ? dx : dy;
        // Also refuses NaN extents: they would leave the whole view undefined.
        if (!(m > 0.001f) || !std::isfinite(m)) {
            fixed(40.0f, 30.0f);
        } else {
            const float half = static_cast<float>(View.ViewMargin / 2);
            View.ViewScaleY = static_cast<float>(h - View.ViewMargin) / m;
            View.ViewScaleX = View.ViewScaleY / View.PixelAspect;
            // Moving the origin back by half the margin places the lower left corner of the
            // extents that many pixels inside the view.
            View.ViewOriginX = e.lowerLeft.X - half / View.ViewScaleX;
            View.ViewOriginY = e.lowerLeft.Y - half / View.ViewScaleY;
            // The maxima come from the scale and the full view port, not from the extents, so they
            // tell what is really visible, which is usually more than was asked for.
            View.ViewMaxX = static_cast<float>(w) / View.ViewScaleX + View.ViewOriginX;
            View.ViewMaxY = static_cast<float>(h) / View.ViewScaleY + View.ViewOriginY;
            View.ViewWindow = e;
        }
    }
    View.WorldPenX = View.WorldPenY = 0.0f;
    // The device pen no longer matches the world pen under the new scale; this flag makes the next
    // LineToWorld move it first.
    ScreenLayout.ViewChanged = 1;
    // The text layout reads the scale from the parameter state.
    Params.ViewScaleX = View.ViewScaleX;
}

void FitViewToGridRect(const int32_t (&rect)[4], bool wholeScale) {
    View.ViewOriginX = static_cast<float>(rect[0]);
    View.ViewOriginY = static_cast<float>(rect[1]);
    // The subtraction is done in double, so extreme integers cannot overflow, and the small
    // minimum keeps an empty or reversed rectangle from dividing by zero.
    const double w = std::max(static_cast<double>(rect[2]) - rect[0], 0.0001);
    const double h = std::max(static_cast<double>(rect[3]) - rect[1], 0.0001);
    const double across = ScreenLayout.SidePanelLeft - 3;
    const double down = Win.ScreenMaxY - ScreenLayout.MenuBarHeight;
    double scale;
    // A whole scale gives each unit the same number of pixels. With 800 by 560 pixels for 100 by
    // 80 units the choices are 8 and 7, and 7 is taken; it never goes below 1.
    if (wholeScale)
        scale = std::max<double>(std::min(RoundEven(across / w), RoundEven(down / h)), 1);
    else
        scale = std::min(across / w, down / h);
    scale = std::min(scale, 500.0);
    // A screen too small to hold the view leaves no scale to divide by: one pixel a unit.
    if (!(scale > 0)) scale = 1;
    View.ViewScaleX = View.ViewScaleY = static_cast<float>(scale);
    View.ViewMaxX = static_cast<float>(rect[0] + across / scale);
    View.ViewMaxY = static_cast<float>(rect[1] + down / scale);
}

void SetWorldWindow(const TAreaRect& extents) {
    // The fit must come first, since the tool circle and the background with its rulers use the
    // new scale. The background covers the old picture, so the caller has to redraw the contents.
    FitWorldWindow(extents);
    const double r = static_cast<double>(View.ToolRadius) * View.ViewScaleX;
    Cursor.ToolCircleRadius = static_cast<uint16_t>(std::clamp<int64_t>(RoundPixel(r), 0, 65535));
    PrepareToolCircle();
    DrawViewBackground();
}

// ---- Clipping and the world pen ------------------------------------------------------------

void MoveToWorld(float x, float y) {
    // Only records the position; the device pen moves when the next line is drawn. Pen state 11
    // marks a move and 10 a line, which LineToWorldMarked uses to recognise a lone point.
    View.WorldPenX = x, View.WorldPenY = y;
    ScreenLayout.ViewChanged = 1;
    View.PenState = 11;
}

void LineToWorld(float x, float y) {
    float x0 = View.WorldPenX, y0 = View.WorldPenY, x1 = x, y1 = y;
    // The pen takes the unclipped end before clipping begins, so the next segment starts from the
    // true point even if this one is shortened or dropped.
    View.WorldPenX = x, View.WorldPenY = y;
    View.PenState = 10;
    uint8_t c0 = ClipOutcode(x0, y0), c1 = ClipOutcode(x1, y1);
    // A start outside the view will be moved to an edge, where the device pen is not, so a device
    // move is needed before drawing.
    if (c0 != 0) ScreenLayout.ViewChanged = 1;
    // Each pass puts one end on an edge; four passes settle any segment, more mean values that
    // cannot be clipped (infinities) and the segment is dropped.
    for (int pass = 0; c0 | c1; ++pass) {
        // A bit shared by both ends means both lie beyond the same edge, so nothing of the segment
        // can be visible.
        if ((c0 & c1) || pass >= 8) return;
        const uint8_t c = c0 ? c0 : c1;
        float nx, ny;
        if (c & 1) {
            nx = View.ViewOriginX;
            // The division is sound because only one end is beyond this edge, so x0 and x1 differ.
            // From (-10, 0) to (10, 20) with the edge at 0, the start becomes (0, 10).
            ny = y0 + (y1 - y0) * (nx - x0) / (x1 - x0);
        } else if (c & 2) {
            nx = View.ViewMaxX;
            ny = y0 + (y1 - y0) * (nx - x0) / (x1 - x0);
        } else if (c & 4) {
            ny = View.ViewOriginY;
            nx = x0 + (x1 - x0) * (ny - y0) / (y1 - y0);
        } else {
            ny = View.ViewMaxY;
            nx = x0 + (x1 - x0) * (ny - y0) / (y1 - y0);
        }
        if (c == c0)
            x0 = nx, y0 = ny, c0 = ClipOutcode(x0, y0);
        else
            x1 = nx, y1 = ny, c1 = ClipOutcode(x1, y1);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    int32_t sx, sy;
    // Connected segments continue from the device pen's position; a separate move is made only
    // after a world move, a new window or a clipped start.
    if (ScreenLayout.ViewChanged) {
        WorldToScreenUnclamped(x0, y0, sx, sy);
        MoveToScreen(Clamp16(sx), Clamp16(sy));
        ScreenLayout.ViewChanged = 0;
    }
    WorldToScreenUnclamped(x1, y1, sx, sy);
    LineToScreen(Clamp16(sx), Clamp16(sy));
}

void LineToWorldMarked(float x, float y) {
    // A move followed by a line to the same point has no length and would draw nothing, so it is
    // shown as a marker when FillMode is set. The pen is then moved again, because the marker
    // displaced the device pen, and state 10 keeps a repeated call from marking the point twice.
    if (View.PenState == 11 && x == View.WorldPenX && y == View.WorldPenY) {
        if (View.FillMode != 0) DrawMarker(View.FillRun > 0 ? 10 : 7, x, y);
        MoveToWorld(x, y);
        View.PenState = 10;
        return;
    }
    LineToWorld(x, y);
}

// ---- Markers -------------------------------------------------------------------------------

void DrawMarkerAtScreen(int16_t kind, int32_t x, int32_t y) {
    switch (kind) {
    case 0:
        SquareOutline(x, y, 2);
        break;
    case 1:
        SquareOutline(x, y, 2);
        SquareOutline(x, y, 3);
        break;
    case 2:
        ScreenLine(x - 2, y, x + 3, y);
        ScreenLine(x, y - 2, x, y + 3);
        break;
    case 3: {
        const uint32_t orange = 220u | (150u << 8);
        SetSolidPenRgb(3, orange);
        ScreenLine(x - 13, y, x + 13, y);
        ScreenLine(x, y - 13, x, y + 13);
        SetSolidPenRgb(1, orange);
        // Ten rows that shrink from 9 pixels to 0 fill a triangle in the lower right quarter of
        // the cross.
        for (int k = 9, row = y + 1; k >= 0; --k, ++row) ScreenLine(x + 1, row, x + 1 + k, row);
        break;
    }
    case 4:
        ScreenPath({{0, -3}, {3, 2}, {-3, 2}, {0, -3}}, x, y);
        break;
    case 5:
        SetPixelGrey(Clamp16(x), Clamp16(y), 9);
        break;
    case 6:
        ScreenLine(x - 3, y - 3, x + 4, y + 4);
        ScreenLine(x - 3, y + 3, x + 4, y - 4);
        break;
    case 7:
        // The path first crosses the centre from left to right and then runs round the outline, so
        // it also draws the horizontal bar; only the vertical one is left to add.
        ScreenPath({{-3, 0},
                    {3, 0},
                    {3, -1},
                    {1, -3},
                    {-1, -3},
                    {-3, -1},
                    {-3, 1},
                    {-1, 3},
                    {1, 3},
                    {3, 1},
                    {3, 0}},
                   x, y);
        ScreenLine(x, y - 3, x, y + 3);
        break;
    case 8:
        ScreenLine(x - 3, y, x + 4, y);
        ScreenLine(x, y - 3, x, y + 4);
        ScreenLine(x - 3, y - 3, x + 4, y + 4);
        ScreenLine(x - 3, y + 3, x + 4, y - 4);
        break;
    case 9:
        for (int row = y - 3; row <= y + 3; ++row) ScreenLine(x - 3, row, x + 3, row);
        break;
    case 10:
        // Kind 10 is kind 7 with a second ring of radius 5 around it, so a change to kind 7 shows
        // in both.
        DrawMarkerAtScreen(7, x, y);
        ScreenPath({{5, 0},
                    {5, -2},
                    {2, -5},
                    {-2, -5},
                    {-5, -2},
                    {-5, 2},
                    {-2, 5},
                    {2, 5},
                    {5, 2},
                    {5, 0}},
                   x, y);
        break;
    case 11:
        SetPixelGrey(Clamp16(x), Clamp16(y), static_cast<uint8_t>(Gfx.CurrentColour & 0xFF));
        break;
    case 12:
        for (int row = y - 4; row <= y + 4; ++row) ScreenLine(x - 4, row, x + 4, row);
        break;
    case 13:
        SquareOutline(x, y, 3);
        break;
    case 14:
        SquareOutline(x, y, 1);
        break;
    case 15: {
        // Half widths of the seven rows from y + 3 up to y - 3, which together fill a small disc.
        static constexpr int kWidth[7] = {1, 2, 3, 3, 3, 2, 1};
        for (int i = 0; i < 7; ++i) ScreenLine(x - kWidth[i], y + 3 - i, x + kWidth[i], y + 3 - i);
        break;
    }
    default:
        break;
    }
}

void DrawMarker(int16_t kind, float x, float y) {
    if (kind < 0 || kind > 15) return;
    int16_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    // Only the centre is tested, so a marker near the edge may reach a few pixels past the view
    // port.
    if (sx < View.ViewPort[0] || sx > View.ViewPort[2] || sy < View.ViewPort[1] ||
        sy > View.ViewPort[3])
        return;
    DrawMarkerAtScreen(kind, sx, sy);
}

void DrawRecordStartMark(const TVectorRecord& r) {
    if (!(r.X > View.ViewOriginX && r.X < View.ViewMaxX && r.Y > View.ViewOriginY &&
          r.Y < View.ViewMaxY))
        return;
    int32_t x, y;
    WorldToScreenUnclamped(r.X, r.Y, x, y);
    const TColourCode saved = Gfx.CurrentColour;
    // Moves and points get a square and the other records a triangle. The caller's colour is put
    // back afterwards, so the mark does not recolour the lines that follow.
    if (r.Op == OpMove || r.Op == OpPoint) {
        SetColour(2);
        SquareOutline(x, y, 3);
    } else {
        SetColour(4);
        DrawMarkerAtScreen(4, x, y);
    }
    SetColour(saved);
}

void DrawWorldBox(int16_t n, float x, float y) {
    int16_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    SquareOutline(sx, sy, n);
    // A second box one pixel smaller thickens the outline; for n = 0 there is no smaller one.
    if (n >= 1) SquareOutline(sx, sy, n - 1);
}

void DrawRecordBox(const TAreaPoint& point, int16_t n) {
    DrawWorldBox(n, point.X, point.Y);
}

void DrawArrowMarker(int16_t x, int16_t y, TColourCode colour) {
    SetDrawModeColour(13, colour);
    SetLineStyle(0, 0, 1);
    ScreenLine(x - 10, y, x + 10, y);
    ScreenLine(x, y - 10, x, y + 10);
    for (int k = 5, row = y + 1; k >= 0; --k, ++row) ScreenLine(x + 1, row, x + 1 + k, row);
}

void DrawDirectionArrow(const TVectorRecord& from, const TVectorRecord& to) {
    const float dx = to.X - from.X, dy = to.Y - from.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0f) || !std::isfinite(len)) return;
    // The head is sized from the visible height, so it keeps its size on screen at each zoom: a
    // view 360 units high gives t = 2, a head 4 long and 4 wide.
    const float t = (View.ViewMaxY - View.ViewOriginY) / 180.0f;
    const float bx = to.X - 2.0f * t * dx / len, by = to.Y - 2.0f * t * dy / len;
    const float sx = t * dy / len, sy = -t * dx / len;
    // For a line from (0, 0) to (10, 0) with t = 2 the strokes run from (6, 2) to the tip at (10,
    // 0) and on to (6, -2). The pen is finally put back on the tip, so a path can continue from
    // there.
    MoveToWorld(bx - sx, by - sy);
    LineToWorld(to.X, to.Y);
    LineToWorld(bx + sx, by + sy);
    MoveToWorld(to.X, to.Y);
}

void DrawWorldLabel(const Str255& text, TColourCode colour, uint8_t style, float wx, float wy) {
    int16_t sx, sy;
    WorldToScreen(wx, wy, sx, sy);
    int y = style == 1 ? sy - 2 : sy - 14;
    const int16_t* vp = View.ViewPort;
    if (sx >= vp[2] || y >= vp[3]) return;
    const int w = TextWidthSmall(text);
    // A label that would pass the right edge goes to the left of its point: at 780 with a width of
    // 40 and the edge at 800 it starts at 736. The next line handles the bottom edge in the same
    // way by moving the text up.
    const int x = sx + w > vp[2] ? sx - w - 4 : sx + 4;
    y = y + 10 > vp[3] ? y - 12 : y + 4;
    if (x + w <= vp[0] || y + 9 <= vp[1]) return;
    SetFillStyle(1, 261);
    DrawRectangle(Clamp16(x - 1), Clamp16(y - 1), Clamp16(x + w), Clamp16(y + 9));
    SetColour(colour);
    DrawTextSmall(Clamp16(x), Clamp16(y), text);
}

void DrawWorldLabelLevel(const Str255& text, TColourCode colour, float x, float y) {
    DrawWorldLabel(text, colour, 1, x, y);
}

void DrawWorldRect(const TAreaRect& e) {
    const float x0 = e.lowerLeft.X, y0 = e.lowerLeft.Y, x1 = e.upperRight.X, y1 = e.upperRight.Y;
    // The sides go through the world pen, so each is clipped to the view on its own; the last one
    // returns to the start and closes the rectangle.
    MoveToWorld(x0, y0);
    LineToWorld(x1, y0);
    LineToWorld(x1, y1);
    LineToWorld(x0, y1);
    LineToWorld(x0, y0);
}

void DrawWorldRectStyled(const TAreaPoint& p1, const TAreaPoint& p2, uint16_t pattern,
                         TColourCode colour, int rop, uint8_t style) {
    if (style < 1 || style > 3) return;
    int16_t x1, y1, x2, y2;
    WorldToScreen(p1.X, p1.Y, x1, y1);
    WorldToScreen(p2.X, p2.Y, x2, y2);
    SetDrawModeColour(rop, colour);
    SetLineStyle(4, pattern, 1);
    DrawFrame(x1, y1, x2, y2);
    // With p1 as the lower left corner, the second frame lies one pixel outside the first and the
    // third one pixel inside, so the style is also the line's thickness. The draw mode and line
    // style set above remain in force afterwards.
    if (style >= 2) DrawFrame(Clamp16(x1 - 1), Clamp16(y1 + 1), Clamp16(x2 + 1), Clamp16(y2 - 1));
    if (style == 3) DrawFrame(Clamp16(x1 + 1), Clamp16(y1 - 1), Clamp16(x2 - 1), Clamp16(y2 + 1));
}

} // namespace vumo
