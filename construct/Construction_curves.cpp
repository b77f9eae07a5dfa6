// The curve writer (previews, lines and curve elements) and the circles and ellipses.
#include "construct/Construction_context.h"

#include "construct/ConstructGeometry.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"

#include <cmath>

namespace vumo {

namespace {

// The drawing of accepted curves: the layer colour with the hatch fill.
void LayerPen(const TConstructionContext& c) {
    // Pen, fill and draw mode are shared drawing state that ToggleCurvePreview also changes, so
    // this must run after the last preview toggle and before the accepted curve is drawn.
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(8, c.LayerColour);
    SetDrawModeColour(13, c.LayerColour);
}

// Returned by reference so that callers can set the start through it. The curve functions get no
// centre; they place the curve from this point, the radii and the start angle.
TVectorRecord& Start(TConstructionContext& c) {
    return c.PointBuffer[0];
}
} // namespace

// ---- The curve writer
// ----------------------------------------------------------------------------

void BuildCurvePreview(TConstructionContext& c, float steps, float sweep, float a, float ry,
                       float rx) {
    // The new points go in from slot 1, leaving the start in place, and the count includes the
    // start. With no points the count is 1 and nothing visible is drawn.
    const TVectorRecord s = Start(c);
    const int n = CurvePreviewPoints(s.X, s.Y, steps, sweep, a, ry, rx, c.PointBuffer.data() + 1,
                                     kPointBufferSize - 1);
    c.PointCount = static_cast<uint16_t>(n + 1);
}

// Appends the points after the start, which must already be in the file, and copies them to
// PointBuffer so that CommitArc can draw the same curve again.
void WriteCurveLines(TConstructionContext& c, float sweep, float a, float ry, float rx) {
    const TVectorRecord s = Start(c);
    TVectorRecord pts[kMaxCurvePoints];
    int16_t n = 0;
    ArcToLinesFine(pts, n, s.X, s.Y, 0.0f, rx, ry, a, sweep);
    // After a full turn rounding may leave the last point slightly off the start. It is set to the
    // exact start so that the path closes. A sweep of 6.283 is within 0.001 of a full turn and is
    // adjusted; a half turn is not.
    if (n > 0 && std::fabs(std::fabs(static_cast<double>(sweep)) - kTwoPi) < 0.001)
        pts[n - 1].X = s.X, pts[n - 1].Y = s.Y;
    // The start is drawn as the start of a fill outline (it was written by the caller).
    DrawVectorRecord(TVectorRecord{OpMove, s.X, s.Y, -1.0f});
    for (int i = 0; i < n; ++i) {
        c.PointBuffer[static_cast<size_t>(i + 1)] = pts[i];
        AppendConstructionRecord(c, pts[i]);
        DrawVectorRecord(pts[i]);
    }
    c.PointCount = static_cast<uint16_t>(n + 1);
    // A curve that ends on its start has its collected outline flushed; an open one drops it. A
    // half circle of radius 5 ends 10 away from its start, so its buffer is freed.
    if (n > 0 && std::fabs(pts[n - 1].X - s.X) < kSamePointTolerance &&
        std::fabs(pts[n - 1].Y - s.Y) < kSamePointTolerance)
        FlushFillBuffer();
    else
        FreeFillBuffer();
}

// Uses whatever pen and mode are set, which lets it serve both the XOR preview and the accepted
// curve.
void DrawCurvePoints(TConstructionContext& c) {
    if (c.PointCount == 0) return;
    MoveToWorld(c.PointBuffer[0].X, c.PointBuffer[0].Y);
    for (int i = 1; i < c.PointCount; ++i)
        LineToWorld(c.PointBuffer[static_cast<size_t>(i)].X,
                    c.PointBuffer[static_cast<size_t>(i)].Y);
}

// Drawing the same points twice restores the screen, so PointBuffer must not change between the
// call that shows the preview and the one that removes it.
void ToggleCurvePreview(TConstructionContext& c) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawCurvePoints(c);
}

