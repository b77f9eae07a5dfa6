// Regular polygons, stars, rectangles, the shape menu with the boxes of corner shapes and the
// frame around the work area, and slots.
#include "construct/Construction_context.h"

#include "construct/BoxShapes.h"
#include "construct/ConstructGeometry.h"
#include "construct/Slots.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

// Prepares line, fill and colour for a shape in the layer colour. Its callers here draw the
// records after it and then call FlushFillBuffer.
void LayerFill(const TConstructionContext& c) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(8, c.LayerColour);
    SetDrawModeColour(13, c.LayerColour);
}

// A closed shape written at once: its records appended and drawn, its fill outline shown.
void WriteClosedShape(TConstructionContext& c, const std::vector<TVectorRecord>& path) {
    LayerFill(c);
    for (const TVectorRecord& r : path) {
        AppendConstructionRecord(c, r);
        // The copy keeps the -1 out of the stored record, so only the drawing sees it.
        TVectorRecord shown = r;
        if (shown.Op == OpMove) shown.Z = -1.0f; // drawn as the start of a fill outline
        DrawVectorRecord(shown);
    }
    FlushFillBuffer();
}

// The preview of a path in PointBuffer (exclusive-or).
void SetPreview(TConstructionContext& c, const std::vector<TVectorRecord>& path) {
    // A path longer than the buffer is cut off, so PointCount stays within PointBuffer.
    const size_t n = std::min(path.size(), c.PointBuffer.size());
    std::copy(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n), c.PointBuffer.begin());
    c.PointCount = static_cast<uint16_t>(n);
}

// Measured in the plane only; Z takes no part. The subtraction is done in double, so the
// difference is not rounded to float first.
double DistanceTo(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

// The centre of a polygon or star; false when cancelled.
bool CentreInput(TConstructionContext& c) {
    // Leaves the centre in CurrentPoint, where RadiusInput and the path builders pick it up. The
    // loop ends at the first button value other than 0: 4 cancels, the others take the point.
    BeginInput(c, Prompt39(6));
    do InputStep(c, false);
    while (c.Buttons == 0);
    if (c.Buttons == 4) return false;
    const TVectorRecord centre = TakeInputPoint(c);
    c.CurrentPoint = TVectorRecord{c.CurrentPoint.Op, centre.X, centre.Y, 0.0f};
    HideMouseCursor();
    DrawPlusMarker(centre);
    c.CommandLine = Str255();
    // This prompt belongs to CountAndAngleInput, which the callers run next and which shows no
    // prompt of its own.
    ShowPrompt(Prompt39(33));
    WaitMouseRelease();
    return true;
}

// The corner count (3..20) and the angle of the first corner; false on Esc.
bool CountAndAngleInput(int& n, float& angle) {
    // One number gives the count with the angle at 0; two numbers such as 6 and 30 give a hexagon
    // whose first corner lies at 30 degrees. Both outputs are written before they are checked, so
    // after false they may hold refused values and must not be used.
    Str255 text;
    for (;;) {
        uint8_t end = 0;
        EditTextField(static_cast<int16_t>(CommandBar.PromptColumn), 2, 20, 0, text, 274, 261, end);
        if (end == EndCancel) return false;
        TParsedPoints parsed;
        const uint8_t count = ScanCoordinates(text.view(), parsed);
        if (count == 0) {
            text = Str255();
            continue;
        }
        n = Round32(parsed.p[0].X);
        angle = count >= 2 ? parsed.p[0].Y : 0.0f;
        // The angle limits are open: 359 and -359 pass, 360 and -360 are refused.
        if (n >= 3 && n <= 20 && std::fabs(angle) < 360) return true;
        text = Str255(); // refused: asked again
    }
}

// The input of one radius with a preview built from it; false when cancelled.
bool RadiusInput(TConstructionContext& c, const Str255& prompt,
                 const std::function<void(float)>& build, float& radius) {
    // The centre is read from CurrentPoint, so CentreInput must have run before.
    const TVectorRecord centre = c.CurrentPoint;
    radius = static_cast<float>(DistanceTo(centre, MousePoint()));
    // Built once ahead of the loop, so that PointBuffer already holds a preview when the input
    // starts.
    build(radius);
    CurveInputLoop(c, prompt, [&](const TVectorRecord& m) {
        radius = static_cast<float>(DistanceTo(centre, m));
        build(radius);
        ShowReadout(Str255("R=") + Num3(radius).view());
    });
    // The toggle comes before both ways out, so it also runs on a cancel.
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return false;
    // Exactly one typed number is the radius itself. With any other count the distance is measured
    // again to the snapped mouse point, which may differ from the radius last previewed.
    if (ParseCommandLine(c) == 1)
        radius = c.Parsed.p[0].X;
    else
        radius = static_cast<float>(DistanceTo(centre, SnappedMousePoint(c)));
    return true;
}

// Rectangle takes a frame off by drawing it a second time, so a and b must stay unchanged between
// the two calls.
void Frame(const TVectorRecord& a, const TVectorRecord& b) {
    DrawInputRectangle(TH2RRecord{0, a.X, a.Y}, TH2RRecord{0, b.X, b.Y});
}

} // namespace

