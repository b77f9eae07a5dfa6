// Rulers along the CAD view, grid dots and grid lines, the layer legend column and the view's
// gradient background.
#include "platform/HGRAF.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/Rounding.h"
#include "state/FrameAreas.h"
#include "state/LayerState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vumo {

namespace {

void ScreenLineCode(int x1, int y1, int x2, int y2, TColourCode colour) {
    SetColour(colour);
    DrawLine(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2));
}

// Screen x and y of a world coordinate on the view's axes (clamped like every transform).
int32_t ScreenXOf(float x) {
    // The other coordinate is passed as 0 because the two axes are transformed independently here;
    // only x is kept, so callers can place vertical lines without knowing a y.
    int32_t sx, sy;
    WorldToScreen32(x, 0.0f, sx, sy);
    return sx;
}
int32_t ScreenYOf(float y) {
    int32_t sx, sy;
    WorldToScreen32(0.0f, y, sx, sy);
    return sy;
}

// Tick positions: from the first multiple of the step at or below the start (towards zero) up to
// the end. A step that no longer moves the position (values far beyond the float range's
// resolution) ends the walk instead of looping.
template <class Fn> void ForEachTick(float start, float end, float step, Fn fn) {
    // The comparison is written negated so that a NaN step fails it too; an infinite start or end
    // would give no usable first multiple.
    if (!(step > 0.0f) || !std::isfinite(start) || !std::isfinite(end)) return;
    // Kept a float: the quotient of a far start and a fine step is beyond every integer.
    float p = std::trunc(start / step) * step;
    // The end is inclusive. With a step of 5, a start of 12 gives trunc(2.4) * 5 = 10, just before
    // the view, while -12 gives -10, already inside it; callers must therefore skip ticks outside.
    // The limit of 4096 bounds the work for a very fine step.
    for (int n = 0; p <= end && n < 4096; ++n) {
        fn(p);
        const float next = p + step;
        if (!(next > p)) break;
        p = next;
    }
}

} // namespace

// ---- Tick rule -----------------------------------------------------------------------------

void RulerTickStep(float scale, float& step, int16_t& decimals) {
    // This is the world length of 96 pixels. Dividing it by a reduced factor a leaves 1, 2 or 5
    // times a power of ten: at scale 2, b = 48 becomes a = 4.8, then 2.4, so the step is 20 units,
    // or 40 pixels.
    float b = 96.0f / scale;
    // For very small scales the base is 120 pixels, which moves the possible tick spacing from
    // 38.4-96 pixels to 48-120.
    if (b > 10000.0f) b = 120.0f / scale;
    // A scale of 0, a negative or an undefined one has no sensible tick: one millimetre.
    if (!(b > 0.0f) || !std::isfinite(b)) {
        step = 1.0f;
        decimals = 0;
        return;
    }
    float a = b;
    if (b > 1.0f) {
        while (a / 10.0f > 1.0f) a = a / 10.0f;
        if (a / 5.0f > 1.0f)
            a = a / 5.0f;
        else if (a / 2.0f > 1.0f)
            a = a / 2.0f;
        decimals = 0;
    } else {
        // Below one unit the factor is raised instead, and each tenfold raise adds a decimal. At
        // scale 1000, b = 0.096 becomes a = 0.96 with two decimals, and the step is 0.1.
        decimals = 1;
        while (a * 10.0f < 1.0f) {
            a = a * 10.0f;
            ++decimals;
        }
        if (a * 5.0f < 1.0f)
            a = a * 5.0f;
        else if (a * 2.0f < 1.0f)
            a = a * 2.0f;
    }
    step = b / a;
}

// Uses the same rule as the rulers, so lines drawn with this step fall on ruler ticks of the same
// scale.
float GridStepForScale(float scale) {
    float step;
    int16_t decimals;
    RulerTickStep(scale, step, decimals);
    return step;
}