// Expects the start in slot 0 and the preview already removed. As an element the arc is stored as
// radius, start angle and sweep; ry is not stored, so that mode suits circular arcs.
void CommitArc(TConstructionContext& c, int mode, float sweep, float a, float ry, float rx) {
    // A cancelled arc was removed with its preview; nothing is written.
    if (c.Buttons != 2 || rx == 0.0f || ry == 0.0f) return;
    LayerPen(c);
    if (mode == 1) {
        WriteCurveLines(c, sweep, a, ry, rx);
    } else {
        BuildCurvePreview(c, Geo.ArcResolution, sweep, a, ry, rx);
        AppendConstructionRecordZ(c, OpArc, rx, a, sweep);
        // The arc record does not hold its end point. The rebuilt preview supplies it, and the
        // OpEmpty record stores it so that the file's last record again carries a position to
        // continue from.
        const TVectorRecord end = c.PointBuffer[c.PointCount - 1u];
        AppendConstructionRecord(c, TVectorRecord{OpEmpty, end.X, end.Y, 0.0f});
        // Appending a record that closes the path can flash it, which changes the drawing state,
        // so the pen is set again.
        LayerPen(c);
    }
    DrawCurvePoints(c);
}

// The start must already be written by AppendCurveStart. Zero radii are not checked here; the
// callers return before this point.
void CommitEllipse(TConstructionContext& c, int mode, float ry, float rx) {
    if (c.Buttons != 2) return;
    LayerPen(c);
    if (mode == 1) {
        WriteCurveLines(c, static_cast<float>(kTwoPi), 0.0f, ry, rx);
        return;
    }
    BuildCurvePreview(c, Geo.ArcResolution, static_cast<float>(kTwoPi), 0.0f, ry, rx);
    // The element stores radii without sign and no centre. With a start of (13, 5) and rx = 3 the
    // centre follows as (10, 5).
    const TVectorRecord element{OpEllipse, std::fabs(rx), std::fabs(ry), kEllipseElementZ};
    AppendConstructionRecordZ(c, element.Op, element.X, element.Y, element.Z);
    const TVectorRecord s = Start(c);
    // The element is drawn like a record read from a file: its start first, then the ellipse, then
    // the flush of the fill.
    DrawVectorRecord(TVectorRecord{OpMove, s.X, s.Y, kElementStartZ});
    DrawVectorRecord(element);
    FlushFillBuffer();
}

// The update callback may only rebuild the buffer, not draw the preview, as the loop toggles
// around it. It sees raw mouse points, so callers work out the final shape from the typed or
// snapped input afterwards.
uint8_t CurveInputLoop(TConstructionContext& c, const Str255& prompt,
                       const std::function<void(const TVectorRecord&)>& update) {
    BeginInput(c, prompt);
    ToggleCurvePreview(c);
    do {
        InputStep(c);
        // A repaint has wiped the preview, so it is drawn once; a pair of toggles would leave it
        // invisible. A mouse move in the same step is not noted and is picked up by the next one.
        if (RepaintRequested()) {
            ToggleCurvePreview(c);
        } else if (MouseMoved(c)) {
            ToggleCurvePreview(c);
            update(MousePoint());
            ToggleCurvePreview(c);
        }
    } while (c.Buttons == 0);
    return c.Buttons;
}

// ---- Circles and ellipses
// -------------------------------------------------------------------------

namespace {

// Writes the start of a circle or ellipse: a move (the element's own start code for elements).
void AppendCurveStart(TConstructionContext& c, int mode) {
    const TVectorRecord s = Start(c);
    // The z value marks the move as the start of an element; CommitEllipse draws its own start
    // with the same value.
    if (mode == 0)
        AppendConstructionRecordZ(c, OpMove, s.X, s.Y, kElementStartZ);
    else
        AppendConstructionRecord(c, TVectorRecord{OpMove, s.X, s.Y, 0.0f});
}

float Half(float a, float b) {
    // The sum is formed in double so that large coordinates lose no digits before halving.
    return static_cast<float>((static_cast<double>(a) + b) / 2);
}

// The start of an ellipse about (cx, cy): the point at angle 0 of the lines; an element starts
// at its right-hand point, which its radii alone describe.
void SetEllipseStart(TConstructionContext& c, int mode, float cx, float cy, float rx) {
    // With cx = 10 and rx = -3 the lines start at 7, the point at angle 0 for the signed radius,
    // and the element starts at 13.
    Start(c) = TVectorRecord{OpMove, cx + (mode == 0 ? std::fabs(rx) : rx), cy, 0.0f};
}

} // namespace