// The preview and the written shape come from the same PolygonPath call and differ only in the
// radius, so kind, count, angle and centre have to be settled before the radius is asked for.
void RegularPolygon(TConstructionContext& c, int kind) {
    if (!CentreInput(c)) return;
    int n = 0;
    float angle = 0;
    if (!CountAndAngleInput(n, angle)) return;
    const float cx = c.CurrentPoint.X, cy = c.CurrentPoint.Y;
    const auto build = [&](float r) { SetPreview(c, PolygonPath(kind, n, angle, r, cx, cy)); };
    float r = 0;
    c.CommandLine = Str255();
    // Kinds 1 and 2 use the prompt of the star's second radius, the others that of its first.
    if (!RadiusInput(c, Prompt39(kind <= 2 ? 61 : 60), build, r)) return;
    WriteClosedShape(c, PolygonPath(kind, n, angle, r, cx, cy));
}

// Asks for centre, count with angle, then two radii. The first is previewed as a circle, the
// second as the finished star with the first radius held fixed.
void Star(TConstructionContext& c) {
    if (!CentreInput(c)) return;
    int n = 0;
    float angle = 0;
    if (!CountAndAngleInput(n, angle)) return;
    const float cx = c.CurrentPoint.X, cy = c.CurrentPoint.Y;
    float r1 = 0, r2 = 0;
    const auto circle = [&](float r) {
        // The circle's point at angle 0: centre (10, 20) and r = 5 give (15, 20).
        c.PointBuffer[0] = TVectorRecord{OpMove, cx + r, cy, 0.0f};
        BuildCurvePreview(c, r * c.PreviewStepFactor, kTwoPiF, 0.0f, r, r);
    };
    c.CommandLine = Str255();
    if (!RadiusInput(c, Prompt39(60), circle, r1)) return;
    // The circle of the first radius stays shown while the second is asked for.
    circle(r1);
    // A copy is needed because the star preview overwrites PointBuffer while the circle must still
    // be redrawn point for point.
    std::vector<TVectorRecord> ring(c.PointBuffer.begin(), c.PointBuffer.begin() + c.PointCount);
    const auto drawRing = [&] {
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawModeColour(7, Gfx.XorColor);
        MoveToWorld(ring[0].X, ring[0].Y);
        for (size_t i = 1; i < ring.size(); ++i) LineToWorld(ring[i].X, ring[i].Y);
    };
    drawRing();
    WaitMouseRelease();
    c.CommandLine = Str255();
    const auto star = [&](float r) { SetPreview(c, StarPath(n, angle, r1, r, cx, cy)); };
    const bool ok = RadiusInput(c, Prompt39(61), star, r2);
    // The second exclusive-or pass takes the circle off again. It stands before the test of ok so
    // that a cancel clears it too.
    drawRing();
    if (!ok) return;
    WriteClosedShape(c, StarPath(n, angle, r1, r2, cx, cy));
}