Str255 FormatRulerNumber(int16_t decimals, float value) {
    char buf[64];
    // The limit of 20 decimals keeps the largest float within the buffer: 39 digits, sign, point,
    // 20 decimals and the terminator need 62 of the 64 bytes.
    std::snprintf(buf, sizeof buf, "%10.*f", std::clamp<int>(decimals, 0, 20),
                  static_cast<double>(value));
    std::string s(buf);
    // Zeros are stripped only when there is a fraction, otherwise 100 would shrink to 1. With two
    // decimals 0.1 is printed as 0.10 and cut to 0.1; with one decimal 3.0 loses its zero and then
    // its point.
    if (decimals > 0) {
        while (s.size() >= 2 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    const size_t first = s.find_first_not_of(' ');
    return Str255(first == std::string::npos ? std::string_view()
                                             : std::string_view(s).substr(first));
}

// ---- Rulers --------------------------------------------------------------------------------

void DrawTopRuler() {
    const int L = View.ViewPort[0], T = View.ViewPort[1], R = View.ViewPort[2];
    // The strip takes the 14 pixels above the view port and also the corner to its left.
    FillRectangleRgb(Clamp16(L - 14), Clamp16(T - 14), Clamp16(R), Clamp16(T),
                     static_cast<uint32_t>(Scheme.UiColorRuler));
    SetLineStyle(0, 0, 1);
    ScreenLineCode(L - 14, T - 14, R, T - 14, 261);
    ScreenLineCode(L - 14, T, R, T, 274);
    float step;
    int16_t decimals;
    RulerTickStep(View.ViewScaleX, step, decimals);
    ForEachTick(View.ViewOriginX, View.ViewMaxX, step, [&](float p) {
        const int32_t x = ScreenXOf(p);
        if (x > L) {
            SetColour(p == 0.0f ? 1 : 274);
            DrawLine(Clamp16(x), Clamp16(T), Clamp16(x), Clamp16(T - 8));
            // Labels carry no sign; the tick at zero, drawn in colour 1, shows where the negative
            // side begins.
            const Str255 text = FormatRulerNumber(decimals, std::fabs(p));
            // Eight pixels are reckoned for each character, so a three-character label needs 28
            // pixels to the right of its tick; a label that would pass the right edge is left out
            // while its tick stays.
            if (x + 8 * text.len + 4 <= R)
                DrawTextSized(Clamp16(x + 4), Clamp16(T - 10), text, 5, 11);
        }
        const float half = p + step / 2.0f;
        // The walk checks only full ticks against the end, so the half tick after the last one
        // needs its own test.
        if (half <= View.ViewMaxX) {
            const int32_t hx = ScreenXOf(half);
            if (hx > L) DrawLine(Clamp16(hx), Clamp16(T), Clamp16(hx), Clamp16(T - 4));
        }
    });
}

void DrawLeftRuler() {
    const int L = View.ViewPort[0], T = View.ViewPort[1], B = View.ViewPort[3];
    // Starts one row below the top ruler's edge line at T - 14, so drawing this ruler second
    // leaves that line standing.
    FillRectangleRgb(Clamp16(L - 14), Clamp16(T - 13), Clamp16(L), Clamp16(B),
                     static_cast<uint32_t>(Scheme.UiColorRuler));
    SetLineStyle(0, 0, 1);
    ScreenLineCode(L - 14, T - 13, L - 14, B, 261);
    ScreenLineCode(L, T - 13, L, B, 274);
    float step;
    int16_t decimals;
    RulerTickStep(View.ViewScaleY, step, decimals);
    ForEachTick(View.ViewOriginY, View.ViewMaxY, step, [&](float p) {
        const int32_t y = ScreenYOf(p);
        // Screen y falls as world y grows, so ticks below the start of the view are those at or
        // past the bottom edge.
        if (y < B) {
            SetColour(p == 0.0f ? 1 : 274);
            DrawLine(Clamp16(L), Clamp16(y), Clamp16(L - 8), Clamp16(y));
            const Str255 text = FormatRulerNumber(decimals, std::fabs(p));
            if (y - 8 * text.len - 2 > T) {
                // Written upwards, last character lowest.
                int cy = y - 10;
                for (int i = text.len - 1; i >= 0; --i) {
                    DrawTextSized(Clamp16(L - 10), Clamp16(cy),
                                  Str255(std::string_view(&text.s[i], 1)), 5, 11);
                    // A point is narrower and moves the pen 4 pixels instead of 9. For 0.5 at y =
                    // 100 the 5 is drawn at 90, the point at 81 and the 0 at 77.
                    cy -= text.s[i] == '.' ? 4 : 9;
                }
            }
        }
        const float half = p + step / 2.0f;
        if (half <= View.ViewMaxY) {
            const int32_t hy = ScreenYOf(half);
            if (hy < B) DrawLine(Clamp16(L), Clamp16(hy), Clamp16(L - 4), Clamp16(hy));
        }
    });
}

void DrawLayerLegend() {
    const TAreaRecord& a = FrameAreas.ToolbarArea;
    SetTextJustify(1, 2);
    int y = a.top;
    for (int n = 0; n <= LayerFiles.HighestLayer && n < kLayerCount && y + 20 < View.ViewPort[3];
         ++n, y += 20) {
        const bool on = ScreenLayout.LayerReliefFlags[n] != 0;
        const TColourCode fill = on ? LayerColour(static_cast<int16_t>(n)) : 15;
        const TColourCode text = on ? LayerLabelTextColour(static_cast<int16_t>(n)) : 7;
        SetFillStyle(1, fill);
        DrawRectangle(0, Clamp16(y), 20, Clamp16(y + 20));
        SetColour(261);
        SetLineStyle(0, 0, 1);
        DrawFrame(0, Clamp16(y), 20, Clamp16(y + 20));
        SetSolidPenRgb(1, static_cast<uint32_t>(Scheme.UiColorLine));
        MoveToScreen(1, Clamp16(y + 19));
        LineToScreen(19, Clamp16(y + 19));
        LineToScreen(19, Clamp16(y + 1));
        SetColour(text);
        char num[8];
        std::snprintf(num, sizeof num, "%d", n);
        DrawTextSmall(10, Clamp16(y + 6), Str255(std::string_view(num).substr(0, 2)));
    }
    // Leaves the justification at 0, 2, so later text is not placed with the 1, 2 set for the
    // numbers.
    SetTextJustify(0, 2);
}

void DrawRulersAndLegend() {
    // The rulers lie outside the view port, to its left and above it, so a view that starts at the
    // screen's left edge has no room for them.
    if (ScreenLayout.GraphicArea.flag && View.ViewPort[0] > 0) {
        DrawTopRuler();
        DrawLeftRuler();
    }
    if (FrameAreas.ToolbarArea.flag) {
        const TAreaRecord& a = FrameAreas.ToolbarArea;
        FillRectangleRgb(a.left, a.top, a.right, a.bottom,
                         static_cast<uint32_t>(Scheme.UiColorLegend));
        DrawLayerLegend();
    }
}

// ---- Backgrounds ---------------------------------------------------------------------------

void DrawViewBackground() {
    // The cursor is erased by drawing it a second time; if the background were painted over it
    // first, that second drawing would leave a mark instead.
    HideMouseCursor();
    const int16_t* vp = View.ViewPort;
    DrawVerticalGradient(vp[0], vp[1], vp[2], 1.2f, 0.6f, static_cast<uint32_t>(Scheme.UiColorView),
                         vp[3]);
    SetLineStyle(0, 0, 1);
    ScreenLineCode(vp[2], vp[1], vp[2], vp[3], 8);
    DrawRulersAndLegend();
}

// ---- Grid ----------------------------------------------------------------------------------

void DrawGrid() {
    const float sx = View.GridStepX, sy = View.GridStepY;
    // Both axes need more than 4 pixels between dots: a step of 0.5 passes at scale 10 (5 pixels)
    // but not at scale 8 (4 pixels). Failing also switches snapping off, so ComputeWorldPoint does
    // not snap to a grid that is not drawn.
    if (!(sx > 0.00011f) || !(sy > 0.00011f) || !(sx * View.ViewScaleX > 4.0f) ||
        !(sy * View.ViewScaleY > 4.0f)) {
        View.GridSnap = 0;
        return;
    }
    View.GridSnap = 1;
    const int16_t* vp = View.ViewPort;
    // The columns are worked out once and reused for each row; 900 is the room in the array, and
    // the loop below stops there.
    int32_t cols[900];
    int count = 0;
    float p = static_cast<float>(RoundEven(static_cast<double>(View.ViewOriginX / sx))) * sx;
    for (int n = 0; n < 4096 && count < 900; ++n) {
        const int32_t x = ScreenXOf(p);
        if (x >= vp[2]) break;
        if (x > vp[0]) cols[count++] = x;
        // Each position is rounded back to a whole multiple of the step, so the error of repeated
        // addition does not build up across the view.
        const float next = static_cast<float>(RoundEven(static_cast<double>((p + sx) / sx))) * sx;
        if (!(next > p)) break;
        p = next;
    }
    float q = static_cast<float>(RoundEven(static_cast<double>(View.ViewOriginY / sy))) * sy;
    for (int n = 0; n < 4096; ++n) {
        const int32_t y = ScreenYOf(q);
        // Rows run upwards, so reaching the top edge ends the loop, while a first row below the
        // bottom edge is only skipped.
        if (y <= vp[1]) break;
        if (y <= vp[3])
            for (int i = 0; i < count; ++i) SetPixelGrey(Clamp16(cols[i]), Clamp16(y), 8);
        const float next = static_cast<float>(RoundEven(static_cast<double>((q + sy) / sy))) * sy;
        if (!(next > q)) break;
        q = next;
    }
}

void DrawGridLines(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!Display.GridLinesOn) return;
    SetColour(7);
    SetLineStyle(4, 0x3333, 1);
    // One step, taken from the x scale, serves both directions, so the cells are square in world
    // units.
    const float step = GridStepForScale(View.ViewScaleX);
    // The walk runs to the work area's corner rather than the view's end; lines outside the given
    // rectangle are dropped one by one.
    ForEachTick(View.ViewOriginX, View.WorkArea.upperRight.X, step, [&](float p) {
        const int32_t x = ScreenXOf(p);
        if (x > left && x < right) DrawLine(Clamp16(x), top, Clamp16(x), bottom);
    });
    ForEachTick(View.ViewOriginY, View.WorkArea.upperRight.Y, step, [&](float p) {
        const int32_t y = ScreenYOf(p);
        if (y > top && y < bottom) DrawLine(left, Clamp16(y), right, Clamp16(y));
    });
    SetLineStyle(0, 0, 1);
}

} // namespace vumo
