/*
 * Paints tool paths on the screen as filled bands, one segment at a time. A vector file is loaded
 * into records, with its curves turned into lines for the tool-shape drawing, and a loop over the
 * records converts widths and depths into pixel radii held in a TStrokeState. The start of a
 * segment is not passed along: it is the world pen in View, which the loops and the stroke routine
 * move on. SetStrokeClip has to fill the clip rectangle for the current view before the first
 * stroke. The drawing loops narrow the viewport and restore it at the end, also after a cancel.
 */
#include "vectordata/ToolStrokes.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HToolProfile.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ModuleState.h"
#include "vectordata/CurveLines.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

TStrokeDisplay StrokeDisplay;
VUMO_STATE(StrokeDisplay, Drawing);

namespace {

// One bit per border crossed: 1 left, 2 right, 4 below, 8 above; a point exactly on a border
// counts as inside. Two ends that share a bit lie beyond the same border, so the segment between
// them cannot touch the rectangle.
uint8_t Outcode(const TStrokeState& s, float x, float y) {
    uint8_t c = 0;
    if (x < s.ClipXmin) c |= 1;
    if (x > s.ClipXmax) c |= 2;
    if (y < s.ClipYmin) c |= 4;
    if (y > s.ClipYmax) c |= 8;
    return c;
}

// Moves an outside end onto the rectangle along the segment; false when it cannot be placed.
bool ClipEnd(const TStrokeState& s, double& x, double& y, double ox, double oy, uint8_t c) {
    // One pass puts the end on one border, which may still leave it outside another. With ClipXmin
    // 0, the end (-50, -25) of a segment from (50, 75) moves to y = 75 + (-100) * (-50) / (-100) =
    // 25, so to (0, 25).
    for (int pass = 0; c != 0 && pass < 4; ++pass) {
        if (c & 1) {
            y = oy + (y - oy) * (s.ClipXmin - ox) / (x - ox), x = s.ClipXmin;
        } else if (c & 2) {
            y = oy + (y - oy) * (s.ClipXmax - ox) / (x - ox), x = s.ClipXmax;
        } else if (c & 4) {
            x = ox + (x - ox) * (s.ClipYmin - oy) / (y - oy), y = s.ClipYmin;
        } else {
            x = ox + (x - ox) * (s.ClipYmax - oy) / (y - oy), y = s.ClipYmax;
        }
        c = Outcode(s, static_cast<float>(x), static_cast<float>(y));
    }
    // NaN compares false with every border, so Outcode returns 0 for it; the finite test is what
    // rejects such an end.
    return c == 0 && std::isfinite(x) && std::isfinite(y);
}

// A radius below half a pixel draws nothing, so callers can pass a zero width without testing it.
void RoundEnd(double sx, double sy, double r) {
    if (r < 0.5) return;
    DrawEllipse(Clamp16(std::lround(sx - r)), Clamp16(std::lround(sy - r)),
                Clamp16(std::lround(sx + r)), Clamp16(std::lround(sy + r)));
}

// The pixel position comes back as whole numbers in doubles, so that the callers can go on
// calculating with fractions.
void Screen(double x, double y, double& sx, double& sy) {
    int32_t a, b;
    WorldToScreen32(static_cast<float>(x), static_cast<float>(y), a, b);
    sx = a, sy = b;
}

// Strokes reach up to 100 pixels beyond the view: they are cut at its edges.
TViewPortState ClipToView() {
    // The state from before the cut is returned; the caller has to hand it to RestoreViewPortState
    // on its way out.
    const TViewPortState saved = SaveViewPortState();
    IntersectClip(View.ViewPort[0], View.ViewPort[1], View.ViewPort[2], View.ViewPort[3]);
    return saved;
}

} // namespace

void SetStrokeClip(TStrokeState& s) {
    // 100 pixels in world units: at a scale of 4 pixels per unit the margin is 25 units. The lower
    // bound keeps a scale of zero from dividing.
    const float m = 100 / std::max(View.ViewScaleX, 1e-6f);
    s.ClipXmin = View.ViewOriginX - m, s.ClipXmax = View.ViewMaxX + m;
    s.ClipYmin = View.ViewOriginY - m, s.ClipYmax = View.ViewMaxY + m;
}