// Kinds 0 and 1 grow around the first point, the others start from it as a corner. Mode 1 writes a
// closed path of single records; other modes write one rectangle element made of two records.
void Rectangle(TConstructionContext& c, int kind, int mode) {
    const bool centred = kind == 0 || kind == 1;
    BeginInput(c, Prompt39(6));
    do InputStep(c, false);
    while (c.Buttons == 0);
    if (c.Buttons == 4) return;
    const TVectorRecord first = TakeInputPoint(c);
    if (centred) {
        c.CurrentPoint = TVectorRecord{c.CurrentPoint.Op, first.X, first.Y, 0.0f};
        HideMouseCursor();
        DrawPlusMarker(first);
    }
    TVectorRecord a = first, b = first;
    // Centred kinds mirror the mouse point through the centre: first (10, 10) and m (14, 13) give
    // a = (14, 13) and b = (6, 7).
    const auto follow = [&](const TVectorRecord& m) {
        if (centred) {
            a = m;
            b = TVectorRecord{OpLine, 2 * first.X - m.X, 2 * first.Y - m.Y, 0.0f};
        } else {
            b = m;
        }
    };
    follow(MousePoint());
    c.CommandLine = Str255();
    WaitMouseRelease();
    BeginInput(c, Prompt39(kind == 1 || kind == 2 ? 22 : 7));
    Frame(a, b);
    do {
        InputStep(c, false);
        const bool repaint = RepaintRequested();
        if (repaint || MouseMoved(c)) {
            // The old frame is taken off only if no repaint was requested; after a repaint just
            // the new one is drawn.
            if (!repaint) Frame(a, b);
            follow(MousePoint());
            Frame(a, b);
            // Both forms measure towards the mouse, so the readout keeps its sign; the centred
            // example above shows dx=8 and dy=6.
            const float dx = centred ? a.X - b.X : b.X - a.X, dy = centred ? a.Y - b.Y : b.Y - a.Y;
            ShowReadout(Str255("dx=") + Num3(dx).view() + " dy=" + Num3(dy).view());
        }
    } while (c.Buttons == 0);
    Frame(a, b);
    if (c.Buttons != 2) return;
    // Two typed numbers mean a corner for kind 0, full width and height for kind 1, offsets from
    // the first corner for kind 2 and an absolute corner otherwise. For kind 1, 8 and 6 around
    // (10, 10) give (6, 7) and (14, 13).
    if (ParseCommandLine(c) == 2) {
        const float u = c.Parsed.p[0].X, v = c.Parsed.p[0].Y;
        switch (kind) {
        case 0:
            follow(TVectorRecord{OpLine, u, v, 0.0f});
            break;
        case 1:
            a = TVectorRecord{OpLine, first.X - u / 2, first.Y - v / 2, 0.0f};
            b = TVectorRecord{OpLine, first.X + u / 2, first.Y + v / 2, 0.0f};
            break;
        case 2:
            b = TVectorRecord{OpLine, first.X + u, first.Y + v, 0.0f};
            break;
        default:
            b = TVectorRecord{OpLine, u, v, 0.0f};
            break;
        }
    } else {
        follow(SnappedMousePoint(c));
    }
    if (mode == 1) {
        WriteClosedShape(c, RectanglePath(a.X, a.Y, b.X, b.Y));
    } else {
        const float ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
        // The element needs its lower left corner and positive sizes, whichever way the corners
        // were given: (14, 13) and (6, 7) become start (6, 7) with size 8 by 6.
        const TVectorRecord start{OpMove, std::min(ax, bx), std::min(ay, by), kElementStartZ};
        const TVectorRecord element{OpRectangle, std::fabs(b.X - a.X), std::fabs(b.Y - a.Y), -1.0f};
        AppendConstructionRecordZ(c, start.Op, start.X, start.Y, start.Z);
        AppendConstructionRecordZ(c, element.Op, element.X, element.Y, element.Z);
        LayerFill(c);
        DrawVectorRecord(start);
        DrawVectorRecord(element);
        FlushFillBuffer();
    }
    // For centred kinds this replaces the centre stored above with a corner.
    c.CurrentPoint = TVectorRecord{OpMove, a.X, a.Y, 0.0f};
}

