/*
 * Draws the character editor's picture: guide lines, grid, header line and the glyph held in a
 * file of vector records. DrawGlyphRecords walks the records with prev as the pen; lines and arcs
 * are worked out here, other curves by a TCurveLineStream that must be told of each pen movement
 * to stay in step. World coordinates pass through the global View, so the same drawing code serves
 * the full editor, a zoomed window and the small preview box.
 */
#include "fonts/editor/CharacterView.h"

#include "fonts/editor/GlyphWork.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "vectordata/CurveFlatten.h"

#include <cmath>

namespace vumo {

namespace {

constexpr float kGuideHeights[] = {11.25f, 10.15f, 10.0f, 0.0f, -0.15f, -3.25f, -3.4f};
// Glyph units; a line whose end is this close to the pen on both axes is not drawn.
constexpr float kSamePoint = 0.002f;

// Two strokes of an arrowhead of size b ending at p, coming from p0.
void Arrowhead(const TVectorRecord& p0, const TVectorRecord& p, float b, uint8_t colour,
               uint8_t elementColour) {
    const double dx = static_cast<double>(p.X) - p0.X, dy = static_cast<double>(p.Y) - p0.Y;
    const double len = std::hypot(dx, dy);
    // A segment without length has no direction, and dividing by len would fail.
    if (!(len > 0)) return;
    const double ux = dx / len, uy = dy / len;
    // The base of the head lies 2b behind the tip and the strokes start b to either side. From (0,
    // 0) to (10, 0) with b = 0.1 they start at (9.8, 0.1) and (9.8, -0.1).
    const double bx = p.X - 2.0 * b * ux, by = p.Y - 2.0 * b * uy;
    SetColour(colour);
    MoveToWorld(static_cast<float>(bx - b * uy), static_cast<float>(by + b * ux));
    LineToWorld(p.X, p.Y);
    LineToWorld(static_cast<float>(bx + b * uy), static_cast<float>(by - b * ux));
    // Puts the pen back on the element's end, from where the next LineToWorld continues.
    MoveToWorld(p.X, p.Y);
    SetColour(elementColour);
}

} // namespace

// Besides building the text it stores the measured width in font.Width. Width and display name
// come from the font engine, not from the font argument, so that font must be the selected one.
Str255 EditorHeaderLine(TEditorFont& font) {
    if (!EditorHasFont(font)) return GetText(401, 39);
    const auto code = static_cast<uint8_t>(std::clamp<int>(font.Code, 32, 255));
    font.Width = GetCharWidth(code);
    Str255 t = font.FileName;
    t.Append(" ").Append(FontEngine.Header.DisplayName.view()).Append(" #");
    t.Append(CharacterDescription(code).view().substr(0, 3)).Append(" ");
    t.Append(CharacterText(code).view()).Append(" >").Append(FormatFloat(6, 2, font.Width).view());
    return t;
}

void DrawEditorBackground(TEditorFont& font) {
    SetDrawModeColour(13, 11);
    for (float y : kGuideHeights) {
        MoveToWorld(kEditorLeft, y);
        LineToWorld(kEditorRight, y);
    }
    MoveToWorld(0, kEditorBottom);
    LineToWorld(0, kEditorTop);
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    for (int y = -5; y <= 15; ++y)
        for (int x = -3; x <= 24; ++x) {
            int16_t sx = 0, sy = 0;
            WorldToScreen(static_cast<float>(x), static_cast<float>(y), sx, sy);
            // SetPixelGrey takes screen positions, so grid points outside the graphic area, as
            // after zooming in, are dropped here.
            if (sx < g.left || sx > g.right || sy < g.top || sy > g.bottom) continue;
            SetPixelGrey(sx, sy, 3);
        }
    SetColour(13);
    DrawMarker(1, 0, 0);
    DrawCommandBar();
    WriteCellText(1, 2, EditorHeaderLine(font), 261, 274);
}

void DrawGlyphRecords(std::string_view file, int drawMode, uint8_t colour, bool arrows) {
    // A file too short for one record has nothing to draw and is not loaded.
    if (FileSizeBytes(file) < static_cast<int32_t>(sizeof(TVectorRecord))) return;
    const TGlyph glyph = LoadGlyphFile(file);
    SetDrawModeColour(drawMode, colour);
    // The head size follows the visible height, so arrowheads look equally large at any zoom: 18
    // visible units give b = 0.1.
    const float b = (View.ViewMaxY - View.ViewOriginY) / 180.0f;
    const double k = View.ViewScaleX / 10.0;
    // The pen starts at the origin as if after a move, so a glyph that begins with a line still
    // gets its start marker.
    TVectorRecord prev{OpMove, 0, 0, 0};
    MoveToWorld(0, 0);
    TCurveLineStream stream;
    stream.Reset();
    stream.Take(prev);
    auto head = [&](const TVectorRecord& from, const TVectorRecord& to, uint8_t c) {
        if (arrows) Arrowhead(from, to, b, c, colour);
    };
    // Points of a curve drawn from the pen, an arrowhead on the last segment.
    auto drawPoints = [&](const TVectorRecord* pts, int n, uint8_t arrowColour) {
        // before and last trail the loop by one point, so that the arrowhead gets the direction of
        // the final segment. With a single point, before is the pen itself.
        TVectorRecord last = prev;
        TVectorRecord before = prev;
        for (int i = 0; i < n; ++i) {
            LineToWorld(pts[i].X, pts[i].Y);
            before = last;
            last = pts[i];
        }
        if (n > 0) {
            head(before, last, arrowColour);
            prev = last;
        }
    };
    for (const TVectorRecord& r : glyph) {
        switch (r.Op) {
        case OpMove:
            MoveToWorld(r.X, r.Y);
            prev = r;
            stream.Take(r);
            break;
        case OpLine:
            if (prev.Op == OpMove) DrawMarker(11, prev.X, prev.Y);
            // A skipped line leaves prev where it was, so several tiny steps add up until they are
            // far enough from the pen to be drawn.
            if (std::fabs(r.X - prev.X) > kSamePoint || std::fabs(r.Y - prev.Y) > kSamePoint) {
                LineToWorldMarked(r.X, r.Y);
                head(prev, r, colour);
                prev = r;
                stream.Take(r);
            }
            break;
        case OpArc: {
            // The arc from the pen: steps per radian from the view's scale.
            const double s = std::min(56.0, r.X * k);
            // X is the radius, Y the start angle and Z the signed sweep in radians. The pen lies
            // on the arc at the start angle, which gives the centre.
            const double cx = prev.X - r.X * std::cos(r.Y), cy = prev.Y - r.X * std::sin(r.Y);
            const double steps = std::fabs(r.Z * s);
            std::vector<TVectorRecord> pts;
            auto at = [&](double a) {
                return TVectorRecord{OpLine, static_cast<float>(cx + r.X * std::cos(a)),
                                     static_cast<float>(cy + r.X * std::sin(a)), 0};
            };
            if (steps > 2) {
                // Radius 5 at k = 1 with a sweep of 1.571 gives 7.85 steps, so n = 8: seven points
                // 0.2 radians apart, then the exact end. Dividing by s is possible because steps >
                // 2 rules out 0.
                const int64_t n = RoundEven(steps);
                const double step = (r.Z < 0 ? -1.0 : 1.0) / s;
                for (int64_t i = 1; i < n && i < 100000; ++i) pts.push_back(at(r.Y + step * i));
            } else {
                pts.push_back(at(r.Y + r.Z / 2.0));
            }
            pts.push_back(at(r.Y + r.Z));
            drawPoints(pts.data(), static_cast<int>(pts.size()), 10);
            // drawPoints left prev as a line record; the position stays, and the operation now
            // names the arc.
            prev.Op = OpArc;
            // The stream has not seen the arc, so it gets the end point as a plain line and a
            // following curve starts there.
            stream.Take(TVectorRecord{OpLine, prev.X, prev.Y, 0});
            break;
        }
        default: {
            // Bezier curves, smooth curves and B-splines through the curve stream.
            const int n = stream.Take(r);
            if (r.Op == OpSmooth) SetColour(14);
            if (n > 0) {
                drawPoints(stream.Points(), n, 9);
                prev.Op = r.Op;
            }
            if (r.Op == OpSmooth && n > 0) SetColour(colour);
            break;
        }
        }
    }
}

} // namespace vumo