// The first input fixes the centre, the second the radius, either as one typed number or as the
// distance to the mouse point.
void CircleByCentre(TConstructionContext& c, int mode) {
    const TVectorRecord centre = GetConstructionPoint(c, Prompt39(32));
    c.CurrentPoint = TVectorRecord{c.CurrentPoint.Op, centre.X, centre.Y, 0.0f};
    if (c.Buttons == 4 || (mode == 1 && c.Buttons == 0)) return;
    WaitMouseRelease();
    c.CommandLine = Str255();
    // Takes the radius from the present mouse position so that the first preview already fits it.
    float r =
        static_cast<float>(std::hypot(static_cast<double>(View.MouseWorldPoint.X) - centre.X,
                                      static_cast<double>(View.MouseWorldPoint.Y) - centre.Y));
    const auto rebuild = [&](float steps) {
        // The start lies on the circle, not at its centre, so it moves with every change of r and
        // has to be set before the points are built.
        Start(c) = TVectorRecord{OpMove, centre.X + r, centre.Y, 0.0f};
        BuildCurvePreview(c, steps, static_cast<float>(kTwoPi), 0.0f, r, r);
    };
    rebuild(r * c.PreviewStepFactor);
    CurveInputLoop(c, Prompt39(35), [&](const TVectorRecord& m) {
        r = static_cast<float>(
            std::hypot(static_cast<double>(m.X) - centre.X, static_cast<double>(m.Y) - centre.Y));
        rebuild(r * c.PreviewStepFactor);
        ShowReadout(Str255("R=") + Num3(r).view());
    });
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return;
    // One number is the radius; any other count falls back to the snapped mouse point. With centre
    // (10, 5) and point (13, 9) r is 5 and the start (15, 5).
    if (ParseCommandLine(c) == 1) {
        r = c.Parsed.p[0].X;
    } else {
        const TVectorRecord m = SnappedMousePoint(c);
        r = static_cast<float>(
            std::hypot(static_cast<double>(m.X) - centre.X, static_cast<double>(m.Y) - centre.Y));
    }
    // Besides the points this sets the start for the final radius, which AppendCurveStart then
    // writes.
    rebuild(Geo.ArcResolution * r);
    if (r == 0.0f) return;
    AppendCurveStart(c, mode);
    CommitEllipse(c, mode, r, r);
}

void EllipseByCentre(TConstructionContext& c, int mode) {
    const TVectorRecord centre = GetConstructionPoint(c, Prompt39(32));
    c.CurrentPoint = TVectorRecord{c.CurrentPoint.Op, centre.X, centre.Y, 0.0f};
    if (c.Buttons == 4 || (mode == 1 && c.Buttons == 0)) return;
    WaitMouseRelease();
    c.CommandLine = Str255();
    float rx = View.MouseWorldPoint.X - centre.X, ry = View.MouseWorldPoint.Y - centre.Y;
    const auto rebuild = [&](float steps) {
        // The preview uses the line form of the start in both modes, because it is built with the
        // signed rx.
        SetEllipseStart(c, 1, centre.X, centre.Y, rx);
        BuildCurvePreview(c, steps, static_cast<float>(kTwoPi), 0.0f, ry, rx);
    };
    rebuild(c.PreviewStepFactor);
    CurveInputLoop(c, Prompt39(24), [&](const TVectorRecord& m) {
        rx = m.X - centre.X, ry = m.Y - centre.Y;
        // The step value follows the mean of both radii: -6 and 2 give 4.
        rebuild((std::fabs(rx) + std::fabs(ry)) / 2 * c.PreviewStepFactor);
        ShowReadout(Str255("RX=") + Num3(rx).view() + " RY=" + Num3(ry).view());
    });
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return;
    // Two typed numbers are the radii, not a point, which is why TakeInputPoint is not used here.
    if (ParseCommandLine(c) == 2) {
        rx = c.Parsed.p[0].X, ry = c.Parsed.p[0].Y;
    } else {
        const TVectorRecord m = SnappedMousePoint(c);
        rx = m.X - centre.X, ry = m.Y - centre.Y;
    }
    if (rx == 0.0f || ry == 0.0f) return;
    SetEllipseStart(c, mode, centre.X, centre.Y, rx);
    AppendCurveStart(c, mode);
    // The element's start was set with the absolute rx, so the same value must be passed on; a
    // negative one would put the curve about a different centre.
    CommitEllipse(c, mode, ry, mode == 0 ? std::fabs(rx) : rx);
}