void AppendShapeRecords(TConstructionContext& c, const std::vector<TVectorRecord>& recs) {
    LayerFill(c);
    // Records beyond the size of PointBuffer are neither stored nor drawn.
    for (size_t i = 0; i < recs.size() && i < c.PointBuffer.size(); ++i) {
        c.PointBuffer[i] = recs[i];
        AppendConstructionRecord(c, recs[i]);
        // Set again after each append, so the drawing does not rely on the pen state the append
        // leaves behind.
        LayerFill(c);
        DrawVectorRecord(recs[i]);
    }
    FlushFillBuffer();
}

void ShapeMenu(TConstructionContext& c) {
    TIconMenu m = MenuAtMouse(1305);
    struct TEntry {
        int16_t text;
        const char* key;
    };
    // The order is tied to the branches below: entry i comes back as choice i + 1, and the first
    // four choices go straight to RegularPolygon as its kind.
    static const TEntry kEntries[12] = {
        {491, "ViEckUmkr"},      {492, "ViGruUmkr"},    {493, "ViEckInkr"},
        {494, "ViGruInkr"},      {495, "Stern"},        {103, "RECHTEMD"},
        {2747, "_REckRAussen"},  {2748, "_REckRInnen"}, {2749, "_RECKSCHRAEGE"},
        {2793, "_RECKINNENECK"}, {2794, "_RERaute"},    {1279, "_REEllipse"},
    };
    for (int i = 0; i < 12; ++i) {
        m.texts[i] = ShortString<49>(GetText(kEntries[i].text, i < 5 ? -19 : -39).view());
        m.keys[i] = ShortString<20>(kEntries[i].key);
    }
    ShowIconMenu(m);
    WaitMouseRelease();
    const int choice = m.result;
    if (choice >= 1 && choice <= 4) {
        RegularPolygon(c, choice);
    } else if (choice == 5) {
        Star(c);
    } else if (choice == 6) {
        const TAreaRect& w = View.WorkArea;
        const std::vector<TVectorRecord> frame =
            RectanglePath(w.lowerLeft.X, w.lowerLeft.Y, w.upperRight.X, w.upperRight.Y);
        // The frame is only appended here; showing it is left to the redraw, which has to run
        // between suspending and resuming the layer file.
        for (const TVectorRecord& r : frame) AppendConstructionRecord(c, r);
        SuspendLayerFile(c);
        RedrawFile(Str255(), 2);
        ResumeLayerFile(c);
        WaitMouseRelease();
    } else if (choice >= 7 && choice <= 10) {
        // Choices 7 to 10 become corner kinds 1 to 4.
        AppendShapeRecords(c, BoxWithCorners(choice - 6));
    } else if (choice == 11) {
        AppendShapeRecords(c, ShapeInBox(InsetRhombus));
    } else if (choice == 12) {
        AppendShapeRecords(c, ShapeInBox(InsetEllipse));
    }
}

void SlotConstruction(TConstructionContext& c) {
    const std::vector<TVectorRecord> slot = AskSlot();
    // An empty slot leaves the construction as it was.
    if (slot.empty()) return;
    AppendShapeRecords(c, slot);
}

} // namespace vumo