void DrawToolStrokeTo(TStrokeState& s) {
    double x0 = View.WorldPenX, y0 = View.WorldPenY, x1 = s.X, y1 = s.Y;
    // The pen moves before the early returns below, so that a segment that is not drawn still
    // leaves the right start for the next one.
    View.WorldPenX = s.X, View.WorldPenY = s.Y;
    const uint8_t c0 = Outcode(s, static_cast<float>(x0), static_cast<float>(y0)),
                  c1 = Outcode(s, static_cast<float>(x1), static_cast<float>(y1));
    if (c0 & c1) return;
    // The first end may be moved by its own clipping, so its original place is kept as the fixed
    // point for clipping the second end.
    const double ox0 = x0, oy0 = y0;
    if (c0 && !ClipEnd(s, x0, y0, x1, y1, c0)) return;
    if (c1 && !ClipEnd(s, x1, y1, ox0, oy0, c1)) return;
    double sx0, sy0, sx1, sy1;
    Screen(x0, y0, sx0, sy0);
    Screen(x1, y1, sx1, sy1);
    // A start inside the rectangle already has its round end from the stroke before it or from the
    // move; a clipped start is a new place and needs its own.
    if (c0) RoundEnd(sx0, sy0, s.PrevRadius);
    const double dx = sx1 - sx0, dy = sy1 - sy0, length = std::hypot(dx, dy);
    if (s.PrevRadius > 0 || s.Radius > 0) {
        if (length > 0) {
            if (std::abs(s.PrevRadius - s.Radius) >= 1 &&
                (std::abs(dx) >= 1 || std::abs(dy) >= 1)) {
                // The width changes along the segment: a row of round ends, one per pixel.
                const int n = static_cast<int>(std::max(std::abs(dx), std::abs(dy)));
                for (int k = 0; k <= n; ++k) {
                    const double t = static_cast<double>(k) / n;
                    RoundEnd(sx0 + dx * t, sy0 + dy * t,
                             s.PrevRadius + (s.Radius - s.PrevRadius) * t);
                }
            } else {
                // The unit normal of the segment: the band's corners lie at plus and minus the
                // radius along it. For a horizontal segment it is (0, 1), so the corners sit
                // straight above and below the two ends.
                const double nx = -dy / length, ny = dx / length;
                const TPoint32 band[4] = {
                    {static_cast<int32_t>(std::lround(sx0 + nx * s.PrevRadius)),
                     static_cast<int32_t>(std::lround(sy0 + ny * s.PrevRadius))},
                    {static_cast<int32_t>(std::lround(sx1 + nx * s.Radius)),
                     static_cast<int32_t>(std::lround(sy1 + ny * s.Radius))},
                    {static_cast<int32_t>(std::lround(sx1 - nx * s.Radius)),
                     static_cast<int32_t>(std::lround(sy1 - ny * s.Radius))},
                    {static_cast<int32_t>(std::lround(sx0 - nx * s.PrevRadius)),
                     static_cast<int32_t>(std::lround(sy0 - ny * s.PrevRadius))}};
                DrawPolygon(4, band);
            }
        }
        // Drawn for a segment of length zero too, so a plunge on the spot shows as a disc; between
        // segments it fills the gap at the corner.
        RoundEnd(sx1, sy1, s.Radius);
    } else {
        const auto a = Clamp16(std::lround(sx0)), b = Clamp16(std::lround(sy0)),
                   c = Clamp16(std::lround(sx1)), d = Clamp16(std::lround(sy1));
        // When both ends fall on one pixel, the end is put one pixel to the right so that the line
        // has a length.
        DrawLine(a, b, a == c && b == d ? static_cast<int16_t>(c + 1) : c, d);
    }
}