// The two points are the ends of a diameter: (0, 0) and (6, 8) give r = 5, centre (3, 4) and start
// (8, 4).
void CircleByDiameter(TConstructionContext& c, int mode) {
    const TVectorRecord p1 = GetConstructionPoint(c, Prompt39(11));
    if (c.Buttons == 4) return;
    float r = 0, cx = p1.X, cy = p1.Y;
    const auto rebuild = [&](float steps) {
        Start(c) = TVectorRecord{OpMove, cx + r, cy, 0.0f};
        BuildCurvePreview(c, steps, static_cast<float>(kTwoPi), 0.0f, r, r);
    };
    const auto follow = [&](const TVectorRecord& p2) {
        r = static_cast<float>(
            std::hypot(static_cast<double>(p2.X) - p1.X, static_cast<double>(p2.Y) - p1.Y) / 2);
        cx = Half(p1.X, p2.X), cy = Half(p1.Y, p2.Y);
    };
    rebuild(0.0f);
    WaitMouseRelease();
    c.CommandLine = Str255();
    CurveInputLoop(c, Prompt39(12), [&](const TVectorRecord& m) {
        follow(m);
        rebuild(r * c.PreviewStepFactor);
        ShowReadout(Str255("R=") + Num3(r).view());
    });
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return;
    // Two typed numbers are taken as the second end of the diameter, unlike the typed radius in
    // CircleByCentre.
    follow(TakeInputPoint(c));
    if (r == 0.0f) return;
    rebuild(Geo.ArcResolution * r);
    AppendCurveStart(c, mode);
    CommitEllipse(c, mode, r, r);
}

// The points are opposite corners of the enclosing box: (2, 1) and (10, 5) give rx = 4, ry = 2 and
// centre (6, 3). Dragging left or down makes a radius negative, while the centre stays in the
// middle.
void EllipseInBox(TConstructionContext& c, int mode) {
    const TVectorRecord p1 = GetConstructionPoint(c, Prompt39(11));
    if (c.Buttons == 4) return;
    float rx = 0, ry = 0, cx = p1.X, cy = p1.Y;
    const auto rebuild = [&](float steps) {
        SetEllipseStart(c, 1, cx, cy, rx);
        BuildCurvePreview(c, steps, static_cast<float>(kTwoPi), 0.0f, ry, rx);
    };
    const auto follow = [&](const TVectorRecord& p2) {
        rx = (p2.X - p1.X) / 2, ry = (p2.Y - p1.Y) / 2;
        cx = Half(p1.X, p2.X), cy = Half(p1.Y, p2.Y);
    };
    rebuild(0.0f);
    WaitMouseRelease();
    c.CommandLine = Str255();
    CurveInputLoop(c, Prompt39(12), [&](const TVectorRecord& m) {
        follow(m);
        rebuild((std::fabs(rx) + std::fabs(ry)) / 2 * c.PreviewStepFactor);
        ShowReadout(Str255("RX=") + Num3(rx).view() + " RY=" + Num3(ry).view());
    });
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return;
    follow(TakeInputPoint(c));
    // A box without width or height holds no ellipse, so nothing is written, not even the start.
    if (rx == 0.0f || ry == 0.0f) return;
    SetEllipseStart(c, mode, cx, cy, rx);
    AppendCurveStart(c, mode);
    CommitEllipse(c, mode, ry, mode == 0 ? std::fabs(rx) : rx);
}

} // namespace vumo