void DrawFileWithPenWidth(std::string_view file, int16_t colour, float halfWidth) {
    std::vector<TVectorRecord> recs;
    if (!FileExistsChecked(file) || !LoadRecords(file, recs)) return;
    const TViewPortState saved = ClipToView();
    SetDrawModeColour(13, colour);
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, colour);
    TStrokeState s;
    SetStrokeClip(s);
    // Equal radii at both ends keep DrawToolStrokeTo on its band branch. A half-width of 0.5 mm at
    // 4 pixels per mm becomes 2 pixels.
    s.PrevRadius = s.Radius = halfWidth * View.ViewScaleX;
    View.WorldPenX = View.WorldPenY = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        const TVectorRecord& r = recs[i];
        // The depth of 3D lines is ignored here, and curve records are passed over, as nothing
        // expands them into lines.
        if (r.Op == OpLine || r.Op == OpLine3D) {
            s.X = r.X, s.Y = r.Y;
            DrawToolStrokeTo(s);
        } else if (r.Op == OpMove) {
            View.WorldPenX = r.X, View.WorldPenY = r.Y;
            // The tool goes down round at a path's start, as it comes up round at its end.
            if (Outcode(s, r.X, r.Y) == 0) {
                double sx, sy;
                Screen(r.X, r.Y, sx, sy);
                RoundEnd(sx, sy, s.Radius);
            }
        }
        // Esc is asked for after 5000 records; leaving by break lets the viewport be restored
        // below.
        if (i % 5000 == 4999 && CheckEscCancelKeepView()) break;
    }
    RestoreViewPortState(saved);
}

void DrawRecordsWithToolShape(const std::vector<TVectorRecord>& records, uint8_t flags, int rop,
                              TToolRecord tool, int16_t colour) {
    if (records.size() < 2) return;
    const TViewPortState saved = ClipToView();
    const bool fixedPen = flags & 8;
    // A positive colour may be replaced by layer and tool records on the way; a negative one
    // stays, with its absolute value as the fill.
    int16_t fill = static_cast<int16_t>(std::abs(colour));
    const auto applyColours = [&] {
        SetDrawModeColour(rop, fixedPen ? int16_t{12} : fill);
        SetLineStyle(0, 0xFFFF, 1);
        SetFillStyle(1, fill);
    };
    applyColours();
    const bool constant = (flags & 3) != 0;
    // Depends on the local copy of the tool: without a constant width the depth, at least 0, is
    // written into FEt before the width is looked up, so the caller's tool is not changed.
    const auto halfWidth = [&](float depth) {
        if (constant) return tool.FrS * View.ViewScaleX;
        tool.FEt = std::max(depth, 0.0f);
        return ToolWidthAtDepth(tool) * View.ViewScaleX;
    };
    // A dot of 2 pixels at the point (white where the tool cuts no width there).
    const auto Dot = [&](const TVectorRecord& r, bool white) {
        double sx, sy;
        Screen(r.X, r.Y, sx, sy);
        if (white) SetPenRgb(0xFFFFFF);
        DrawLine(Clamp16(std::lround(sx)), Clamp16(std::lround(sy)), Clamp16(std::lround(sx) + 2),
                 Clamp16(std::lround(sy)));
        if (white) applyColours();
        View.WorldPenX = r.X, View.WorldPenY = r.Y;
    };
    TStrokeState s;
    SetStrokeClip(s);
    View.WorldPenX = View.WorldPenY = 0;
    // The width for plain lines is worked out before the loop, so that records without a tool
    // block are drawn with the tool passed in.
    float w = halfWidth(tool.FEt), blockDepth = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        TVectorRecord r = records[i];
        if (r.Op == OpLine3D && r.Z >= blockDepth && (flags & 3) == 1 && s.Radius > 0.5f)
            r.Op = OpLine;
        if (r.Op == OpLine) {
            // Plain lines set both radii, so they start at full width even after a move has set
            // the radius to 0.
            s.PrevRadius = s.Radius = w;
            s.X = r.X, s.Y = r.Y;
            if (StrokeDisplay.PathDotMode())
                Dot(r, false);
            else
                DrawToolStrokeTo(s);
        } else if (r.Op == OpMove) {
            // Radius 0 after a move makes a following 3D line widen from nothing; with a constant
            // width it holds 3D lines back until a plain line has set the radius again.
            s.Radius = 0;
            View.WorldPenX = r.X, View.WorldPenY = r.Y;
        } else if (r.Op == OpLine3D && ((flags & 3) == 0 ? r.Z >= 0 : s.Radius > 0.5f)) {
            // The width reached at the last point becomes the start width, so that consecutive 3D
            // segments join without a step.
            s.PrevRadius = s.Radius;
            s.Radius = halfWidth(r.Z);
            s.X = r.X, s.Y = r.Y;
            if (StrokeDisplay.PathDotMode() && s.Radius == 0)
                Dot(r, true);
            else
                DrawToolStrokeTo(s);
        } else if (r.Op == OpLine3D) {
            // A 3D line that is not drawn still moves the pen, so the next stroke starts at its
            // end.
            View.WorldPenX = r.X, View.WorldPenY = r.Y;
        } else if (r.Op == OpLayer && r.X >= 0 && r.X <= 50) {
            if (colour > 0) {
                fill = LayerColour(static_cast<int16_t>(r.X));
                applyColours();
            }
        } else if (!(flags & 0x20)) {
            if (r.Op == OpTool1) {
                tool.SnR = r.X, tool.FrS = r.Y, tool.FWi = r.Z;
            } else if (r.Op == OpTool2) {
                tool.FrK = r.X;
                if (colour > 0) {
                    fill = ToolRecordColourCode(r);
                    applyColours();
                }
            } else if (r.Op == OpTool7) {
                tool.FEt = r.Y;
                // The depth is lowered by 0.001 so that 3D points at the block's own depth still
                // count as reaching it: a block depth of 2 gives a threshold of 1.999.
                blockDepth = std::max(r.Y - 0.001f, 0.0f);
                // Plain lines take up a changed tool here, since w is not recalculated at the
                // other tool records.
                w = halfWidth(r.Y);
            }
        }
        if (i % 128 == 127 && CheckEscCancelKeepView()) break;
    }
    RestoreViewPortState(saved);
}

void DrawFileWithToolShape(std::string_view file, uint8_t flags, int16_t colour,
                           const TToolRecord& tool) {
    std::vector<TVectorRecord> loaded, recs;
    if (!LoadRecords(file, loaded)) return;
    // Arcs and curves are stroked along the lines that follow them.
    const auto curves = std::make_unique<TCurveLineStream>();
    for (const TVectorRecord& r : loaded)
        PassCurvesAsLines(*curves, r, [&recs](const TVectorRecord& q) { recs.push_back(q); });
    DrawRecordsWithToolShape(recs, flags, 13, tool, colour);
}

void DrawFileWithToolShapeLayer(std::string_view file, uint8_t flags, int16_t colour) {
    if (!FileExistsChecked(file)) return;
    PendingErrorCode = Code(ErrorCode::None);
    TToolRecord tool{};
    if (flags & 0x10) {
        ReadToolRecord(tool, LayerFiles.ActiveLayer);
    } else {
        tool.Off = 0.5f;
        tool.FrS = 0.1f;
        tool.SnR = 2.0f;
    }
    DrawFileWithToolShape(file, flags, colour, tool);
}

void XorFillWorldRect(const TExtentsPair& rect, int16_t colour) {
    // The corners may come in either order. The unary plus makes a plain value of each field,
    // because std::min takes references and these cannot bind to packed fields.
    const float x0 = std::min(+rect.Min.X, +rect.Max.X), x1 = std::max(+rect.Min.X, +rect.Max.X),
                y0 = std::min(+rect.Min.Y, +rect.Max.Y), y1 = std::max(+rect.Min.Y, +rect.Max.Y);
    if (x0 < View.ViewOriginX || x1 > View.ViewMaxX || y0 < View.ViewOriginY || y1 > View.ViewMaxY)
        return;
    int32_t left, top, right, bottom;
    // World Y grows upward and screen Y downward, so the larger y1 gives the top row.
    WorldToScreen32(x0, y1, left, top);
    WorldToScreen32(x1, y0, right, bottom);
    HideMouseCursor();
    SetDrawModeColour(7, colour);
    SetLineStyle(0, 0xFFFF, 1);
    // Each row is drawn once, both border rows included: top 10 and bottom 12 give three rows. A
    // row drawn twice would cancel itself in this mode.
    for (int32_t y = top; y <= bottom; ++y)
        DrawLine(Clamp16(left), Clamp16(y), Clamp16(right + 1), Clamp16(y));
    ResetDrawMode();
}

} // namespace vumo
